// The client side of the runtime: a binding handle that connects on its first call, binds
// the interface with NDR, sends each call as request fragments and joins the response.
// A broken connection is made again on the next call. Every failure is Status::Rpc with the
// Windows RPC status code (RPC_S_SERVER_UNAVAILABLE, RPC_S_CALL_FAILED, ...).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/coding.h"
#include "platform/base/status.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/tcp_endpoint.h"
#include "platform/rpc/tcp_socket.h"
#include "platform/rpc/uuid.h"

namespace orvo::rpc {

inline constexpr std::chrono::milliseconds kDefaultReplyTimeout{30000};

// The status kFaultAccessDenied of a TLS link whose server refused this client after the
// handshake (closed before answering the bind).
inline constexpr char kCertificateRefused[] = "the server refused this client's certificate";

struct RpcClientOptions {
  std::uint16_t maxFragment = kTcpFragment;        // proposed as max_xmit_frag and max_recv_frag
  std::chrono::milliseconds connectTimeout{3000};  // connecting and binding
  // A call whose reply has not come within this time (or whose request cannot be sent) is
  // dropped with the connection and fails as RPC_S_CALL_FAILED; 0 waits for ever.
  std::chrono::milliseconds replyTimeout{kDefaultReplyTimeout};
  std::size_t maxReplyStub = 4u << 20;  // a longer reply is a protocol error
  // Set: every connection runs TLS with this context first (the handshake counts in the
  // connect timeout). `tlsUnusable` set: the credentials could not be loaded; every call
  // fails as the server being unreachable, never falling back to plain.
  std::shared_ptr<const tls::TlsContext> tls;
  std::string tlsUnusable;
};

class RpcClient {
 public:
  // Makes the binding handle from a string binding; no connection is made yet. Fails with
  // RPC_S_INVALID_STRING_BINDING, RPC_S_PROTSEQ_NOT_SUPPORTED or an endpoint error.
  static Result<std::unique_ptr<RpcClient>> FromStringBinding(std::string_view binding,
                                                              const SyntaxId& interfaceId,
                                                              RpcClientOptions options = {});
  RpcClient(TcpEndpoint endpoint, const SyntaxId& interfaceId, RpcClientOptions options = {});
  ~RpcClient();
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  // One synchronous call: `stubIn` is the marshalled [in] data, `stubOut` receives the
  // joined response stub. A fault from the server is its client status (0x6D1, 0x6F7, ...).
  Status call(std::uint16_t opnum, ByteSpan stubIn, Bytes& stubOut);
  // The same with the [in] data as pieces that follow one another, sent without joining.
  // `sent`, when given, tells whether any of the request went out: false after a failure to
  // connect or bind, so that the call may go to another server.
  Status callGathered(std::uint16_t opnum, std::span<const ByteSpan> stubIn, Bytes& stubOut,
                      bool* sent = nullptr);
  void disconnect();

  const TcpEndpoint& endpoint() const { return endpoint_; }
  // The largest fragment this client sends on the present connection (0 when unconnected).
  std::uint16_t sendFragment() const { return sendFrag_; }

 private:
  Status connectAndBind();
  Status exchange(std::uint32_t callId, Bytes& stubOut);
  std::uint32_t nextCallId();
  void drop();

  TcpEndpoint endpoint_;
  SyntaxId interface_;
  RpcClientOptions options_;
  std::mutex mu_;
  TcpSocket socket_;
  std::uint16_t sendFrag_ = 0;
  std::uint32_t callId_ = 0;
  std::chrono::milliseconds receiveTimeout_{0};  // the socket's present receive timeout
  std::chrono::steady_clock::time_point lastUse_{};
  // Kept between calls so that a call allocates nothing once the first has run.
  Bytes headers_;
  std::vector<ByteSpan> parts_;
};

}  // namespace orvo::rpc
