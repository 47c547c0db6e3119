// Invoice 1, Invoice 2, the delivery note and the custom invoice on a recording A4 page:
// where each block lands, which texts each kind prints, and the restored canvas state.
#include <algorithm>

#include "invoice_fixture.h"
#include "printing/document_kinds.h"
#include "printing/invoice_terms.h"

namespace orvo {
namespace {

using namespace a4;

// Shared sale for the page tests: each test adjusts the record or the options, then page() takes
// the inputs and draws on a fresh canvas, whose recorded operations are compared with positions in
// dots. Changes must therefore come before page(). The five lines cost 1.10 + 3 x 1.45 + 7.50 =
// 12.95, and the wine's 1.31 tax makes the total 14.26.
class InvoiceLayout : public InvoiceTest {
 protected:
  InvoiceLayout() {
    addLine(101, "Apple", 1.10f);
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
    addLine(3310, "Merlot red wine 75cl", 7.50f, 1.31f);
    // This milk line comes after the wine, yet the tests expect a count of three, so grouping has
    // to reach past the lines in between.
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
  }
  // Groups: Apple (1 row), milk x3 (2 rows), wine (1 row): 4 rows, E = 5.
  static constexpr int E = 5;
};

// Text positions are multiples of the line height L, 52 dots, counted from the top, or offsets
// from the foot F. The title, for example, is at x = 2310 and y = 208.
TEST_F(InvoiceLayout, Invoice1TopTableAndTotalsAtTheirPositions) {
  int pages = 0;
  RecordingCanvas c = page(kDocInvoice1, 0, &pages);
  EXPECT_EQ(pages, 1);

  const DrawOp* title = c.findText("INVOICE");
  ASSERT_TRUE(At(title, R - 20, 4 * L));
  EXPECT_EQ(title->align, TextAlign::kRight);
  // 75 dots are 18 points at 300 dpi. As in GDI, a negative height asks for the character height
  // and not the cell height.
  EXPECT_EQ(title->font.height, -75);
  EXPECT_EQ(title->font.weight, 700);
  const char* heading[] = {"CORNER STORES", "12 High Street", "Riverton", "VAT 123 456"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(At(c.findText(heading[k]), C, (5 + k) * L)) << heading[k];
    EXPECT_EQ(c.findText(heading[k])->align, TextAlign::kCentre);
  }
  const DrawOp* number = c.findText("Invoice Number: 1234");
  ASSERT_TRUE(At(number, PX + 40, 13 * L));
  EXPECT_EQ(number->font.weight, 700);
  EXPECT_TRUE(number->transparent);
  EXPECT_TRUE(At(c.findText("DESCRIPTION"), PX + 40, 18 * L));
  EXPECT_TRUE(At(c.findText("PRODUCT CODE"), CodeX, 18 * L));
  EXPECT_TRUE(At(c.findText("LINE COST"), R - 60, 18 * L));
  EXPECT_EQ(c.findText("LINE COST")->align, TextAlign::kRight);
  const DrawOp* when = c.findText("14:05  Fri 18 Dec 26");
  ASSERT_TRUE(At(when, PX + 40, 15 * L));
  EXPECT_EQ(when->font.weight, 400);
  EXPECT_TRUE(At(c.findText("Associate: Jo"), PX + 40, 16 * L));

  // Item table: rows from 21; the group of three takes a second row with its count.
  EXPECT_TRUE(At(c.findText("Apple"), PX + 80, 21 * L));
  EXPECT_TRUE(At(c.findText("101"), CodeX, 21 * L));
  EXPECT_TRUE(At(c.findText("1.10"), R - 60, 21 * L));
  EXPECT_TRUE(At(c.findText("Semi-skimmed milk 2L"), PX + 80, 22 * L));
  EXPECT_TRUE(At(c.findText("1001"), CodeX, 22 * L));
  // A group of one has its cost beside its name. A larger group keeps name and code on the first
  // row and moves count and cost to the second, here 3 x 1.45 = 4.35.
  EXPECT_TRUE(At(c.findText("3 @ 1.45"), PX + 80, 23 * L));
  EXPECT_TRUE(At(c.findText("4.35"), R - 60, 23 * L));
  EXPECT_TRUE(At(c.findText("7.50"), R - 60, 24 * L));  // exclusive of tax

  // The bottom box, one inch high, two inches above the foot.
  const int y0 = F - 2 * LPY + 40;
  // The box has label and value pairs, one text line apart. Untaxed goods are 1.10 + 4.35 = 5.45,
  // and ITEMS is 5 because lines are counted. The taxable 7.50 also stands in the item table,
  // where a search by text alone could not tell the two apart.
  const std::pair<const char*, Point> box[] = {
      {"CUSTOMER NO.", {PX + 60, y0}},    {"Not Applicable", {C / 2, y0}},
      {"CUSTOMER", {PX + 60, y0 + L}},    {"TELEPHONE", {PX + 60, y0 + 2 * L}},
      {"ITEMS", {PX + 60, y0 + 3 * L}},   {"5", {C / 2, y0 + 3 * L}},
      {"NON TX", {C + 30, y0}},           {"TAXABLE", {C + 30, y0 + L}},
      {"DISCOUNT", {C + 30, y0 + 2 * L}}, {"SUBTOTAL", {C + 30, y0 + 3 * L}},
      {"5.45", {3 * C / 2 - 40, y0}},     {"12.95", {3 * C / 2 - 40, y0 + 3 * L}},
      {"TAX 1", {3 * C / 2 + 40, y0}},    {"1.31", {R - 60, y0}},
      {"TAX 2", {3 * C / 2 + 40, y0 + L}}};
  for (const auto& [text, at] : box) EXPECT_TRUE(At(c.findText(text), at.x, at.y)) << text;
  const DrawOp* subtotal = c.findText("SUBTOTAL: $12.95");
  // Row 28, below the table's closing line at row 26 and a half. It moves down with the item rows,
  // while the total below is tied to the foot of the page.
  ASSERT_TRUE(At(subtotal, PX + 40, (E + 23) * L));
  EXPECT_EQ(subtotal->font.weight, 700);
  const DrawOp* total = c.findText("TOTAL: $14.26");
  // y = 3357 - 300 - 78 + 20 = 2999, just above the bar at 3057.
  ASSERT_TRUE(At(total, R - 60, F - LPY - 3 * L / 2 + 20));
  EXPECT_EQ(total->align, TextAlign::kRight);

  // Signatures at the foot.
  EXPECT_TRUE(At(c.findText("Authorized"), PX + 60, F - 4 * L - 10));
  EXPECT_TRUE(At(c.findText("Received"), R - 60, F - 4 * L - 10));
  // Both signatures have the same dotted text, so the lines are counted and not looked up by text.
  int dots = 0;
  for (const DrawOp* o : c.texts()) dots += o->text == "..........................." ? 1 : 0;
  EXPECT_EQ(dots, 2);
  EXPECT_EQ(c.findText("Customer ID: 0"), nullptr);  // no customer block for a counter sale
}

TEST_F(InvoiceLayout, Invoice1FrameBandsBoxAndLines) {
  RecordingCanvas c = page(kDocInvoice1);
  // The mapping mode is part of the match because barcode bars are recorded in metric units, and
  // their numbers must not be compared with dots.
  auto hasRect = [&](Rect r, Brush brush) {
    for (const DrawOp* o : c.ofKind(DrawOp::Kind::kRectangle))
      if (o->rect == r && o->brush == brush && o->mode == MapMode::kText) return true;
    return false;
  };
  const Brush grey = kInvoiceGreyBrush;
  // Bands start and end half a row off the grid so that a text row sits in the middle: this one
  // runs from 650 to 754 around the invoice number on row 13.
  EXPECT_TRUE(hasRect({PX + 10, 12 * L + L / 2, R - 20, 14 * L + L / 2}, grey));
  EXPECT_TRUE(hasRect({PX + 10, 17 * L + L / 2, R - 20, 19 * L + L / 2}, grey));
  EXPECT_TRUE(hasRect({PX + 10, F - 2 * LPY, R - 20, F - 2 * LPY + 20}, grey));
  EXPECT_TRUE(hasRect({PX + 10, F - LPY, R - 20, F - LPY + 20}, grey));
  EXPECT_TRUE(hasRect({PX + 10, (E + 24) * L + L / 2, R - 20, (E + 24) * L + L / 2 + 20}, grey));
  // The white item box ends at (E + 21) rows and a half, 1378 dots here, so it grows with the
  // number of item rows.
  EXPECT_TRUE(hasRect({PX + 9, 19 * L + L / 2, R - 20, (E + 21) * L + L / 2}, kWhiteBrush));

  // Pen width separates the heavy outer frame from the thin rules inside it.
  std::vector<std::pair<Point, Point>> wide, thin;
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kLine)) {
    (o->pen.width == 8 ? wide : thin).push_back({o->at, o->to});
  }
  using Line = std::pair<Point, Point>;
  // Comparing whole vectors checks the drawing order too: top, left, right, then bottom.
  EXPECT_EQ(wide, (std::vector<Line>{{{PX + 10, 12 * L + L / 2}, {R - 20, 12 * L + L / 2}},
                                     {{PX + 10, 12 * L + L / 2}, {PX + 10, F - 10}},
                                     {{R - 20, 12 * L + L / 2}, {R - 20, F - 10}},
                                     {{PX + 10, F - 10}, {R - 20, F - 10}}}));
  // These are the divider of the bottom box, the line under the items and the column line. The
  // column line is at x = 868, one character width left of the product codes at 886.
  EXPECT_EQ(thin, (std::vector<Line>{
                      {{C, F - 2 * LPY}, {C, F - LPY + 20}},
                      {{PX + 10, (E + 21) * L + L / 2}, {R - 20, (E + 21) * L + L / 2}},
                      {{ColumnLineX, 17 * L + L / 2}, {ColumnLineX, (E + 21) * L + L / 2}}}));
  // The barcode of 1234 at the bottom, in the metric mapping mode.
  int bars = 0;
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kRectangle))
    if (o->mode == MapMode::kHiMetric && o->brush == kBlackBrush) ++bars;
  // *1234* is six characters of five bars each, so even at one rectangle per bar there are 30,
  // well above this limit.
  EXPECT_GT(bars, 20);
}

