// Plain peers that share a computer name.
#include "service/plain_peers.h"

namespace orvo {

// Cuts at the last colon, so "[::1]:5000" gives "[::1]"; text without a colon comes back whole.
// The result points into `peer`.
std::string_view PeerAddress(std::string_view peer) {
  const auto colon = peer.rfind(':');
  return colon == std::string_view::npos ? peer : peer.substr(0, colon);
}

std::optional<std::string> PlainPeerWatch::committed(const std::string& computer,
                                                     std::string_view peer, std::int64_t nowMs,
                                                     std::int64_t windowMs) {
  const std::string_view address = PeerAddress(peer);
  if (address.empty()) return std::nullopt;
  std::lock_guard lock(mu_);
  Seen& s = seen_[computer];
  std::optional<std::string> other;
  // With a window of 5000, another address 4999 ms earlier is reported, one 5000 ms earlier is
  // not.
  if (!s.address.empty() && s.address != address && nowMs - s.atMs < windowMs) other = s.address;
  s.address = std::string(address);
  s.atMs = nowMs;
  return other;
}

}  // namespace orvo
