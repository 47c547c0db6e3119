/*
 * Turns a Status into one line of text for a reader: a prefix chosen by its code, then the
 * message, which success leaves out.
 */
#include "platform/base/status.h"

#include <cstdio>

namespace orvo {

std::string Status::ToString() const {
  switch (code_) {
    case Code::kOk:
      return "OK";
    case Code::kNotFound:
      return "Not found: " + msg_;
    case Code::kCorrupt:
      return "Corrupt: " + msg_;
    case Code::kIoError:
      return "IO error: " + msg_;
    case Code::kInvalid:
      return "Invalid: " + msg_;
    case Code::kRefused:
      return "Refused: " + msg_;
    case Code::kRpc: {
      // The longest prefix, with eight hex digits, takes 23 bytes including the NUL.
      char buf[32];
      std::snprintf(buf, sizeof buf, "RPC error 0x%x: ", static_cast<unsigned>(rpc_));
      return buf + msg_;
    }
  }
  return msg_;
}

}  // namespace orvo
