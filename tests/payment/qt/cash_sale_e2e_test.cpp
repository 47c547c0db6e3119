// A cash sale from end to end: the Qt main window and dialog host and the real RPC client
// in this process, the orvo-server program on loopback. Log on, ring up two items, F5, type the
// tendered amount, Enter; then look at the server, bun4.dat, the counters and the next number.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "admin/shop_admin.h"
#include "basket/adjust_templates.h"
#include "basket/money.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/recording_printers.h"
#include "doubles/temp_folder.h"
#include "doubles/test_services.h"
#include "payment/payment_templates.h"
#include "platform/gdi/qt/qt_canvas.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "platform/ui/qt/qt_ui.h"
#include "printing/document_kinds.h"
#include "printing/receipt_inputs.h"
#include "printing/till_receipt.h"
#include "qt/modal_driver.h"
#include "server_process.h"
#include "serverlink/logon.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/parameters_record.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "shell/command_ids.h"
#include "shell/qt/client_area.h"
#include "shell/qt/entry_edit.h"
#include "shell/qt/main_window.h"
#include "shop/transaction_store.h"
#include "store/connection.h"

namespace orvo {
namespace {

using testing::Control;
using testing::ModalDriver;

// Makes the one QApplication on the first call and hands back the same object afterwards, since Qt
// allows only one in a process. It is never deleted. Qt keeps references to argc and argv, so they
// are static and outlive it.
QApplication& App() {
  static int argc = 1;
  static char name[] = "payment_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The process id in the name keeps two runs at the same time from writing or removing each
    // other's screen description.
    const QString config =
        QDir::temp().filePath(QStringLiteral("orvo_offscreen_payment_%1.json").arg(::getpid()));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      f.write(
          R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]})");
    f.close();
    // Qt picks its platform when the QApplication is constructed, so the variable has to be set
    // before the next line.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    auto* a = new QApplication(argc, argv);
    QFile::remove(config);  // read while the application was made
    // Otherwise closing the last visible window in one test could ask the shared application to
    // quit while later tests still need it.
    a->setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

// Gives the path for a named picture and makes its folder first, because saving an image does not
// create missing folders.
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

// Finds a modeless dialog by object name once the command that opened it has returned. Hidden
// windows of the same name are passed over, and null means none is showing.
QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  return nullptr;
}

// Runs the event loop until `done` or a second has passed.
bool WaitFor(const std::function<bool()>& done) {
  // Up to 100 waits of 10 ms each. The condition is tested before each wait and once more for the
  // result, so it must be cheap and free of side effects.
  for (int i = 0; i < 100 && !done(); ++i) QTest::qWait(10);
  return done();
}

// The main window with a dialog drawn over it where it stands on the screen, framed and
// titled as a window manager would (the offscreen screen draws no frames).
bool SaveOver(QWidget& main, QWidget* dialog, const char* name) {
  // Lets pending layout and paint events finish, so that the picture shows the current state.
  QApplication::processEvents();
  QImage shot = main.grab().toImage();
  if (dialog != nullptr) {
    QPainter p(&shot);
    // Both positions are on the screen, so their difference is the dialog's place inside the
    // picture: a main window at (100, 50) and a dialog at (300, 400) give (200, 350).
    const QRect at(dialog->geometry().topLeft() - main.geometry().topLeft(), dialog->size());
    constexpr int kTitle = 22;
    // The title strip sits directly above the dialog's contents; with the dialog's top at 350 it
    // covers 328 to 349.
    const QRect title(at.x(), at.y() - kTitle, at.width(), kTitle);
    p.fillRect(title, QColor(60, 72, 88));
    p.setPen(Qt::white);
    p.drawText(title.adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, dialog->windowTitle());
    p.drawPixmap(at.topLeft(), dialog->grab());
    p.setPen(QColor(60, 72, 88));
    // An outline drawn with a one pixel pen reaches one pixel past the rectangle's right and
    // bottom, hence the -1 on both.
    p.drawRect(at.united(title).adjusted(0, 0, -1, -1));
  }
  return shot.save(Screenshot(name));
}

