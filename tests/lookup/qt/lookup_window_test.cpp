// Customers and inventory through the Qt main window, its keys and the Qt dialog host, with
// the real RPC client and the orvo-server program serving the demo shop on loopback: add,
// find, amend and associate a customer and sell to them; find items to sell by description,
// by barcode and by SKU; look at the inventory card with its picture. Every form is saved
// as a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "admin/shop_admin.h"
#include "doubles/basket_views.h"
#include "doubles/fixed_clock.h"
#include "doubles/temp_folder.h"
#include "lookup/customer_templates.h"
#include "lookup/item_templates.h"
#include "lookup/pick_list.h"
#include "payment/payment_templates.h"
#include "platform/system/clock.h"
#include "platform/system/date_format.h"
#include "platform/ui/qt/qt_ui.h"
#include "server_process.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/parameters_record.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "shell/command_ids.h"
#include "shell/qt/dialog_painters.h"
#include "shell/qt/entry_edit.h"
#include "shell/qt/main_window.h"
#include "window_driver.h"

namespace orvo::testing {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Type(QWidget* d, int id, const char* text) {
  auto* e = Control<QLineEdit>(d, id);
  ASSERT_NE(e, nullptr) << id;
  e->setFocus();
  e->selectAll();  // typing replaces what the form put there
  QTest::keyClicks(e, text);
}

void Shoot(QWidget* d, const char* name) {
  QApplication::processEvents();
  const QPixmap shot = d->grab();
  EXPECT_TRUE(shot.save(Screenshot(name))) << name;
}

void Press(QWidget* d, int id) {
  auto* b = Control<QPushButton>(d, id);
  ASSERT_NE(b, nullptr) << id;
  b->click();
}

class LookupWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
    till_ = dir_ / "till";
    std::filesystem::create_directories(till_);
    std::string out;
    ASSERT_EQ(RunServerCommand({"demo", (dir_ / "shop").string()}, &out), 0) << out;
    db_ = (dir_ / "shop" / "shop.db").string();
    server_ = std::make_unique<ServerProcess>(db_);
    ASSERT_NE(server_->port(), 0);
    App();
    driver = std::make_unique<ModalDriver>();  // its timer needs the application
    sys_.ui = &ui_;
    sys_.clock = &clock_;
    sys_.dates = &dates_;
    sys_.server = &api_;
    sys_.folder = till_;
    sys_.computerName = "TILL9";
    t_ = std::make_unique<Terminal>(sys_);
    ASSERT_TRUE(api_.bind(server_->address()).ok());
    ASSERT_TRUE(api_.getParameters(t_->live).ok());
    t_->online = true;
    ParametersRecord& p = t_->live;
    p.operatorNumber = 1;
    p.setOption(kOptSkipSummary, 1);  // no summary dialog after the sale
    p.setOptionLong(kOptAutoReceipt, 0);
    p.setOptionLong(kOptKitchenCopy, 0);
    p.setOption(kOptDrawerUse, 0);
    p.setOptionLong(kOptPoleInUse, 0);
    p.setOptionLong(kOptSoundsOff, 1);
    p.setOption(kOptCustomerPickList, 0);
    p.setOption(kOptInventoryList, 0);
    InstallDialogPainters(ui_, *t_);
    window_ = std::make_unique<TillWindow>(*t_, pole_, ShellHooks{}, MainWindowOptions{true});
    ui_.setMainWindow(window_.get());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override {
    driver.reset();
    ui_.setMainWindow(nullptr);
    window_.reset();
    t_.reset();
    server_.reset();
  }
  EntryEdit& entry() { return window_->entry(); }
  void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    entry().setFocus();
    QTest::keyClick(&entry(), static_cast<Qt::Key>(key), m);
  }
  // Enter the prompt's text and confirm it.
  static void Answer(QWidget* d, const char* text) {
    Control<QLineEdit>(d, 1101)->setText(QString::fromUtf8(text));
    Press(d, 1);
  }
  void PayCash(const char* tendered) {
    Key(Qt::Key_F5);
    QWidget* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "CashBox" && w->isVisible()) box = w;
    ASSERT_NE(box, nullptr);
    auto* field = Control<QLineEdit>(box, cashbox::kTendered);
    QTest::keyClicks(field, tendered);
    QTest::keyClick(field, Qt::Key_Return);
  }
  std::string Report() {
    auto r = TransactionsReport(db_, 1, true);
    return r.ok() ? *r : r.status().message();
  }

  testing_support::TempFolder folder_;
  std::filesystem::path dir_, till_;
  std::string db_;
  std::unique_ptr<ServerProcess> server_;
  QtUi ui_;
  FixedClock clock_{LocalTime{2026, 12, 18, 16, 20, 0, 5}};
  EnglishDateFormatter dates_;
  OrvoClientStub api_;
  Services sys_;
  std::unique_ptr<Terminal> t_;
  RecordingDisplay pole_;
  std::unique_ptr<TillWindow> window_;
  std::unique_ptr<ModalDriver> driver;
};