TEST_F(InvoiceLayout, Invoice1OnAccountHasTheCustomerBlockAndTerms) {
  // This uses the grand total to set the new balance, so it has to run after the lines are added,
  // which the constructor has done.
  onAccount();
  RecordingCanvas c = page(kDocInvoice1);
  // The customer block starts on row D + 24 = 30, the first whole row below the bar at row 29 and
  // a half.
  const int D = E + 1;
  const std::pair<const char*, int> rows[] = {{"Customer ID: 5001", D + 24},
                                              {"Hollis & Daughters Ltd", D + 25},
                                              {"4 Mill Lane", D + 26},
                                              {"Eastgate", D + 27},
                                              {"Riverton", D + 28},
                                              {"RV2 9QT", D + 29},
                                              {"Terms: 5% disc, 30 days", D + 31}};
  for (const auto& [text, row] : rows) {
    // The customer's name is also printed in the bottom box and the town in the heading, so the
    // text is matched together with its left edge.
    const DrawOp* o = nullptr;
    for (const DrawOp* t : c.texts())
      if (t->text == text && t->at.x == PX + 40) o = t;
    EXPECT_TRUE(At(o, PX + 40, row * L)) << text;
  }
  const int y0 = F - 2 * LPY + 40;
  EXPECT_TRUE(At(c.findText("5001"), C / 2, y0));
  // The same name stands in the customer block, so this check depends on findText returning the
  // box's copy.
  EXPECT_TRUE(At(c.findText("Hollis & Daughters Ltd"), C / 2, y0 + L));
  EXPECT_TRUE(At(c.findText("01234 998877"), C / 2, y0 + 2 * L));
  EXPECT_EQ(c.findText("Not Applicable"), nullptr);
}

