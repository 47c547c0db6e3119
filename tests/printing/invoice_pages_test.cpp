// Long sales on further pages, equal lines, and the bad input an invoice meets: a missing or
// damaged letterhead, texts at their full widths, large amounts, a printer without metrics.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "../platform/gdi/bmp_builder.h"
#include "basket/money.h"
#include "invoice_fixture.h"
#include "printing/document_kinds.h"
#include "printing/invoice_paging.h"
#include "printing/print_job.h"

namespace orvo {
namespace {

using namespace a4;

std::vector<LineGroup> Groups(std::initializer_list<int> counts) {
  std::vector<LineGroup> g;
  int line = 0;
  for (int n : counts) {
    g.push_back({line, n});
    line += n;
  }
  return g;
}

// A group of one line takes one row and a larger one two. With {2, 2, 2}, two rows on the last
// page and three on a full one, a full page holds one group and a spare row, which gives three
// pages. An empty sale still gets one page, and a fullRows of 1 puts all groups on one page
// instead of splitting.
TEST(InvoicePaging, PagesFillUpAndTheLastKeepsItsRoom) {
  struct Case {
    std::vector<LineGroup> groups;
    int lastRows, fullRows;
    std::vector<PageSpan> pages;
  };
  const Case cases[] = {
      {Groups({1, 1, 1}), 3, 10, {{0, 3}}},               // fits
      {{}, 3, 10, {{0, 0}}},                              // no lines
      {Groups({1, 1, 1, 1, 1}), 3, 4, {{0, 4}, {4, 1}}},  // full page, then the rest
      {Groups({1, 1, 1, 1, 1, 1, 1, 1, 1}), 2, 4, {{0, 4}, {4, 4}, {8, 1}}},
      {Groups({2, 2, 2}), 2, 3, {{0, 1}, {1, 1}, {2, 1}}},  // a group is never split
      {Groups({1, 1, 1, 1}), -5, 3, {{0, 3}, {3, 1}}},      // no room: one group last
      {Groups({1, 1, 1, 1}), 1, 1, {{0, 4}}},               // no page holds a group
      {Groups({1, 1, 2}), 2, 2, {{0, 2}, {2, 1}}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(PlanPages(k.groups, k.lastRows, k.fullRows), k.pages)
        << k.lastRows << " " << k.fullRows;
  }
}

// The 400 lines of the largest sale, each a different item.
class LongInvoice : public InvoiceTest {
 protected:
  // The item numbers differ, so no two lines join into a group and each takes one table row. A
  // price of 0 asks for varied prices from 1.00 to 13.25 in steps of a quarter, which a float
  // holds exactly. Every third line, from the first on, carries 0.10 tax.
  void ringUp(int lines, float price = 0) {
    for (int i = 0; i < lines; ++i) {
      char desc[40];
      std::snprintf(desc, sizeof desc, "Item %03d", i);
      addLine(10000 + i, desc, price != 0 ? price : 1.00f + static_cast<float>(i % 50) / 4,
              i % 3 == 0 ? 0.10f : 0);
    }
  }
  // The table heading on row 16 puts the first item on row 18, and the net total on 40 leaves at
  // most rows 18 to 39 for items on the last page.
  void customLayout() {
    const std::pair<int, int> rows[] = {
        {kInvoiceRowHeading0, 6}, {kInvoiceRowHeading0 + 1, 7}, {kInvoiceRowHeading0 + 2, 8},
        {kInvoiceRowNumber, 10},  {kInvoiceRowTime, 12},        {kInvoiceRowAssociate, 13},
        {kInvoiceRowItems, 16},   {kInvoiceRowNetTotal, 40},    {kInvoiceRowTax, 41},
        {kInvoiceRowTotal, 43},   {kInvoiceRowCustomerId, 46},  {kInvoiceRowCustomer, 47},
        {kInvoiceRowTerms, 53},   {kInvoiceRowBalance, 54}};
    for (const auto& [option, row] : rows) p().setOptionLong(option, row);
    p().setOptionLong(kOptInvoiceBarcodeSignature, 2);
    p().setOptionLong(kOptInvoiceFrame, 2);
  }
};

struct KindCase {
  int kind;
  const char* title;
  bool account;
  int limit;  // nothing of the table or after it below this on the last page
};

TEST_F(LongInvoice, FourHundredItemsContinueOnFurtherPagesEachOnce) {
  ringUp(400);
  customLayout();
  for (const KindCase& k : {KindCase{kDocInvoice1, "INVOICE", false, F - 2 * LPY},
                            KindCase{kDocInvoice1, "INVOICE", true, F - 2 * LPY},
                            KindCase{kDocInvoice2, "INVOICE", true, F - 2 * LPY},
                            KindCase{kDocDeliveryNote, "Delivery Note", false, F - LPY},
                            KindCase{kDocDeliveryNote, "Delivery Note", true, F - LPY},
                            KindCase{kDocCustomInvoice, "INVOICE", true, 40 * L}}) {
    SCOPED_TRACE(testing::Message() << k.kind << (k.account ? " on account" : ""));
    // The sale is shared by all cases, so the customer number left by an earlier onAccount() has
    // to be cleared for a counter sale.
    sale().customerNumber = 0;
    if (k.account) onAccount();
    const std::vector<RecordingCanvas> doc = pages(k.kind);
    const int n = static_cast<int>(doc.size());
    ASSERT_GT(n, 4);
    std::vector<std::string> printed;
    for (int pg = 0; pg < n; ++pg) {
      const RecordingCanvas& c = doc[static_cast<std::size_t>(pg)];
      const bool last = pg == n - 1;
      EXPECT_NE(c.findText(k.title), nullptr) << pg;
      EXPECT_NE(c.findText("DESCRIPTION"), nullptr) << pg;
      EXPECT_NE(c.findText("Page " + std::to_string(pg + 1) + " of " + std::to_string(n)), nullptr);
      int wide = 0, bars = 0;
      for (const DrawOp* o : c.ofKind(DrawOp::Kind::kLine)) wide += o->pen.width == 8 ? 1 : 0;
      for (const DrawOp* o : c.ofKind(DrawOp::Kind::kRectangle))
        bars += o->mode == MapMode::kHiMetric ? 1 : 0;
      EXPECT_GE(wide, 4) << pg;
      EXPECT_EQ(bars > 0, last) << pg;  // the barcode on the last page only
      EXPECT_EQ(c.findText("Authorized") != nullptr, last) << pg;
      EXPECT_EQ(c.findText("Customer ID: 5001") != nullptr,
                last && k.account && k.kind != kDocInvoice2)
          << pg;

      int lowest = 0;
      for (const DrawOp* o : c.texts()) {
        if (o->text.rfind("Item ", 0) == 0) {
          printed.push_back(o->text);
          lowest = std::max(lowest, o->at.y + L);
        }
      }
      // Continued pages end inside the frame; the last page above what follows the table.
      EXPECT_LE(lowest, last ? k.limit : F - 10) << pg;
      // A text that starts above the limit must also end above it, so nothing runs across the bar
      // there. The custom invoice is left out, as its limit is a row from the settings.
      if (last && k.kind != kDocCustomInvoice) {
        for (const DrawOp* o : c.texts()) {
          if (o->at.y < k.limit) {
            EXPECT_LE(o->at.y + L, k.limit) << o->text;
          }
        }
      }
    }
    // The count and the order together show that no item is lost, repeated or moved at a page
    // break.
    ASSERT_EQ(printed.size(), 400u);
    for (int i = 0; i < 400; ++i) {
      char desc[40];
      std::snprintf(desc, sizeof desc, "Item %03d", i);
      EXPECT_EQ(printed[static_cast<std::size_t>(i)], desc);
    }
    // The totals and the line count on the last page.
    EXPECT_NE(doc.back().findText("TOTAL: $" + FormatMoney(sale().grandTotal)), nullptr);
    if (k.kind == kDocInvoice1 || k.kind == kDocInvoice2) {
      EXPECT_NE(doc.back().findText("400"), nullptr);
    }
  }
}

// At most 22 item rows fit between the table heading and the net total, so 60 lines need more than
// one page. The note's row 14 lies above the table, yet it is held back for the last page, unlike
// the number and the associate.
TEST_F(LongInvoice, CustomInvoiceKeepsItsRowsOnTheLastPage) {
  ringUp(60);
  onAccount();
  customLayout();
  p().setOptionLong(kInvoiceRowNote, 14);  // above the table, yet part of the sale's end
  WriteText(sale().note, "Fragile");
  const std::vector<RecordingCanvas> doc = pages(kDocCustomInvoice);
  ASSERT_GE(doc.size(), 2u);
  for (std::size_t pg = 0; pg < doc.size(); ++pg) {
    const RecordingCanvas& c = doc[pg];
    const bool last = pg + 1 == doc.size();
    // Above the table: every page. Below it: the last page, on the rows of the settings.
    EXPECT_TRUE(At(c.findText("Invoice Number: 1234"), PX + 40, 10 * L));
    EXPECT_TRUE(At(c.findText("Associate: Jo"), PX + 40, 13 * L));
    const DrawOp* first = nullptr;
    for (const DrawOp* o : c.texts()) {
      if (o->text.rfind("Item ", 0) == 0) {
        first = o;
        break;
      }
    }
    EXPECT_TRUE(At(first, PX + 80, 18 * L)) << pg;
    const DrawOp* net = c.findText("NET TOTAL: " + FormatMoney(sale().subtotal));
    EXPECT_EQ(net != nullptr, last);
    EXPECT_EQ(c.findText("Fragile") != nullptr, last);
    if (last) {
      EXPECT_TRUE(At(c.findText("Fragile"), PX + 40, 14 * L));
      EXPECT_TRUE(At(net, PX + 40, 40 * L));
      EXPECT_TRUE(At(c.findText("Customer ID: 5001"), PX + 40, 46 * L));
      EXPECT_TRUE(At(c.findText("Terms: 5% disc, 30 days"), PX + 40, 53 * L));
    }
  }
}

// One group needs two rows however many lines it has, and its cost is 400 x 1.45 = 580.00. The
// custom invoice is not in the list, since without its rows set it would draw no table.
TEST_F(LongInvoice, FourHundredEqualLinesAreOneGroupOnOnePage) {
  for (int i = 0; i < 400; ++i) addLine(1001, "Semi-skimmed milk 2L", 1.45f);
  for (int kind : {kDocInvoice1, kDocInvoice2, kDocDeliveryNote}) {
    int n = 0;
    RecordingCanvas c = page(kind, 0, &n);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(At(c.findText("Semi-skimmed milk 2L"), PX + 80, 21 * L));
    EXPECT_TRUE(At(c.findText("400 @ 1.45"), PX + 80, 22 * L));
    EXPECT_NE(c.findText("580.00"), nullptr);
    EXPECT_EQ(c.findText("Page 1 of 1"), nullptr);
  }
  EXPECT_NE(page(kDocInvoice1).findText("400"), nullptr);  // ITEMS counts the lines
}

TEST_F(LongInvoice, ASaleThatFitsIsOnePageWithoutAPageNumber) {
  // Invoice 1 for a counter sale holds (F - 2 LPY - L/2 - 20) / L - 25 = 27 rows.
  ringUp(27);
  int n = 0;
  RecordingCanvas c = page(kDocInvoice1, 0, &n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(c.findText("Page 1 of 1"), nullptr);
  // With 27 rows E is 28, and the bar under the subtotal ends at 52 x 52 + 26 + 20 = 2750, just
  // above the bottom box at 2757. One more row would bring it to 2802, so the sale moves to two
  // pages.
  addLine(99999, "One more", 3.00f);
  page(kDocInvoice1, 0, &n);
  EXPECT_EQ(n, 2);
}

TEST_F(LongInvoice, LargeAmountsAndFullWidthTexts) {
  ringUp(400, 99999.99f);
  onAccount();
  const std::string full39(39, 'W');
  for (int i = 0; i < 400; i += 7) WriteText(sale().descriptions[i], full39);
  WriteText(sale().customerName, full39);
  WriteText(sale().note, std::string(79, 'N'));
  for (int k = 0; k < 6; ++k) WriteText(p().headingLines[k], std::string(59, 'H'));
  for (int kind : {kDocInvoice1, kDocInvoice2, kDocDeliveryNote}) {
    int groups = 0;
    for (const RecordingCanvas& c : pages(kind)) {
      for (const DrawOp* o : c.texts()) {
        // The customer's name is made of the same letters as the long descriptions, so the x
        // position is needed to count table rows alone. The right edge must stay short of the
        // column line at 868.
        if (o->at.x == PX + 80 && o->at.y >= 21 * L &&
            (o->text.rfind("Item ", 0) == 0 || o->text.rfind("WWW", 0) == 0)) {
          ++groups;
          EXPECT_LT(o->device.right, ColumnLineX);
        }
        // Values in the left half of the bottom box must end by 1170, clear of the middle line at
        // 1190.
        if (o->at.x == C / 2) {
          EXPECT_LE(o->device.right, C - 20) << o->text;
        }
      }
    }
    EXPECT_EQ(groups, 400) << kind;
  }
  RecordingCanvas two = page(kDocInvoice2, 0);
  const int right = static_cast<int>(1.2 * C);
  for (const DrawOp* o : two.texts()) {
    // Above row 17 the header has two columns, and the full-width texts of the left one must stop
    // before the right one begins at 1428.
    if (o->at.x < right && o->at.y < 17 * L) {
      EXPECT_LT(o->device.right, right) << o->text;
    }
  }
  int n = 0;
  page(kDocInvoice1, 0, &n);
  const RecordingCanvas last = page(kDocInvoice1, n - 1);
  EXPECT_NE(last.findText("TOTAL: $" + FormatMoney(sale().grandTotal)), nullptr);
  EXPECT_NE(last.findText("99999.99"), nullptr);
}

// Empty address lines leave their rows blank instead of closing up. With three items E is 4, so
// the terms stay on row 36 of Invoice 1, and on row 53 of the custom invoice as set.
TEST_F(LongInvoice, CustomerWithEmptyAddressLines) {
  ringUp(3);
  onAccount();
  customLayout();
  for (char* f : {sale().customerRoad, sale().customerArea, sale().customerTown,
                  sale().customerPostCode, sale().customerTelephone}) {
    std::fill(f, f + 30, '\0');
  }
  for (int kind : {kDocInvoice1, kDocInvoice2, kDocDeliveryNote, kDocCustomInvoice}) {
    RecordingCanvas c = page(kind);
    EXPECT_GT(c.texts().size(), 5u) << kind;
  }
  RecordingCanvas c = page(kDocInvoice1);
  EXPECT_TRUE(At(c.findText("Terms: 5% disc, 30 days"), PX + 40, (4 + 32) * L));
  EXPECT_TRUE(At(page(kDocCustomInvoice).findText("Terms: 5% disc, 30 days"), PX + 40, 53 * L));
}

class InvoiceBadInput : public LongInvoice {
 protected:
  void writeLetterhead(const Bytes& bytes) {
    std::ofstream f(folder_ / "letter.bmp", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  }
  // The returned pointers refer to operations inside last_, so the canvas is kept as a member. The
  // next call replaces it and makes earlier pointers invalid.
  std::vector<const DrawOp*> bitmaps(int kind) {
    last_ = page(kind);
    return last_.ofKind(DrawOp::Kind::kBitmap);
  }
  RecordingCanvas last_;
};

TEST_F(InvoiceBadInput, LetterheadSizedByItsShapeOrLeftOut) {
  ringUp(2);
  writeLetterhead(test::MakeBmp({300, 150, 24}));
  auto b = bitmaps(kDocInvoice1);
  ASSERT_EQ(b.size(), 1u);
  // The height is fixed and the width follows the picture's shape: 11 rows high and 2 to 1 gives
  // 22 rows wide. Invoice 2 has 6 rows, hence 12.
  EXPECT_EQ(b[0]->rect, (Rect{PX + 10, L, PX + 10 + 22 * L, 12 * L}));
  b = bitmaps(kDocInvoice2);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0]->rect, (Rect{PX + 40, H + 2 * L, PX + 40 + 12 * L, H + 8 * L}));
  p().setOptionLong(kOptInvoiceNoLetterhead12, 2);
  EXPECT_TRUE(bitmaps(kDocInvoice1).empty());
  EXPECT_TRUE(bitmaps(kDocInvoice2).empty());
  EXPECT_EQ(bitmaps(kDocDeliveryNote).size(), 1u);  // always tried
  EXPECT_TRUE(bitmaps(kDocCustomInvoice).empty());  // its own switch
  p().setOptionLong(kOptInvoiceLetterhead, 2);
  EXPECT_EQ(bitmaps(kDocCustomInvoice).size(), 1u);

  // A picture far wider than tall stops at the page width.
  writeLetterhead(test::MakeBmp({16000, 1, 24}));
  b = bitmaps(kDocDeliveryNote);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0]->rect.width(), 2 * C);

