// Pictures of the till for a person to look at: the splash, the empty main window, and the
// whole window at 1024 x 712 and 800 x 600 with a basket of a few lines and a page of item
// buttons. Saved under build/screenshots/.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "basket/basket.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/scripted_ui.h"
#include "doubles/test_services.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "qt_test_app.h"
#include "serverlink/terminal.h"
#include "shell/qt/client_area.h"
#include "shell/qt/main_window.h"
#include "shell/qt/splash.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

struct Product {
  std::int64_t number;
  const char* caption;
  QColor colour;
  float price;
  int taxCode;
};
// The order matters: fillPage puts entry k on button k, and fillBasket picks its lines by index.
// Its picks, 0, 2, 3, 7 and 5, include tax codes 0, 1 and 2, so a reordering changes both the
// pictures and the mix of tax codes in the basket.
const Product kProducts[] = {
    {1001, "Bananas loose", QColor(250, 204, 21), 1.29f, 0},
    {1002, "Apples Gala", QColor(220, 38, 38), 2.15f, 0},
    {1003, "Whole milk 2L", QColor(59, 130, 246), 1.45f, 0},
    {1004, "Sourdough loaf", QColor(180, 120, 60), 3.20f, 0},
    {1005, "Free range eggs", QColor(234, 179, 8), 2.89f, 0},
    {1006, "Cheddar 400g", QColor(251, 146, 60), 4.10f, 1},
    {1007, "Orange juice", QColor(249, 115, 22), 1.99f, 1},
    {1008, "Coffee beans", QColor(120, 72, 40), 6.50f, 2},
};

// A small product picture as the server would send it: a BMP in the working folder.
void WritePicture(const fs::path& file, const Product& p) {
  // The circle is 34 pixels wide and starts at 7, which leaves the same margin of 7 on all sides
  // of the 48 x 48 picture. The letter on it is the first of the caption, such as B for "Bananas
  // loose".
  QImage img(48, 48, QImage::Format_RGB32);
  img.fill(QColor(241, 245, 249));
  QPainter g(&img);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(p.colour);
  g.drawEllipse(QRect(7, 7, 34, 34));
  g.setPen(Qt::white);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(18);
  f.setBold(true);
  g.setFont(f);
  g.drawText(QRect(7, 7, 34, 34), Qt::AlignCenter, QString(QChar(p.caption[0])));
  // The painter finishes here, so the image is complete and no longer being painted on when it is
  // saved.
  g.end();
  img.save(QString::fromStdString(file.string()), "BMP");
}

