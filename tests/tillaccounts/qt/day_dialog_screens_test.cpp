// The three totals dialogs and the log viewer on the Qt host, saved as PNG for a person to
// look at (build/screenshots/); the viewer is paged with its real buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "platform/system/work_files.h"
#include "platform/ui/qt/qt_ui.h"
#include "serverlink/services.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/log_viewer.h"
#include "tillaccounts/till_dialogs.h"

namespace orvo {
namespace {

// Opens the real Qt dialogs, checks a few of their widgets and saves a picture of each. App
// provides the one QApplication that widgets need, creating it before the first test and deleting
// it after the last, unless one already existed. Showing a dialog blocks until it closes, so a
// test calls WhenShown first; the callback queued there runs inside the dialog's own event loop,
// inspects it, saves the image and closes it, which lets the test go on.
class App : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

 private:
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
  // members and not locals of SetUp.
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};
// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// object and deletes it.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new App);

// Once the modal dialog is up: `look` at it, save it, then close it with `press`.
void WhenShown(const char* file, std::function<void(QWidget&)> look = nullptr) {
  // Captured by value, since WhenShown has returned by the time the timer fires.
  QTimer::singleShot(0, [file, look] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    // Runs before the picture is taken, so the image shows the state that look leaves. A failed
    // ASSERT inside look ends look alone; the dialog is still saved and closed.
    if (look) look(*w);
    const QString dir = QStringLiteral(ORVO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().toImage().save(dir + "/" + file));
    w->close();
  });
}

// Finds a button by its exact visible text, or gives null when there is none, so callers check the
// result before clicking.
QPushButton* Button(QWidget& w, const char* text) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Sample figures with refunds held as negative amounts. Starting from 100, the cash comes to 100 +
// 312.40 - 12.50 - 4.20 = 395.70.
TillFigures Figures() {
  TillCounters c;
  c[TillCounters::kCashSales] = 312.40;
  c[TillCounters::kChequeSales] = 45.00;
  c[TillCounters::kEftSales] = 180.25;
  c[TillCounters::kCashRefunds] = -12.50;
  c[TillCounters::kEftRefunds] = -8.99;
  c[TillCounters::kPettyCash] = 4.20;
  return FiguresOf(c, 100);
}

TEST(DayDialogScreens, TerminalSummary) {
  QtUi ui;
  WhenShown("day_terminal_summary.png", [](QWidget& w) {
    EXPECT_EQ(w.windowTitle(), "Corner Café  Terminal Summary: TILL1");
    EXPECT_NE(Button(w, "Finish"), nullptr);
  });
  ShowTerminalSummary(ui, Figures(), "Corner Café", "TILL1");
}

TEST(DayDialogScreens, TillReconciliation) {
  QtUi ui;
  // No look function here: the test only requires that the dialog appears and its picture is
  // saved.
  WhenShown("day_till_reconciliation.png");
  ShowTillReconciliation(ui, Figures());
}

TEST(DayDialogScreens, TillCloseout) {
  QtUi ui;
  WhenShown("day_till_closeout.png", [](QWidget& w) {
    for (const char* b : {"Close and log off", "Print, close and log off", "Cancel"})
      EXPECT_NE(Button(w, b), nullptr) << b;
  });
  // WhenShown closes the window without pressing a button, and that must count as cancelling.
  EXPECT_EQ(RunTillCloseoutDialog(ui, Figures(), nullptr), CloseoutChoice::kCancelled);
}

TEST(DayDialogScreens, LogViewerPagesWithItsButtons) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvo-viewer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Services sys;
  QtUi ui;
  sys.ui = &ui;
  sys.folder = folder;
  // A day's log, long enough for a second page.
  std::string log;
  for (int n = 0; log.size() < kLogPageBytes + 2000; ++n) {
    // Entries are two minutes apart, 30 to the hour: n = 31 gives 10:02, transaction 1071, total
    // 13.65, paid in cash.
    const int h = 9 + n / 30, m = (n * 2) % 60;
    char entry[300];
    std::snprintf(entry, sizeof entry,
                  "\r\n%02d:%02d 18/12/2026  Transaction %d\r\n1001  Semi-skimmed milk 2L"
                  "\r\n2040  Wholemeal bread 800g\r\nTotal: %d.65\r\nClerk: 3, Jo   Items: 2\r\n"
                  "Payment type: %s\r\n",
                  h, m, 1040 + n, 2 + n % 20, n % 3 ? "Cash" : "EFT");
    log += entry;
  }
  // The 08:02 entry goes first, so the start of page one is known.
  ASSERT_TRUE(
      AppendToFile(sys.file(kLogFile), "\r\n08:02 18/12/2026  Switched on.\r\n" + log).ok());
  WhenShown("day_log_viewer.png", [](QWidget& w) {
    auto* text = w.findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // The file's "\r\n" reads back from the text widget as "\n".
    EXPECT_TRUE(text->toPlainText().startsWith("\n08:02 18/12/2026  Switched on."));
    QPushButton* next = Button(w, "Next");
    QPushButton* previous = Button(w, "Previous");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    // The log exceeds kLogPageBytes by little more than 2000 bytes, so the last page has to be
    // short.
    EXPECT_LT(text->toPlainText().size(), 4000);
    // Going back checks the buttons in the other direction and leaves page one on screen for the
    // picture.
    previous->click();
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
  });
  ShowLogViewer(sys);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace orvo