TEST_F(InvoiceLayout, Invoice2CounterSaleHeaderAndCodes) {
  // A sixth line with item number 0. It adds one row to the table and 0.10 to both sums, giving
  // 13.05 and 14.36.
  addLine(0, "Carrier bag", 0.10f);
  RecordingCanvas c = page(kDocInvoice2);
  // 1.2 x 1190 = 1428, the left edge of the order details.
  const int right = static_cast<int>(1.2 * C);
  const DrawOp* shop = c.findText("CORNER STORES");
  ASSERT_TRUE(At(shop, PX + 40, 3 * L));
  EXPECT_EQ(shop->font.height, -75);
  EXPECT_TRUE(At(c.findText("INVOICE"), right, 3 * L));
  EXPECT_TRUE(At(c.findText("Order No: 1234"), right, H + 2 * L));
  EXPECT_TRUE(At(c.findText("14:05  Fri 18 Dec 26"), right, H + 3 * L));
  EXPECT_TRUE(At(c.findText("Associate: Jo"), right, H + 4 * L));
  EXPECT_TRUE(At(c.findText("Customer code: N/A"), right, H + 5 * L));
  const int left = PX + 7 * L + 40;  // beside the letterhead
  // Rows count from H, 170 dots down. Without a customer the labels are printed with no details,
  // below the rest of the shop heading.
  const std::pair<const char*, int> rows[] = {
      {"12 High Street", 2}, {"Riverton", 3}, {"VAT 123 456", 4}, {"CUSTOMER", 6},
      {"NAME:", 7},          {"ADDRESS:", 8}, {"TELEPHONE:", 9}};
  for (const auto& [text, row] : rows) EXPECT_TRUE(At(c.findText(text), left, H + row * L)) << text;
  EXPECT_EQ(c.findText("NAME:")->font.weight, 700);

  // Apple, milk and wine fill rows 21 to 24, so the bag is on row 25, with a dash in place of its
  // number.
  EXPECT_TRUE(At(c.findText("-"), CodeX, 25 * L));  // item 0
  const int y0 = F - 2 * LPY + 40;
  EXPECT_TRUE(At(c.findText("CUSTOMER REF"), PX + 60, y0));
  EXPECT_TRUE(At(c.findText("NOTES"), PX + 60, y0 + 2 * L));
  EXPECT_TRUE(At(c.findText("Not Applicable"), C / 2, y0));
  EXPECT_TRUE(At(c.findText("6"), C / 2, y0 + 3 * L));
  // One row lower than on Invoice 1 because of the extra item.
  EXPECT_TRUE(At(c.findText("SUBTOTAL: $13.05"), PX + 40, (E + 1 + 23) * L));
  EXPECT_TRUE(At(c.findText("TOTAL: $14.36"), R - 60, F - LPY - 3 * L / 2 + 20));

  // No white item box; the frame starts below the header.
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kRectangle)) EXPECT_NE(o->brush, kWhiteBrush);
  const DrawOp* frameTop = nullptr;
  // Takes the first heavy line drawn, which is the top of the frame.
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kLine))
    if (!frameTop && o->pen.width == 8) frameTop = o;
  ASSERT_NE(frameTop, nullptr);
  EXPECT_EQ(frameTop->at.y, 17 * L + L / 2);
  // The heading above was still expected beside the letterhead's place, so a missing picture does
  // not move the text.
  ASSERT_EQ(c.ofKind(DrawOp::Kind::kBitmap).size(), 0u);  // no letter.bmp in the folder
}

