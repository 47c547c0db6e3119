// TLS 1.3 over a connected TCP socket, with certificates on both sides checked against one
// certificate authority (the shop's own). The socket is switched to non-blocking use so that
// every wait has a deadline; the caller keeps owning the descriptor.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/base/coding.h"
#include "platform/base/status.h"

namespace orvo::tls {

// PEM files of one side: its certificate, its private key and the CA that signs the peer.
struct CredentialFiles {
  std::string certificate, key, authority;
};

// The name every server certificate of a shop carries; the till checks it.
inline constexpr char kServerName[] = "orvo-server";

class TlsContext {
 public:
  enum class Role { kClient, kServer };
  // Loads and checks the three files (the key must match the certificate). A client checks
  // that the server's certificate is a server certificate named kServerName; a server asks
  // every client for a client certificate of the same CA.
  static Result<std::shared_ptr<TlsContext>> Load(Role role, const CredentialFiles& files);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  Role role() const { return role_; }

 private:
  friend class TlsChannel;
  struct Impl;
  TlsContext(Role role, std::unique_ptr<Impl> impl);
  Role role_;
  std::unique_ptr<Impl> impl_;
};

// Who the peer's certificate says it is (filled after a handshake).
struct PeerCertificate {
  std::string commonName;
  std::string fingerprint;  // SHA-256 of the DER form, lower-case hex
};

class TlsChannel {
 public:
  using Clock = std::chrono::steady_clock;
  TlsChannel(std::shared_ptr<const TlsContext> context, int fd);
  ~TlsChannel();
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  // Runs the handshake; fails with IoError("timeout") at the deadline, "closed" when the
  // peer went away, or the reason the peer's certificate was refused.
  Status handshake(Clock::time_point deadline);
  const PeerCertificate& peer() const { return peer_; }

  // Reads what is there (at least one byte, at most `capacity`). Timeout 0 waits for ever;
  // fails with IoError "closed", "timeout" or the reason.
  Result<std::size_t> read(std::uint8_t* dst, std::size_t capacity,
                           std::chrono::milliseconds timeout);
  // Writes the parts as one stream, coalesced into full records.
  Status write(std::span<const ByteSpan> parts);
  // Decrypted bytes are waiting inside the channel.
  bool pending() const;
  // Sends close_notify when the socket takes it at once (never waits).
  void closeNotify();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int fd_;
  PeerCertificate peer_;
  Bytes scratch_;
};

}  // namespace orvo::tls
