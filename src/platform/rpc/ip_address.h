// IP addresses of peers and the address blocks ("CIDR" text, 192.168.1.0/24 or fd00::/8) the
// server may be told to trust for plain connections. IPv4-mapped IPv6 addresses count as
// IPv4, so a dual-stack listener sees the same peers as an IPv4 one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sockaddr;

namespace orvo::rpc {

struct IpAddress {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};  // IPv4 uses the first four

  static std::optional<IpAddress> Parse(std::string_view text);
  static std::optional<IpAddress> FromSockaddr(const sockaddr* sa);
  bool loopback() const;
  std::string text() const;
  bool operator==(const IpAddress&) const = default;
  auto operator<=>(const IpAddress&) const = default;
};

struct AddressBlock {
  IpAddress base;
  int prefix = 0;  // bits

  // "ADDR/BITS" or a single "ADDR"; nullopt for anything else (host bits set are refused,
  // so a mistyped block is caught rather than widened).
  static std::optional<AddressBlock> Parse(std::string_view text);
  bool contains(const IpAddress& a) const;
};

// 127.0.0.0/8 and ::1: for a server that takes plain connections from its own computer.
std::vector<AddressBlock> LoopbackBlocks();

}  // namespace orvo::rpc