TEST_F(InvoiceLayout, Invoice2OnAccountShowsTheCustomer) {
  onAccount();
  WriteText(sale().note, "Deliver to the back door");
  // Turning the letterhead off moves the heading and customer text back to the left margin, from x
  // = 454 to 90.
  p().setOptionLong(kOptInvoiceNoLetterhead12, 2);
  RecordingCanvas c = page(kDocInvoice2);
  EXPECT_NE(c.findText("Customer code: 5001"), nullptr);
  // The customer's details take the rows that hold the NAME and ADDRESS labels in a counter sale.
  const std::pair<const char*, int> rows[] = {
      {"Hollis & Daughters Ltd", 7}, {"4 Mill Lane", 8}, {"Eastgate", 9}, {"RV2 9QT", 11}};
  for (const auto& [text, row] : rows) {
    // Matched by row as well as text, so a copy elsewhere on the page cannot stand in for the
    // expected one.
    const DrawOp* o = nullptr;
    for (const DrawOp* t : c.texts())
      if (t->text == text && t->at.y == H + row * L) o = t;
    EXPECT_TRUE(At(o, PX + 40, H + row * L)) << text;  // no letterhead: at the left
  }
  const int y0 = F - 2 * LPY + 40;
  // The box differs from Invoice 1: telephone on the second row and the sale's note on the third,
  // with no customer name.
  EXPECT_TRUE(At(c.findText("5001"), C / 2, y0));
  EXPECT_TRUE(At(c.findText("01234 998877"), C / 2, y0 + L));
  EXPECT_TRUE(At(c.findText("Deliver to the back door"), C / 2, y0 + 2 * L));
  EXPECT_EQ(c.findText("Terms: 5% disc, 30 days"), nullptr);  // no customer block
  EXPECT_EQ(c.findText("NAME:"), nullptr);
}

