// A cash sale from end to end: the Qt main window and dialog host and the real RPC client
// in this process, the orvo-server program on loopback. Log on, ring up two items, F5, type the
// tendered amount, Enter; then look at the server, bun4.dat, the counters and the next number.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "admin/shop_admin.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/test_services.h"
#include "payment/payment_templates.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "platform/ui/qt/qt_ui.h"
#include "server_process.h"
#include "serverlink/logon.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/parameters_record.h"
#include "serverlink/terminal.h"
#include "shell/command_ids.h"
#include "shell/qt/client_area.h"
#include "shell/qt/entry_edit.h"
#include "shell/qt/main_window.h"

namespace orvo {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "payment_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    const QString config =
        QDir::temp().filePath(QStringLiteral("orvo_offscreen_payment_%1.json").arg(::getpid()));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      f.write(
          R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    auto* a = new QApplication(argc, argv);
    QFile::remove(config);  // read while the application was made
    a->setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

QString Screenshot(const char* name) {
  const QString dir = QStringLiteral(ORVO_BINARY_DIR "/screenshots");
  QDir().mkpath(dir);
  return dir + '/' + QString::fromLatin1(name) + QStringLiteral(".png");
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  return nullptr;
}

// Runs the event loop until `done` or a second has passed.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 100 && !done(); ++i) QTest::qWait(10);
  return done();
}

template <typename W>
W* Control(QWidget* dialog, int id) {
  return dialog->findChild<W*>(QString::number(id));
}

// Answers modal dialogs as they come up: each handler runs once for the next modal of its
// name. A message box nobody expected is closed and reported.
class ModalDriver {
 public:
  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  void expect(const char* name, std::function<void(QWidget*)> handler) {
    handlers_.emplace_back(name, std::move(handler));
  }
  bool allDone() const { return handlers_.empty(); }
  std::vector<std::string> unexpected;

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == last_) return;
    const std::string name = modal->objectName().toStdString();
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->first != name) continue;
      auto handler = std::move(it->second);
      handlers_.erase(it);
      last_ = modal;
      handler(modal);
      return;
    }
    if (name == "817") return;  // the please-wait box closes by itself
    unexpected.push_back(name);
    last_ = modal;
    modal->close();
  }
  QTimer timer_;
  QWidget* last_ = nullptr;
  std::vector<std::pair<std::string, std::function<void(QWidget*)>>> handlers_;
};

class CashSaleEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvo-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    till_ = dir_ / "till";
    std::filesystem::create_directories(till_);
    std::filesystem::create_directories(dir_ / "pictures");
    db_ = (dir_ / "shop.db").string();
    ASSERT_TRUE(CreateShop(db_).ok());
    ASSERT_TRUE(ImportItemsCsv(db_,
                               "number,description,category,retail_price,tax_code,stock\n"
                               "4,Banana,3,0.20,0,100\n"
                               "7,Cheese,3,3.10,0,10\n")
                    .ok());
    ASSERT_TRUE(SetOperator(db_, OperatorRow{3, "Alice", "4321", false}).ok());
    server_ = std::make_unique<testing::ServerProcess>(db_);
    ASSERT_NE(server_->port(), 0) << "orvo-server did not start";
    App();
  }
  void TearDown() override {
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_, till_;
  std::string db_;
  std::unique_ptr<testing::ServerProcess> server_;
};

