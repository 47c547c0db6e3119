// The four invoice kinds of a realistic sale on account, drawn by the print job on real
// pages: A4 PDF files as the print dialog's "Print to File (PDF)" writes them, PNG pictures
// of every page (build/receipts/), and a job through CUPS to a printer queue.
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../platform/print/qt/qt_app.h"
#include "invoice_fixture.h"
#include "platform/gdi/qt/qt_canvas.h"
#include "platform/print/qt/qt_printer_context.h"
#include "platform/print/qt/qt_printers.h"
#include "printing/document_kinds.h"
#include "printing/print_job.h"
#include "private_cupsd.h"

namespace orvo {
namespace {

// Builds one sale on account with known totals and runs it through the four invoice layouts, as
// pictures and as PDF files. The constructor fills the parameters, basket and letterhead; Render
// then draws PNG pages directly with DrawInvoice, sends the same kind through PrintSaleDocument
// into a PDF, and reads the text back where poppler is installed. Print jobs take their printer
// from sys_.printers, so it has to point at a living printer object before each print. The later
// tests lengthen the sale to several pages and send an automatic document to a CUPS queue.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

const std::filesystem::path kOut = std::filesystem::path(ORVO_BINARY_DIR) / "receipts";

// What "Print to File (PDF)" in the print dialog gives: a QPrinter writing a PDF file.
class PdfFilePrinters final : public Printers {
 public:
  explicit PdfFilePrinters(std::filesystem::path file) : file_(std::move(file)) {}
  Result<std::vector<PrinterInfo>> enumerate() override { return std::vector<PrinterInfo>{}; }
  // Ignores the dialog mode but honours the paper the job asks for, so a wrong paper choice shows
  // up in the finished PDF. The context takes ownership of the QPrinter.
  std::unique_ptr<PrinterContext> printDialog(PrintDialogMode, Paper paper) override {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file_.string()));
    UsePaper(*printer, paper);
    return std::make_unique<QtPrinterContext>(std::move(printer), 1);
  }
  std::unique_ptr<PrinterContext> open(std::string_view) override { return nullptr; }
  Status rawJob(std::string_view, std::string_view, ByteSpan) override { return Status::Ok(); }

 private:
  std::filesystem::path file_;
};

// Collects a command's standard output in 4096-byte pieces until fread returns 0. If the pipe
// can't be opened the result is empty, and the callers' text searches then fail.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* f = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    ::pclose(f);
  }
  return out;
}

// Both tools have to be present, because the tests use pdfinfo for paper and page count and
// pdftotext for content. Without them the tests return early, after the checks that need no tool.
bool HavePoppler() {
  return std::filesystem::exists("/usr/bin/pdftotext") &&
         std::filesystem::exists("/usr/bin/pdfinfo");
}

