// The sale on account and its "Customer transaction" dialog.
#include "payment/account_sale.h"

#include <cmath>

#include "basket/basket.h"
#include "basket/sale.h"
#include "lookup/find_customer.h"
#include "payment/account_templates.h"
#include "payment/commit_settle.h"
#include "payment/finish_sale.h"
#include "payment/payment_dialogs.h"
#include "payment/payments.h"
#include "platform/base/cp1252.h"
#include "platform/base/number_text.h"
#include "platform/system/help.h"
#include "serverlink/logon.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"
#include "tillaccounts/activity_log.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {
namespace {

constexpr Rgb kPaleYellow{240, 240, 200};
constexpr Rgb kUntaxedRed{240, 0, 0};
constexpr Rgb kGrey{200, 200, 200};

enum class Choice { kNone, kCredit, kCash, kCheque, kEft };

struct ChoiceRow {
  int button;
  Choice choice;
  const char* type;
};
// Credit has two buttons, 1 and kCredit. TypeOf takes the first row of a choice, so rows for the
// same choice must carry the same type.
constexpr ChoiceRow kChoices[] = {
    {1, Choice::kCredit, "Credit"},          {account::kCredit, Choice::kCredit, "Credit"},
    {account::kCash, Choice::kCash, "Cash"}, {account::kCheque, Choice::kCheque, "CH"},
    {account::kEft, Choice::kEft, "EFT"},
};

const char* TypeOf(Choice c) {
  for (const ChoiceRow& r : kChoices)
    if (r.choice == c) return r.type;
  return "";
}

// The "Last" field: "NEW" as it is, a valid stamp's date as "ddd d MMM yy", else the stored
// date characters.
std::string LastUsedText(const CustomerRecord& c, const DateFormatter& dates) {
  const std::string stamp = ReadText(c.lastUsed);
  if (stamp == "NEW") return stamp;
  std::string text = stamp;
  if (ShortDate(dates, text)) return text;
  // Drops the first five characters of a stamp that is not a valid date; a shorter one shows as
  // empty.
  return stamp.size() > 5 ? stamp.substr(5) : std::string{};
}

// Shows the sale and notes which way of paying was picked. It changes neither basket nor customer;
// PayOnAccount does that once the dialog has closed with 1.
class CustomerTransactionProc final : public DialogProc {
 public:
  explicit CustomerTransactionProc(Terminal& t) : t_(t) {}
  Choice choice = Choice::kNone;

  void opened(Dialog& d) override {
    using namespace account;
    const TransactionRecord& b = t_.basket;
    const CustomerRecord& c = t_.customer;
    const bool taxed = c.taxCode != 0;
    // The basket still holds the taxes while the dialog is up, as DropTaxes runs only after a
    // choice. For an untaxed customer they are taken off for show: 11.00 with 1.00 of tax appears
    // as 10.00.
    const double shownTotal = taxed ? static_cast<double>(b.grandTotal)
                                    : static_cast<double>(b.grandTotal) - b.totalTax1 - b.totalTax2;
    // Record texts are in code page 1252, the dialog takes UTF-8.
    auto set = [&d](int id, const std::string& record) { d.setText(id, Cp1252ToUtf8(record)); };
    d.setText(kTransaction, CFormat("%d", static_cast<int>(t_.live.nextTransactionNumber)));
    set(kTime, ReadText(b.time));
    set(kDate, ReadText(b.date));
    set(kClerk,
        CFormat("%d, %s", static_cast<int>(b.clerk), LoggedOnOperatorName(t_.live).c_str()));
    d.setText(kSubtotal, FormatMoney(b.subtotal));
    if (taxed) {
      d.setText(kTax1, FormatMoney(b.totalTax1));
      d.setText(kTax2, FormatMoney(b.totalTax2));
    }
    d.setText(kTotal, FormatMoney(shownTotal));
    d.setText(kSaleTotal, FormatMoney(shownTotal));
    d.setText(kCustomer, CFormat("%lld", static_cast<long long>(c.number)));
    set(kName, ReadText(c.name));
    set(kRoad, ReadText(c.road));
    set(kTelephone, ReadText(c.telephone));
    set(kComment, ReadText(c.comment));
    set(kComment2, ReadText(c.comment2));
    set(kNotes, ReadText(c.notes));
    d.setText(kCreditLimit, FormatMoney(c.creditLimit));
    d.setText(kTaxCode, CFormat("%lld", static_cast<long long>(c.taxCode)));
    d.setText(kPreviousBalance, FormatMoney(c.balance));
    // The balance as it would be if the sale went on credit, whichever button is pressed later.
    d.setText(kBalance, FormatMoney(static_cast<double>(c.balance) + shownTotal));
    set(kLast, LastUsedText(c, *t_.sys.dates));
    d.setText(kTransactions, CFormat("%d", static_cast<int>(c.transactions)));
    for (int id : {kCustomer, kName, kRoad, kTelephone, kComment}) d.setBackground(id, kPaleYellow);
    d.setBackground(kTaxCode, taxed ? kPaleYellow : kUntaxedRed);
    d.setBackground(kPreviousBalance, kGrey);
    d.setBackground(kSaleTotal, kGrey);
    d.focus(kCredit);
  }

