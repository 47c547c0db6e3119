// Tills on plain links are known only by their computer names, so two of them with one name
// share one till identity and can take each other's sales for retries. This notices two
// peer addresses committing under one name within the replay time.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvo {

class PlainPeerWatch {
 public:
  // Records a commit of `computer` from `peer` ("address:port") at `nowMs`. Returns the other
  // address when another one committed under the same name less than `windowMs` before.
  std::optional<std::string> committed(const std::string& computer, std::string_view peer,
                                       std::int64_t nowMs, std::int64_t windowMs);

 private:
  struct Seen {
    std::string address;
    std::int64_t atMs = 0;
  };
  std::mutex mu_;
  std::map<std::string, Seen> seen_;
};

// The address part of "address:port" (an IPv6 address keeps its colons).
std::string_view PeerAddress(std::string_view peer);

}  // namespace orvo