class RenderedInvoice : public InvoiceTest {
 protected:
  // The base fixture has already made folder_ and the terminal, which the letterhead and the sale
  // need. Every test gets a fresh sale, so lines added by one test don't reach another.
  RenderedInvoice() {
    std::filesystem::create_directories(kOut);
    // The local reference hides the member function of the same name, so the call needs this->; a
    // plain p() would refer to the variable being declared.
    ParametersRecord& p = this->p();
    WriteText(p.headingLines[1], "12 High Street, Riverton RV1 2AB");
    WriteText(p.headingLines[2], "Tel 01234 567890");
    WriteText(p.headingLines[5], "VAT No 123 4567 89");
    WriteText(p.moreCategoryCodes + ParametersRecord::kTax1NameAt, ParametersRecord::kTax1NameSize,
              "VAT");
    sale().number = 1042;
    // The prices add up to 30.15 and the taxes to 1.31 + 0.89 + 0.57 = 2.77, giving the 32.92 the
    // tests look for. Changing a line means changing those expected texts too. Item 1001 comes up
    // three times, the third time apart from the others, for the expected "3 @ 1.45".
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
    addLine(2040, "Wholemeal bread 800g", 1.20f);
    // addLine doesn't work out tax, so the amount is given by hand: 17.5% of 7.50 is 1.3125,
    // entered as 1.31. Lines without a tax argument count as non-taxable.
    addLine(3310, "Merlot red wine 75cl", 7.50f, 1.31f);
    addLine(4002, "Coffee beans 500g", 5.10f, 0.89f);
    addLine(1001, "Semi-skimmed milk 2L", 1.45f);
    addLine(5120, "Free range eggs x12", 2.60f);
    addLine(6001, "Kitchen roll 4 pack", 3.25f, 0.57f);
    addLine(0, "Delivery charge", 4.00f);
    addLine(7301, "Basmati rice 1kg", 2.15f);
    WriteText(sale().note, "Deliver to the side entrance, before noon");
    onAccount();
    WriteLetterhead();
    // A custom invoice laid out by the shop.
    const std::pair<int, int> rows[] = {
        {kInvoiceRowHeading0, 6},     {kInvoiceRowHeading0 + 1, 7}, {kInvoiceRowHeading0 + 2, 8},
        {kInvoiceRowHeading0 + 5, 9}, {kInvoiceRowNumber, 13},      {kInvoiceRowTime, 15},
        {kInvoiceRowAssociate, 16},   {kInvoiceRowItems, 19},       {kInvoiceRowNetTotal, 44},
        {kInvoiceRowTax, 45},         {kInvoiceRowDiscount, 47},    {kInvoiceRowTotal, 48},
        {kInvoiceRowNote, 51},        {kInvoiceRowCustomerId, 53},  {kInvoiceRowCustomer, 54},
        {kInvoiceRowTerms, 60},       {kInvoiceRowBalance, 61}};
    // Each pair is an option and the row stored under it. With the items at 19 and the net total
    // at 44, 25 rows lie between the two.
    for (const auto& [option, row] : rows) p.setOptionLong(option, row);
    p.setOptionLong(kOptInvoiceBarcodeSignature, 2);
    p.setOptionLong(kOptInvoiceFrame, 2);
    p.setOptionLong(kOptInvoiceLetterhead, 2);
  }

