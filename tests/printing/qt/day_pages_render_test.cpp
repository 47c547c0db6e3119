// The till's day on paper, for a person to look at (build/receipts/): the closeout page and
// a log of a day's trading that needs two pages, drawn by the real print job on a PDF
// printer and as PNG pictures of each page. And the cancel dialog on the real dialog host:
// the main window is disabled while the pages go out, Cancel still works.
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "../../platform/print/qt/qt_app.h"
#include "platform/gdi/qt/qt_canvas.h"
#include "platform/print/qt/qt_printer_context.h"
#include "platform/print/qt/qt_printers.h"
#include "platform/system/work_files.h"
#include "platform/ui/qt/qt_ui.h"
#include "printing/log_printout.h"
#include "printing/till_totals_page.h"
#include "printing_fixture.h"
#include "private_cupsd.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/petty_cash.h"

namespace orvo {
namespace {

const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);
const std::filesystem::path kOut = std::filesystem::path(ORVO_BINARY_DIR) / "receipts";

// The print dialog answered with an A4 PDF file; the pages are drawn by the real QPrinter.
class PdfPrinters final : public Printers {
 public:
  explicit PdfPrinters(std::filesystem::path file) : file_(std::move(file)) {}
  Result<std::vector<PrinterInfo>> enumerate() override { return std::vector<PrinterInfo>{}; }
  std::unique_ptr<PrinterContext> printDialog(PrintDialogMode, Paper) override {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file_.string()));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer->setResolution(300);
    return std::make_unique<QtPrinterContext>(std::move(printer), 1);
  }
  std::unique_ptr<PrinterContext> open(std::string_view) override { return nullptr; }
  Status rawJob(std::string_view, std::string_view, ByteSpan) override { return Status::Ok(); }

 private:
  std::filesystem::path file_;
};

// The pages of an A4 sheet at 300 dpi with 15 mm margins, as PNG pictures.
class A4Pictures {
 public:
  static constexpr int kWidth = 2480, kHeight = 3508, kMargin = 177;
  QImage page() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(static_cast<int>(300 / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(300 / 0.0254));
    return image;
  }
  // A canvas whose device caps are those of the printable area.
  static void Caps(QtCanvas& c) {
    c.setDeviceCap(DeviceCap::kHorzRes, kWidth - 2 * kMargin);
    c.setDeviceCap(DeviceCap::kVertRes, kHeight - 2 * kMargin);
  }
};

int PdfPages(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  int pages = 0;
  for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  return pages;
}

class DayPages : public PrintingTest {
 protected:
  DayPages() {
    std::filesystem::create_directories(kOut);
    sys_.computerName = "TILL1";
    t_->start = {5, 8, 2, 18, 12, 2026};
    p().initialTill = 100;
    WriteText(p().operatorNames[0], "Ann Baker");
  }

  // A day of trading written by the till's own log writers.
  void WriteDay() {
    auto at = [&](int h, int m) { clock_.set(LocalTime{2026, 12, 18, h, m, 0, 5}); };
    at(8, 2);
    LogSwitchedOn(sys_);
    LogLogon(sys_, clock_.now(), 3, "Jo");
    const char* goods[] = {"Semi-skimmed milk 2L", "Wholemeal bread 800g", "Free range eggs x12",
                           "Coffee beans 500g",    "Merlot red wine 75cl", "Cheddar 400g"};
    for (int n = 0; n < 12; ++n) {
      at(9 + n / 3, (n % 3) * 18 + 5);
      std::vector<SaleLogLine> lines;
      for (int k = 0; k <= n % 4; ++k) lines.push_back({1001 + (n + k) % 6, goods[(n + k) % 6]});
      LogSale(sys_, 1040 + n, lines, 3.15 * (n + 2), 3, "Jo", n % 3 == 0 ? "EFT" : "Cash");
      if (n == 7) {
        TillCounters c;
        RecordPettyCash(sys_, c, "4.20", 3, "Jo");
      }
    }
    at(17, 31);
    TillCounters c;
    c[TillCounters::kCashSales] = 312.40;
    c[TillCounters::kEftSales] = 180.25;
    c[TillCounters::kPettyCash] = 4.20;
    LogTillCloseout(sys_, 3, "Jo", FiguresOf(c, 100));
    at(17, 35);
    LogSwitchedOff(sys_, 3, "Jo");
  }
};

