// Operations 0 and 1 as the searches make them: the please-wait box around the call, the
// result in the current Item record or the working copy, and the caller's failure message
// ("Problem", no owner) shown before it returns false.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/status.h"
#include "serverlink/remote_call.h"

namespace orvo {

struct Terminal;

// The bare calls: no box, no message (for the pick lists, which run their own box).
Status CustomerLookupStatus(Terminal& t, std::int64_t start, std::string_view key);
Status ItemLookupStatus(Terminal& t, std::int64_t key, std::string_view text);

// Customer lookup (start, key, empty second key) into t.customer.
bool CallCustomerLookup(Terminal& t, std::int64_t start, std::string_view key,
                        CallFailure failure = CallFailure::kNetworkError);
// Item lookup (key, text) into t.item.
bool CallItemLookup(Terminal& t, std::int64_t key, std::string_view text, CallFailure failure);

}  // namespace orvo
