// Says a failure of the store once per kind per minute: a full disk fails every sale, and
// one line a minute tells the operator as much as a thousand would.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/status.h"

namespace orvo {

class FailureLog {
 public:
  static constexpr std::int64_t kQuietMs = 60'000;

  // The line to log for `failure` at `nowMs`, or nothing when the same kind was logged less
  // than a minute ago. The line counts the ones held back since.
  std::optional<std::string> line(const Status& failure, std::int64_t nowMs);

 private:
  struct Kind {
    std::int64_t loggedMs = 0;
    std::int64_t heldBack = 0;
  };
  std::mutex mu_;
  std::map<std::string, Kind> kinds_;  // by the failure's text
};

}  // namespace orvo
