// Address parsing and block matching.
#include "platform/rpc/ip_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace orvo::rpc {
namespace {

constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

IpAddress FromV6(const std::uint8_t* b) {
  IpAddress a;
  if (std::memcmp(b, kMappedPrefix, 12) == 0) {
    std::memcpy(a.bytes.data(), b + 12, 4);
    return a;
  }
  a.v6 = true;
  std::memcpy(a.bytes.data(), b, 16);
  return a;
}

}  // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
  // 45 characters is the longest textual IPv6 form; the copy below gives inet_pton the terminating
  // NUL a string_view lacks.
  if (text.empty() || text.size() > 45) return std::nullopt;
  const std::string s(text);
  std::uint8_t buf[16];
  if (::inet_pton(AF_INET, s.c_str(), buf) == 1) {
    IpAddress a;
    std::memcpy(a.bytes.data(), buf, 4);
    return a;
  }
  if (::inet_pton(AF_INET6, s.c_str(), buf) == 1) return FromV6(buf);
  return std::nullopt;
}

std::optional<IpAddress> IpAddress::FromSockaddr(const sockaddr* sa) {
  if (!sa) return std::nullopt;
  if (sa->sa_family == AF_INET) {
    IpAddress a;
    std::memcpy(a.bytes.data(), &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, 4);
    return a;
  }
  if (sa->sa_family == AF_INET6)
    return FromV6(reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr.s6_addr);
  return std::nullopt;
}

bool IpAddress::loopback() const {
  if (!v6) return bytes[0] == 127;
  static constexpr std::uint8_t kOne[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return std::memcmp(bytes.data(), kOne, 16) == 0;
}

std::string IpAddress::text() const {
  // Zeroed so that a failed conversion yields an empty string.
  char buf[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(v6 ? AF_INET6 : AF_INET, bytes.data(), buf, sizeof buf);
  return buf;
}

std::optional<AddressBlock> AddressBlock::Parse(std::string_view text) {
  const std::size_t slash = text.find('/');
  // Without a slash, find gives npos and substr takes the whole text, leaving the prefix at full
  // width.
  auto base = IpAddress::Parse(text.substr(0, slash));
  if (!base) return std::nullopt;
  // The width follows the parsed base, so a mapped IPv6 base is limited to 32 bits.
  const int width = base->v6 ? 128 : 32;
  int prefix = width;
  if (slash != std::string_view::npos) {
    const std::string_view bits = text.substr(slash + 1);
    // Three digits at most keep the sum below 1000, so it cannot overflow.
    if (bits.empty() || bits.size() > 3) return std::nullopt;
    prefix = 0;
    for (char c : bits) {
      if (c < '0' || c > '9') return std::nullopt;
      prefix = prefix * 10 + (c - '0');
    }
    if (prefix > width) return std::nullopt;
  }
  AddressBlock b{*base, prefix};
  IpAddress masked = *base;
  for (int i = 0; i < 16; ++i) {
    const int keep = std::max(0, std::min(8, prefix - 8 * i));
    masked.bytes[i] &= static_cast<std::uint8_t>(0xff00 >> keep);
  }
  if (!(masked == *base)) return std::nullopt;
  return b;
}

bool AddressBlock::contains(const IpAddress& a) const {
  if (a.v6 != base.v6) return false;
  // Stops at the prefix's last byte; a /0 block compares nothing and matches its whole family.
  for (int i = 0; i < 16 && 8 * i < prefix; ++i) {
    const int keep = std::min(8, prefix - 8 * i);
    const auto mask = static_cast<std::uint8_t>(0xff00 >> keep);
    if ((a.bytes[i] & mask) != (base.bytes[i] & mask)) return false;
  }
  return true;
}

std::vector<AddressBlock> LoopbackBlocks() {
  // Dereferenced unchecked: each literal must parse and have no host bits set.
  return {*AddressBlock::Parse("127.0.0.0/8"), *AddressBlock::Parse("::1/128")};
}

}  // namespace orvo::rpc