TEST_F(InvoiceLayout, GroupingAndItemZeroByKind) {
  TransactionRecord& s = sale();
  // Clears the lines added by the constructor, so the three gift wraps are the whole sale.
  s = TransactionRecord{};
  s.number = 77;
  addLine(0, "Gift wrap red", 2.00f);
  addLine(0, "Gift wrap blue", 2.00f);
  addLine(0, "Gift wrap red", 2.00f);
  struct Case {
    int kind;
    const char* countRow;  // the first group's count row
    bool blueAlone;        // the blue line is a group of its own
  };
  // The three lines share item 0 and the price 2.00 and differ just in description. Invoice 2
  // keeps different descriptions apart, giving two reds and one blue. The other kinds merge all
  // three, and the blue text vanishes because the group shows its first line's description.
  for (const Case& k :
       {Case{kDocInvoice1, "3 @ 2.00", false}, Case{kDocInvoice2, "2 @ 2.00", true},
        Case{kDocDeliveryNote, "3 @ 2.00", false}, Case{kDocCustomInvoice, "3 @ 2.00", false}}) {
    // The custom invoice needs a row for its item table; with 0 it would draw no table.
    p().setOptionLong(kInvoiceRowItems, 20);
    RecordingCanvas c = page(k.kind);
    EXPECT_NE(c.findText(k.countRow), nullptr) << k.kind;
    EXPECT_EQ(c.findText("Gift wrap blue") != nullptr, k.blueAlone) << k.kind;
  }
  // "0" on Invoice 1, "-" on Invoice 2, no item numbers on the other two.
  EXPECT_NE(page(kDocInvoice1).findText("0"), nullptr);
  EXPECT_EQ(page(kDocInvoice1).findText("-"), nullptr);
  EXPECT_NE(page(kDocInvoice2).findText("-"), nullptr);
  EXPECT_EQ(page(kDocInvoice2).findText("0"), nullptr);
  for (int kind : {kDocDeliveryNote, kDocCustomInvoice}) {
    EXPECT_EQ(page(kind).findText("0"), nullptr);
    EXPECT_EQ(page(kind).findText("-"), nullptr);
  }
  // ITEMS counts lines, not groups.
  EXPECT_NE(page(kDocInvoice1).findText("3"), nullptr);
}

TEST_F(InvoiceLayout, DeliveryNoteTopTableAndFoot) {
  RecordingCanvas c = page(kDocDeliveryNote);
  EXPECT_TRUE(At(c.findText("Delivery Note"), R - 20, 4 * L));
  EXPECT_TRUE(At(c.findText("Transaction reference: 1234"), PX + 40, 13 * L));
  // There is no product code column here, so the costs take its place and are aligned left.
  EXPECT_TRUE(At(c.findText("LINE COST"), CodeX, 18 * L));
  EXPECT_EQ(c.findText("LINE COST")->align, TextAlign::kLeft);
  EXPECT_EQ(c.findText("PRODUCT CODE"), nullptr);
  EXPECT_TRUE(At(c.findText("1.10"), CodeX, 21 * L));
  EXPECT_EQ(c.findText("1.10")->align, TextAlign::kLeft);
  EXPECT_EQ(c.findText("101"), nullptr);
  EXPECT_TRUE(At(c.findText("Shortages must be"), PX + 60, F - 4 * L - 10));
  EXPECT_TRUE(At(c.findText("notified within 3 days"), PX + 60, F - 5 * L / 2));
  EXPECT_TRUE(At(c.findText("Authorized"), R - 60, F - 4 * L - 10));
  EXPECT_EQ(c.findText("CUSTOMER NO."), nullptr);  // no bottom-box texts
  // One bar at F - LPY, none at F - 2 LPY, no middle line.
  int footBars = 0;
  // The foot is checked for what must be missing as well: a bar two inches up or a vertical line
  // in the middle would belong to the box of the invoices.
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kRectangle)) {
    EXPECT_NE(o->rect.top, F - 2 * LPY);
    footBars += o->rect.top == F - LPY ? 1 : 0;
  }
  EXPECT_EQ(footBars, 1);
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kLine)) EXPECT_FALSE(o->at.x == C && o->to.x == C);
  bool box = false;
  // The brush is left out of the comparison, so this checks the place and size of the item box and
  // not its fill.
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kRectangle))
    box |= o->rect == Rect{PX + 10, 19 * L + L / 2, R - 20, (E + 21) * L + L / 2};
  EXPECT_TRUE(box);
}

