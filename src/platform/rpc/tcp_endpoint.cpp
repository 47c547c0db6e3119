// Mapping of string bindings to TCP host and port.
#include "platform/rpc/tcp_endpoint.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {
namespace {

// Works out the TCP host and port for a string binding. The protocol sequence picks the path:
// `ncacn_ip_tcp` reads the port from the endpoint, while `ncacn_np` splits the network address and
// falls back on the pipe table when no port is written there. Both paths end in the same default
// for an empty host.
struct PipePort {
  std::string_view pipe;
  std::uint16_t port;
};
constexpr PipePort kPipePorts[] = {{"\\pipe\\rpc2", kRpc2PipePort}};

std::optional<std::uint16_t> ParsePort(std::string_view s) {
  // Five digits at most keep `v` at or below 99999, so it cannot overflow before the range check.
  // Leading zeros count as digits: `00080` is 80, `000080` is refused.
  if (s.empty() || s.size() > 5) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v == 0 || v > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(v);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower() is undefined for negative values, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Splits "host:port", "[v6]:port" and "[v6]"; a bare IPv6 address (two or more colons) has
// no port. `port` stays empty when none is written.
bool SplitHostPort(std::string_view addr, std::string& host, std::optional<std::uint16_t>& port) {
  if (!addr.empty() && addr.front() == '[') {
    const std::size_t close = addr.find(']');
    if (close == std::string_view::npos) return false;
    // For `[::1]:7200` the bracket closes at index 4, so the host is the 3 characters `::1` and
    // the rest is `:7200`.
    host = std::string(addr.substr(1, close - 1));
    std::string_view rest = addr.substr(close + 1);
    if (rest.empty()) return true;
    if (rest.front() != ':') return false;
    port = ParsePort(rest.substr(1));
    return port.has_value();
  }
  const std::size_t colon = addr.find(':');
  // Exactly one colon means a port follows, and `host:` with nothing after it is an error.
  if (colon != std::string_view::npos && addr.find(':', colon + 1) == std::string_view::npos) {
    host = std::string(addr.substr(0, colon));
    port = ParsePort(addr.substr(colon + 1));
    return port.has_value();
  }
  host = std::string(addr);
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

Result<TcpEndpoint> ResolveTcpEndpoint(const StringBinding& b) {
  TcpEndpoint ep;
  if (b.protseq == "ncacn_ip_tcp") {
    auto port = ParsePort(b.endpoint);
    if (!port) return Error(kInvalidEndpointFormat, "endpoint is not a TCP port");
    ep.host = b.networkAddress;
    if (ep.host.size() > 2 && ep.host.front() == '[' && ep.host.back() == ']')
      ep.host = ep.host.substr(1, ep.host.size() - 2);
    ep.port = *port;
  } else if (b.protseq == "ncacn_np") {
    std::string_view addr = Trim(b.networkAddress);  // as typed, spaces around it mean nothing
    if (addr.starts_with("\\\\")) addr.remove_prefix(2);
    std::optional<std::uint16_t> port;
    if (!SplitHostPort(addr, ep.host, port))
      return Error(kInvalidEndpointFormat, "server name has a bad port");
    // The prefix `\pipe\` is 6 characters long, so a valid name has at least 7.
    if (!EqualNoCase(std::string_view(b.endpoint).substr(0, 6), "\\pipe\\") ||
        b.endpoint.size() < 7)
      return Error(kInvalidEndpointFormat, "endpoint is not a pipe name");
    // A port in the address wins and skips the table, so pipe names that the table lacks work too.
    if (!port) {
      for (const PipePort& p : kPipePorts)
        if (EqualNoCase(p.pipe, b.endpoint)) port = p.port;
      if (!port) return Error(kEndpointNotRegistered, "no port for pipe " + b.endpoint);
    }
    ep.port = *port;
  } else {
    return Error(kProtseqNotSupported, "protocol sequence " + b.protseq + " not supported");
  }
  if (ep.host.empty()) ep.host = "localhost";
  return ep;
}

}  // namespace orvo::rpc
