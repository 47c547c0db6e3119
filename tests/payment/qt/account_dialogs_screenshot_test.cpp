// The "Customer transaction" dialog for a taxed and an untaxed customer and the Refund form,
// opened by the account sale and the refund themselves on the Qt host and saved as PNG for a
// person to look at (build/screenshots/).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "basket/sale.h"
#include "doubles/basket_views.h"
#include "doubles/fake_server.h"
#include "doubles/fixed_clock.h"
#include "doubles/test_services.h"
#include "lookup/prompts.h"
#include "payment/account_sale.h"
#include "payment/payment_dialogs.h"
#include "payment/refund.h"
#include "platform/system/date_format.h"
#include "platform/ui/qt/qt_ui.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// Drives two account sales and a refund through the real Qt dialogs with nobody at the screen.
// SnappingUi stands between the payment code and QtUi and wraps each modal dialog's procedure in a
// Snap, which lets the dialog open, then grabs and closes it from a timer. Since the pictured
// dialogs are cancelled, one basket serves all three runs. App must be called before a dialog is
// shown; it makes a single QApplication that is never deleted, and its arguments are static
// because Qt keeps references to them.
QApplication& App() {
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the dialog's own procedure; once it is up, saves it as `file` (empty: no picture) and
// closes it with `result`.
class Snap final : public DialogProc {
 public:
  // Keeps a reference to inner, so the wrapped procedure must outlive this object; runModal
  // ensures that by holding Snap on its stack until the dialog has ended.
  Snap(DialogProc& inner, QString file, int result)
      : inner_(inner), file_(std::move(file)), result_(result) {}
  void opened(Dialog& d) override {
    // The inner procedure goes first so that whatever it fills in is in the picture.
    inner_.opened(d);
    // The modal loop has to be running before the dialog can paint, so the grab waits 50 ms
    // instead of happening here.
    QTimer::singleShot(50, [this, &d] {
      QWidget* w = QApplication::activeModalWidget();
      if (w != nullptr && !file_.isEmpty()) {
        const QString dir = QStringLiteral(ORVO_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        // A picture that can't be saved fails the test, but the dialog is still closed below.
        EXPECT_TRUE(w->grab().toImage().save(dir + "/" + file_));
      }
      // Reached with or without a picture, otherwise the modal loop would wait for a person. The
      // result goes straight to end, without passing through command here.
      d.end(result_);
    });
  }
  void command(Dialog& d, int id) override { inner_.command(d, id); }
  void changed(Dialog& d, int id) override { inner_.changed(d, id); }
  void closed(Dialog& d) override { inner_.closed(d); }

 private:
  DialogProc& inner_;
  QString file_;
  int result_;
};

// The Qt host, with each modal dialog snapped and closed: the customer card goes with OK,
// dialogs 806 and 807 are saved and cancelled.
class SnappingUi final : public Ui {
 public:
  // Picture name for dialog 806, read when that dialog opens. Set it before each account sale, or
  // the second picture overwrites the first.
  QString next806;
  int runModal(const DialogTemplate& tpl, DialogProc& proc, Owner owner) override {
    if (tpl.name == "806" || tpl.name == "807") {
      Snap snap(proc, tpl.name == "806" ? next806 : QStringLiteral("refund_form.png"), 2);
      ++snapped;
      return real.runModal(tpl, snap, owner);
    }
    // Other modal dialogs, such as the customer card, get no picture and end with 1, which lets
    // the sale go on to dialog 806. They are not counted in snapped.
    Snap pass(proc, {}, 1);
    return real.runModal(tpl, pass, owner);
  }
  std::unique_ptr<Modeless> openModeless(const DialogTemplate& t, DialogProc& p) override {
    return real.openModeless(t, p);
  }
  // Answered at once without showing a box, which would block the test.
  int messageBox(Owner, std::string_view, std::string_view, Buttons, Icon) override {
    return kAnswerOk;
  }
  std::unique_ptr<PleaseWait> pleaseWait() override { return real.pleaseWait(); }
  void play(Wave) override {}
  std::string chooseFile(std::string_view, std::string_view) override { return {}; }
  Rect mainWindowRect() const override { return {}; }
  void setMainWindowEnabled(bool on) override { real.setMainWindowEnabled(on); }
  void processPendingEvents() override { real.processPendingEvents(); }

  QtUi real;
  int snapped = 0;
};

// Returns the stored customer when start is -1 and a blank record otherwise, with success both
// times. The number asked for is not checked.
class Customer42 final : public FakeServer {
 public:
  CustomerRecord customer{};
  Status customerLookup(const CustomerLookupRequest& r, CustomerRecord& out) override {
    out = r.start == -1 ? customer : CustomerRecord{};
    return Status::Ok();
  }
};

TEST(AccountDialogsOnQt, CustomerTransactionTaxedAndUntaxedAndTheRefundForm) {
  App();
  SnappingUi ui;
  FixedClock clock{LocalTime{2026, 12, 18, 14, 5, 0, 5}};
  EnglishDateFormatter dates;
  Customer42 server;
  TestServices sys;
  sys.ui = &ui;
  sys.clock = &clock;
  sys.dates = &dates;
  sys.server = &server;
  sys.folder = std::filesystem::temp_directory_path();
  sys.computerName = "TILL7";
  Terminal t(sys);
  RecordingBasketView view;
  RecordingDisplay pole;
  Sale sale{t, view, pole};
  PaymentDialogs payments(sale);
  t.live.nextTransactionNumber = 1042;
  t.live.operatorNumber = 3;
  WriteText(t.live.operatorNames[2], "Alice");

  // A reference into the server, so later changes to c show up in the next lookup.
  CustomerRecord& c = server.customer;
  c.number = 42;
  WriteText(c.name, "Ann Buyer");
  WriteText(c.road, "1 High Street");
  WriteText(c.telephone, "01234 567890");
  WriteText(c.comment, "Pays monthly");
  WriteText(c.comment2, "Prefers e-mail statements");
  WriteText(c.notes, "Account opened at the spring fair.");
  // The time 09:15 runs straight into the date with no separator.
  WriteText(c.lastUsed, "09:1501/12/2026");
  c.balance = 90.0f;
  c.creditLimit = 250.0f;
  c.transactions = 4;
  c.taxCode = 1;

  // The line and the totals are filled by hand and must agree: 10.00 taxable plus 1.75 tax makes
  // 11.75, while subtotal leaves the tax out.
  TransactionRecord& b = t.basket;
  WriteText(b.descriptions[0], "Tea Towel");
  b.itemNumbers[0] = 201;
  b.taxable[0] = 10.0f;
  b.tax1[0] = 1.75f;
  b.lineTotal[0] = 11.75f;
  b.totalTaxable = 10.0f;
  b.subtotal = 10.0f;
  b.totalTax1 = 1.75f;
  b.grandTotal = 11.75f;
  b.setLineCount(1);
  view.addLine("Tea Towel");

  Prompts prompts;
  // Stands in for the operator typing 42 and accepting; the plain prompt below is declined.
  prompts.titled = [](std::string_view, std::string_view, std::string& key) {
    key = "42";
    return true;
  };
  prompts.prompt = [](std::string_view, std::string&) { return false; };
  SaleWindow window;

  ui.next806 = QStringLiteral("customer_transaction_taxed.png");
  PayOnAccount(payments, window, prompts);
  // Changes the server's record, not the basket, so the second run differs only in the customer's
  // tax code.
  c.taxCode = 0;
  ui.next806 = QStringLiteral("customer_transaction_untaxed.png");
  PayOnAccount(payments, window, prompts);
  RefundBasket(payments, window, prompts);
  // Two customer transactions and one refund form.
  EXPECT_EQ(ui.snapped, 3);
  EXPECT_EQ(t.basket.lineCount(), 1);  // every dialog was cancelled: the sale is still open
}

}  // namespace
}  // namespace orvo