// Gives each test its own shop database, till folder and server process. The tests build the till
// themselves, because each needs its own clock and options.
class CashSaleEndToEnd : public ::testing::Test {
 protected:
  // The shop, items and operator are stored before the server is started on the database. A failed
  // ASSERT here ends the set-up and gtest then skips the test body.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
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
    // No widget may be made before the application exists, so this comes before the test body
    // creates its window.
    App();
  }
  // Stops the server while the folder holding its database still exists. A test that has already
  // stopped it leaves a null pointer here, on which reset does nothing.
  void TearDown() override { server_.reset(); }

  testing_support::TempFolder folder_;
  std::filesystem::path dir_, till_;
  std::string db_;
  std::unique_ptr<testing::ServerProcess> server_;
};

// Follows one sale through every layer. The transaction number is read back from the server's
// report and then used to check the log and the till's next number, so the three must agree.
TEST_F(CashSaleEndToEnd, LogOnRingUpPayCashAndCommit) {
  QtUi ui;
  // The fixed time is what lets the log be compared in full below: both entries must start 14:05
  // 18/12/2026.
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
  // The client has to be bound to the server's address before it can ask for anything. The
  // parameters are fetched into the same record the options below are set in, so the options must
  // come after the fetch.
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
  // Set before any dialog is opened, since the dialogs are placed against the main window.
  ui.setMainWindow(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  ModalDriver driver;
  // Log on as operator 3 with the on-screen keypad.
  driver.expect("pasbo2", [](QWidget* d) {
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(Screenshot("logon")));
    // The title in the large font is shown whole, not cut at its top.
    const QList<QLabel*> labels = d->findChildren<QLabel*>();
    const auto title = std::find_if(labels.begin(), labels.end(),
                                    [](QLabel* l) { return l->text() == "Orvo Logon"; });
    ASSERT_NE(title, labels.end());
    EXPECT_GE((*title)->height(), (*title)->fontMetrics().height());
    // The digits are the code 4321 that SetUp stored for operator 3, and the last id, 1, is the
    // button that closes the dialog with OK.
    for (int id : {pasbo2::kDown, pasbo2::kDown, pasbo2::kKey4, pasbo2::kKey3, pasbo2::kKey2,
                   pasbo2::kKey1, 1})
      Control<QPushButton>(d, id)->click();
  });
  // The logon dialog is modal: this call returns only once it is closed. Its handler therefore has
  // to be registered beforehand, or nobody would press its buttons.
  window.command(cmd::kLogOff);
  ASSERT_TRUE(driver.allDone());
  // The unary plus makes a plain value of the field, so the macro takes its reference to that
  // value and not to the record's member.
  EXPECT_EQ(+t->live.operatorNumber, 3);
  EXPECT_EQ(window.windowTitle().toStdString(), "Orvo Retail    Assoc: 3, Alice");

  // Two item numbers, each with Enter.
  EntryEdit& entry = window.entry();
  for (const char* item : {"4", "7"}) {
    entry.setFocus();
    QTest::keyClicks(&entry, item);
    QTest::keyClick(&entry, Qt::Key_Return);
  }
  // Both the basket record and the list on the screen are checked, as the window keeps them side
  // by side.
  ASSERT_EQ(t->basket.lineCount(), 2);
  EXPECT_EQ(window.basketList().count(), 2);

  // F5: the cash box, modeless, over the bottom of the main window.
  QTest::keyClick(&entry, Qt::Key_F5);
  // The cash box does not block, so the key click has returned with the box still open and it can
  // be looked up by name.
  QWidget* cashBox = TopLevel("CashBox");
  ASSERT_NE(cashBox, nullptr);
  // The flag reads 2 while a modeless payment or adjustment dialog is open and is back at 0 when
  // it has closed.
  EXPECT_EQ(t->paymentDialogFlag, 2);
  // Placed before it is shown, when its window frame is not known yet: a few pixels of play.
  const QRect main = window.frameGeometry(), box = cashBox->frameGeometry();
  // The box is centred across the main window, with its lower edge 10 pixels above the window's.
  EXPECT_NEAR(box.center().x(), main.center().x(), 4);
  EXPECT_NEAR(box.y() + box.height(), main.y() + main.height() - 10, 5);
  auto* tendered = Control<QLineEdit>(cashBox, cashbox::kTendered);
  ASSERT_NE(tendered, nullptr);
  EXPECT_EQ(Control<QLineEdit>(cashBox, cashbox::kDue)->text().toStdString(), "3.30");
  // The digits count in hundredths: 500 means 5.00, and 5.00 less the 3.30 due leaves 1.70. The
  // field itself keeps the bare digits.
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
  // The focus may come back only after the click has returned, so the event loop is given up to a
  // second.
  EXPECT_TRUE(WaitFor([&] { return cashBox->isActiveWindow(); }));
  EXPECT_EQ(QApplication::focusWidget(), tendered);
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_0);  // to whatever has the keyboard
  // The extra nought turned 500 into 5000, which shows that the key reached the tendered field;
  // the empty entry box shows it went nowhere else.
  EXPECT_EQ(tendered->text().toStdString(), "5000");
  EXPECT_EQ(window.entryText(), "");
  // Takes the nought off again, so the sale is paid with 5.00 and the summary must show the same
  // change as the box did.
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backspace);
  EXPECT_EQ(tendered->text().toStdString(), "500");

  // The summary dialog is gone when the key click below returns, so its handler copies the text
  // out for the check.
  std::string summaryChange;
  driver.expect("Tenbox", [&summaryChange](QWidget* d) {
    QApplication::processEvents();
    summaryChange = Control<QLineEdit>(d, tenbox::kChange)->text().toStdString();
    EXPECT_TRUE(d->grab().save(Screenshot("summary_dialog")));
    Control<QPushButton>(d, 1)->click();
  });
  // Enter commits the sale and runs the modal summary inside this call; the checks after it see
  // the finished sale.
  QTest::keyClick(tendered, Qt::Key_Return);
  EXPECT_TRUE(driver.allDone());
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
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
  // The report's first line is a heading, so the text after the first line break starts with the
  // transaction number. stoll skips leading blanks and stops at the first character that is not a
  // digit.
  const long long stored = std::stoll(r.substr(r.find('\n') + 1));

  // The log has the logon and the sale, byte for byte.
  const std::string log = ReadFile(till_ / "bun4.dat");
  // Comparing the whole file also proves that nothing else was logged between the logon and the
  // sale.
  EXPECT_EQ(log,
            "\r\n14:05 18/12/2026  User 3, Alice, logged on.\r\n"
            "\r\n14:05 18/12/2026  Transaction " +
                std::to_string(stored) +
                "\r\n4  Banana"
                "\r\n7  Cheese"
                "\r\nTotal: 3.30\r\n"
                "Clerk: 3, Alice   Items: 2\r\n"
                "Payment type: Cash\r\n");
  // The counter is a floating point sum, so it is compared with a tolerance.
  EXPECT_NEAR(t->counters[TillCounters::kCashSales], 3.30, 1e-6);
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(window.basketList().count(), 0);
  EXPECT_EQ(t->paymentDialogFlag, 0);
  EXPECT_EQ(t->live.nextTransactionNumber, stored + 1);
  EXPECT_GE(stored, firstNumber);
}

