// The totals panel on a RecordingCanvas: texts, positions and colours in both layouts.
#include "basket/totals_panel.h"

#include <gtest/gtest.h>

#include "basket/basket.h"
#include "basket/money.h"
#include "basket_fixture.h"
#include "doubles/comma_locale.h"
#include "doubles/recording_canvas.h"
#include "serverlink/record_text.h"

namespace orvo {
namespace {

using test::BasketTest;
using test::MakeItem;

// Prices a small sale, paints the totals panel onto a RecordingCanvas and checks the operations
// recorded there. The fixture puts three lines into the terminal t; the tests then adjust its
// options or basket fields before they paint. Texts are read back in paint order with the
// transaction header first, so positions in that list matter. A test that paints again on the same
// canvas clears it in between.
class TotalsPanelTest : public BasketTest {
 protected:
  TotalsPanelTest() {
    setTaxes(1750, 500);
    t.live.nextTransactionNumber = 1041;
    for (float price : {10.00f, 4.99f}) {
      t.item = MakeItem(1, "Thing", price, kTax1And2);
      EXPECT_TRUE(PriceAndAddLine(sale).ok());
    }
    t.item = MakeItem(2, "Free", 3.00f);
    EXPECT_TRUE(PriceAndAddLine(sale).ok());
    canvas.setResourceSize(kPanelEmptyBitmap, kPanelBitmapSize);
    canvas.setResourceSize(kPanelLinesBitmap, kPanelBitmapSize);
    canvas.setResourceSize(kCodeEntryBitmap, kCodeEntryBitmapSize);
  }
  RecordingCanvas canvas;
};

TEST_F(TotalsPanelTest, RowsSitAtTheirDistancesInBothLayouts) {
  // Set after pricing, so the discount gets a row of its own while grandTotal stays at 21.36.
  t.basket.totalDiscount = 1.25f;
  t.live.setOptionLong(kOptSecondCurrency, 1);
  // The rate for the second currency: the last row shows 21.36 * 2.0 = 42.72.
  t.live.amountFloats[4] = 2.0f;
  WriteText(t.live.secondCurrencySymbol, "\x80");  // the euro sign in Windows-1252
  struct Layout {
    int w, h, right;
    int distances[8];
  };
  // Distances count up from the bottom edge: the first row sits at y = 712 - 204 = 508 in the wide
  // layout and at 600 - 201 = 399 in the narrow one. The fifth row breaks the pattern (101 against
  // 102), so neither list can be derived from the other by a fixed offset.
  const Layout layouts[] = {
      {1024, 712, (1024 - 510) / 2 + 700, {204, 182, 154, 127, 101, 78, 53, 34}},
      {809, 600, 809 - 60, {201, 179, 151, 124, 102, 75, 51, 31}},
  };
  for (const Layout& l : layouts) {
    canvas.clear();
    PaintTotalsPanel(canvas, t, l.w, l.h);
    const TransactionRecord& b = t.basket;
    // Same order as Layout::distances, since one index r serves both.
    const std::string values[8] = {
        FormatMoney(b.totalTaxable), FormatMoney(b.totalNonTaxable),
        FormatMoney(b.subtotal),     FormatMoney(b.totalTax1),
        FormatMoney(b.totalTax2),    "(1.25)",
        FormatMoney(b.grandTotal),   "\xe2\x82\xac" + FormatMoney(double(b.grandTotal) * 2.0)};
    // Literal amounts pin the sums; the values above come from the same record the panel reads and
    // would follow a pricing error.
    EXPECT_EQ(values[0], "14.99");
    EXPECT_EQ(values[6], "21.36");  // 12.25 + (4.99 + 0.87 + 0.25) + 3.00
    const std::vector<const DrawOp*> texts = canvas.texts();
    // The header plus eight rows; stopping here keeps the indexing below within the list.
    ASSERT_GE(texts.size(), 9u) << l.w;
    for (int r = 0; r < 8; ++r) {
      SCOPED_TRACE(values[r]);
      // The value rows follow "Transaction: %d" in order.
      const DrawOp* op = texts[static_cast<std::size_t>(r) + 1];
      EXPECT_EQ(op->text, values[r]);
      EXPECT_EQ(op->align, TextAlign::kRight);
      EXPECT_EQ(op->at, (Point{l.right, l.h - l.distances[r]}));
      EXPECT_EQ(op->device.right, l.right);
      EXPECT_TRUE(op->transparent);
      // Row 6, the grand total, is the only value row in the darker grey.
      EXPECT_EQ(op->textColour, r == 6 ? (Rgb{20, 20, 20}) : (Rgb{100, 100, 100}));
    }
    EXPECT_EQ(texts[0]->text, "Transaction: 1041");
    // The number of basket lines: two taxed and one free of tax.
    const DrawOp* count = canvas.findText("3");
    ASSERT_NE(count, nullptr);
    EXPECT_LT(count->at.y, 65);  // near the top

    const std::vector<const DrawOp*> bitmaps = canvas.ofKind(DrawOp::Kind::kBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0]->text, kPanelLinesBitmap);
    EXPECT_EQ(bitmaps[0]->rect.width(), 200);
    EXPECT_EQ(bitmaps[0]->rect.height(), 189);
    // The background reaches 10 pixels past the right-aligned texts, to 957 + 10 = 967 in the wide
    // layout.
    EXPECT_EQ(bitmaps[0]->rect.right, l.right + 10);
    const std::vector<const DrawOp*> frames = canvas.ofKind(DrawOp::Kind::kRoundRect);
    // 809 lies just below this limit, so only the 1024 layout gets the frame around the bitmap.
    if (l.w >= 810) {
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0]->brush, kWhiteBrush);
      EXPECT_EQ(frames[0]->cornerWidth, 20);
      EXPECT_LT(frames[0]->rect.left, bitmaps[0]->rect.left);
      EXPECT_GT(frames[0]->rect.bottom, bitmaps[0]->rect.bottom);
    } else {
      EXPECT_TRUE(frames.empty());
    }
    EXPECT_EQ(canvas.liveFonts(), 0);  // every font it made is deleted again
    EXPECT_EQ(canvas.selectedFont(), kDefaultFont);
  }
}

