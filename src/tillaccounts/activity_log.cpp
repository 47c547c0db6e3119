// Rotation of bun4.dat and the text of every Activity log entry.
#include "tillaccounts/activity_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/number_text.h"
#include "platform/system/work_files.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_services.h"
#include "tillaccounts/time_stamps.h"

namespace orvo {
namespace {

// Keeps the activity log: renames it away at start when it has grown too large, and appends one
// block of text for each event. A public writer takes the time, formats its lines with their own
// CR LF, and passes them to `Append` with an `Entry` value. `Append` opens the file, writes the
// lines in order and returns; the `Entry` value matters only if the open fails, when it selects
// the message. A result of true therefore means that the file was opened, not that each line
// reached it. No state is held between calls. The enumerators must stay in the order of the
// `kOpenFailure` rows.
enum class Entry : int {
  kSwitchedOn,
  kLogon,
  kSale,
  kAccountSale,
  kRefund,
  kNewCustomer,
  kCustomerUpdate,
  kTillCloseout,
  kPettyCash,
  kSwitchedOff,
};

// What each writer shows when bun4.dat cannot be opened.
struct OpenFailure {
  const char* text;
  const char* caption;
  Owner owner;
};
// Indexed by the number of the `Entry`, so a row belongs at the same position as its enumerator:
// kRefund is 4 and takes the fifth row, captioned "Fatal error". The array takes its size from the
// rows, so the compiler does not notice a missing one, and a lookup could then run past the end.
constexpr OpenFailure kOpenFailure[] = {
    /* kSwitchedOn     */ {"Unable to open bun4.dat in WM_CREATE.", "Problem", Owner::kNone},
    /* kLogon          */ {"Data file: bun4.dat.", "Problem", Owner::kMainWindow},
    /* kSale           */ {"Data file: bun4.dat, not present.", "Problem", Owner::kNone},
    /* kAccountSale    */ {"Data file: bun4.dat, not present.", "Fatal error", Owner::kNone},
    /* kRefund         */ {"Data file: bun4.dat, not present.", "Fatal error", Owner::kNone},
    /* kNewCustomer    */ {"Data file: bun4.dat, not present.", "Fatal error", Owner::kNone},
    /* kCustomerUpdate */ {"Data file: bun4.dat, not present.", "Fatal error", Owner::kNone},
    /* kTillCloseout   */ {"Data file: bun4.dat, not present.", "Fatal error", Owner::kNone},
    /* kPettyCash      */ {"Data file: bun4.dat, not present.", "Fatal error", Owner::kNone},
    /* kSwitchedOff    */ {"Unable to open bun4.dat at end of WinMain.", "Problem", Owner::kNone},
};

// Indexed by the number of the RefundForm. The texts carry no line end because the customer line
// written after them starts with one.
constexpr const char* kRefundForm[] = {"Form: Cash", "Form: CH", "Form: EFT", "Form: Credit"};

// The "%s" of a printf format needs a terminated string, which a string_view does not promise. The
// temporary copy lasts until the full expression ends, so `.c_str()` on it is valid within the
// formatting call.
std::string Str(std::string_view s) { return std::string(s); }

// Opens bun4.dat for appending, writes the lines in order, closes it. Write errors after a
// successful open are not reported: the entry is a record, not a transaction.
bool Append(const UiServices& sys, Entry kind, const std::vector<std::string>& lines) {
  auto file = AppendFile::Open(sys.file(kLogFile));
  if (!file.ok()) {
    const OpenFailure& f = kOpenFailure[static_cast<int>(kind)];
    sys.ui->messageBox(f.owner, f.text, f.caption, Buttons::kOk, Icon::kNone);
    return false;
  }
  // Nothing is added between the lines, so each text must bring its own CR LF, in front or at the
  // end.
  for (const std::string& l : lines) (void)file->write(l);
  return true;
}

// "%c%c:%c%c" of a clock text.
std::string Hm(const std::string& clock) { return ClockTime(clock); }
std::string Date(const std::string& clock) { return Str(ClockDate(clock)); }

}  // namespace

bool RotateActivityLog(const UiServices& sys) {
  auto log = sys.file(kLogFile);
  std::uint64_t size = 0;
  {
    // Opening for append proves that the log can be written and creates it when missing. The
    // enclosing block ends the file object's life before the rename below, because Windows can
    // refuse to rename a file that is still open.
    auto file = AppendFile::Open(log);
    if (!file.ok()) {
      sys.ui->messageBox(Owner::kNone, "Unable to manipulate log.",
                         "Problem, please check folder permissions", Buttons::kOk, Icon::kNone);
      return false;
    }
    auto s = FileSize(log);
    // A size that cannot be read counts as 0, so the log stays in place and the start goes on.
    size = s.ok() ? *s : 0;
  }
  // The limit itself does not rotate: 100000 bytes stay, 100001 are moved. The previous old log is
  // removed first to free its name for the rename, so just one older generation is kept.
  if (size > kLogRotateAbove) {
    // Neither step is checked: when they fail the big file simply stays in use.
    (void)RemoveFile(sys.file(kOldLogFile));
    (void)RenameFile(log, sys.file(kOldLogFile));
  }
  return true;
}

bool LogSwitchedOn(const UiServices& sys) {
  // The clock is read once and both time and date are cut from that text, so an entry written
  // around midnight cannot pair the old time with the new date.
  std::string c = ClockText(sys);
  return Append(sys, Entry::kSwitchedOn,
                {CFormat("\r\n%s %s  Switched on.\r\n", Hm(c).c_str(), Date(c).c_str())});
}

bool LogLogon(const UiServices& sys, const LocalTime& at, std::int64_t operatorNumber,
              std::string_view operatorName) {
  // The time comes from `at`, not from the clock. Hour, minute, day and month are padded to two
  // digits: 9:05 on 3 February 2016 gives "09:05 03/02/2016".
  return Append(sys, Entry::kLogon,
                {CFormat("\r\n%02d:%02d %02d/%02d/%d  User %lld, %s, logged on.\r\n", at.hour,
                         at.minute, at.day, at.month, at.year,
                         static_cast<long long>(operatorNumber), Str(operatorName).c_str())});
}

bool LogSale(const UiServices& sys, int transaction, std::span<const SaleLogLine> lines,
             double total, int clerk, std::string_view operatorName, std::string_view paymentType,
             const LoggedCustomer* customer) {
  // Turns the number into text and goes on to the overload below, so both kinds of sale get the
  // same layout.
  return LogSale(sys, CFormat("%d", transaction), lines, total, clerk, operatorName, paymentType,
                 customer);
}

bool LogSale(const UiServices& sys, std::string_view transaction,
             std::span<const SaleLogLine> lines, double total, int clerk,
             std::string_view operatorName, std::string_view paymentType,
             const LoggedCustomer* customer) {
  std::string c = ClockText(sys);
  std::vector<std::string> out;
  // The heading has no line end of its own. The customer line, the item lines and the total each
  // begin with one, so the customer may be left out and the item list may be empty without leaving
  // a gap.
  out.push_back(CFormat("\r\n%s %s  Transaction %s", Hm(c).c_str(), Date(c).c_str(),
                        Str(transaction).c_str()));
  if (customer)
    out.push_back(CFormat("\r\nCustomer %lld %s", static_cast<long long>(customer->number),
                          Str(customer->name).c_str()));
  for (const SaleLogLine& l : lines)
    out.push_back(
        CFormat("\r\n%lld  %s", static_cast<long long>(l.item), Str(l.description).c_str()));
  out.push_back(CFormat("\r\nTotal: %.2f\r\n", total));
  // "Items" is the number of sale lines, not a sum of quantities: three lines give 3.
  out.push_back(CFormat("Clerk: %d, %s   Items: %d\r\n", clerk, Str(operatorName).c_str(),
                        static_cast<int>(lines.size())));
  out.push_back(CFormat("Payment type: %s\r\n", Str(paymentType).c_str()));
  return Append(sys, Entry::kSale, out);
}

bool LogAccountSale(const UiServices& sys, std::int64_t transaction, double total, int clerk,
                    std::string_view operatorName, int items, std::string_view paymentType,
                    LoggedCustomer customer) {
  std::string c = ClockText(sys);
  // Unlike LogSale this lists no items; the count is taken from the caller as given.
  return Append(sys, Entry::kAccountSale,
                {CFormat("\r\n%s %s Sale: %lld, Total: %.2f\r\n", Hm(c).c_str(), Date(c).c_str(),
                         static_cast<long long>(transaction), total),
                 CFormat("Clerk: %d, %s   Items: %d\r\n", clerk, Str(operatorName).c_str(), items),
                 CFormat("Payment type: %s\r\n", Str(paymentType).c_str()),
                 CFormat("Customer: %lld %s\r\n", static_cast<long long>(customer.number),
                         Str(customer.name).c_str())});
}

bool LogRefund(const UiServices& sys, int refund, double total, int clerk,
               std::string_view operatorName, int items, RefundForm form, LoggedCustomer customer) {
  return LogRefund(sys, CFormat("%d", refund), total, clerk, operatorName, items, form, customer);
}

bool LogRefund(const UiServices& sys, std::string_view refund, double total, int clerk,
               std::string_view operatorName, int items, RefundForm form, LoggedCustomer customer) {
  std::string c = ClockText(sys);
  // The form's number picks the text, for example 2 gives "Form: EFT". A value outside 0 to 3
  // falls back to entry 0, which keeps the index within the table.
  int f = static_cast<int>(form);
  return Append(sys, Entry::kRefund,
                {CFormat("\r\n%s %s Refund: %s, Total: %.2f\r\n", Hm(c).c_str(), Date(c).c_str(),
                         Str(refund).c_str(), total),
                 CFormat("Clerk: %d, %s   Items: %d\r\n", clerk, Str(operatorName).c_str(), items),
                 kRefundForm[f >= 0 && f <= 3 ? f : 0],
                 CFormat("\r\nCustomer: %lld %s\r\n", static_cast<long long>(customer.number),
                         Str(customer.name).c_str())});
}

namespace {

// The heading and "Assoc" lines the operator's entries share.
std::vector<std::string> Headed(const UiServices& sys, const char* what, std::int64_t op,
                                std::string_view opName) {
  // One time value feeds both the clock text and the date, so the two agree. The callers add their
  // own lines after the two returned here.
  LocalTime t = Now(sys);
  std::string c = ClockText(t);
  return {CFormat("\r\n%s: %s %s\r\n", what, Hm(c).c_str(), EntryDate(t, *sys.dates).c_str()),
          CFormat("Assoc: %lld, %s\r\n", static_cast<long long>(op), Str(opName).c_str())};
}

}  // namespace

bool LogNewCustomer(const UiServices& sys, std::int64_t operatorNumber,
                    std::string_view operatorName, LoggedCustomer customer) {
  auto out = Headed(sys, "New customer", operatorNumber, operatorName);
  out.push_back(CFormat("Customer %lld, %s\r\n", static_cast<long long>(customer.number),
                        Str(customer.name).c_str()));
  return Append(sys, Entry::kNewCustomer, out);
}

bool LogCustomerUpdate(const UiServices& sys, std::int64_t operatorNumber,
                       std::string_view operatorName, LoggedCustomer customer, double balance) {
  auto out = Headed(sys, "Customer update", operatorNumber, operatorName);
  out.push_back(CFormat("Customer %lld, %s\r\n", static_cast<long long>(customer.number),
                        Str(customer.name).c_str()));
  out.push_back(CFormat("Balance: %.2f\r\n", balance));
  return Append(sys, Entry::kCustomerUpdate, out);
}

bool LogTillCloseout(const UiServices& sys, std::int64_t operatorNumber,
                     std::string_view operatorName, const TillFigures& f) {
  auto out = Headed(sys, "Till closeout", operatorNumber, operatorName);
  // The rows are written in this order, one line each with two decimals: 12.5 in cash becomes
  // "Cash: 12.50". The figures are printed as handed in; the totals are not recomputed here.
  const struct {
    const char* label;
    double value;
  } rows[] = {
      {"Initial till", f.initialTill}, {"Cash", f.cash},
      {"Cash refunds", f.cashRefunds}, {"Petty cash", f.pettyCash},
      {"Total cash", f.totalCash},     {"Ch", f.cheque},
      {"Ch refunds", f.chequeRefunds}, {"EFT", f.eft},
      {"EFT refunds", f.eftRefunds},   {"Till total", f.tillTotal},
  };
  for (const auto& r : rows) out.push_back(CFormat("%s: %.2f\r\n", r.label, r.value));
  return Append(sys, Entry::kTillCloseout, out);
}

bool LogPettyCash(const UiServices& sys, std::int64_t operatorNumber, std::string_view operatorName,
                  double amount) {
  auto out = Headed(sys, "Petty cash payment", operatorNumber, operatorName);
  out.push_back(CFormat("Total: %s\r\n", CFormat("%.2f", amount).c_str()));
  return Append(sys, Entry::kPettyCash, out);
}

bool LogSwitchedOff(const UiServices& sys, std::int64_t operatorNumber,
                    std::string_view operatorName) {
  std::string c = ClockText(sys);
  // Both lines go through a single `Append`, so if the file cannot be opened the user sees one
  // message and neither line is written.
  return Append(sys, Entry::kSwitchedOff,
                {CFormat("\r\n%s %s  Switched off. \r\n", Hm(c).c_str(), Date(c).c_str()),
                 CFormat("Operator: %lld, %s\r\n", static_cast<long long>(operatorNumber),
                         Str(operatorName).c_str())});
}

}  // namespace orvo