// A sale with a weighed line, a price cut, a note and a discount before tax: the dialogs over
// the main window, then the server's record, bun4.dat and the receipt agree on the totals.
TEST_F(CashSaleEndToEnd, DiscountedSaleAgreesOnServerLogAndReceipt) {
  // Adds to the items from SetUp while the server is already running on this database. The two
  // differ in tax code, 0 and 2, so the sale has an untaxed and a taxed part.
  ASSERT_TRUE(ImportItemsCsv(db_,
                             "number,description,category,retail_price,cost_price,tax_code,"
                             "stock\n"
                             "12,Pick and mix,3,0.20,0.08,0,5000\n"
                             "15,Rioja,3,10.00,6.20,2,10\n")
                  .ok());
  QtUi ui;
  FixedClock clock{LocalTime{2026, 12, 18, 16, 40, 0, 5}};
  EnglishDateFormatter dates;
  OrvoClientStub api;
  RecordingPrinters printers;
  // The receipt is printed without a question about where to, so a default printer is named; the
  // recording printer keeps the pages for the checks at the end.
  printers.install("Receipts");
  printers.defaultPrinter = "Receipts";
  TestServices sys;
  sys.ui = &ui;
  sys.clock = &clock;
  sys.dates = &dates;
  sys.server = &api;
  sys.printers = &printers;
  sys.folder = till_;
  sys.computerName = "TILL8";
  auto t = std::make_unique<Terminal>(sys);
  ASSERT_TRUE(api.bind(server_->address()).ok());
  ASSERT_TRUE(api.getParameters(t->live).ok());
  t->online = true;
  ParametersRecord& p = t->live;
  p.setOption(kOptSkipSummary, 0);
  p.setOptionLong(kOptAutoReceipt, 0);
  p.setOptionLong(kOptKitchenCopy, 0);
  p.setOption(kOptDrawerUse, 0);
  p.setOptionLong(kOptPoleInUse, 0);
  p.setOptionLong(kOptSoundsOff, 1);
  p.setOption(kOptTax1Charged, 2);
  // The rate is in hundredths of a percent: 1750 is 17.5%, so 9.00 bears 1.575 of tax, shown as
  // 1.58.
  p.setOption(kOptTax1Rate, 1750);

  RecordingDisplay pole;
  TillWindow window(*t, pole, ShellHooks{}, MainWindowOptions{true});
  ui.setMainWindow(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ModalDriver driver;
  driver.expect("pasbo2", [](QWidget* d) {
    for (int id : {pasbo2::kDown, pasbo2::kDown, pasbo2::kKey4, pasbo2::kKey3, pasbo2::kKey2,
                   pasbo2::kKey1, 1})
      Control<QPushButton>(d, id)->click();
  });
  window.command(cmd::kLogOff);
  ASSERT_TRUE(driver.allDone());
  ASSERT_EQ(+t->live.operatorNumber, 3);
  EntryEdit& entry = window.entry();
  auto ringUp = [&](const char* number) {
    entry.setFocus();
    QTest::keyClicks(&entry, number);
    QTest::keyClick(&entry, Qt::Key_Return);
  };
  // Sends the main window's keypad commands, not key strokes: "250" becomes kKeypad0 + 2, + 5 and
  // + 0. While an adjustment dialog is open its figures change with them.
  auto keypad = [&](const char* digits) {
    for (const char* c = digits; *c; ++c) window.command(cmd::kKeypad0 + (*c - '0'));
  };

  // 250 weight units of pick and mix at 0.20 per 100.
  ringUp("12");
  window.command(cmd::kWeight);
  QWidget* weight = TopLevel("Discoun4");
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(t->paymentDialogFlag, 2);
  keypad("250");
  // 250 units at 0.20 per 100 make 2.5 times 0.20, which is 0.50.
  EXPECT_EQ(Control<QLineEdit>(weight, lineadj::kPriceBeforeTax)->text().toStdString(), "0.50");
  EXPECT_TRUE(SaveOver(window, weight, "adjust_by_weight"));
  Control<QPushButton>(weight, 1)->click();
  EXPECT_EQ(t->paymentDialogFlag, 0);

  // The wine cut to 9.00 before tax, typed on the keypad.
  ringUp("15");
  window.command(cmd::kPriceAdjust);
  QWidget* price = TopLevel("discount");
  ASSERT_NE(price, nullptr);
  const QRect main = window.frameGeometry(), box = price->frameGeometry();
  EXPECT_NEAR(box.center().x(), main.center().x(), 4);
  EXPECT_NEAR(box.y() + box.height(), main.y() + main.height() - 10, 5);
  keypad("900");
  // 9.00 plus 17.5% tax is 10.575, shown as 10.58. The cost stays at the imported 6.20, as only
  // the selling price was cut.
  EXPECT_EQ(Control<QLineEdit>(price, lineadj::kLineTotal)->text().toStdString(), "10.58");
  EXPECT_EQ(Control<QLineEdit>(price, lineadj::kCost)->text().toStdString(), "6.20");
  EXPECT_TRUE(SaveOver(window, price, "adjust_item_price"));
  Control<QPushButton>(price, 1)->click();
  // 0.50 for the untaxed line and 10.58 for the wine.
  ASSERT_EQ(FormatMoney(t->basket.grandTotal), "11.08");
  EXPECT_EQ(window.basketList().item(1)->text().toStdString(), "Rioja (10)  10.58");

  // A note for the sale.
  ui.presetAnswer("Added", 1);
  // The note dialog is modal, so its handler is in place before the command that opens it.
  driver.expect("PESTER", [](QWidget* d) {
    Control<QLineEdit>(d, 1101)->setText(QStringLiteral("Gift wrap, collect 5 pm"));
    Control<QPushButton>(d, 1)->click();
  });
  window.command(cmd::kAddNote);
  ASSERT_TRUE(driver.allDone());

  // The discount on the grand total is looked at and left; the one before tax is given.
  t->live.setOptionLong(kOptDiscountWithTax, 2);
  // The option just set decides which dialog the same command opens: Discountwo at 2, and Discoun2
  // at 0 further down.
  window.command(cmd::kAddDiscount);
  QWidget* onTotal = TopLevel("Discountwo");
  ASSERT_NE(onTotal, nullptr);
  auto* percents = Control<QComboBox>(onTotal, wholedisc::kPercent);
  ASSERT_NE(percents, nullptr);
  EXPECT_EQ(percents->count(), 41);
  percents->setCurrentIndex(20);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it to make the dialog work out its amounts.
  emit percents->activated(20);
  // Entry 20 takes about a tenth off 11.08: 110 is 1.10 in hundredths, which leaves 9.98.
  EXPECT_EQ(Control<QLineEdit>(onTotal, wholedisc::kAmount)->text().toStdString(), "110");
  EXPECT_EQ(Control<QLineEdit>(onTotal, wholedisc::kAmended)->text().toStdString(), "9.98");
  EXPECT_TRUE(SaveOver(window, onTotal, "discount_on_total"));
  // Button 2 closes the dialog without applying it, so the basket's discount must still be zero.
  Control<QPushButton>(onTotal, 2)->click();
  EXPECT_EQ(FormatMoney(t->basket.totalDiscount), "0.00");

  t->live.setOptionLong(kOptDiscountWithTax, 0);
  window.command(cmd::kAddDiscount);
  QWidget* beforeTax = TopLevel("Discoun2");
  ASSERT_NE(beforeTax, nullptr);
  keypad("100");
  // The net total is 0.50 + 9.00 = 9.50, and 1.00 off leaves 8.50.
  EXPECT_EQ(Control<QLineEdit>(beforeTax, wholedisc::kAmended)->text().toStdString(), "8.50");
  EXPECT_TRUE(SaveOver(window, beforeTax, "discount_before_tax"));
  Control<QPushButton>(beforeTax, 1)->click();
  const TransactionRecord& b = t->basket;
  EXPECT_EQ(FormatMoney(b.totalDiscount), "1.00");
  // The discount is shared in proportion to the two net parts: 0.50 of 9.50 bears 0.05 and 9.00
  // bears 0.95, leaving 0.45 and 8.05. Tax is then charged on the reduced part, about 1.41, and
  // 8.50 + 1.41 gives 9.91.
  EXPECT_EQ(FormatMoney(b.totalNonTaxable), "0.45");
  EXPECT_EQ(FormatMoney(b.totalTaxable), "8.05");
  EXPECT_EQ(FormatMoney(b.subtotal), "8.50");
  EXPECT_EQ(FormatMoney(b.totalTax1), "1.41");
  EXPECT_EQ(FormatMoney(b.grandTotal), "9.91");
  EXPECT_TRUE(SaveOver(window, nullptr, "discounted_sale"));

  // Cash, 10.00 tendered; the summary prints the standard receipt and shows it on paper.
  QTest::keyClick(&entry, Qt::Key_F5);
  QWidget* cashBox = TopLevel("CashBox");
  ASSERT_NE(cashBox, nullptr);
  EXPECT_EQ(Control<QLineEdit>(cashBox, cashbox::kDue)->text().toStdString(), "9.91");
  auto* tendered = Control<QLineEdit>(cashBox, cashbox::kTendered);
  QTest::keyClicks(tendered, "1000");
  Terminal& till = *t;
  // The handler presses the receipt button for the recorded print, then draws the same kind of
  // receipt into a picture from the till's state while the summary is still open.
  driver.expect("Tenbox", [&till](QWidget* d) {
    Control<QPushButton>(d, tenbox::kStandardReceipt)->click();
    QImage page(576, 1400, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      // The painter lives in its own block so that it has finished with the image before the
      // pixels are read and copied.
      QPainter painter(&page);
      QtCanvas canvas(painter);
      EXPECT_TRUE(DrawReceipt(canvas, ReceiptInputs::From(till), kDocStandardReceipt));
    }
    const QString dir = QStringLiteral(ORVO_BINARY_DIR "/receipts");
    QDir().mkpath(dir);
    int bottom = 0;  // cut below the last thing drawn
    // Searches upwards from the last row and stops at the first one with a pixel that is not
    // white. With the last mark in row 900 the picture saved is 940 rows high.
    for (int y = page.height() - 1; y >= 0 && bottom == 0; --y)
      for (int x = 0; x < page.width(); ++x)
        if (page.pixel(x, y) != qRgb(255, 255, 255)) {
          bottom = y;
          break;
        }
    EXPECT_TRUE(page.copy(0, 0, page.width(), bottom + 40)
                    .save(dir + QStringLiteral("/discounted_sale_receipt.png")));
    Control<QPushButton>(d, 1)->click();
  });
  QTest::keyClick(tendered, Qt::Key_Return);
  ASSERT_TRUE(driver.allDone());
  EXPECT_TRUE(driver.unexpected.empty()) << driver.unexpected.front();

  // The server's record.
  auto c = Connection::open(db_, SqliteDb::Mode::kReadWrite);
  ASSERT_TRUE(c.ok());
  auto rows = RecentTransactions(*c, 1, true);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  const TransactionRow& r = rows->front();
  auto totals = c->stmt(
      "SELECT total_discount, total_nontaxable, total_taxable, subtotal, total_tax1, "
      "grand_total FROM transactions WHERE number = ?1");
  ASSERT_TRUE(totals.ok());
  (*totals)->bind(1, r.number);
  ASSERT_TRUE((*totals)->step());
  std::vector<std::string> stored;
  // The columns come in the order of the SELECT, and must be read after the step and before the
  // reset that ends the query.
  for (int col = 0; col < 6; ++col) stored.push_back(FormatMoney((*totals)->real(col)));
  (*totals)->reset();
  EXPECT_EQ(stored, (std::vector<std::string>{"1.00", "0.45", "8.05", "8.50", "1.41", "9.91"}));
  EXPECT_EQ(FormatMoney(r.grandTotal), "9.91");
  EXPECT_EQ(FormatMoney(r.paidCash), "9.91");
  EXPECT_EQ(r.note, "Gift wrap, collect 5 pm");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(FormatMoney(r.lines[0].total), "0.50");
  // The lines are stored as they were before the discount: the wine still has 9.00 taxable
  // although the sale's taxable total is 8.05. The reduction is in the totals alone.
  EXPECT_EQ(FormatMoney(r.lines[1].taxable), "9.00");
  EXPECT_EQ(FormatMoney(r.lines[1].tax1), "1.58");
  EXPECT_EQ(FormatMoney(r.lines[1].total), "10.58");
  EXPECT_EQ(r.lines[1].discount, 0);  // lines carry no discount

  // bun4.dat has the sale at the discounted total.
  const std::string log = ReadFile(till_ / "bun4.dat");
  // Looked for inside the log, not compared with all of it, as the logon entry comes first.
  const std::string entryText = "\r\n16:40 18/12/2026  Transaction " + std::to_string(r.number) +
                                "\r\n12  Pick and mix\r\n15  Rioja\r\nTotal: 9.91\r\n"
                                "Clerk: 3, Alice   Items: 2\r\nPayment type: Cash\r\n";
  EXPECT_NE(log.find(entryText), std::string::npos) << log;

  // The printed receipt shows the discount and the same total.
  const auto pages = printers.printedPages();
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> texts;
  for (const DrawOp* op : pages.front()->texts()) texts.push_back(op->text);
  auto has = [&texts](const std::string& x) {
    return std::find(texts.begin(), texts.end(), x) != texts.end();
  };
  EXPECT_TRUE(has("Discount: (1.00)"));
  // The currency symbol is taken from the live parameters, so the check holds for whatever symbol
  // the shop uses.
  EXPECT_TRUE(has("Total: " + ReadText(t->live.currencySymbol) + "9.91")) << texts.size();
  EXPECT_TRUE(has("Receipt: " + std::to_string(r.number)));
  EXPECT_EQ(t->basket.lineCount(), 0);
  EXPECT_EQ(t->paymentDialogFlag, 0);

  // Ctrl+W: the next sale goes on table 3, whose number the table button then shows.
  ringUp("12");
  // The buttons run from 2400 for table 1, so 2402 is table 3. The arrows mark the table in use.
  driver.expect("BASKETBOX", [&window](QWidget* d) {
    EXPECT_EQ(Control<QPushButton>(d, 2400)->text().toStdString(), ">1<");
    EXPECT_TRUE(SaveOver(window, d, "basket_table_dialog"));
    Control<QPushButton>(d, 2402)->click();
  });
  entry.setFocus();
  QTest::keyClick(&entry, Qt::Key_W, Qt::ControlModifier);
  ASSERT_TRUE(driver.allDone());
  EXPECT_EQ(t->currentTable, 3);
  EXPECT_EQ(window.basketList().count(), 0);
  ringUp("15");
  EXPECT_TRUE(SaveOver(window, nullptr, "basket_table_3"));
  // Tables are stored from index 0, so table 1 is tables[0]. It keeps its one line while the next
  // item goes on table 3.
  ASSERT_EQ(t->tables[0].lineCount(), 1);
  EXPECT_EQ(t->tables[0].itemNumbers[0], 12);

  // The server stopped: re-reading the item fails, the dialog shows nothing it could apply.
  server_.reset();
  // Copied before the failing command, to show afterwards that the basket was left alone.
  const TransactionRecord before = t->basket;
  std::string shown;
  driver.expect("messageBox", [&shown](QWidget* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    ASSERT_NE(box, nullptr);
    shown = (box->windowTitle() + "|" + box->text()).toStdString();
    box->accept();
  });
  window.command(cmd::kPriceAdjust);
  ASSERT_TRUE(driver.allDone());
  // rfind with position 0 matches only at the start, so this asks whether the text begins with the
  // prefix; the error code after it is left open.
  EXPECT_EQ(shown.rfind("Problem|Network error: (0x", 0), 0u) << shown;
  QWidget* offline = TopLevel("discount");
  ASSERT_NE(offline, nullptr);
  EXPECT_EQ(Control<QLineEdit>(offline, lineadj::kLineTotal)->text().toStdString(), "");
  // The dialog still opens after the message, but without a total and with OK disabled, so button
  // 2 is the way out.
  EXPECT_FALSE(Control<QPushButton>(offline, 1)->isEnabled());
  Control<QPushButton>(offline, 2)->click();
  // Compares the whole record, so a change to any field would show, not just to the price.
  EXPECT_EQ(std::memcmp(&before, &t->basket, sizeof before), 0);
  EXPECT_EQ(t->paymentDialogFlag, 0);
}

}  // namespace
}  // namespace orvo
