// Receipts of a realistic sale drawn by the one paint function on paper: into PDF and PNG
// files for a person to look at (build/receipts/), and through CUPS to a printer queue.
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../platform/print/qt/qt_app.h"
#include "platform/gdi/qt/qt_canvas.h"
#include "platform/print/qt/qt_printers.h"
#include "printing/document_kinds.h"
#include "printing/print_job.h"
#include "printing/receipt_elements.h"
#include "printing_fixture.h"
#include "private_cupsd.h"

namespace orvo {
namespace {

// Draws one cash sale as a standard, a refund and a custom receipt, and sends the standard one
// through the print job to CUPS. The constructor prepares options, basket, tender and logo; each
// test then adjusts that state before drawing, as ReceiptInputs::From reads the terminal at the
// moment of the call. SavePng and SavePdf call DrawReceipt directly on a canvas and use no print
// job. The queue test alone goes through PrintDocument, and checks the PDF that arrives.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

const std::filesystem::path kOut = std::filesystem::path(ORVO_BINARY_DIR) / "receipts";

class RenderedReceipt : public PrintingTest {
 protected:
  RenderedReceipt() {
    std::filesystem::create_directories(kOut);
    // this-> is needed because the new local name hides the member function p().
    ParametersRecord& p = this->p();
    WriteText(p.headingLines[2], "Riverton RV1 2AB");
    WriteText(p.headingLines[3], "Tel 01234 567890");
    WriteText(p.headingLines[5], "VAT No 123 4567 89");
    WriteText(p.footer,
              "Thank you for shopping with us. Returns within 30 days with this receipt.");
    p.setOptionLong(kOptSmallReceiptFont, 2);
    p.setOptionLong(kOptReceiptBarcode, 2);
    p.setOptionLong(kOptReceiptLogo, 2);
    p.setOptionLong(kOptFooterWrap, 2);
    sale().number = 1042;
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
    addLine(2040, "Wholemeal bread 800g", 1.20f);
    addLine(3310, "Merlot red wine 75cl", 7.50f, 1.31f);
    addLine(4002, "Coffee beans 500g", 5.10f, 0.89f);
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
    addLine(5120, "Free range eggs x12", 2.60f);
    sale().paidCash = 30.00f;
    t_->tendered = 30.00;
    // Has to follow the last addLine, which completes the total: 20.75 in prices and 2.20 in tax
    // make 22.95, leaving 7.05 change.
    t_->change = 30.00 - static_cast<double>(sale().grandTotal);
    WriteLogo();
  }

  // A simple letterhead picture as the shop's receipt.bmp.
  void WriteLogo() {
    // Kept in a void function because ASSERT can't be used directly in a constructor. The 6-pixel
    // pen adds 3 pixels around the frame, which still fits in 400 by 120.
    QImage logo(400, 120, QImage::Format_RGB888);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawRoundedRect(QRect(8, 8, 384, 104), 20, 20);
    QFont f("DejaVu Sans");
    f.setPixelSize(38);
    f.setBold(true);
    painter.setFont(f);
    painter.drawText(QRect(8, 8, 384, 104), Qt::AlignCenter, "CORNER STORES");
    painter.end();
    ASSERT_TRUE(logo.save(QString::fromStdString((folder_ / "receipt.bmp").string()), "BMP"));
  }

