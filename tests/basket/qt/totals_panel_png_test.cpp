// The totals panel painted by QtCanvas with the real panel pictures, saved as PNGs for a
// person to look at (build/test_output/totals_panel_*.png).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "basket/basket.h"
#include "basket/sale.h"
#include "basket/totals_panel.h"
#include "doubles/basket_views.h"
#include "doubles/test_services.h"
#include "platform/gdi/qt/qt_canvas.h"
#include "resources/resources.h"
#include "serverlink/record_text.h"
#include "serverlink/services.h"

namespace orvo {
namespace {

void EnsureApp() {
  // QGuiApplication keeps references to argc and argv for as long as it lives, so they are static
  // and not locals that die on return.
  static int argc = 1;
  static char name[] = "basket_qt_tests";
  static char* argv[] = {name, nullptr};
  // Runs once per process: later calls reuse the application, and one that already exists is left
  // in place. It is not deleted here.
  static QGuiApplication* app =
      QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
  InitTillResources();
}

ItemRecord Item(std::int64_t number, const char* description, float price, std::int32_t code) {
  ItemRecord item{};
  item.number = number;
  WriteText(item.description, description);
  item.retailPrice = price;
  item.taxCode = code;
  item.inStock = 10;
  return item;
}

// Tells painted text from background: the test fills the image with grey 236, well above the limit
// of 120. QRect's right() and bottom() are the last column and row inside it, hence the <= in both
// loops. The rectangle must lie within the image.
bool DarkPixelIn(const QImage& img, QRect r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < 120) return true;
  return false;
}

// Fills one basket with both taxes, a second currency and a discount, then paints it at two window
// sizes. Only the picture sizes and the place of the grand total are checked by code.
TEST(TotalsPanelPng, BothLayoutsWithThePanelPictures) {
  EnsureApp();
  TestServices services;
  Terminal t(services);
  RecordingBasketView view;
  RecordingDisplay pole;
  Sale sale{t, view, pole};
  t.live.setOption(kOptTax1Charged, 1);
  t.live.setOption(kOptTax1Rate, 1750);
  t.live.setOption(kOptTax2Charged, 1);
  t.live.setOption(kOptTax2Rate, 500);
  t.live.nextTransactionNumber = 1041;
  t.live.setOptionLong(kOptSecondCurrency, 1);
  t.live.amountFloats[4] = 1.17f;
  WriteText(t.live.secondCurrencySymbol, "\x80");
  t.live.setOption(kOptTradePrices, 2);
  t.live.setOptionLong(kOptCodeEntry, 2);
  for (const ItemRecord& item :
       {Item(1, "Coffee beans", 10.00f, 1), Item(2, "Milk", 1.99f, 0), Item(3, "Mug", 4.99f, 2)}) {
    // PriceAndAddLine is given only the sale, so the item has to be put into the terminal first.
    // The trade price is set equal to the retail price because Item() leaves it at 0.
    t.item = item;
    t.item.tradePrice = item.retailPrice;
    ASSERT_TRUE(PriceAndAddLine(sale).ok());
  }
  // The discount is written straight into the record, so the grand total must be lowered by the
  // same 1.50 for the panel's figures to agree.
  t.basket.totalDiscount = 1.50f;
  t.basket.grandTotal = t.basket.grandTotal - 1.50f;

  const auto dir = std::filesystem::path(ORVO_BINARY_DIR) / "test_output";
  std::filesystem::create_directories(dir);
  struct Layout {
    const char* file;
    int w, h;
  };
  for (const Layout& l :
       {Layout{"totals_panel_wide.png", 1024, 712}, Layout{"totals_panel_narrow.png", 800, 600}}) {
    QImage img(l.w, l.h, QImage::Format_RGB32);
    img.fill(QColor(236, 236, 236));
    {
      // The inner block ends the painter before the image is read and saved.
      QPainter p(&img);
      QtCanvas c(p);
      // A picture of the wrong size ends the test before anything is painted.
      ASSERT_EQ(c.bitmapSize(kPanelLinesBitmap), kPanelBitmapSize);
      ASSERT_EQ(c.bitmapSize(kCodeEntryBitmap), kCodeEntryBitmapSize);
      PaintTotalsPanel(c, t, l.w, l.h);
    }
    const TotalsPanelLayout layout = TotalsPanelLayoutFor(l.w, l.h);
    // The grand total ends at the values' right edge on its row.
    EXPECT_TRUE(DarkPixelIn(img, QRect(layout.valuesRight - 30, layout.rowY[6], 30, 16))) << l.file;
    // With a right edge of 500, the check above covers columns 470 to 499 and this one 501 to 503,
    // so column 500 itself is left open.
    EXPECT_FALSE(DarkPixelIn(img, QRect(layout.valuesRight + 1, layout.rowY[6], 3, 16))) << l.file;
    EXPECT_TRUE(img.save(QString::fromStdString((dir / l.file).string()))) << l.file;
  }
}

}  // namespace
}  // namespace orvo