TEST_F(CashSaleEndToEnd, LogOnRingUpPayCashAndCommit) {
  QtUi ui;
  FixedClock clock{LocalTime{2026, 12, 18, 14, 5, 0, 5}};
  EnglishDateFormatter dates;
  OrvoClientStub api;
  TestServices sys;
  sys.ui = &ui;
  sys.clock = &clock;
  sys.dates = &dates;
  sys.server = &api;
  sys.folder = till_;
  sys.computerName = "TILL7";
  auto t = std::make_unique<Terminal>(sys);
  ASSERT_TRUE(api.bind(server_->address()).ok());
  ASSERT_TRUE(api.getParameters(t->live).ok());
  t->online = true;
  ParametersRecord& p = t->live;
  p.setOption(kOptSkipSummary, 0);  // the summary dialog after the sale
  p.setOptionLong(kOptAutoReceipt, 0);
  p.setOptionLong(kOptKitchenCopy, 0);
  p.setOption(kOptDrawerUse, 0);
  p.setOptionLong(kOptPoleInUse, 0);
  p.setOptionLong(kOptSoundsOff, 1);
  const std::int32_t firstNumber = p.nextTransactionNumber;

  RecordingDisplay pole;

  TillWindow window(*t, pole, ShellHooks{}, MainWindowOptions{true});
  ui.setMainWindow(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  ModalDriver driver;
  // Log on as operator 3 with the on-screen keypad.
  driver.expect("pasbo2", [](QWidget* d) {
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(Screenshot("logon")));
    for (int id : {pasbo2::kDown, pasbo2::kDown, pasbo2::kKey4, pasbo2::kKey3, pasbo2::kKey2,
                   pasbo2::kKey1, 1})
      Control<QPushButton>(d, id)->click();
  });
  window.command(cmd::kLogOff);
  ASSERT_TRUE(driver.allDone());
  EXPECT_EQ(+t->live.operatorNumber, 3);
  EXPECT_EQ(window.windowTitle().toStdString(), "Orvo Retail    Assoc: 3, Alice");

  // Two item numbers, each with Enter.
  EntryEdit& entry = window.entry();
  for (const char* item : {"4", "7"}) {
    entry.setFocus();
    QTest::keyClicks(&entry, item);
    QTest::keyClick(&entry, Qt::Key_Return);
  }
  ASSERT_EQ(t->basket.lineCount(), 2);
  EXPECT_EQ(window.basketList().count(), 2);

  // F5: the cash box, modeless, over the bottom of the main window.
  QTest::keyClick(&entry, Qt::Key_F5);
  QWidget* cashBox = TopLevel("CashBox");
  ASSERT_NE(cashBox, nullptr);
  EXPECT_EQ(t->paymentDialogFlag, 2);
  // Placed before it is shown, when its window frame is not known yet: a few pixels of play.
  const QRect main = window.frameGeometry(), box = cashBox->frameGeometry();
  EXPECT_NEAR(box.center().x(), main.center().x(), 4);
  EXPECT_NEAR(box.y() + box.height(), main.y() + main.height() - 10, 5);
  auto* tendered = Control<QLineEdit>(cashBox, cashbox::kTendered);
  ASSERT_NE(tendered, nullptr);
  EXPECT_EQ(Control<QLineEdit>(cashBox, cashbox::kDue)->text().toStdString(), "3.30");
  QTest::keyClicks(tendered, "500");
  EXPECT_EQ(Control<QLineEdit>(cashBox, cashbox::kChange)->text().toStdString(), "1.70");
  QApplication::processEvents();
  EXPECT_TRUE(cashBox->grab().save(Screenshot("cash_box")));

  // A click on a category button of the main window (which makes it the active window):
  // the keys typed next still go to the tendered field, not the entry box.
  QApplication::setActiveWindow(&window);  // as the platform does on the click
  EXPECT_TRUE(window.isActiveWindow());
  QWidget* category = window.client().control(cmd::kCategory0 + 3);
  ASSERT_NE(category, nullptr);
  QTest::mouseClick(category, Qt::LeftButton);
  EXPECT_TRUE(WaitFor([&] { return cashBox->isActiveWindow(); }));
  EXPECT_EQ(QApplication::focusWidget(), tendered);
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_0);  // to whatever has the keyboard
  EXPECT_EQ(tendered->text().toStdString(), "5000");
  EXPECT_EQ(window.entryText(), "");
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backspace);
  EXPECT_EQ(tendered->text().toStdString(), "500");

  std::string summaryChange;
  driver.expect("Tenbox", [&summaryChange](QWidget* d) {
    QApplication::processEvents();
    summaryChange = Control<QLineEdit>(d, tenbox::kChange)->text().toStdString();
    EXPECT_TRUE(d->grab().save(Screenshot("summary_dialog")));
    Control<QPushButton>(d, 1)->click();
  });
  QTest::keyClick(tendered, Qt::Key_Return);
  EXPECT_TRUE(driver.allDone());
  EXPECT_TRUE(driver.unexpected.empty()) << driver.unexpected.front();
  EXPECT_EQ(summaryChange, "1.70");

  // The server has the sale with its lines and totals.
  auto report = TransactionsReport(db_, 1, true);
  ASSERT_TRUE(report.ok());
  const std::string r = *report;
  EXPECT_NE(r.find("TILL7"), std::string::npos) << r;
  EXPECT_NE(r.find("3.30  Cash"), std::string::npos) << r;
  EXPECT_NE(r.find("4  Banana"), std::string::npos) << r;
  EXPECT_NE(r.find("7  Cheese"), std::string::npos) << r;
  EXPECT_NE(r.find("1 transaction(s)"), std::string::npos) << r;
  const long long stored = std::stoll(r.substr(r.find('\n') + 1));

  // The log has the logon and the sale, byte for byte.
  const std::string log = ReadFile(till_ / "bun4.dat");
  EXPECT_EQ(log,
            "\r\n14:05 18/12/2026  User 3, Alice, logged on.\r\n"
            "\r\n14:05 18/12/2026  Transaction " +
                std::to_string(stored) +
                "\r\n4  Banana"
                "\r\n7  Cheese"
                "\r\nTotal: 3.30\r\n"
                "Clerk: 3, Alice   Items: 2\r\n"
                "Payment type: Cash\r\n");
  EXPECT_NEAR(t->counters[TillCounters::kCashSales], 3.30, 1e-6);
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(window.basketList().count(), 0);
  EXPECT_EQ(t->paymentDialogFlag, 0);
  EXPECT_EQ(t->live.nextTransactionNumber, stored + 1);
  EXPECT_GE(stored, firstNumber);
}

}  // namespace
}  // namespace orvo
