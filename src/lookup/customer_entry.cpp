// Adding and amending customers.
#include "lookup/customer_entry.h"

#include "basket/entry_text.h"
#include "lookup/customer_form.h"
#include "lookup/find_customer.h"
#include "lookup/search_kind.h"
#include "platform/ui/ui.h"
#include "serverlink/logon.h"
#include "serverlink/record_text.h"
#include "serverlink/remote_call.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"
#include "tillaccounts/activity_log.h"

namespace orvo {
namespace {

constexpr char kRefusedCaption[] = "Server refused update request.";
// True means that the call went through, not that the server agreed. Its verdict comes back in the
// separate result value, so callers that change a customer test both.
bool Call(Terminal& t, Op op, const std::function<Status(ServerApi&)>& call) {
  return RemoteCall(*t.sys.ui, op, CallFailure::kNetworkError, [&] { return call(*t.sys.server); })
      .ok();
}

// The characters are compared unsigned; as signed chars, accented letters could be negative and
// the test for 0x80 and above would fail.
bool NameCharIn(unsigned char c, unsigned char last) { return c >= ' ' && c <= last; }

// A new customer's name starts with two characters from space to 'Z'. An amended one keeps
// that for its first character; its second may also be a small letter or a character of
// the code page's upper half (accented letters), as names the server holds may have.
std::string CheckName(const CustomerRecord& c, bool amend) {
  // An empty answer means that the record passed; otherwise the first problem found is returned.
  // "Mc" is refused for a new customer, since 'c' lies above 'Z', but accepted for an amended one.
  const std::string name = ReadText(c.name);
  if (name.size() < 2) return "The name must have at least two characters.";
  const auto first = static_cast<unsigned char>(name[0]);
  const auto second = static_cast<unsigned char>(name[1]);
  const bool secondOk = amend ? NameCharIn(second, 'z') || second >= 0x80 : NameCharIn(second, 'Z');
  if (!NameCharIn(first, 'Z') || !secondOk) return "Invalid characters in name.";
  const std::int32_t group = c.group;
  if (group < 1 || group > 2000) return "Invalid category (1-2000)";
  return {};
}

void Problem(Terminal& t, const std::string& text) {
  t.sys.ui->messageBox(Owner::kMainWindow, text, "Problem");
}

}  // namespace

// Called for results other than 0. The codes are worded per operation: 3 means a number already
// taken here, but a vanished record in AmendCustomerRefusal.
std::string NewCustomerRefusal(std::int32_t result) {
  switch (result) {
    case 3:
      return "In use";
    case 4:
      return "File error";
    case 8:
      return "Insuffient memory";
    default:
      return "Invalid number";
  }
}

std::string AmendCustomerRefusal(std::int32_t result) {
  switch (result) {
    case 3:
      return "Item no longer exists";
    case 4:
      return "File error";
    case 8:
      return "Unable to process";
    default:
      return "Invalid number";
  }
}

std::string CheckNewCustomer(const Terminal& t) {
  const std::int64_t number = t.customer.number;
  if (number < 1 || number > kMaxSearchNumber) return "Number outside range.";
  return CheckName(t.customer, false);
}

// The form works on the terminal's customer record, number included, and that record is what goes
// to the server. The number from before the form is compared so that the update stays with the
// customer looked up.
std::string CheckAmendedCustomer(const Terminal& t, std::int64_t remembered) {
  if (t.customer.number != remembered) return "Number cannot be changed";
  return CheckName(t.customer, true);
}

// Each pass fetches a proposed number, runs the form, checks the record, sends it and logs it.
// Only a refused check or the Next button leads to another pass; every other outcome returns.
void NewCustomer(Terminal& t) {
  FormMode mode = FormMode::kNew;
  for (;;) {
    CustomerNumberText proposed{};
    if (!Call(t, Op::kNextCustomerNumber,
              [&](ServerApi& s) { return s.nextCustomerNumber(proposed); }))
      return;
    const std::string text = ReadText(proposed.data(), proposed.size());
    const std::int64_t n = ParseEntryNumber(text);
    // A proposal that is not a number from 1 to kMaxSearchNumber ends the entry before the form
    // opens.
    if (n < 1 || n > kMaxSearchNumber) {
      t.sys.ui->messageBox(Owner::kMainWindow, "Unable to get member parameters",
                           "Problem with server");
      return;
    }
    // A fresh entry starts from an empty record, so nothing of the last customer looked up
    // goes out with it.
    if (mode == FormMode::kNew) t.customer = CustomerRecord{};
    const FormAnswer answer = RunCustomerForm(t, mode, text);
    if (answer == FormAnswer::kCancel) return;
    if (const std::string refused = CheckNewCustomer(t); !refused.empty()) {
      t.sys.ui->play(kWaveRejected);
      Problem(t, refused);
      // In this mode the next pass does not empty the record, so the operator corrects what was
      // typed and need not start again.
      mode = FormMode::kAmend;
      continue;
    }
    std::int32_t result = 0;
    if (!Call(t, Op::kAddCustomer, [&](ServerApi& s) { return s.addCustomer(t.customer, result); }))
      return;
    // A refusal by the server ends the entry, unlike a failed local check, which reopens the form.
    if (result != 0) {
      t.sys.ui->messageBox(Owner::kMainWindow, NewCustomerRefusal(result), kRefusedCaption);
      return;
    }
    const std::string name = ReadText(t.customer.name);
    // Logged only after the server has accepted the customer. If logging fails, the customer stays
    // added but the entry stops, even when Next was pressed.
    if (!LogNewCustomer(t.sys, t.live.operatorNumber, LoggedOnOperatorName(t.live),
                        {t.customer.number, name}))
      return;
    if (answer != FormAnswer::kNext) return;
    mode = FormMode::kNew;
  }
}

void AmendCustomer(Terminal& t, const Prompts& prompts) {
  std::string key;
  // The prompt may be unset, and calling an empty function would throw; that case ends quietly, as
  // an abandoned prompt does.
  if (!prompts.titled || !prompts.titled("Amend customer", "Number / name", key)) return;
  CustomerSearch how;
  how.showCard = false;
  how.usePickList = false;
  how.cancelStops = true;
  if (!SearchCustomer(t, key, how)) return;
  // Has to be taken between the search and the form, while the record still holds the number that
  // was found.
  const std::int64_t remembered = t.customer.number;
  if (RunCustomerForm(t, FormMode::kAmend, {}) == FormAnswer::kCancel) return;
  // A failed check ends the amendment here; the form is not opened again as it is for a new
  // customer.
  if (const std::string refused = CheckAmendedCustomer(t, remembered); !refused.empty()) {
    Problem(t, refused);
    return;
  }
  std::int32_t result = 0;
  if (!Call(t, Op::kAmendCustomer,
            [&](ServerApi& s) { return s.amendCustomer(t.customer, result); }))
    return;
  if (result != 0) {
    t.sys.ui->messageBox(Owner::kMainWindow, AmendCustomerRefusal(result), kRefusedCaption);
    return;
  }
  const std::string name = ReadText(t.customer.name);
  // The log entry also carries the balance. "Complete" appears only when the server took the
  // update and the entry was logged.
  if (!LogCustomerUpdate(t.sys, t.live.operatorNumber, LoggedOnOperatorName(t.live),
                         {t.customer.number, name}, t.customer.balance))
    return;
  t.sys.ui->messageBox(Owner::kMainWindow, "Complete", "Customer update");
}

}  // namespace orvo