TEST_F(LookupWindow, AddFindAmendAssociateAndSellToACustomer) {
  using namespace custform;
  constexpr char kCard[] = "4929123456781234";
  // Ctrl+A: a new customer under the server's next number (the demo has 1-10).
  driver->expect("802", [&](QWidget* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "NEW CUSTOMER");
    EXPECT_EQ(Control<QLineEdit>(d, kNumber)->text().toStdString(), "11");
    Type(d, kName, "harbour stores");
    Type(d, kRoad, "2 quay street");
    Type(d, kArea, "harbourside");
    Type(d, kTown, "milltown");
    Type(d, kPostCode, "ml2 4qs");
    Type(d, kTelephone, "01632 960123");
    Type(d, kEmail, "orders@harbour.example");
    Type(d, kContact, "ann lee");
    Type(d, kCard1, kCard);
    Type(d, kCard1Expiry, "09/29");
    Type(d, kBalance, "15.00");
    Type(d, kShipName, "harbour stores warehouse");
    Type(d, kShipTown, "milltown");
    Control<QComboBox>(d, kTermsList)->setCurrentIndex(3);
    EXPECT_EQ(Control<QLineEdit>(d, kName)->text().toStdString(), "HARBOUR STORES");
    Shoot(d, "customer_form_new");
    Press(d, 1);
  });
  Key(Qt::Key_A, Qt::ControlModifier);
  ASSERT_TRUE(driver->allDone());

  // F4 with the number: the card, with the card number masked.
  driver->expect("edit2box", [](QWidget* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "Find customer");
    Answer(d, "11");
  });
  driver->expect("803", [&](QWidget* d) {
    EXPECT_EQ(Control<QLineEdit>(d, kName)->text().toStdString(), "HARBOUR STORES");
    EXPECT_EQ(Control<QLineEdit>(d, kCard1)->text().toStdString(), "************1234");
    EXPECT_EQ(Control<QLineEdit>(d, kBalance)->text().toStdString(), "15.00");
    EXPECT_EQ(Control<QLineEdit>(d, kTerms)->text().toStdString(), "30 days, 10% disc");
    Shoot(d, "customer_card");
    Press(d, 1);
  });
  Key(Qt::Key_F4);
  ASSERT_TRUE(driver->allDone());
  EXPECT_EQ(+t_->customer.number, 11);

  // F4 with a part of the name: the browse form.
  driver->expect("edit2box", [](QWidget* d) { Answer(d, "bour st"); });
  driver->expect("804", [&](QWidget* d) {
    EXPECT_EQ(Control<QLineEdit>(d, kNumber)->text().toStdString(), "11");
    EXPECT_EQ(Control<QLineEdit>(d, kLastUsed)->text().toStdString(), "NEW");
    Shoot(d, "customer_browse");
    Press(d, 1);
  });
  Key(Qt::Key_F4);
  ASSERT_TRUE(driver->allDone());

  // Ctrl+B: amend it; the masked card goes back and keeps the number.
  ui_.presetAnswer("Complete", 1);
  driver->expect("edit2box", [](QWidget* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "Amend customer");
    Answer(d, "11");
  });
  driver->expect("802", [&](QWidget* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "Amend customer");
    EXPECT_FALSE(Control<QLineEdit>(d, kBalance)->isVisible());
    EXPECT_FALSE(Control<QPushButton>(d, kNext)->isVisible());
    Control<QLineEdit>(d, kRoad)->clear();
    Type(d, kRoad, "4 quay street");
    // A letter typed inside the text becomes a capital there, and the cursor stays after it.
    auto* road = Control<QLineEdit>(d, kRoad);
    road->setCursorPosition(1);
    QTest::keyClicks(road, "a");
    EXPECT_EQ(road->text().toStdString(), "4A QUAY STREET");
    EXPECT_EQ(road->cursorPosition(), 2);
    Shoot(d, "customer_form_amend");
    Press(d, 1);
  });
  Key(Qt::Key_B, Qt::ControlModifier);
  ASSERT_TRUE(driver->allDone());

  // The pick list, then Associate customer.
  t_->live.setOption(kOptCustomerPickList, 1);
  driver->expect("edit2box", [](QWidget* d) { Answer(d, "er"); });
  driver->expect("818", [&](QWidget* d) {
    auto* list = Control<QListWidget>(d, picklist::kList);
    ASSERT_GE(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString().rfind("1 ACME BUILDERS LTD, ", 0), 0u);
    Shoot(d, "customer_pick_list");
    Press(d, 2);
  });
  Key(Qt::Key_F4);
  ASSERT_TRUE(driver->allDone());
  t_->live.setOption(kOptCustomerPickList, 0);

  ui_.presetAnswer("Customer associated", 1);
  driver->expect("edit2box", [](QWidget* d) { Answer(d, "11"); });
  driver->expect("803", [](QWidget* d) { Press(d, 1); });
  window_->command(cmd::kAssociateCustomer);
  ASSERT_TRUE(driver->allDone());
  EXPECT_EQ(+t_->basket.customerNumber, 11);

  // Sell to them.
  entry().setFocus();
  QTest::keyClicks(&entry(), "401");
  QTest::keyClick(&entry(), Qt::Key_Return);
  ASSERT_EQ(t_->basket.lineCount(), 1);
  PayCash("100");
  EXPECT_TRUE(driver->unexpected.empty()) << driver->unexpected.front();
  EXPECT_EQ(t_->basket.lineCount(), 0);

  const std::string report = Report();
  EXPECT_NE(report.find("HARBOUR STORES"), std::string::npos) << report;
  auto exported = ExportCustomersCsv(db_);
  ASSERT_TRUE(exported.ok());
  EXPECT_NE(exported->find("11,HARBOUR STORES,4A QUAY STREET"), std::string::npos) << *exported;
  const std::string log = ReadFile(till_ / "bun4.dat");
  EXPECT_NE(log.find("\r\nNew customer: 16:20 Fri 18 Dec 26\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Customer 11, HARBOUR STORES\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nCustomer update: 16:20 Fri 18 Dec 26\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Balance: 15.00\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nCustomer 11 HARBOUR STORES\r\n401  Baked Beans 415g"), std::string::npos)
      << log;  // the sale, under its customer

  // The card number is nowhere in clear: not in the shop's files, not in its exports.
  server_.reset();
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string bytes = ReadFile(db_ + suffix);
    EXPECT_EQ(bytes.find(kCard), std::string::npos) << suffix;
  }
  EXPECT_EQ(exported->find(kCard), std::string::npos);
  EXPECT_EQ(log.find(kCard), std::string::npos);
}

