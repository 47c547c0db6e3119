// The standard and custom till receipts drawn on a recording receipt-printer page.
#include <fstream>

#include "doubles/comma_locale.h"
#include "platform/base/coding.h"
#include "printing/document_kinds.h"
#include "printing/line_groups.h"
#include "printing/receipt_elements.h"
#include "printing_fixture.h"

namespace orvo {
namespace {

// Rows of the standard receipt without a logo.
constexpr int kFirstItemRow = 12;

// One print mode with the texts it must give. The total's row is kept apart because the two modes
// use a different number of item rows.
struct ItemRowCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  bool centred;
  std::vector<std::tuple<int, TextAlign, int, std::string>> expected;  // row, align, x, text
  int totalRow;
};

class GroupedItems : public PrintingTest, public ::testing::WithParamInterface<ItemRowCase> {};

// The bread stands between the apples, which shows that equal lines are gathered across the whole
// sale and not just when adjacent. The group takes the place of its first line, so the apples come
// before the bread: 3 x 1.10 = 3.30, and with 2.00 for the bread the total is 5.30.
TEST_P(GroupedItems, ThreeEqualLinesPrintAsOneGroupAndLaterRowsMove) {
  const ItemRowCase& c = GetParam();
  // The value 2 switches this option on and 0 switches it off; the other flags set through
  // setOptionLong in these tests follow the same pattern.
  p().setOptionLong(kOptReceiptCentred, c.centred ? 2 : 0);
  addLine(101, "Apple", 1.10f);
  addLine(101, "Apple", 1.10f);
  addLine(102, "Bread", 2.00f);
  addLine(101, "Apple", 1.10f);
  const RecordingCanvas page = draw(kDocStandardReceipt);
  for (const auto& [row, align, x, text] : c.expected) {
    const DrawOp* o = page.findText(text);
    // The checks below dereference the pointer, so a text that was not drawn has to end the test
    // here.
    ASSERT_NE(o, nullptr) << text;
    EXPECT_EQ(o->at.y, row * kL) << text;
    EXPECT_EQ(o->at.x, x) << text;
    EXPECT_EQ(o->align, align) << text;
  }
  // The total stands two rows below the last item row: 13 + 2 = 15 when centred, 14 + 2 = 16 in
  // the two-column mode, where the apple group takes a second row for "3 @ 1.10".
  EXPECT_EQ(RowOf(page, "Total: $5.30"), c.totalRow);
  EXPECT_EQ(RowOf(page, "Payment: Cash"), c.totalRow + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GroupedItems,
    ::testing::Values(ItemRowCase{"Centred",
                                  true,
                                  {{12, TextAlign::kCentre, kC, "3 Apple, 3.30"},
                                   {13, TextAlign::kCentre, kC, "Bread, 2.00"}},
                                  15},
                      ItemRowCase{"LeftRight",
                                  false,
                                  {{12, TextAlign::kLeft, kX0 + 10, "Apple"},
                                   {13, TextAlign::kLeft, kX0 + 10, "3 @ 1.10"},
                                   {13, TextAlign::kRight, 2 * kC - kX0, "3.30"},
                                   {14, TextAlign::kLeft, kX0 + 10, "Bread"},
                                   {14, TextAlign::kRight, 2 * kC - kX0, "2.00"}},
                                  16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintingTest, SameItemAtTwoPricesIsTwoGroups) {
  addLine(101, "Apple", 1.10f);
  addLine(101, "Apple", 0.99f);
  addLine(101, "Apple", 1.10f);
  EXPECT_EQ(BuildLineGroups(sale()), (std::vector<LineGroup>{{0, 2}, {1, 1}}));
  p().setOptionLong(kOptReceiptCentred, 2);
  const RecordingCanvas page = draw(kDocStandardReceipt);
  EXPECT_EQ(RowOf(page, "2 Apple, 2.20"), kFirstItemRow);
  EXPECT_EQ(RowOf(page, "Apple, 0.99"), kFirstItemRow + 1);
}

TEST_F(PrintingTest, HeadingRowsOfTheStandardReceipt) {
  addLine(101, "Apple", 1.10f);
  const RecordingCanvas page = draw(kDocStandardReceipt);
  const std::vector<std::pair<int, std::string>> rows = {{1, "CORNER STORES"},
                                                         {2, "12 High Street"},
                                                         {3, "Riverton"},
                                                         {4, "VAT 123 456"},
                                                         {6, "========================"},
                                                         {7, "Receipt: 1234"},
                                                         {8, "14:05 Dec 18 2026"},
                                                         {9, "3, Jo"},
                                                         {10, "------------------------"}};
  // Rows 5 and 11 are missing from the table because no text is expected there; row 11 separates
  // the rule on row 10 from the first item on row 12.
  for (const auto& [row, text] : rows) {
    const DrawOp* o = page.findText(text);
    ASSERT_NE(o, nullptr) << text;
    EXPECT_EQ(o->at, (Point{kC, row * kL})) << text;
    EXPECT_EQ(o->align, TextAlign::kCentre) << text;
  }
  EXPECT_EQ(page.findText("Line four"), nullptr);  // heading line 4 is not on the standard receipt
}

// The payment type text "Refund" changes the number's label, replaces the payment line by a
// repayment line and suppresses the change.
TEST_F(PrintingTest, RefundPrintsItsNumberRepaymentAndNoChange) {
  addLine(101, "Apple", 1.10f);
  WriteText(sale().paymentType, "Refund");
  // A change that is not zero, so that its absence from the refund is due to the payment type and
  // not to the amount.
  t_->change = 5;
  t_->tendered = 10;
  const char* repayments[] = {"Repayment: Cash", "Repayment: CH", "Repayment: EFT",
                              "Repayment: Credit"};
  // The form of the refund is the index into the expected texts, from 0 for cash to 3 for credit.
  for (int form = 0; form < 4; ++form) {
    sale().refundForm = form;
    const RecordingCanvas page = draw(kDocStandardReceipt);
    EXPECT_EQ(RowOf(page, "Refund: 1234"), 7);
    EXPECT_NE(page.findText(repayments[form]), nullptr) << form;
    // Searches for the label inside each drawn text, so a change line with another amount would be
    // caught too.
    for (const DrawOp* o : page.texts()) EXPECT_EQ(o->text.find("Cash change"), std::string::npos);
  }
  // Back to a sale with the same amounts. The refund form is still 3 from the last round, yet the
  // payment line reads "Cash", so the form has no effect outside a refund.
  WriteText(sale().paymentType, "Cash");
  const RecordingCanvas sold = draw(kDocStandardReceipt);
  EXPECT_EQ(RowOf(sold, "Cash change: 5.00"), RowOf(sold, "Payment: Cash") + 1);
  EXPECT_EQ(sold.findText("Tendered: 10.00"), nullptr);
}

// Draws one sale in both tax modes. Exclusive prints the item at 10.00 and builds up to the total
// through a subtotal and the tax; inclusive prints the item at 10.00 + 1.75 = 11.75.
TEST_F(PrintingTest, ItemsExclusiveOfTaxWithAndWithoutTaxes) {
  addLine(201, "Wine", 10.00f, 1.75f);
  p().setOptionLong(kOptExclusiveTax, 2);
  RecordingCanvas page = draw(kDocStandardReceipt);
  EXPECT_EQ(RowOf(page, "10.00"), kFirstItemRow);  // price before tax
  // Row 13 stays free between the single item and the subtotal, so the three amounts take rows 14,
  // 15 and 16.
  EXPECT_EQ(RowOf(page, "Sub total: 10.00"), kFirstItemRow + 2);
  EXPECT_EQ(RowOf(page, "TAX 1: 1.75"), kFirstItemRow + 3);
  EXPECT_EQ(RowOf(page, "Total: $11.75"), kFirstItemRow + 4);
  EXPECT_EQ(page.findText("TAX 1: 1.75 (17.50%)"), nullptr);

  // Inclusive: the taxes with their rates come below the payment line instead.
  p().setOptionLong(kOptExclusiveTax, 0);
  page = draw(kDocStandardReceipt);
  EXPECT_EQ(RowOf(page, "11.75"), kFirstItemRow);
  EXPECT_EQ(page.findText("Sub total: 10.00"), nullptr);
  EXPECT_EQ(RowOf(page, "TAX 1: 1.75 (17.50%)"), RowOf(page, "Payment: Cash") + 1);
  // The second tax is zero on this sale, and a zero tax gets no row.
  EXPECT_EQ(page.findText("TAX 2: 0.00 (0.00%)"), nullptr);
}

// With no tax and no discount a subtotal would equal the total, so it is left out and the total
// moves up to row 14. A discount brings the subtotal back and pushes the total down to row 16.
TEST_F(PrintingTest, ExclusiveWithoutTaxesHasNoSubtotalUnlessDiscounted) {
  addLine(301, "Bread", 2.00f);
  p().setOptionLong(kOptExclusiveTax, 2);
  RecordingCanvas page = draw(kDocStandardReceipt);
  EXPECT_EQ(page.findText("Sub total: 2.00"), nullptr);
  EXPECT_EQ(RowOf(page, "Total: $2.00"), kFirstItemRow + 2);

  // The grand total is set by hand along with the discount: 2.00 - 0.20 = 1.80.
  sale().totalDiscount = 0.20f;
  sale().grandTotal = 1.80f;
  page = draw(kDocStandardReceipt);
  const DrawOp* sub = page.findText("Sub total: 2.00");
  const DrawOp* disc = page.findText("Discount: (0.20)");
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(sub->at, (Point{kC, (kFirstItemRow + 2) * kL}));
  EXPECT_EQ(sub->align, TextAlign::kLeft);  // untaxed: drawn from the centre
  EXPECT_EQ(disc->at.y, (kFirstItemRow + 3) * kL);
  EXPECT_EQ(RowOf(page, "Total: $1.80"), kFirstItemRow + 4);
}

// The printed tax is the amount stored with the sale, not one worked out from the rate: with the
// rate at 0 the 1.75 stays and just the percentage changes.
TEST_F(PrintingTest, ZeroRatePrintsZeroPercent) {
  addLine(201, "Wine", 10.00f, 1.75f);
  p().setOption(kOptTax1Rate, 0);
  const RecordingCanvas page = draw(kDocStandardReceipt);
  EXPECT_NE(page.findText("TAX 1: 1.75 (0.00%)"), nullptr);
}

// The description has 25 letters, A to Y. It prints whole without the flag and ends at T, the
// twentieth, with it.
TEST_F(PrintingTest, CutFlagKeepsTwentyCharacters) {
  addLine(101, "ABCDEFGHIJKLMNOPQRSTUVWXY", 1.00f);
  RecordingCanvas page = draw(kDocStandardReceipt);
  EXPECT_NE(page.findText("ABCDEFGHIJKLMNOPQRSTUVWXY"), nullptr);
  p().setOptionLong(kOptCutDescriptions, 2);
  page = draw(kDocStandardReceipt);
  EXPECT_NE(page.findText("ABCDEFGHIJKLMNOPQRST"), nullptr);
  EXPECT_EQ(page.findText("ABCDEFGHIJKLMNOPQRSTUVWXY"), nullptr);
}

// A wrapped footer is drawn into a box four rows high whatever its length. The blank row after it
// moves down just for the long text, so both cases are needed.
TEST_F(PrintingTest, WrappedFooterIsClippedToFourRowsAndMovesTheRowsBelow) {
  addLine(101, "Apple", 1.10f);
  p().setOptionLong(kOptFooterWrap, 2);
  struct Case {
    std::string footer;
    int move;
  };
  // The text has 167 characters; at 33 to a line that needs at least six lines, more than the box
  // can show.
  const std::string longFooter =
      "Thank you for shopping with us today. Returns within thirty days with this receipt. "
      "Open every day from eight until late, Sundays from ten. Ask about our loyalty card.";
  for (const Case& k : {Case{"Thank you!", 0}, Case{longFooter, 4}}) {
    WriteText(p().footer, k.footer);
    RecordingCanvas page;
    // The page is built by hand instead of through draw(), because the narrower width must be set
    // after ReceiptPage and before the receipt is drawn.
    ReceiptPage(page);
    page.setDeviceCap(DeviceCap::kHorzRes, 300);  // 33 characters to a line
    ASSERT_TRUE(DrawReceipt(page, ReceiptInputs::From(*t_), kDocStandardReceipt));
    const auto boxes = page.ofKind(DrawOp::Kind::kTextBox);
    ASSERT_EQ(boxes.size(), 1u);
    const DrawOp& box = *boxes[0];
    const int footerRow = RowOf(page, "Payment: Cash") + 2;
    // The box spans the 300 units of page width, and its height is the same for the short and the
    // long footer.
    EXPECT_EQ(box.rect, (Rect{0, footerRow * kL, 300, (footerRow + 4) * kL}));
    EXPECT_EQ(box.align, TextAlign::kCentre);
    if (k.move) {
      // More lines were laid out than are visible, which is the clipping itself.
      EXPECT_LT(box.visibleLines, static_cast<int>(box.lines.size()));
    }
    // The blank text follows one row after a short footer. After the long one it stands at
    // footerRow + 5, clear of the box, which covers footerRow to footerRow + 3.
    EXPECT_EQ(RowOf(page, "  "), footerRow + 1 + k.move) << k.footer;
  }
}

// Without the wrap option the footer is an ordinary centred line, and the rows after it are the
// same as for a short wrapped footer.
TEST_F(PrintingTest, FooterOnOneLineWithoutWrap) {
  addLine(101, "Apple", 1.10f);
  const RecordingCanvas page = draw(kDocStandardReceipt);
  const int footerRow = RowOf(page, "Payment: Cash") + 2;
  EXPECT_EQ(RowOf(page, "Always happy to help!"), footerRow);
  EXPECT_EQ(RowOf(page, "  "), footerRow + 1);
}

// With no rows configured, no heading, total or payment line is drawn. What remains is the items
// from row 2, the discount on row 4 and the blank feed rows, which start at row 7. A feed setting
// of 2 gives three of them.
TEST_F(PrintingTest, CustomReceiptWithAnEmptyRowTable) {
  addLine(101, "Apple", 1.10f);
  addLine(102, "Bread", 2.00f);
  sale().totalDiscount = 0.30f;
  p().setOptionLong(kCustomFeedLines, 2);
  p().setOptionLong(kOptCustomNoLogo, 2);
  const RecordingCanvas page = draw(kDocCustomReceipt);
  // Collects everything in drawing order and compares it as one list, so an extra text or a
  // changed order fails as well as a wrong position.
  std::vector<std::tuple<std::string, int, int, TextAlign>> seen;
  for (const DrawOp* o : page.texts()) seen.emplace_back(o->text, o->at.x, o->at.y / kL, o->align);
  const std::vector<std::tuple<std::string, int, int, TextAlign>> expected = {
      {"Apple", 20, 2, TextAlign::kLeft},
      {"1.10", 2 * kC - 20, 2, TextAlign::kRight},
      {"Bread", 20, 3, TextAlign::kLeft},
      {"2.00", 2 * kC - 20, 3, TextAlign::kRight},
      {"(Discount: 0.30)", 20, 4, TextAlign::kLeft},
      {"  ", kC, 7, TextAlign::kCentre},
      {"  ", kC, 8, TextAlign::kCentre},
      {"  ", kC, 9, TextAlign::kCentre}};
  EXPECT_EQ(seen, expected);
}

// Rows for elements above the items count from the top of the page, while rows for those below
// count from where the items end. With two items on rows 10 and 11 that base is 12, so the total
// configured as 10 prints on row 22 and the footer configured as 12 on row 24.
TEST_F(PrintingTest, CustomReceiptDefaultLayoutAndExemptMarks) {
  // Pairs of element number and configured row. Element 16 has none, which is why the receipt
  // number must be absent below.
  const std::pair<int, int> rows[] = {{0, 1}, {1, 2},  {2, 3},   {3, 4}, {5, 5},
                                      {6, 7}, {7, 12}, {14, 10}, {15, 8}};
  for (const auto& [e, r] : rows) p().customReceiptRows[e] = r;
  p().setOptionLong(kCustomMarkExempt, 2);
  p().setOptionLong(kCustomRow22, 11);
  p().setOptionLong(kCustomNoteRow, 14);
  WriteText(sale().note, "Deliver Friday");
  addLine(101, "Apple", 1.10f);
  addLine(201, "Wine", 10.00f, 1.75f);
  const RecordingCanvas page = draw(kDocCustomReceipt);
  // M1 = 8 (the operator): items from row 10; J = 12.
  EXPECT_EQ(RowOf(page, "Line four"), 4);
  EXPECT_EQ(RowOf(page, "14:05 Dec 18 2026"), 7);
  EXPECT_EQ(RowOf(page, "3, Jo"), 8);
  EXPECT_EQ(page.findText("Receipt: 1234"), nullptr);
  EXPECT_EQ(RowOf(page, "Apple"), 10);
  // The apple carries no tax and gets the mark in front of its price; the wine is taxed and prints
  // its plain 11.75.
  EXPECT_EQ(RowOf(page, "E  1.10"), 10);
  EXPECT_EQ(RowOf(page, "11.75"), 11);
  EXPECT_EQ(RowOf(page, "Total: $12.85"), 22);
  EXPECT_EQ(RowOf(page, "Payment: Cash"), 23);
  EXPECT_EQ(RowOf(page, "Always happy to help!"), 24);
  // The note follows the same base as the total: 12 + 14 = 26.
  EXPECT_EQ(RowOf(page, "Deliver Friday"), 26);
  EXPECT_EQ(RowOf(page, "  "), 12 + 14 + 2);  // the note row takes part in M2
}

// Customer details at the till are not enough: the sale itself must carry the customer number.
// Until it does, the two configured rows are not counted as heading either, so the item starts on
// row 2 instead of row 6.
TEST_F(PrintingTest, CustomerLinesOnlyForASaleOnAccount) {
  addLine(101, "Apple", 1.10f);
  p().customReceiptRows[8] = 3;
  p().customReceiptRows[9] = 4;
  t_->customer.number = 77;
  WriteText(t_->customer.name, "SMITH");
  RecordingCanvas page = draw(kDocCustomReceipt);
  EXPECT_EQ(page.findText("Customer: 77"), nullptr);
  EXPECT_EQ(page.findText("SMITH"), nullptr);
  EXPECT_EQ(RowOf(page, "Apple"), 2);

  sale().customerNumber = 77;
  page = draw(kDocCustomReceipt);
  EXPECT_EQ(RowOf(page, "Customer: 77"), 3);
  EXPECT_EQ(RowOf(page, "SMITH"), 4);
  EXPECT_EQ(RowOf(page, "Apple"), 6);  // M1 = 4
}

// Both second currency flags are set here, and the rate turns 2.00 into 2.00 x 1.5 = 3.00. The
// total then prints in another form, with both amounts and no colon.
TEST_F(PrintingTest, CustomSecondCurrencyTotalAndChangeRules) {
  addLine(101, "Apple", 2.00f);
  p().customReceiptRows[14] = 1;
  p().customReceiptRows[18] = 2;
  p().setOptionLong(kCustomSecondCurrency, 2);
  p().setOptionLong(kOptSecondCurrency, 2);
  p().amountFloats[4] = 1.5f;
  WriteText(p().secondCurrencySymbol, "E");
  RecordingCanvas page = draw(kDocCustomReceipt);
  EXPECT_NE(page.findText("Total $2.00  E3.00"), nullptr);
  EXPECT_NE(page.findText("Cash change: 0.00"), nullptr);  // drawn even without change
  // A refund drops the change line here too, although its row is still configured.
  WriteText(sale().paymentType, "Refund");
  page = draw(kDocCustomReceipt);
  EXPECT_EQ(page.findText("Cash change: 0.00"), nullptr);
}

// The smaller font also changes the row height, so positions are worked out with 39 and not kL. If
// the font cannot be made, the receipt is still drawn in the default font and the operator gets
// one message.
TEST_F(PrintingTest, TenPointFontIsSelectedAndPutBack) {
  addLine(101, "Apple", 1.10f);
  p().setOptionLong(kOptSmallReceiptFont, 2);
  RecordingCanvas page = draw(kDocStandardReceipt);
  const DrawOp* number = page.findText("Receipt: 1234");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->font.face, "Arial");
  // 10 x 203 / 72 is 28.19, rounded to 28. In Windows fonts a negative height asks for the
  // character height rather than the cell height.
  EXPECT_EQ(number->font.height, -28);  // MulDiv(10, 203, 72)
  EXPECT_EQ(number->font.weight, 400);
  EXPECT_EQ(number->at.y, 7 * 39);  // cell 35 + leading 4
  // The earlier font must be selected again and the created one released; otherwise later drawing
  // would use the wrong font and each receipt would leak one.
  EXPECT_EQ(page.selectedFont(), kDefaultFont);
  EXPECT_EQ(page.liveFonts(), 0);
  EXPECT_TRUE(ui_.messages().empty());

  RecordingCanvas failing;
  ReceiptPage(failing);
  failing.failFontCreation(true);
  ASSERT_TRUE(DrawReceipt(failing, ReceiptInputs::From(*t_), kDocStandardReceipt));
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, "Unable set font");
  EXPECT_EQ(ui_.messages()[0].caption, "Problem");
  // Row 7 counted in kL shows that the normal row height is back in use along with the default
  // font.
  EXPECT_EQ(RowOf(failing, "Receipt: 1234"), 7);
}

// For a kind that is not a till receipt the call returns false and leaves the page untouched, so a
// caller can tell that nothing was drawn.
TEST_F(PrintingTest, OtherKindsDrawNothing) {
  RecordingCanvas c;
  ReceiptPage(c);
  EXPECT_FALSE(DrawReceipt(c, ReceiptInputs::From(*t_), kDocInvoice1));
  EXPECT_TRUE(c.ops().empty());
}

// A bottom-up 24-bit BMP of w x h pixels.
Bytes Bmp(int w, int h) {
  // BMP rows are padded to a multiple of four bytes: width 1 needs 3 bytes and takes 4, width 100
  // needs 300 and takes 300.
  const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  // The file size: 14 bytes of file header and 40 of info header make 54, and the pixels follow.
  PutU32(b, 54 + stride * static_cast<std::uint32_t>(h));
  PutU32(b, 0);
  PutU32(b, 54);
  PutU32(b, 40);
  PutU32(b, static_cast<std::uint32_t>(w));
  // A positive height is what marks the rows as stored bottom-up.
  PutU32(b, static_cast<std::uint32_t>(h));
  PutU16(b, 1);
  PutU16(b, 24);
  PutU32(b, 0);
  PutU32(b, stride * static_cast<std::uint32_t>(h));
  PutU32(b, 2835);
  PutU32(b, 2835);
  PutU32(b, 0);
  PutU32(b, 0);
  PutZeros(b, stride * static_cast<std::uint32_t>(h));
  return b;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  // Binary mode keeps the bytes as given; text mode on Windows would expand each 0x0A byte and
  // damage the picture.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The logo keeps its proportions: a 100 x 50 picture drawn kC wide is kC / 2 high. It starts at y
// = 10, and the first text row follows from its height plus 20, in whole rows.
TEST_F(PrintingTest, LogoAtHalfOrFullWidthMovesTheReceiptDown) {
  addLine(101, "Apple", 1.10f);
  WriteFile(folder_ / "receipt.bmp", Bmp(100, 50));
  p().setOptionLong(kOptReceiptLogo, 2);
  RecordingCanvas page = draw(kDocStandardReceipt);
  auto bitmaps = page.ofKind(DrawOp::Kind::kBitmap);
  ASSERT_EQ(bitmaps.size(), 1u);
  // Half the page width, centred: a quarter of the page stays free on either side.
  EXPECT_EQ(bitmaps[0]->rect, (Rect{kC / 2, 10, kC / 2 + kC, 10 + kC * 50 / 100}));
  EXPECT_EQ(RowOf(page, "CORNER STORES"), (kC * 50 / 100 + 20) / kL + 1);

  p().setOptionLong(kOptLogoFullWidth, 2);
  page = draw(kDocStandardReceipt);
  bitmaps = page.ofKind(DrawOp::Kind::kBitmap);
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0]->rect, (Rect{0, 10, 2 * kC, 10 + 2 * kC * 50 / 100}));
  EXPECT_EQ(RowOf(page, "CORNER STORES"), (2 * kC * 50 / 100 + 20) / kL + 1);
}

// A logo that cannot be used must not stop or shift the receipt: the heading stays on row 1, as
// without a logo, and the operator sees no message.
TEST_F(PrintingTest, BadLogosGiveNoLogoAndNoMessage) {
  addLine(101, "Apple", 1.10f);
  p().setOptionLong(kOptReceiptLogo, 2);
  Bytes zeroWidth = Bmp(0, 50);
  Bytes truncated = Bmp(40, 40);
  // 30 bytes end inside the info header, after the width and height, so the size looks valid while
  // the rest is missing.
  truncated.resize(30);
  Bytes huge = Bmp(1, 1);
  // The width field is at offset 18, after the 14-byte file header and the 4-byte size of the info
  // header.
  StoreU32(huge.data() + 18, 1u << 30);  // width far beyond any picture
  const std::vector<Bytes> files = {Bytes{}, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'},
                                    zeroWidth, truncated, huge};
  for (std::size_t i = 0; i <= files.size(); ++i) {
    // Removes the file of the round before; without this the last round would still find a
    // picture.
    std::filesystem::remove(folder_ / "receipt.bmp");
    if (i < files.size()) WriteFile(folder_ / "receipt.bmp", files[i]);  // the last case: no file
    const RecordingCanvas page = draw(kDocStandardReceipt);
    EXPECT_TRUE(page.ofKind(DrawOp::Kind::kBitmap).empty()) << i;
    EXPECT_EQ(RowOf(page, "CORNER STORES"), 1) << i;
  }
  EXPECT_TRUE(ui_.messages().empty());
}

// The receipt is drawn the same, byte for byte, whatever the decimal point of the locale.
TEST_F(PrintingTest, SameReceiptUnderACommaLocale) {
  addLine(101, "Apple", 28.68f);
  addLine(102, "Pear", 0.99f);
  // Copies the strings, because the drawn page is a temporary and its operations are gone once the
  // statement ends.
  auto texts = [](const RecordingCanvas& c) {
    std::vector<std::string> out;
    for (const DrawOp* o : c.texts()) out.push_back(o->text);
    return out;
  };
  const std::vector<std::string> plain = texts(draw(kDocStandardReceipt));
  // Set up after the plain receipt was drawn, so that the two drawings differ in the locale alone.
  const CommaLocale comma;
  ASSERT_EQ(comma.failure(), "");
  EXPECT_EQ(texts(draw(kDocStandardReceipt)), plain);
  // Makes sure that an amount with a decimal point was printed; two receipts without one would
  // also be equal and prove nothing.
  bool amount = false;
  for (const std::string& t : plain) amount = amount || t.find("28.68") != std::string::npos;
  EXPECT_TRUE(amount);
}

}  // namespace
}  // namespace orvo