  void command(Dialog& d, int id) override {
    // Leaves choice at kNone, which PayOnAccount takes as cancelled.
    if (id == 2) {
      d.end(2);
      return;
    }
    if (id == account::kHelp) {
      if (!OpenHelp(t_.sys.folder).ok())
        t_.sys.ui->messageBox(Owner::kDialog, "The help file orvh.chm could not be opened.",
                              kProblem);
      return;
    }
    for (const ChoiceRow& r : kChoices) {
      if (r.button != id) continue;
      choice = r.choice;
      d.end(1);
      return;
    }
  }

 private:
  Terminal& t_;
};

// Step 3: the customer and the stamp go into the Basket.
void StampForCustomer(Terminal& t) {
  TransactionRecord& b = t.basket;
  const CustomerRecord& c = t.customer;
  const LocalTime now = Now(t.sys);
  b.number = t.live.nextTransactionNumber;
  PutCustomerInSale(c, b);
  WriteText(b.time, SaleTimeText(now));
  WriteText(b.date, SaleDateText(now, *t.sys.dates));
  b.clerk = static_cast<std::int32_t>(t.live.operatorNumber);
}

void Focus(const SaleWindow& w) {
  if (w.focusEntry) w.focusEntry();
}

}  // namespace

bool OverCreditLimit(double balance, double total, double limit) {
  return std::llround((balance + total) * 100.0) > std::llround(limit * 100.0);
}

void DropTaxes(TransactionRecord& b) {
  if (b.totalTaxable > 0) {
    b.totalNonTaxable = static_cast<float>(static_cast<double>(b.totalNonTaxable) + b.totalTaxable);
    b.totalTaxable = 0;
  }
  // The taxes must be taken off before they are set to 0 below; the same goes for each line
  // further down. The sums run in double and are narrowed to float once.
  b.grandTotal = static_cast<float>(static_cast<double>(b.grandTotal) - b.totalTax1 - b.totalTax2);
  b.totalTax1 = 0;
  b.totalTax2 = 0;
  const int n = b.lineCount();
  for (int i = 0; i < n; ++i) {
    // Lines without a taxable amount above zero keep all their figures, including their line
    // total.
    if (!(b.taxable[i] > 0)) continue;
    b.nonTaxable[i] = b.taxable[i];
    b.taxable[i] = 0;
    b.lineTotal[i] =
        static_cast<float>(static_cast<double>(b.lineTotal[i]) - b.tax1[i] - b.tax2[i]);
    b.tax1[i] = 0;
    b.tax2[i] = 0;
  }
}

