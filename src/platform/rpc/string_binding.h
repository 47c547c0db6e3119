// String bindings: `[objuuid@]protseq:[netaddr][[endpoint][,option=value...]]`.
// Composing puts a backslash before each `@ : [ ] \ , =` inside a value; parsing takes a
// backslash before one of them as making that character literal (any other backslash, as in
// `\pipe\rpc2` written by hand, is kept as it is).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/status.h"

namespace orvo::rpc {

struct StringBinding {
  std::string objectUuid;  // empty: none
  std::string protseq;     // "ncacn_np", "ncacn_ip_tcp"
  std::string networkAddress;
  std::string endpoint;
  std::vector<std::pair<std::string, std::string>> options;

  // Fails with RPC_S_INVALID_STRING_BINDING when the text has no protocol sequence or is
  // not well formed.
  static Result<StringBinding> Parse(std::string_view text);
  // Fails with RPC_S_INVALID_STRING_BINDING for an empty protocol sequence or a value that
  // holds a control character.
  Result<std::string> Compose() const;
};

}  // namespace orvo::rpc