// Tax decides between NET and NETT, and the lines present decide where the total goes. With tax
// and discount the rows are 2, 3 and 4, then a blank row and the total on 6. With neither, just
// the total is printed, on row 3.
TEST_F(InvoiceLayout, DeliveryNoteTotalsFollowTheTaxAndDiscountRule) {
  struct Case {
    float tax, discount;
    std::vector<std::pair<std::string, int>> rows;  // text and its row after E + 20
    const char* absent;
  };
  const Case cases[] = {
      {1.31f, 0, {{"NET TOTAL: 12.95", 2}, {"TAX 1: 1.31", 3}, {"TOTAL: $14.26", 5}}, "NETT TOTAL"},
      {0,
       0.50f,
       {{"NETT TOTAL: 12.95", 2}, {"DISCOUNT: (0.50)", 3}, {"TOTAL: $14.26", 5}},
       "NET TOTAL"},
      {1.31f,
       0.50f,
       {{"NET TOTAL: 12.95", 2}, {"TAX 1: 1.31", 3}, {"DISCOUNT: (0.50)", 4}, {"TOTAL: $14.26", 6}},
       "NETT TOTAL"},
      {0, 0, {{"TOTAL: $14.26", 3}}, "NET TOTAL"},
  };
  for (const Case& k : cases) {
    // The grand total is left alone, so the last case would give 12.95 on subtraction of nothing,
    // yet 14.26 is expected: the total is printed from the record and not summed again.
    sale().totalTax1 = k.tax;
    sale().totalDiscount = k.discount;
    RecordingCanvas c = page(kDocDeliveryNote);
    for (const auto& [text, row] : k.rows) {
      EXPECT_TRUE(At(c.findText(text), PX + 40, (E + 20 + row) * L)) << text;
    }
    // Looks for the unwanted label at the start of each text. NET TOTAL and NETT TOTAL differ at
    // the fourth character, so neither matches the other.
    for (const DrawOp* o : c.texts()) EXPECT_NE(o->text.rfind(k.absent, 0), 0u) << o->text;
  }
}

TEST_F(InvoiceLayout, DeliveryNoteOnAccountHasBalances) {
  onAccount();
  // Clearing the tax leaves the grand total and the balances as they were.
  sale().totalTax1 = 0;
  RecordingCanvas c = page(kDocDeliveryNote);
  const int D = E + 1;
  EXPECT_TRUE(At(c.findText("Customer ID: 5001"), PX + 40, (D + 24) * L));
  EXPECT_TRUE(At(c.findText("Terms: 5% disc, 30 days"), PX + 40, (D + 31) * L));
  EXPECT_TRUE(At(c.findText("Previous balance: 120.50"), PX + 40, (D + 32) * L));
  // The stored new balance, 120.50 + 14.26. It is centred one row below the previous balance.
  const DrawOp* balance = c.findText("Balance: 134.76");
  ASSERT_TRUE(At(balance, C, (D + 33) * L));
  EXPECT_EQ(balance->align, TextAlign::kCentre);
}

TEST(InvoiceTerms, DiscountThenPeriodText) {
  ParametersRecord p{};
  struct Case {
    std::int32_t discount;
    std::int64_t period;
    const char* text;
  };
  // Codes 0 and 9 add no discount text, and periods 1 and 9 add no days. The last case has 3 in
  // its low 32 bits but is a larger number, so a period cut to 32 bits would wrongly print days.
  // Its discount text stays, with the comma.
  for (const Case& k :
       {Case{3, 4, "Terms: 5% disc, 30 days"}, Case{0, 1, "Terms: "},
        Case{1, 8, "Terms: Nett, 180 days"}, Case{8, 2, "Terms: 50% disc, 10 days"},
        Case{9, 9, "Terms: "}, Case{2, std::int64_t{1} << 32 | 3, "Terms: 2% disc, "}}) {
    p.printerAndTerms[5] = k.discount;
    p.optionTable[kOptTermsCreditBase + 5] = k.period;
    EXPECT_EQ(InvoiceTermsText(p, 5), k.text);
  }
  // Slot 1 gets a real discount, so a number outside 1 to 8 that was pulled back to 1 would show
  // up as 5% disc.
  p.printerAndTerms[1] = 3;
  for (int outside : {0, 9, -1, 1000}) EXPECT_EQ(InvoiceTermsText(p, outside), "Terms: ");
}