// Runs the sale from the customer search to the next empty basket. Until the dialog is confirmed
// each way out leaves the lines in the basket, so the clerk can go on selling or pay in another
// way.
void PayOnAccount(PaymentDialogs& p, const SaleWindow& w, const Prompts& prompts) {
  Terminal& t = p.sale.t;
  // Returns without touching p.window or the focus.
  if (t.paymentDialogFlag != 0) return;
  p.window = w;
  if (t.basket.lineCount() == 0) {
    t.sys.ui->messageBox(Owner::kMainWindow, kPleaseSelectItems, kProblem);
    return Focus(w);
  }
  if (FindCustomer(t, prompts).number == 0) return Focus(w);
  // Paid again after "Network error": the server may hold the first attempt already, and its
  // balance then includes this sale. The limit check, the dialog and the record take the
  // balance before it.
  if (const std::optional<double> before = BalanceBeforeFirstAttempt(t, PendingKind::kAccountSale))
    t.customer.balance = static_cast<float>(*before);
  const CustomerRecord& c = t.customer;
  // The warning appears only when the limit is passed, and OK lets the sale go on all the same.
  if (OverCreditLimit(c.balance, t.basket.grandTotal, c.creditLimit) &&
      t.sys.ui->messageBox(Owner::kMainWindow, kExceeded, kCreditLimitCaption, Buttons::kOkCancel,
                           Icon::kWarning) != kAnswerOk)
    return Focus(w);

  StampForCustomer(t);
  CustomerTransactionProc proc(t);
  if (t.sys.ui->runModal(CustomerTransactionTemplate(), proc, Owner::kMainWindow) != 1 ||
      proc.choice == Choice::kNone)
    return Focus(w);  // stamped, not sent: the sale stays open

  // Clears amounts left in the basket by an earlier try, so that only the one chosen below is
  // filled in.
  ClearPaymentAmounts(t);
  TransactionRecord& b = t.basket;
  CustomerRecord& customer = t.customer;
  const bool credit = proc.choice == Choice::kCredit;
  WriteText(b.paymentType, TypeOf(proc.choice));
  t.change = 0;
  // Taken before the credit branch below raises the customer's balance; swapped, the record would
  // show the same balance before and after.
  b.balanceBefore = customer.balance;
  // Must come before the tendered and paid amounts, which copy the grand total: an untaxed
  // customer pays the total without taxes.
  if (customer.taxCode == 0) DropTaxes(b);
  t.tendered = b.grandTotal;
  switch (proc.choice) {
    case Choice::kCash:
      b.paidCash = b.grandTotal;
      break;
    case Choice::kCheque:
      b.paidCheque = b.grandTotal;
      break;
    case Choice::kEft:
      b.paidEft = b.grandTotal;
      break;
    // Credit has no paid amount; it goes to the customer's balance instead.
    default:
      break;
  }

  // The working copy as the sale leaves it; the server keeps the account itself, and the
  // next lookup brings its values back.
  customer.transactions = customer.transactions + 1;
  WriteText(customer.lastUsed, ClockText(t.sys));
  customer.totalPurchases =
      static_cast<float>(static_cast<double>(customer.totalPurchases) + b.grandTotal);
  customer.lastReference = t.live.nextTransactionNumber;
  // Only credit moves the balance: from 50.00, a sale of 20.00 gives a balanceAfter of 70.00.
  // Cash, cheque and EFT count towards the purchases but leave the balance alone.
  if (credit) {
    customer.balance = static_cast<float>(static_cast<double>(customer.balance) + b.grandTotal);
    b.balanceAfter = customer.balance;
  }

  const std::int32_t r = CommitSale(p.sale, /*onAccount=*/true);
  // On 0 the basket and its lines stay as they are, so the sale can be paid again.
  if (r == 0) return Focus(w);

  // The commit has logged it (a log that cannot be opened has been reported, "Fatal error");
  // the sale goes on to its end like any other, so it can never be paid a second time.
  AfterSale(t, p.largeFont);
  p.sale.view.clearLines();
  // Emptied only after AfterSale has run, and before Refresh, so the window shows the new sale.
  t.basket = TransactionRecord{};
  // The result of the commit is the next transaction number raised by 20: 1021 makes the next sale
  // 1001.
  t.live.nextTransactionNumber = r - 20;
  Refresh(p.sale);
  if (!SoundsOff(t)) t.sys.ui->play(kWaveAdded);
  Focus(w);
}

}  // namespace orvo