// The members are built in the order they are declared, before SetUp runs. sys_ has to stay above
// t_, which is constructed from it, and the two are destroyed in reverse order.
class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    orvo::testing::TestApp();
    // The process id keeps test processes that run side by side out of each other's folders, since
    // TearDown deletes the whole folder.
    folder_ = fs::temp_directory_path() / ("orvo_screens_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    sys_.ui = &ui_;
    sys_.clock = &clock_;
    sys_.dates = &dates_;
    sys_.folder = folder_;
    const char* codes[] = {"FRU", "VEG", "DAI", "BAK", "MEA", "FIS", "DRI", "SNA", "FRZ",
                           "HOU", "PET", "BAB", "HEA", "GAR", "TOY", "STA", "DEL", "MIS"};
    // Just the three letters are copied, with no NUL after them, so each code here must be exactly
    // three characters long.
    for (int c = 0; c < 18; ++c) std::memcpy(t_.live.categoryCode(c), codes[c], 3);
    t_.live.setOptionLong(kOptCategory, 0);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void fillPage() {
    // The page texts come in two halves: the caption goes in slot k and the picture's file name in
    // slot k + 8. For k = 2 the item is 1003, slot 2 holds "Whole milk 2L" and slot 10 holds
    // "m1003.bmp". The picture is written to folder_ under that same name. strncpy fills the rest
    // of the 39 characters with NULs, so these short texts are terminated.
    for (int k = 0; k < 8; ++k) {
      const Product& p = kProducts[k];
      t_.pageItems[k] = p.number;
      std::strncpy(t_.pageTexts[k].data(), p.caption, 39);
      const std::string picture = "m" + std::to_string(p.number) + ".bmp";
      std::strncpy(t_.pageTexts[k + 8].data(), picture.c_str(), 39);
      WritePicture(folder_ / picture, p);
    }
  }
  // A few lines rung up through the basket itself, so the list and the totals are real.
  void fillBasket(TillWindow& w) {
    // The basket belongs to t_, not to the window. The second test fills it for two windows in
    // turn, and without this reset the narrow window would start with the wide one's lines.
    t_.basket = TransactionRecord{};
    t_.live.setOption(kOptTax1Charged, 1);
    t_.live.setOption(kOptTax1Rate, 1750);
    t_.live.setOption(kOptTax2Charged, 1);
    t_.live.setOption(kOptTax2Rate, 500);
    t_.live.setOptionLong(kOptSoundsOff, 1);
    t_.live.nextTransactionNumber = 1907;
    // These are indexes into kProducts and give items 1001, 1003, 1004, 1008 and 1006, in that
    // order. The stock figure grows with the index: 12 for k = 0 and 61 for k = 7.
    for (int k : {0, 2, 3, 7, 5}) {
      const Product& p = kProducts[k];
      // Each line starts from a new record, so nothing of the item before it carries over.
      t_.item = ItemRecord{};
      t_.item.number = p.number;
      std::strncpy(t_.item.description, p.caption, sizeof t_.item.description - 1);
      t_.item.inStock = 12 + k * 7;
      t_.item.taxCode = p.taxCode;
      t_.item.retailPrice = p.price;
      // A failed ASSERT leaves this helper but not the test that called it. The wide window's
      // check for 6 lines would then show that the basket is short.
      ASSERT_TRUE(PriceAndAddLine(w.shell().sale).ok());
    }
    // A description as long as the record allows: the picture shows its amount kept.
    t_.item = ItemRecord{};
    t_.item.number = 1009;
    // The text has 36 characters, and the copy stops one short of the field's size, so a smaller
    // field cuts it.
    std::strncpy(t_.item.description, "Extra mature farmhouse cheddar waxed",
                 sizeof t_.item.description - 1);
    t_.item.inStock = 4;
    t_.item.retailPrice = 12.5f;
    ASSERT_TRUE(PriceAndAddLine(w.shell().sale).ok());
  }
  // The window is shown and its events are handled before the repaint, so the new size has reached
  // the layout by then. The same window can be passed again with another size, as the 810 wide
  // picture does.
  QImage shot(TillWindow& w, int width, int height) {
    w.resize(width, height);
    w.show();
    QCoreApplication::processEvents();
    w.client().repaint();  // the selector follows the layout at this paint
    QCoreApplication::processEvents();
    return w.grab().toImage();
  }

  fs::path folder_;
  ScriptedUi ui_{[](const std::string& f) { ADD_FAILURE() << f; }};
  FixedClock clock_{LocalTime{2026, 12, 18, 9, 5, 0, 5}};
  EnglishDateFormatter dates_;
  TestServices sys_;
  Terminal t_{sys_};
  RecordingDisplay pole_;
};

TEST_F(Screenshots, SplashAndEmptyWindow) {
  bool done = false;
  auto* splash = new SplashWindow([&done] { done = true; });
  const QImage s = splash->grab().toImage();
  EXPECT_EQ(s.size(), QSize(kSplashWidth, kSplashHeight));
  // Half of the 1280 x 800 offscreen screen less half of the 400 x 198 splash puts the corner at
  // (440, 301). A change to the screen size in OffscreenConfig must be followed here.
  EXPECT_EQ(splash->pos(), QPoint(1280 / 2 - 200, 800 / 2 - 99));  // centred on the desktop
  EXPECT_TRUE(s.save(orvo::testing::ScreenshotPath("splash")));
  splash->close();

  TillWindow w(t_, pole_, ShellHooks{}, MainWindowOptions{true});
  const QImage empty = shot(w, kMaxWindowWidth, kMaxWindowHeight);
  EXPECT_EQ(empty.size(), QSize(1024, 712));
  EXPECT_TRUE(empty.save(orvo::testing::ScreenshotPath("main_window_empty")));
}

TEST_F(Screenshots, TillAtBothSizesWithBasketAndPage) {
  fillPage();
  TillWindow wide(t_, pole_, ShellHooks{}, MainWindowOptions{true});
  fillBasket(wide);
  // Five products from kProducts and the one with the long description.
  EXPECT_EQ(wide.basketList().count(), 6);
  wide.setEntryText("1003");
  const QImage big = shot(wide, 1024, 712);
  EXPECT_TRUE(wide.client().selectorShown());
  EXPECT_TRUE(big.save(orvo::testing::ScreenshotPath("till_1024x712")));
  // The wide layout at its smallest width.
  const QImage edge = shot(wide, 810, 712);
  EXPECT_TRUE(wide.client().selectorShown());
  EXPECT_TRUE(edge.save(orvo::testing::ScreenshotPath("till_810x712")));

  TillWindow narrow(t_, pole_, ShellHooks{}, MainWindowOptions{false});
  fillBasket(narrow);
  const QImage small = shot(narrow, 800, 600);
  EXPECT_FALSE(narrow.client().selectorShown());
  EXPECT_TRUE(small.save(orvo::testing::ScreenshotPath("till_800x600")));
}

}  // namespace
}  // namespace orvo