  // Damaged or empty files: no letterhead, no message, the rest as usual.
  Bytes damaged = test::MakeBmp({300, 150, 24});
  damaged.resize(30);
  // Thirty bytes end inside the headers of a BMP, which take 54, and 2000 equal bytes cannot hold
  // its two different signature bytes. Each file must leave the note without a picture and the
  // rest drawn.
  for (const Bytes& bad : {damaged, Bytes{}, Bytes(2000, 0x42)}) {
    writeLetterhead(bad);
    EXPECT_TRUE(bitmaps(kDocDeliveryNote).empty());
    EXPECT_NE(last_.findText("Delivery Note"), nullptr);
  }
  EXPECT_TRUE(ui_.messages().empty());
}

// With no font to be made, the line height comes from the device's own font, cell 40 plus 5 = 45,
// or from the default of 100 when that has no height either. Only the second failure adds the
// message about defaults.
TEST_F(InvoiceBadInput, PrinterWithoutMetricsUsesTheA4Defaults) {
  ringUp(200);
  struct Case {
    bool fontFails;
    int cell;  // the device's own font
    std::vector<std::string> messages;
    int L, W;
  };
  for (const Case& k :
       {Case{true, 0, {"Unable set font", "Printer detail unavailable, using defaults"}, 100, 40},
        Case{true, 40, {"Unable set font"}, 45, 16}}) {
    const std::size_t before = ui_.messages().size();
    auto prepare = [&](RecordingCanvas& c) {
      c.usePrinterPage(300);
      c.setDeviceCap(DeviceCap::kHorzRes, 0);
      c.setDeviceCap(DeviceCap::kVertRes, 0);
      c.setDefaultCellHeight(k.cell);
      c.failFontCreation(k.fontFails);
    };
    RecordingCanvas first;
    prepare(first);
    const int n = DrawInvoice(first, inputs(), kDocInvoice1, 0);
    ASSERT_GT(n, 1);
    for (int pg = 1; pg < n; ++pg) {
      RecordingCanvas c;
      prepare(c);
      DrawInvoice(c, inputs(), kDocInvoice1, pg);
    }
    std::vector<std::string> shown;
    // Messages add up over both cases, so reading starts at the count noted before this one. All
    // pages have been drawn by then, which shows that the later ones do not report again.
    for (std::size_t m = before; m < ui_.messages().size(); ++m) {
      shown.push_back(ui_.messages()[m].text);
      EXPECT_EQ(ui_.messages()[m].caption, "Problem");
    }
    EXPECT_EQ(shown, k.messages);  // once, on the first page
    // C = 2480, R = 4960 - PX.
    EXPECT_TRUE(At(first.findText("INVOICE"), 2 * 2480 - PX - 20, 4 * k.L));
    EXPECT_TRUE(At(first.findText("Invoice Number: 1234"), PX + 40, 13 * k.L));
    // The code column keeps clear of the descriptions.
    EXPECT_GE(first.findText("10000")->at.x, PX + 80 + 20 * k.W);
  }
}

// The job runs through PrintSaleDocument over several pages. The barcode belongs to the last page
// alone, so its failure gives one message, and the document still counts as printed.
TEST_F(InvoiceBadInput, BarcodeOnAPageWithoutResolutionIsReportedOnce) {
  ringUp(100);
  printers_.preparePage = [](RecordingCanvas& c) {
    c.usePrinterPage(300);
    c.setDeviceCap(DeviceCap::kLogPixelsX, 0);
  };
  p().setOption(kOptShowPrintDialog, 1);
  printers_.defaultPrinter = "Office";
  printers_.install("Office");
  ASSERT_EQ(PrintSaleDocument(*t_, kDocInvoice1, nullptr), PrintOutcome::kPrinted);
  ASSERT_GT(printers_.documents[0].pages.size(), 1u);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].text, "Unable to get printer");
}

}  // namespace
}  // namespace orvo
