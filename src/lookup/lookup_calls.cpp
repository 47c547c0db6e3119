// The two lookups behind the please-wait box.
#include "lookup/lookup_calls.h"

#include "platform/ui/ui.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/record_text.h"
#include "serverlink/server_api.h"
#include "serverlink/terminal.h"

namespace orvo {
namespace {

bool Call(Terminal& t, Op op, CallFailure failure, const std::function<Status()>& call) {
  // The status can be dropped here because RemoteCall has already told the operator about a
  // failure.
  return RemoteCall(*t.sys.ui, op, failure, call).ok();
}

}  // namespace

Status CustomerLookupStatus(Terminal& t, std::int64_t start, std::string_view key) {
  // Value-initialised, so members not set below go out zero or empty; the second key relies on
  // this.
  CustomerLookupRequest req{};
  req.start = start;
  WriteText(req.key, key);
  return t.sys.server->customerLookup(req, t.customer);
}

Status ItemLookupStatus(Terminal& t, std::int64_t key, std::string_view text) {
  ItemLookupRequest req{};
  req.key = key;
  WriteText(req.text, text);
  // The reply goes straight into the current Item record, so a lookup replaces the item that was
  // there.
  return t.sys.server->itemLookup(req, t.item);
}

bool CallCustomerLookup(Terminal& t, std::int64_t start, std::string_view key,
                        CallFailure failure) {
  // The lambda captures the arguments by reference, so it must run before this function returns.
  return Call(t, Op::kCustomerLookup, failure, [&] { return CustomerLookupStatus(t, start, key); });
}

bool CallItemLookup(Terminal& t, std::int64_t key, std::string_view text, CallFailure failure) {
  return Call(t, Op::kItemLookup, failure, [&] { return ItemLookupStatus(t, key, text); });
}

}  // namespace orvo
