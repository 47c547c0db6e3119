// The Code 39 barcode: padding, patterns and the bars at their module positions.
#include "printing/barcode.h"

#include <set>

#include "printing/code39.h"
#include "printing/document_kinds.h"
#include "printing_fixture.h"

namespace orvo {
namespace {

TEST(Code39, PaddingAndPatterns) {
  EXPECT_EQ(BarcodeDigits(7), "0007");
  EXPECT_EQ(BarcodeDigits(42), "0042");
  EXPECT_EQ(BarcodeDigits(999), "0999");
  EXPECT_EQ(BarcodeDigits(1234), "1234");
  EXPECT_EQ(BarcodeDigits(123456), "123456");
  EXPECT_EQ(Code39Pattern('*'), "100101101101");
  EXPECT_EQ(Code39Pattern('0'), "101001101101");
  EXPECT_EQ(Code39Pattern('1'), "110100101011");
  EXPECT_TRUE(Code39Pattern('A').empty());
  // Every pattern is five bars and four spaces, three of the nine elements wide.
  for (char c : std::string("*0123456789")) {
    const std::string_view p = Code39Pattern(c);
    ASSERT_EQ(p.size(), 12u) << c;
    int elements = 0, wide = 0, bars = 0;
    for (std::size_t i = 0; i < p.size();) {
      std::size_t j = i;
      while (j < p.size() && p[j] == p[i]) ++j;
      ++elements;
      wide += j - i == 2;
      bars += p[i] == '1';
      EXPECT_LE(j - i, 2u) << c;
      i = j;
    }
    EXPECT_EQ(elements, 9) << c;
    EXPECT_EQ(wide, 3) << c;
    EXPECT_EQ(bars, 5) << c;
    EXPECT_EQ(p.front(), '1');
    EXPECT_EQ(p.back(), '1');
  }
}

struct BarcodeCase {
  std::int64_t number;
  int row;
  int x0;   // left edge in 0.01 mm
  int top;  // top edge in 0.01 mm (y up)
};

class Barcode : public ::testing::TestWithParam<BarcodeCase> {};

TEST_P(Barcode, BarsAtTheirModulePositions) {
  const BarcodeCase& k = GetParam();
  RecordingCanvas c;
  ReceiptPage(c);
  c.setTextAlign(TextAlign::kLeft);
  DrawBarcode(c, nullptr, k.number, k.row);
  EXPECT_EQ(c.mapMode(), MapMode::kText);
  const std::string code = "*" + BarcodeDigits(k.number) + "*";
  std::set<int> expected;
  for (std::size_t pos = 0; pos < code.size(); ++pos) {
    const std::string_view p = Code39Pattern(code[pos]);
    for (std::size_t m = 0; m < p.size(); ++m)
      if (p[m] == '1') expected.insert(static_cast<int>(13 * pos + m));
  }
  std::set<int> drawn;
  for (const DrawOp* o : c.ofKind(DrawOp::Kind::kRectangle)) {
    EXPECT_EQ(o->mode, MapMode::kHiMetric);
    EXPECT_EQ(o->brush, kBlackBrush);
    EXPECT_EQ(o->rect.width(), 40);
    EXPECT_EQ(o->rect.top, k.top);
    EXPECT_EQ(o->rect.bottom, k.top - 1000);
    EXPECT_EQ((o->rect.left - k.x0) % 40, 0);
    drawn.insert((o->rect.left - k.x0) / 40);
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(c.ofKind(DrawOp::Kind::kRectangle).size(), expected.size());
  // Centred on the page: as many modules right of the centre as left of it.
  EXPECT_EQ(k.x0 + static_cast<int>(code.size()) * 13 * 40 / 2, 3604);
}

// HORZRES 576 at 203 dpi: the centre is 288 dots = 3604 units. Row 0: the anchor is the
// bottom of the page (2400 - 4 dots = -29980 units); row 10: (10 + 4) * 27 dots = -4730 units.
// The top edge is 5 x VERTSIZE (300 mm) = 1500 units above the anchor.
INSTANTIATE_TEST_SUITE_P(Numbers, Barcode,
                         ::testing::Values(BarcodeCase{7, 0, 3604 - 6 * 260, -29980 + 1500},
                                           BarcodeCase{123456, 10, 3604 - 8 * 260, -4730 + 1500}));

TEST(BarcodeFailure, PageWithoutResolution) {
  RecordingCanvas c;
  ReceiptPage(c);
  c.setDeviceCap(DeviceCap::kLogPixelsY, 0);
  ScriptedUi ui([](const std::string& f) { ADD_FAILURE() << f; });
  DrawBarcode(c, &ui, 7, 0);
  EXPECT_TRUE(c.ops().empty());
  EXPECT_EQ(c.mapMode(), MapMode::kText);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Unable to get printer");
  EXPECT_EQ(ui.messages()[0].caption, "Problem");
}

TEST_F(PrintingTest, ReceiptBarcodeBelowTheFooterRow) {
  addLine(101, "Apple", 1.10f);
  p().setOptionLong(kOptReceiptBarcode, 2);
  const RecordingCanvas page = draw(kDocStandardReceipt);
  EXPECT_EQ(page.findText("  "), nullptr);
  const auto bars = page.ofKind(DrawOp::Kind::kRectangle);
  ASSERT_FALSE(bars.empty());
  const int footerRow = RowOf(page, "Always happy to help!");
  // The bars' top is 15 mm above the anchor at (row + 4) * L.
  const int anchor = -(((footerRow + 1 + 4) * kL * 2540 + 101) / 203);
  EXPECT_EQ(bars[0]->rect.top, anchor + 1500);
}

}  // namespace
}  // namespace orvo
