// The customer search, its pick list and Associate customer.
#include "lookup/find_customer.h"

#include <string>

#include "lookup/customer_display.h"
#include "lookup/lookup_calls.h"
#include "lookup/pick_list.h"
#include "lookup/search_kind.h"
#include "platform/base/cp1252.h"
#include "platform/ui/ui.h"
#include "serverlink/record_text.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

// Every match of a name, one line each: "%I64d %s, %s, %s, %s".
std::int64_t PickCustomer(Terminal& t, const std::string& key) {
  // -1 opens the walk; from then on each step asks for the match after the last number found,
  // until the answer is number 0.
  std::int64_t start = -1;
  const PickStep step = [&](std::int64_t& found, std::string& line) -> Status {
    Status s = CustomerLookupStatus(t, start, key);
    if (!s.ok()) return s;
    const CustomerRecord& c = t.customer;
    found = c.number;
    start = found;
    line = std::to_string(found) + " " + ReadText(c.name) + ", " + ReadText(c.road) + ", " +
           ReadText(c.area) + ", " + ReadText(c.town);
    return Status::Ok();
  };
  return RunPickList(t, step, kCustomerSearchCaption);
}

}  // namespace

bool SearchCustomer(Terminal& t, std::string_view typed, const CustomerSearch& how) {
  std::string key(typed);
  SearchKind kind = SearchKindOf(key).kind;
  if (kind == SearchKind::kText && how.usePickList && t.live.optionOn(kOptCustomerPickList)) {
    const std::int64_t picked = PickCustomer(t, key);
    if (picked == 0) return false;
    // The walk has moved on past the chosen customer, so t.customer may hold another record by
    // now. Searching again by number fetches the chosen one and takes the number branch below,
    // with its card.
    key = std::to_string(picked);
    kind = SearchKind::kNumber;
  }
  std::int64_t start = -1;
  for (;;) {
    if (!CallCustomerLookup(t, start, key)) return false;
    const std::int64_t number = t.customer.number;
    if (kind == SearchKind::kNumber) {
      if (number == 0) return false;  // silently
      if (how.showCard) ShowCustomerCard(t);
      return true;
    }
    if (number == 0) {
      t.sys.ui->messageBox(Owner::kMainWindow, kNoMatch, kCustomerSearchCaption);
      return false;
    }
    const BrowseAnswer answer = ShowCustomerBrowse(t);
    if (answer == BrowseAnswer::kNext) {
      // The same key is asked again from this number, so the operator steps to the following
      // match; the walk ends at number 0 with the message above.
      start = number;
      continue;
    }
    // An answer other than Next ends the walk with this customer kept in t.customer. Only Cancel
    // together with cancelStops makes the result false.
    return !(answer == BrowseAnswer::kCancel && how.cancelStops);
  }
}

const CustomerRecord& FindCustomer(Terminal& t, const Prompts& prompts) {
  std::string key;
  if (!prompts.titled || !prompts.titled("Find customer", "Number / name", key)) return t.customer;
  SearchCustomer(t, key, CustomerSearch{});
  return t.customer;
}

void PutCustomerInSale(const CustomerRecord& c, TransactionRecord& b) {
  b.customerNumber = c.number;
  WriteText(b.customerName, ReadText(c.name));
  WriteText(b.customerRoad, ReadText(c.road));
  WriteText(b.customerArea, ReadText(c.area));
  WriteText(b.customerTown, ReadText(c.town));
  WriteText(b.customerPostCode, ReadText(c.postCode));
  WriteText(b.customerTelephone, ReadText(c.telephone));
}

void AssociateCustomer(Terminal& t, const Prompts& prompts) {
  // c refers to t.customer itself, not to a copy. After a cancelled prompt it still holds the
  // customer of an earlier search, and that one is then associated.
  const CustomerRecord& c = FindCustomer(t, prompts);
  if (c.number == 0) return;
  PutCustomerInSale(c, t.basket);
  // The name is record text in Windows-1252, while the message box is given UTF-8.
  t.sys.ui->messageBox(Owner::kMainWindow, Cp1252ToUtf8(ReadText(c.name)), "Customer associated");
}

}  // namespace orvo