TEST_F(InvoiceLayout, CustomInvoiceElementsOnTheirRows) {
  onAccount();
  sale().totalDiscount = 0.50f;
  WriteText(sale().note, "Fragile");
  // Each option holds the page row of one element, and 0 leaves the element out. The rows are
  // spread with gaps, so an element placed relative to its neighbour would land wrongly.
  const std::pair<int, int> rows[] = {
      {kInvoiceRowHeading0, 6},    {kInvoiceRowHeading0 + 1, 7}, {kInvoiceRowHeading0 + 5, 8},
      {kInvoiceRowNumber, 10},     {kInvoiceRowTime, 12},        {kInvoiceRowAssociate, 13},
      {kInvoiceRowItems, 20},      {kInvoiceRowNetTotal, 32},    {kInvoiceRowTax, 33},
      {kInvoiceRowDiscount, 35},   {kInvoiceRowTotal, 36},       {kInvoiceRowNote, 38},
      {kInvoiceRowCustomerId, 40}, {kInvoiceRowCustomer, 41},    {kInvoiceRowTerms, 47},
      {kInvoiceRowBalance, 48}};
  for (const auto& [option, row] : rows) p().setOptionLong(option, row);
  // The second tax has no row option in this list; it is expected on row 34, directly below the
  // first.
  sale().totalTax2 = 0.20f;
  RecordingCanvas c = page(kDocCustomInvoice);

  EXPECT_TRUE(At(c.findText("INVOICE"), C, 4 * L));
  EXPECT_EQ(c.findText("INVOICE")->align, TextAlign::kCentre);
  EXPECT_TRUE(At(c.findText("CORNER STORES"), C, 6 * L));
  EXPECT_TRUE(At(c.findText("12 High Street"), C, 7 * L));
  EXPECT_TRUE(At(c.findText("VAT 123 456"), C, 8 * L));
  EXPECT_EQ(c.findText("Line four"), nullptr);  // heading line 4 has no row
  EXPECT_TRUE(At(c.findText("Invoice Number: 1234"), PX + 40, 10 * L));
  EXPECT_TRUE(At(c.findText("14:05  Fri 18 Dec 26"), PX + 40, 12 * L));
  EXPECT_TRUE(At(c.findText("Associate: Jo"), PX + 40, 13 * L));
  EXPECT_TRUE(At(c.findText("DESCRIPTION"), PX + 40, 20 * L));
  // Costs stand in the code column, as on the delivery note.
  EXPECT_TRUE(At(c.findText("LINE COST"), CodeX, 20 * L));
  // Groups on rows r + c + 2, the count row below.
  EXPECT_TRUE(At(c.findText("Apple"), PX + 80, 22 * L));
  EXPECT_TRUE(At(c.findText("1.10"), CodeX, 22 * L));
  EXPECT_TRUE(At(c.findText("3 @ 1.45"), PX + 80, 24 * L));
  EXPECT_TRUE(At(c.findText("4.35"), CodeX, 24 * L));
  EXPECT_TRUE(At(c.findText("Merlot red wine 75cl"), PX + 80, 25 * L));
  // The customer block runs down from its one option: the name is on row 41 and the post code four
  // rows below, on 45.
  const std::pair<const char*, int> after[] = {{"NET TOTAL: 12.95", 32},
                                               {"TAX 1: 1.31", 33},
                                               {"TAX 2: 0.20", 34},
                                               {"DISCOUNT: (0.50)", 35},
                                               {"TOTAL: $14.26", 36},
                                               {"Fragile", 38},
                                               {"Customer ID: 5001", 40},
                                               {"Hollis & Daughters Ltd", 41},
                                               {"RV2 9QT", 45},
                                               {"Terms: 5% disc, 30 days", 47},
                                               {"Previous balance: 120.50", 48}};
  for (const auto& [text, row] : after) EXPECT_TRUE(At(c.findText(text), PX + 40, row * L)) << text;
  EXPECT_EQ(c.findText("TOTAL: $14.26")->font.weight, 700);
  // Both balances share row 48, the new one centred and the previous one at the left.
  EXPECT_TRUE(At(c.findText("Balance: 134.76"), C, 48 * L));

  // Table lines: the column line from the head band down to the line across.
  const int U = 4;
  // Two rows below the head row come the four item rows, and the line across follows at 26 x 52 +
  // 78 = 1430 dots.
  const int foot = (20 + U + 2) * L + 3 * L / 2;
  bool column = false, across = false, totalBar = false;
  // The flags gather matches over all lines, so the order and any further lines do not matter
  // here.
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kLine)) {
    column |= o->at == Point{ColumnLineX, 20 * L + 3 * L / 2} && o->to == Point{ColumnLineX, foot};
    across |= o->at == Point{PX + 10, foot} && o->to == Point{R - 20, foot};
  }
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kRectangle))
    totalBar |= o->rect.top == 36 * L + L + L / 2 && o->rect.bottom == 36 * L + L + L / 2 + 20;
  EXPECT_TRUE(column);
  EXPECT_TRUE(across);
  EXPECT_TRUE(totalBar);
}