  // The receipt on an 80 mm roll at 203 dpi, cut below the last thing drawn.
  void SavePng(int kind, const std::string& name) {
    // 576 dots at 203 dpi are about 72 mm, the printable width of the roll. The height is a
    // generous 2600 dots, trimmed further down.
    QImage page(576, 2600, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(static_cast<int>(203 / 0.0254));
    page.setDotsPerMeterY(static_cast<int>(203 / 0.0254));
    {
      QPainter painter(&page);
      QtCanvas canvas(painter);
      canvas.setDeviceCap(DeviceCap::kPhysicalOffsetX,
                          16);  // the unprintable edge of a roll printer
      ASSERT_TRUE(DrawReceipt(canvas, ReceiptInputs::From(*t_), kind));
    }
    // Searches upwards for the lowest row with a pixel that isn't white. Zero stands for "not
    // found yet", so setting bottom ends the outer loop as well.
    int bottom = 0;
    for (int y = page.height() - 1; y >= 0 && bottom == 0; --y)
      for (int x = 0; x < page.width(); ++x)
        if (page.pixel(x, y) != qRgb(255, 255, 255)) {
          bottom = y;
          break;
        }
    // A blank page leaves bottom at 0 and stops here.
    ASSERT_GT(bottom, 200);
    // Leaves 60 rows of white under the receipt but never goes past the page: bottom 1500 gives a
    // height of 1560, bottom 2590 gives 2600.
    const QImage cut = page.copy(0, 0, page.width(), std::min(page.height(), bottom + 60));
    const std::filesystem::path file = kOut / (name + ".png");
    ASSERT_TRUE(cut.save(QString::fromStdString(file.string()), "PNG"));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
  }

  void SavePdf(int kind, const std::string& name) {
    const std::filesystem::path file = kOut / (name + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    printer.setPageSize(QPageSize(QSizeF(80, 250), QPageSize::Millimeter));
    // Margins of 3 mm on an 80 by 250 mm page leave 74 by 244 mm for drawing.
    printer.setPageMargins(QMarginsF(3, 3, 3, 3), QPageLayout::Millimeter);
    printer.setResolution(203);
    {
      QPainter painter;
      // begin fails when the output file can't be opened, for instance in a folder without write
      // access.
      ASSERT_TRUE(painter.begin(&printer));
      QtCanvas canvas(painter);
      ASSERT_TRUE(DrawReceipt(canvas, ReceiptInputs::From(*t_), kind));
      // Ending the painter finishes the PDF, so this has to come before the file is read back.
      painter.end();
    }
    std::ifstream in(file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
  }
};

TEST_F(RenderedReceipt, StandardReceiptToPdfAndPng) {
  SavePng(kDocStandardReceipt, "standard_receipt");
  SavePdf(kDocStandardReceipt, "standard_receipt");
}

TEST_F(RenderedReceipt, RefundReceiptToPdfAndPng) {
  // As the refund leaves the Basket when it prints: the lines as rung up, "Refund", the
  // repayment form, the customer credited, no tender or change.
  WriteText(sale().paymentType, "Refund");
  sale().refundForm = 3;
  sale().customerNumber = 42;
  WriteText(sale().customerName, "Ann Buyer");
  // The constructor left 30.00 tendered and 7.05 change, which would otherwise carry over to the
  // refund.
  sale().paidCash = 0;
  t_->tendered = 0;
  t_->change = 0;
  SavePng(kDocStandardReceipt, "refund_receipt");
  SavePdf(kDocStandardReceipt, "refund_receipt");
}

TEST_F(RenderedReceipt, CustomReceiptToPdfAndPng) {
  // Heading, number, time and operator above the items; total, payment, tender, change,
  // tax and footer below them.
  const std::pair<int, int> rows[] = {{0, 1},  {1, 2},  {2, 3},  {3, 4},  {5, 5},  {16, 6}, {6, 7},
                                      {15, 8}, {14, 1}, {17, 3}, {18, 4}, {12, 5}, {7, 7}};
  // Row numbers start again below the items, so elements 0 and 14 can both have row 1.
  for (const auto& [e, r] : rows) p().customReceiptRows[e] = r;
  p().setOptionLong(kCustomRow22, 2);
  WriteText(p().footer, "Thank you for shopping with us");
  p().setOptionLong(kCustomMarkExempt, 2);
  p().setOptionLong(kOptCustomBarcode, 2);
  p().setOptionLong(kCustomNoteRow, 8);
  WriteText(sale().note, "Collect the cake on Saturday");
  SavePng(kDocCustomReceipt, "custom_receipt");
  SavePdf(kDocCustomReceipt, "custom_receipt");
}

TEST_F(RenderedReceipt, ReceiptPrintedToACupsQueueArrivesAsPdf) {
  PrivateCupsd& cupsd = PrivateCupsd::Shared();
  if (!cupsd.failure().empty()) GTEST_SKIP() << "no private CUPS scheduler: " << cupsd.failure();
  // Counts the jobs already in the shared queue; the test then expects exactly one more.
  const std::size_t before = cupsd.jobs("Receipts", 0, std::chrono::milliseconds(0)).size();
  QtPrinters printers;
  sys_.printers = &printers;
  // The printer is chosen in the settings by name, and that name has to match the queue being
  // watched.
  p().setReceiptPrinterChoice(1);
  WriteText(p().receiptPrinter, ParametersRecord::kPrinterNameSize, "Receipts");
  ASSERT_EQ(PrintDocument(*t_, kDocStandardReceipt), PrintOutcome::kPrinted);
  auto all = cupsd.jobs("Receipts", before + 1);
  ASSERT_EQ(all.size(), before + 1);
  const std::vector<std::string> jobs{all.back()};
  ASSERT_EQ(jobs[0].substr(0, 5), "%PDF-");
  // When poppler is at hand, the receipt's text can be read back out of the PDF.
  if (std::filesystem::exists("/usr/bin/pdftotext")) {
    const std::filesystem::path pdf = folder_ / "job.pdf";
    std::ofstream(pdf, std::ios::binary) << jobs[0];
    const std::string cmd = "/usr/bin/pdftotext '" + pdf.string() + "' -";
    std::string text;
    // If the pipe can't be opened, text stays empty and both searches below fail.
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      ::pclose(f);
    }
    EXPECT_NE(text.find("Receipt: 1042"), std::string::npos) << text;
    // The logo shows the same words, but as pixels that pdftotext doesn't read, so this match has
    // to come from the printed heading.
    EXPECT_NE(text.find("CORNER STORES"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orvo