  // The shop's emblem as letter.bmp: a round badge, about as wide as high.
  void WriteLetterhead() {
    // A new QImage holds undefined pixels, so it is filled white before drawing. The 10-pixel pen
    // reaches 5 pixels beyond the ellipse, to x 7..233 and y 3..217, which still fits in 240 by
    // 220.
    QImage logo(240, 220, QImage::Format_RGB888);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 60, 120), 10));
    painter.setBrush(QColor(220, 230, 245));
    painter.drawEllipse(QRect(12, 8, 216, 204));
    QFont f("DejaVu Sans");
    f.setPixelSize(64);
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(QColor(20, 60, 120));
    painter.drawText(QRect(12, 8, 216, 204), Qt::AlignCenter, "CS");
    painter.end();
    // Fatal assertions return from the function they stand in and so need a void one; that rules
    // out writing this check directly in the constructor.
    ASSERT_TRUE(logo.save(QString::fromStdString((folder_ / "letter.bmp").string()), "BMP"));
  }

  // Every page at 300 dpi on A4 with a printer's 1/6-inch unprintable margin.
  void SavePngs(int kind, const std::string& name) {
    // Pictures of an earlier, longer run would be taken for pages of this one.
    for (const auto& entry : std::filesystem::directory_iterator(kOut)) {
      // rfind with position 0 tests for a prefix. "invoice1_page" doesn't match
      // "invoice1_long_page1.png", so the short and long runs leave each other's pages alone.
      if (entry.path().filename().string().rfind(name + "_page", 0) == 0) {
        std::filesystem::remove(entry.path());
      }
    }
    constexpr int kDpi = 300, kMargin = kDpi / 6;
    // One page is assumed until the first drawing returns the real count, which then extends the
    // loop. DrawInvoice counts pages from 0, while file names count from 1.
    int pages = 1;
    for (int pg = 0; pg < pages; ++pg) {
      // A4 at 300 dpi: 210 mm / 25.4 * 300 is about 2480 dots, and 297 mm gives about 3508.
      QImage page(2480, 3508, QImage::Format_RGB32);
      page.fill(Qt::white);
      page.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
      page.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
      {
        // The painter lives in its own block because it has to be finished with the image before
        // the page is saved. The canvas refers to the painter, so it is declared after it and
        // destroyed first.
        QPainter painter(&page);
        painter.translate(kMargin, kMargin);
        QtCanvas canvas(painter);
        // The caps describe the printable area: 2480 - 2 * 50 = 2380 dots across and 3408 down.
        // The translation above puts the canvas origin at that area's corner, and the physical
        // offsets report the same 50 dots.
        canvas.setDeviceCap(DeviceCap::kHorzRes, page.width() - 2 * kMargin);
        canvas.setDeviceCap(DeviceCap::kVertRes, page.height() - 2 * kMargin);
        canvas.setDeviceCap(DeviceCap::kPhysicalOffsetX, kMargin);
        canvas.setDeviceCap(DeviceCap::kPhysicalOffsetY, kMargin);
        const int n = DrawInvoice(canvas, inputs(), kind, pg);
        if (pg == 0) pages = n;
      }
      // Worked out after drawing, when the count is known even for the first page: a single page
      // is saved as "invoice1.png", several as "invoice1_page1.png" and so on.
      const std::string suffix = pages > 1 ? "_page" + std::to_string(pg + 1) : "";
      const std::filesystem::path file = kOut / (name + suffix + ".png");
      ASSERT_TRUE(page.save(QString::fromStdString(file.string()), "PNG"));
      EXPECT_GT(std::filesystem::file_size(file), 5000u);
    }
  }

  // The document through the print job to a PDF file; returns the file.
  std::filesystem::path SavePdf(int kind, const std::string& name) {
    const std::filesystem::path file = kOut / (name + ".pdf");
    // Removes the result of an earlier run, so that the header check below can't pass on an old
    // file.
    std::filesystem::remove(file);
    PdfFilePrinters pdf(file);
    sys_.printers = &pdf;
    // A non-fatal check, since this function returns a value and ASSERT needs a void function.
    EXPECT_EQ(PrintSaleDocument(*t_, kind, nullptr), PrintOutcome::kPrinted);
    // The PDF printer is local to this function, so the pointer has to go back to the fixture's
    // printers before it is destroyed.
    sys_.printers = &printers_;
    std::ifstream in(file, std::ios::binary);
    // A missing or shorter file leaves zero bytes in the buffer, and the comparison fails.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    return file;
  }

  // Each entry of mustRead has to appear unbroken in the extracted text. A phrase that wraps on
  // the page must be given only up to its break.
  void Render(int kind, const std::string& name, const std::vector<std::string>& mustRead) {
    SavePngs(kind, name);
    const std::filesystem::path pdf = SavePdf(kind, name);
    if (!HavePoppler()) return;
    const std::string info = Shell("/usr/bin/pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    // -layout keeps words that stand side by side on the page on one line of text.
    const std::string text = Shell("/usr/bin/pdftotext -layout '" + pdf.string() + "' -");
    for (const std::string& s : mustRead)
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
};

TEST_F(RenderedInvoice, Invoice1ToPdfAndPng) {
  Render(kDocInvoice1, "invoice1",
         {"INVOICE", "Invoice Number: 1042", "Semi-skimmed milk 2L", "3 @ 1.45",
          "Customer ID: 5001", "Terms: 5% disc, 30 days", "TOTAL: $32.92"});
}

TEST_F(RenderedInvoice, Invoice2ToPdfAndPng) {
  Render(kDocInvoice2, "invoice2",
         {"INVOICE", "Order No: 1042", "Customer code: 5001", "Hollis & Daughters Ltd",
          "Deliver to the side", "TOTAL: $32.92"});
}

// The label "VAT" is the tax name set in the constructor, and 30.15 + 2.77 make the 32.92 of the
// other invoices.
TEST_F(RenderedInvoice, DeliveryNoteToPdfAndPng) {
  Render(kDocDeliveryNote, "delivery_note",
         {"Delivery Note", "Transaction reference: 1042", "NET TOTAL: 30.15", "VAT: 2.77",
          "Shortages must be", "Previous balance: 120.50"});
}

TEST_F(RenderedInvoice, CustomInvoiceToPdfAndPng) {
  Render(kDocCustomInvoice, "custom_invoice",
         {"INVOICE", "Invoice Number: 1042", "NET TOTAL: 30.15", "Deliver to the side entrance",
          "Customer ID: 5001", "Balance: "});
}

TEST_F(RenderedInvoice, LongInvoiceToAPdfOfSeveralPages) {
  for (int i = 0; i < 120; ++i) {
    char desc[40];
    // Three padded digits keep one description from being part of another: without them, "no. 1"
    // would also be found in "no. 10".
    std::snprintf(desc, sizeof desc, "Garden item no. %03d", i);
    addLine(20000 + i, desc, 0.99f + static_cast<float>(i % 9));
  }
  // addLine raises the grand total but leaves the balances alone, so the new balance is worked out
  // again after the 120 extra lines.
  sale().balanceAfter = sale().balanceBefore + sale().grandTotal;
  SavePngs(kDocInvoice1, "invoice1_long");
  SavePngs(kDocInvoice2, "invoice2_long");
  SavePngs(kDocCustomInvoice, "custom_invoice_long");
  const std::filesystem::path pdf = SavePdf(kDocInvoice1, "invoice1_long");
  if (!HavePoppler()) return;
  // The PDF has the pages the invoice said it has.
  int pages = 0;
  {
    // Draws the first page on a second PDF printer with the A4 setup just to learn the page count.
    // The probe goes to folder_, which is deleted with the fixture.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((folder_ / "probe.pdf").string()));
    UsePaper(printer, Paper::kA4);
    QPainter painter(&printer);
    QtCanvas canvas(painter);
    pages = DrawInvoice(canvas, inputs(), kDocInvoice1, 0);
  }
  ASSERT_GT(pages, 2);
  const std::string info = Shell("/usr/bin/pdfinfo '" + pdf.string() + "'");
  // The line break at the end makes the number match as a whole: a count of 3 isn't found in a
  // line that says 30.
  EXPECT_NE(info.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos)
      << info;
  const std::string text = Shell("/usr/bin/pdftotext '" + pdf.string() + "' -");
  const std::string of = " of " + std::to_string(pages);
  // Printed page numbers start at 1, and the text after the number keeps "Page 1 of" from matching
  // "Page 11 of".
  for (int k = 1; k <= pages; ++k) {
    EXPECT_NE(text.find("Page " + std::to_string(k) + of), std::string::npos) << k;
  }
  // Looks for every added line, so an item lost at a page break is noticed.
  for (int i = 0; i < 120; ++i) {
    char desc[40];
    std::snprintf(desc, sizeof desc, "Garden item no. %03d", i);
    EXPECT_NE(text.find(desc), std::string::npos) << desc;
  }
}

TEST_F(RenderedInvoice, InvoicePrintedToACupsQueueArrivesAsAnA4Pdf) {
  PrivateCupsd& cupsd = PrivateCupsd::Shared();
  if (!cupsd.failure().empty()) GTEST_SKIP() << "no private CUPS scheduler: " << cupsd.failure();
  // The scheduler is shared between tests and the queue may already hold jobs, so the new one is
  // counted from here.
  const std::size_t before = cupsd.jobs("Receipts", 0, std::chrono::milliseconds(0)).size();
  QtPrinters printers;
  sys_.printers = &printers;
  p().setOption(kOptShowPrintDialog, 0);  // "Omit print confirm": the default printer, no dialog
  // With kOptAutoReceipt not yet set, nothing may print. The exact job count below would also show
  // a stray job from this call.
  ASSERT_EQ(PrintAutomaticDocument(*t_, nullptr), PrintOutcome::kNothing);
  p().setOptionLong(kOptAutoReceipt, 2);
  ASSERT_EQ(PrintAutomaticDocument(*t_, nullptr), PrintOutcome::kPrinted);
  sys_.printers = &printers_;
  auto all = cupsd.jobs("Receipts", before + 1);
  ASSERT_EQ(all.size(), before + 1);
  ASSERT_EQ(all.back().substr(0, 5), "%PDF-");
  if (!HavePoppler()) return;
  const std::filesystem::path pdf = folder_ / "job.pdf";
  // The temporary stream closes at the end of the statement, so the file is complete when pdfinfo
  // opens it.
  std::ofstream(pdf, std::ios::binary) << all.back();
  EXPECT_NE(Shell("/usr/bin/pdfinfo '" + pdf.string() + "'").find("(A4)"), std::string::npos);
  const std::string text = Shell("/usr/bin/pdftotext '" + pdf.string() + "' -");
  EXPECT_NE(text.find("Invoice Number: 1042"), std::string::npos) << text;
  EXPECT_NE(text.find("Hollis & Daughters Ltd"), std::string::npos) << text;
}

}  // namespace
}  // namespace orvo
