// Blocking TCP sockets for the RPC runtime (POSIX), with TCP_NODELAY set: every PDU is
// written whole, and waiting for acknowledgements would add a delay to each call. Reads go
// through a buffer, so a PDU's header and body, and back-to-back fragments, cost one recv.
// startTls() puts TLS under the same reads and writes; the bytes above it do not change.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/base/coding.h"
#include "platform/base/status.h"
#include "platform/rpc/ip_address.h"
#include "platform/tls/tls_channel.h"

namespace orvo::rpc {

class TcpSocket {
 public:
  TcpSocket() = default;
  explicit TcpSocket(int fd);
  ~TcpSocket();
  TcpSocket(TcpSocket&& o) noexcept;
  TcpSocket& operator=(TcpSocket&& o) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Tries each address of `host` in turn; gives up on one after `timeout`.
  static Result<TcpSocket> Connect(const std::string& host, std::uint16_t port,
                                   std::chrono::milliseconds timeout);

  bool valid() const { return fd_ >= 0; }
  // Runs the TLS handshake (as the context's role) and carries every later byte over TLS.
  Status startTls(std::shared_ptr<const tls::TlsContext> context,
                  std::chrono::steady_clock::time_point deadline);
  bool secure() const { return tls_ != nullptr; }
  // The peer's certificate once startTls() succeeded (nullptr on a plain socket).
  const tls::PeerCertificate* peerCertificate() const;
  // The first byte the peer sends, left unread; fails with "timeout" or "closed".
  Result<std::uint8_t> peekFirstByte(std::chrono::steady_clock::time_point deadline);
  // Probes a silent peer, so that one that lost power is noticed and closed.
  void setKeepAlive();
  // A send that cannot go on for `timeout` fails (0: sends wait for ever).
  void setSendTimeout(std::chrono::milliseconds timeout);
  // A read with timeout 0 that gets nothing for `timeout` fails with "timeout" (0: it waits
  // for ever). Kept by the kernel: no extra system call per read.
  void setReceiveTimeout(std::chrono::milliseconds timeout);
  Status writeAll(ByteSpan data);
  // Writes the parts one after the other as one stream (gathered, without joining them).
  Status writeAll(std::span<const ByteSpan> parts);
  // Reads exactly `n` bytes. `timeout` 0 waits for ever. Fails with IoError when the peer
  // closed ("closed"), the wait ran out ("timeout") or the socket failed.
  Status readExact(std::uint8_t* dst, std::size_t n, std::chrono::milliseconds timeout);
  // The same, all of it by `deadline`: a peer that trickles bytes does not stretch it.
  Status readExactBy(std::uint8_t* dst, std::size_t n,
                     std::chrono::steady_clock::time_point deadline);
  // The next `n` bytes when they are already buffered (empty otherwise), without taking
  // them; valid until the next read. consume() takes them.
  ByteSpan peek(std::size_t n) const {
    return bufferEnd_ - bufferPos_ >= n ? ByteSpan(buffer_.data() + bufferPos_, n) : ByteSpan();
  }
  void consume(std::size_t n) { bufferPos_ += std::min(n, bufferEnd_ - bufferPos_); }
  // True when the peer has closed or sent something nobody asked for (so a kept connection
  // cannot carry the next call).
  bool stale() const;
  // Wakes a thread blocked on this socket (reads then see the connection closed).
  void shutdown();
  void close();
  std::string peerName() const;
  std::optional<IpAddress> peerAddress() const;
  std::uint16_t localPort() const;

 private:
  Status fill(std::chrono::milliseconds timeout);

  int fd_ = -1;
  std::unique_ptr<tls::TlsChannel> tls_;
  Bytes buffer_;
  std::size_t bufferPos_ = 0, bufferEnd_ = 0;
};

class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(TcpListener&& o) noexcept;
  TcpListener& operator=(TcpListener&& o) noexcept;

  // Port 0 picks a free one; port() tells which.
  static Result<TcpListener> Listen(const std::string& host, std::uint16_t port, int backlog = 128);
  std::uint16_t port() const { return port_; }
  // Waits for a connection or for wake(); an invalid socket after wake().
  Result<TcpSocket> accept();
  void wake();
  void close();

 private:
  int fd_ = -1;
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace orvo::rpc