TEST_F(LookupWindow, FindItemsToSellLookThemUpAndCommit) {
  using namespace itemform;
  // Enter on an empty box: the item search, then the pick list of description matches.
  t_->live.setOption(kOptInventoryList, 1);
  driver->expect("picbox", [](QWidget* d) {
    Control<QLineEdit>(d, 1101)->setText("c");
    Control<QRadioButton>(d, 2600)->click();
    Press(d, 1);
  });
  driver->expect("818", [&](QWidget* d) {
    auto* list = Control<QListWidget>(d, picklist::kList);
    ASSERT_GE(list->count(), 4);
    int row = -1;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == "402 Chopped Tomatoes 400g") row = i;
    ASSERT_GE(row, 0);
    list->setCurrentRow(row);
    Shoot(d, "item_pick_list");
    Press(d, 1);
  });
  Key(Qt::Key_Return);
  ASSERT_TRUE(driver->allDone());
  ASSERT_EQ(t_->basket.lineCount(), 1);
  EXPECT_EQ(+t_->basket.itemNumbers[0], 402);
  t_->live.setOption(kOptInventoryList, 0);

  // F2 with a number: the inventory card with the item's own picture, fetched from the server.
  driver->expect("editbox", [](QWidget* d) { Answer(d, "101"); });
  driver->expect("801", [&](QWidget* d) {
    EXPECT_EQ(Control<QLineEdit>(d, kDescription)->text().toStdString(), "Gin London Dry 70cl");
    EXPECT_TRUE(std::filesystem::exists(till_ / "m101.bmp"));
    Shoot(d, "inventory_card");
    Press(d, 1);
  });
  Key(Qt::Key_F2);
  ASSERT_TRUE(driver->allDone());

  // F2 with a part of a description: the browse form.
  driver->expect("editbox", [](QWidget* d) { Answer(d, "w"); });
  driver->expect("805", [&](QWidget* d) {
    EXPECT_EQ(Control<QLineEdit>(d, kDescription)->text().toStdString().substr(0, 1), "W");
    Shoot(d, "inventory_browse");
    Press(d, 2);
  });
  Key(Qt::Key_F2);
  ASSERT_TRUE(driver->allDone());

  // A scanned barcode in code entry mode: it is an SKU of the item, not its order code.
  t_->live.setOptionLong(kOptCodeEntry, 2);
  entry().setFocus();
  QTest::keyClicks(&entry(), "5012300401");
  QTest::keyClick(&entry(), Qt::Key_Return);
  ASSERT_EQ(t_->basket.lineCount(), 2);
  EXPECT_EQ(+t_->basket.itemNumbers[1], 401);
  t_->live.setOptionLong(kOptCodeEntry, 0);

  // Select by Sku: the browse form of the SKU matches, OK sells the item shown.
  driver->expect("editbox", [](QWidget* d) { Answer(d, "can03"); });
  driver->expect("805", [](QWidget* d) {
    EXPECT_EQ(Control<QLineEdit>(d, kNumber)->text().toStdString(), "403");
    Press(d, 1);
  });
  window_->command(cmd::kSelectBySku);
  ASSERT_TRUE(driver->allDone());
  ASSERT_EQ(t_->basket.lineCount(), 3);
  EXPECT_EQ(+t_->basket.itemNumbers[2], 403);

  PayCash("1000");
  EXPECT_TRUE(driver->unexpected.empty()) << driver->unexpected.front();
  const std::string report = Report();
  for (const char* line :
       {"402  Chopped Tomatoes 400g", "401  Baked Beans 415g", "403  Sweetcorn 326g"})
    EXPECT_NE(report.find(line), std::string::npos) << report;
}

TEST_F(LookupWindow, FindBySkuEmptiesTheBasketBeforeItsPrompt) {
  entry().setFocus();
  QTest::keyClicks(&entry(), "401");
  QTest::keyClick(&entry(), Qt::Key_Return);
  ASSERT_EQ(t_->basket.lineCount(), 1);
  int linesAtPrompt = -1;
  driver->expect("editbox", [&](QWidget* d) {
    linesAtPrompt = t_->basket.lineCount();
    EXPECT_EQ(Control<QWidget>(d, 1600)->property("title").toString().toStdString(),
              "SKU or fragment:");
    Press(d, 2);
  });
  Key(Qt::Key_F3);
  ASSERT_TRUE(driver->allDone());
  EXPECT_EQ(linesAtPrompt, 0);
  EXPECT_EQ(window_->basketList().count(), 0);
}

}  // namespace
}  // namespace orvo::testing