TEST_F(TotalsPanelTest, EmptyBasketShowsOnlyThePanelAndTheNumber) {
  // The number survives the emptying because it comes from t.live, not from the basket.
  EmptyBasket(sale);
  PaintTotalsPanel(canvas, t, 1024, 712);
  ASSERT_EQ(canvas.texts().size(), 1u);
  EXPECT_EQ(canvas.texts()[0]->text, "Transaction: 1041");
  EXPECT_EQ(canvas.ofKind(DrawOp::Kind::kBitmap)[0]->text, kPanelEmptyBitmap);
}

// The associated customer's name follows the number (UTF-8 on the canvas, cut at 20
// characters); a customer without a name shows its number.
TEST_F(TotalsPanelTest, TheAssociatedCustomerFollowsTheNumber) {
  // Number 0 means no customer. The literals are split after \xe9 and \xa9 because the following
  // "e" would otherwise be read as another hex digit.
  const struct {
    std::int64_t number;
    const char* name;  // record text
    const char* shown;
  } cases[] = {
      {0, "", "Transaction: 1041"},
      {42,
       "Ren\xe9"
       "e Buyer",
       "Transaction: 1041  Ren\xc3\xa9"
       "e Buyer"},
      {43, "A very long customer name indeed", "Transaction: 1041  A very long customer"},
      {44, "", "Transaction: 1041  44"},
  };
  for (const auto& c : cases) {
    t.basket.customerNumber = c.number;
    WriteText(t.basket.customerName, c.name);
    // A new canvas for each case makes texts()[0] this case's header, but it needs its own bitmap
    // sizes.
    RecordingCanvas painted;
    painted.setResourceSize(kPanelEmptyBitmap, kPanelBitmapSize);
    painted.setResourceSize(kPanelLinesBitmap, kPanelBitmapSize);
    PaintTotalsPanel(painted, t, 1024, 712);
    ASSERT_FALSE(painted.texts().empty());
    EXPECT_EQ(painted.texts()[0]->text, c.shown) << c.number;
  }
}

TEST_F(TotalsPanelTest, OptionalRowsAndIndicators) {
  PaintTotalsPanel(canvas, t, 1024, 712);
  // Eight value rows less the two optional ones leave six; header and count make 8.
  EXPECT_EQ(canvas.texts().size(), 8u);  // number, seven rows without discount and currency, count
  EXPECT_EQ(canvas.findText("Trade sale"), nullptr);

  canvas.clear();
  t.live.setOption(kOptTradePrices, 2);
  t.live.setOptionLong(kOptCodeEntry, 2);
  PaintTotalsPanel(canvas, t, 1024, 712);
  const DrawOp* trade = canvas.findText("Trade sale");
  ASSERT_NE(trade, nullptr);
  EXPECT_EQ(trade->at, (Point{108, 38}));
  EXPECT_EQ(trade->align, TextAlign::kLeft);
  const std::vector<const DrawOp*> bitmaps = canvas.ofKind(DrawOp::Kind::kBitmap);
  ASSERT_EQ(bitmaps.size(), 2u);
  EXPECT_EQ(bitmaps[1]->text, kCodeEntryBitmap);
  EXPECT_EQ(bitmaps[1]->rect, (Rect{72, 42, 98, 50}));
}

// The panel's amounts keep their decimal point under a locale that writes 28,68.
TEST_F(TotalsPanelTest, SamePanelUnderACommaLocale) {
  // Returns copies of the strings, since the next clear() discards the operations they came from.
  auto texts = [this] {
    canvas.clear();
    PaintTotalsPanel(canvas, t, 1024, 712);
    std::vector<std::string> out;
    for (const DrawOp* o : canvas.texts()) out.push_back(o->text);
    return out;
  };
  // Must be painted before CommaLocale is constructed, or both sides would be made under the same
  // locale.
  const std::vector<std::string> plain = texts();
  const CommaLocale comma;
  // Without the comma locale in force the comparison below would prove nothing.
  ASSERT_EQ(comma.failure(), "");
  EXPECT_EQ(texts(), plain);
}

}  // namespace
}  // namespace orvo