TEST_F(InvoiceLayout, CustomInvoiceWithEveryRowZeroDrawsTitleAndSwitchedParts) {
  onAccount();
  WriteText(sale().note, "Fragile");
  RecordingCanvas bare = page(kDocCustomInvoice);
  // A customer and a note are present, but their rows are 0, so the title is the one text left.
  ASSERT_EQ(bare.texts().size(), 1u);
  EXPECT_EQ(bare.texts()[0]->text, "INVOICE");
  EXPECT_TRUE(bare.ofKind(DrawOp::Kind::kLine).empty());
  EXPECT_TRUE(bare.ofKind(DrawOp::Kind::kRectangle).empty());

  // The value 2 turns these parts on, and they need no row of their own.
  p().setOptionLong(kOptInvoiceBarcodeSignature, 2);
  p().setOptionLong(kOptInvoiceFrame, 2);
  p().setOptionLong(kOptInvoiceLetterhead, 2);
  RecordingCanvas switched = page(kDocCustomInvoice);
  std::vector<std::string> texts;
  for (const DrawOp* o : switched.texts()) texts.push_back(o->text);
  // The order counts: both signatures are drawn before the title.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Authorized", "...........................", "Received",
                                      "...........................", "INVOICE"}));
  int wide = 0;
  for (const DrawOp* o : switched.ofKind(DrawOp::Kind::kLine)) wide += o->pen.width == 8 ? 1 : 0;
  EXPECT_EQ(wide, 5);  // the frame and its second line across
  bool footBar = false;
  for (const DrawOp* o : switched.ofKind(DrawOp::Kind::kRectangle))
    footBar |= o->rect == Rect{PX + 10, F - LPY, R - 20, F - LPY + 20};
  EXPECT_TRUE(footBar);
}

TEST_F(InvoiceLayout, CustomHeadingFontFromTheSettings) {
  p().setOptionLong(kInvoiceRowHeading0, 6);
  // The heading font is taken from the settings when this entry is set; the other texts keep
  // Arial, as the title shows below.
  p().logonListAndFont[kHeadingFontOn] = 1;
  p().logonListAndFont[kHeadingFontHeight] = -90;
  p().logonListAndFont[kHeadingFontWeight] = 700;
  p().logonListAndFont[kHeadingFontItalic] = 0x101;  // low byte only
  // The low byte is 0, so the underline stays off although the whole number is not zero.
  p().logonListAndFont[kHeadingFontUnderline] = 0x100;
  // The font's face name is read from the receiptPort field on this invoice.
  WriteText(p().receiptPort, ParametersRecord::kPortNameSize, "Times New Roman");
  RecordingCanvas c = page(kDocCustomInvoice);
  const DrawOp* heading = c.findText("CORNER STORES");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->font.face, "Times New Roman");
  EXPECT_EQ(heading->font.height, -90);
  EXPECT_EQ(heading->font.weight, 700);
  EXPECT_TRUE(heading->font.italic);
  EXPECT_FALSE(heading->font.underline);
  EXPECT_EQ(c.findText("INVOICE")->font.face, "Arial");
  // Fonts made for the page must be released by the time drawing ends, the custom heading font
  // included.
  EXPECT_EQ(c.liveFonts(), 0);

  // Sizes far beyond the page are held to the page.
  p().logonListAndFont[kHeadingFontHeight] = INT32_MIN;
  p().logonListAndFont[kHeadingFontWidth] = INT32_MAX;
  RecordingCanvas huge = page(kDocCustomInvoice);
  // INT32_MIN has no positive counterpart in 32 bits, so the limit must apply before any change of
  // sign. The height is held to 3407 dots with its minus sign kept, and the width to 2380.
  EXPECT_EQ(huge.findText("CORNER STORES")->font.height, -V);
  EXPECT_EQ(huge.findText("CORNER STORES")->font.width, 2 * C);
}

TEST_F(InvoiceLayout, EveryKindLeavesTheCanvasAsItFoundIt) {
  onAccount();
  for (int kind : {kDocInvoice1, kDocInvoice2, kDocDeliveryNote, kDocCustomInvoice}) {
    RecordingCanvas c;
    c.usePrinterPage(300);
    // Taken before drawing, so the check below compares with the canvas's own font and not with
    // one the invoice selected.
    const FontHandle before = c.selectedFont();
    EXPECT_EQ(DrawInvoice(c, inputs(), kind), 1);
    EXPECT_EQ(c.selectedFont(), before);
    EXPECT_EQ(c.liveFonts(), 0) << kind;
    // setBrush returns the brush it replaces, so this reads back what drawing left selected.
    EXPECT_EQ(c.setBrush(kNullBrush), kWhiteBrush);
    EXPECT_EQ(c.mapMode(), MapMode::kText);
  }
  RecordingCanvas other;
  other.usePrinterPage(300);
  // A receipt is not an invoice kind: the page count is 0, nothing is drawn and no message reaches
  // the user.
  EXPECT_EQ(DrawInvoice(other, inputs(), kDocStandardReceipt), 0);
  EXPECT_TRUE(other.ops().empty());
  EXPECT_EQ(other.liveFonts(), 0);
  EXPECT_TRUE(ui_.messages().empty());
}

}  // namespace
}  // namespace orvo