TEST_F(DayPages, CloseoutPageToPdfAndPng) {
  clock_.set(LocalTime{2026, 12, 18, 17, 31, 0, 5});
  TillCounters& c = t_->counters;
  c[TillCounters::kCashSales] = 312.40;
  c[TillCounters::kChequeSales] = 45.00;
  c[TillCounters::kEftSales] = 180.25;
  c[TillCounters::kCashRefunds] = -12.50;
  c[TillCounters::kPettyCash] = 4.20;

  const std::filesystem::path pdf = kOut / "till_closeout.pdf";
  PdfPrinters printers(pdf);
  sys_.printers = &printers;
  ASSERT_EQ(PrintCloseoutPage(*t_), PrintOutcome::kPrinted);
  EXPECT_EQ(PdfPages(pdf), 1);

  A4Pictures a4;
  QImage image = a4.page();
  {
    QPainter painter(&image);
    painter.translate(A4Pictures::kMargin, A4Pictures::kMargin);
    QtCanvas canvas(painter);
    A4Pictures::Caps(canvas);
    DrawTillTotalsPage(canvas, TillTotalsPage::From(*t_, TotalsPageKind::kCloseout));
  }
  ASSERT_TRUE(image.copy(0, 0, image.width(), 1400)
                  .save(QString::fromStdString((kOut / "till_closeout.png").string())));
}

TEST_F(DayPages, TwoPageLogToPdfAndPng) {
  WriteDay();
  const std::filesystem::path pdf = kOut / "log_today.pdf";
  PdfPrinters printers(pdf);
  sys_.printers = &printers;
  QtUi ui;
  sys_.ui = &ui;
  PrintLog(*t_, LogPrintMode::kToday);
  EXPECT_EQ(PdfPages(pdf), 2);

  // The same pages as pictures, drawn one after another as the job draws them.
  A4Pictures a4;
  LogPrintout job = LogPrintout::For(*t_, LogPrintMode::kToday);
  for (int page = 1; page <= 3; ++page) {
    QImage image = a4.page();
    const int before = job.page;
    {
      QPainter painter(&image);
      painter.translate(A4Pictures::kMargin, A4Pictures::kMargin);
      QtCanvas canvas(painter);
      A4Pictures::Caps(canvas);
      DrawLogPage(canvas, job);
    }
    ASSERT_TRUE(image.save(QString::fromStdString(
        (kOut / ("log_today_page" + std::to_string(page) + ".png")).string())));
    if (job.page == before) {
      EXPECT_EQ(page, 2);  // the second page was the last
      break;
    }
  }
}

TEST_F(DayPages, CancelOnTheRealHostStopsAfterThePageBeingDrawn) {
  WriteDay();
  const std::filesystem::path pdf = folder_ / "cancelled.pdf";
  PdfPrinters printers(pdf);
  sys_.printers = &printers;
  QWidget main;
  main.resize(400, 300);
  main.show();
  QtUi ui;
  ui.setMainWindow(&main);
  sys_.ui = &ui;
  bool mainDisabled = false, cancelUsable = false;
  // Runs at the first look the job gives the dialog, after page 1: the operator presses Cancel.
  QTimer::singleShot(0, [&] {
    mainDisabled = !main.isEnabled();
    for (QPushButton* b : main.findChildren<QPushButton*>()) {
      if (b->text() != "Cancel") continue;
      cancelUsable = b->isEnabled() && b->window()->isEnabled() && b->isVisible();
      b->click();
    }
  });
  PrintLog(*t_, LogPrintMode::kToday);
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(cancelUsable);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(DayPages, LogThroughTheRealPrintDialogReachesTheQueue) {
  PrivateCupsd& cupsd = PrivateCupsd::Shared();
  if (!cupsd.failure().empty()) GTEST_SKIP() << "no private CUPS scheduler: " << cupsd.failure();
  WriteDay();
  const std::size_t before = cupsd.jobs("Receipts", 0, std::chrono::milliseconds(0)).size();
  QtPrinters printers;
  sys_.printers = &printers;
  QtUi ui;
  sys_.ui = &ui;
  // The operator takes the print dialog's default printer ("Receipts").
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
  });
  PrintLog(*t_, LogPrintMode::kToday);
  const std::vector<std::string> jobs = cupsd.jobs("Receipts", before + 1);
  ASSERT_EQ(jobs.size(), before + 1);
  ASSERT_EQ(jobs.back().substr(0, 5), "%PDF-");
  if (!std::filesystem::exists("/usr/bin/pdftotext")) return;
  const std::filesystem::path file = folder_ / "log.pdf";
  std::ofstream(file, std::ios::binary) << jobs.back();
  std::string text;
  if (FILE* f = ::popen(("/usr/bin/pdftotext '" + file.string() + "' -").c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    ::pclose(f);
  }
  EXPECT_NE(text.find("Page: 2"), std::string::npos) << text;  // the text keeps the pages apart
  EXPECT_NE(text.find("Transaction 1051"), std::string::npos);
  EXPECT_NE(text.find("End output."), std::string::npos);
}

}  // namespace
}  // namespace orvo
