// The RPC client: connection, bind, fragmented calls, and the mapping of every failure to a
// Windows RPC status.
#include "platform/rpc/rpc_client.h"

#include <algorithm>

#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu_stream.h"
#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {
namespace {

// The bind proposes this single context, requests are sent on it, and exchange() refuses a
// response that names another.
constexpr std::uint16_t kContextId = 0;
// A kept connection is tested for staleness after a longer pause than this: a call 200 ms after
// the last skips the test, one after 800 ms makes it.
constexpr auto kIdleCheck = std::chrono::milliseconds(500);

// Raises a configured size to the protocol minimum: 1000 becomes 1432, 5840 stays.
// connectAndBind() and exchange() must both use it, so that a reply fragment as large as the bind
// offered is not refused as too long.
std::uint16_t Proposed(std::uint16_t maxFragment) { return std::max(maxFragment, kMinFragment); }

}  // namespace

// Parses the string, resolves it to an endpoint and hands that to the constructor; a failure of
// either step is returned unchanged.
Result<std::unique_ptr<RpcClient>> RpcClient::FromStringBinding(std::string_view binding,
                                                                const SyntaxId& interfaceId,
                                                                RpcClientOptions options) {
  auto parsed = StringBinding::Parse(binding);
  if (!parsed.ok()) return parsed.status();
  auto ep = ResolveTcpEndpoint(*parsed);
  if (!ep.ok()) return ep.status();
  return std::make_unique<RpcClient>(*ep, interfaceId, options);
}

RpcClient::RpcClient(TcpEndpoint endpoint, const SyntaxId& interfaceId, RpcClientOptions options)
    : endpoint_(std::move(endpoint)), interface_(interfaceId), options_(options) {}

RpcClient::~RpcClient() = default;

// Skips 0 when the counter wraps: after 0xFFFFFFFF comes 1. The caller holds mu_.
std::uint32_t RpcClient::nextCallId() {
  if (++callId_ == 0) ++callId_;
  return callId_;
}

// The caller holds mu_. Zeroing sendFrag_ keeps sendFragment() at 0 while unconnected; callId_ is
// left alone, so numbering runs on across connections.
void RpcClient::drop() {
  socket_.close();
  sendFrag_ = 0;
}

// Waits for mu_, which a running call holds to its end, so this does not cut a call short.
void RpcClient::disconnect() {
  std::lock_guard lock(mu_);
  drop();
}

Status RpcClient::connectAndBind() {
  if (!options_.tlsUnusable.empty()) return Error(kServerUnavailable, options_.tlsUnusable);
  const auto deadline = std::chrono::steady_clock::now() + options_.connectTimeout;
  auto sock = TcpSocket::Connect(endpoint_.host, endpoint_.port, options_.connectTimeout);
  if (!sock.ok())
    return Error(kServerUnavailable, endpoint_.host + ":" + std::to_string(endpoint_.port) + ": " +
                                         sock.status().message());
  socket_ = std::move(sock.value());
  if (options_.tls) {
    if (Status s = socket_.startTls(options_.tls, deadline); !s.ok()) {
      drop();
      return Error(kServerUnavailable, "TLS with the server failed: " + s.message());
    }
  }
  // A server that stops reading must not hold the caller in a send either.
  socket_.setSendTimeout(options_.replyTimeout);
  socket_.setReceiveTimeout(options_.replyTimeout);
  receiveTimeout_ = options_.replyTimeout;

  const std::uint16_t frag = Proposed(options_.maxFragment);
  BindBody bind{frag, frag, 0, {ContextElement{kContextId, interface_, {kNdrSyntax}}}};
  const std::uint32_t callId = nextCallId();
  if (!socket_.writeAll(EncodeBind(PduType::kBind, callId, bind)).ok()) {
    drop();
    return Error(kServerUnavailable, "connection closed while binding");
  }
  PduRead rd = ReadPdu(socket_, frag, options_.connectTimeout, options_.connectTimeout);
  auto fail = [&](std::uint32_t code, const char* why) {
    drop();
    return Error(code, why);
  };
  switch (rd.outcome) {
    case PduRead::kOk:
      break;
    case PduRead::kClosed:
    case PduRead::kIoError:
      // Over TLS the server took the handshake, then closed without an answer: it does not
      // admit this client's certificate (revoked, or replaced by a new enrolment).
      if (options_.tls) return fail(kFaultAccessDenied, kCertificateRefused);
      return fail(kServerUnavailable, "server closed the connection on bind");
    case PduRead::kTimeout:
      return fail(kServerUnavailable, "no answer to bind");
    default:
      return fail(kProtocolError, "malformed answer to bind");
  }
  if (rd.header.minor != 0 || rd.header.callId != callId)
    return fail(kProtocolError, "answer to bind for another call");
  if (rd.header.type == PduType::kBindNak) {
    auto reason = DecodeBindNak(rd.pdu);
    if (!reason) return fail(kProtocolError, "malformed bind_nak");
    if (*reason == kNakTemporaryCongestion || *reason == kNakLocalLimitExceeded)
      return fail(kServerTooBusy, "server too busy");
    return fail(kCallFailedDne, "bind refused");
  }
  if (rd.header.type != PduType::kBindAck) return fail(kProtocolError, "unexpected answer to bind");
  auto ack = DecodeBindAck(rd.pdu);
  if (!ack || ack->results.empty()) return fail(kProtocolError, "malformed bind_ack");
  if (ack->maxXmit < kMinFragment || ack->maxRecv < kMinFragment)
    return fail(kProtocolError, "bind_ack offers fragments below 1432 bytes");
  const ContextResult& r = ack->results.front();
  if (r.result != kAccepted) {
    if (r.result == kProviderRejection && r.reason == kAbstractSyntaxNotSupported)
      return fail(kUnknownInterface, "server does not offer the interface");
    if (r.result == kProviderRejection && r.reason == kTransferSyntaxesNotSupported)
      return fail(kServerUnavailable, "server refused NDR");
    return fail(kCallFailedDne, "bind rejected");
  }
  if (!(r.transfer == kNdrSyntax))
    return fail(kProtocolError, "bind_ack with another transfer syntax");
  sendFrag_ = std::min(frag, ack->maxRecv);
  return Status::Ok();
}

Status RpcClient::call(std::uint16_t opnum, ByteSpan stubIn, Bytes& stubOut) {
  const ByteSpan one[] = {stubIn};
  return callGathered(opnum, std::span<const ByteSpan>(one), stubOut);
}

// Holds mu_ from here to the end of the reply, so calls from several threads on one client run one
// after another and share the connection and the kept buffers.
Status RpcClient::callGathered(std::uint16_t opnum, std::span<const ByteSpan> stubIn,
                               Bytes& stubOut, bool* sent) {
  std::lock_guard lock(mu_);
  if (sent) *sent = false;
  // A kept connection the server has closed while it lay idle cannot carry this call;
  // nothing of the call has gone out yet, so a fresh connection is made for it. (Checked
  // after a pause only: back-to-back calls save the system call.)
  const auto now = std::chrono::steady_clock::now();
  if (socket_.valid() && now - lastUse_ > kIdleCheck && socket_.stale()) drop();
  // Also set at the start because a call that ends in a fault can keep the connection without
  // reaching the updates in exchange().
  lastUse_ = now;
  if (!socket_.valid()) {
    Status s = connectAndBind();
    if (!s.ok()) return s;
  }
  // Taken after connectAndBind(), which uses up a number for the bind: on a new client the bind is
  // 1 and the first call 2.
  const std::uint32_t callId = nextCallId();
  // The fragments go back to back, unacknowledged: one gathered write.
  RequestParts(callId, kContextId, opnum, stubIn, sendFrag_, headers_, parts_);
  if (sent) *sent = true;  // a part of a write may have reached the server
  // The call is not repeated on a new connection, since the server may already have received it;
  // the caller decides with the help of `sent`.
  if (!socket_.writeAll(std::span<const ByteSpan>(parts_)).ok()) {
    drop();
    return Error(kCallFailed, "connection broke while sending the call");
  }
  return exchange(callId, stubOut);
}

Status RpcClient::exchange(std::uint32_t callId, Bytes& stubOut) {
  Reassembler reply(options_.maxReplyStub);
  const std::uint16_t maxRecv = Proposed(options_.maxFragment);
  // Set by a shutdown PDU: the reply is still awaited, and the connection is dropped once it is
  // in.
  bool closeAfter = false;
  auto fail = [&](std::uint32_t code, const char* why) {
    drop();
    return Error(code, why);
  };
  // The reply timeout bounds the whole reply, however many fragments it comes in. The socket's
  // receive timeout does the waiting; it is shortened only for the later fragments of a reply.
  const bool bounded = options_.replyTimeout.count() > 0;
  const auto deadline = std::chrono::steady_clock::now() + options_.replyTimeout;
  for (bool first = true;; first = false) {
    if (bounded) {
      auto wait = options_.replyTimeout;
      if (!first) {
        // With 30000 ms allowed and 12000 gone, the next fragment gets 18000. The cast cuts
        // fractions, so 0.6 ms left counts as 0 and fails here; a 0 must not be set as the
        // timeout, where it would mean no limit.
        wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (wait.count() <= 0) return fail(kCallFailed, "no reply from the server");
      }
      // A reply in several fragments can leave a shortened timeout on the socket; the first pass
      // of the next call puts the full one back.
      if (wait != receiveTimeout_) {
        socket_.setReceiveTimeout(wait);
        receiveTimeout_ = wait;
      }
    }
    PduRead rd =
        ReadPdu(socket_, maxRecv, std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    switch (rd.outcome) {
      case PduRead::kOk:
        break;
      case PduRead::kClosed:
      case PduRead::kIoError:
        return fail(kCallFailed, "connection broke during the call");
      case PduRead::kTimeout:
        return fail(kCallFailed, "no reply from the server");
      case PduRead::kMalformed:
      case PduRead::kTooLong:
      case PduRead::kTruncated:
        return fail(kProtocolError, "malformed reply PDU");
    }
    const PduHeader& h = rd.header;
    if (h.minor != 0) return fail(kProtocolError, "reply with another protocol version");
    // Comes before the call id check because a shutdown concerns the connection and need not carry
    // this call's id.
    if (h.type == PduType::kShutdown) {
      closeAfter = true;
      continue;
    }
    if (h.callId != callId) return fail(kProtocolError, "reply for another call");
    if (h.type == PduType::kFault) {
      auto fault = DecodeFault(rd.pdu);
      if (!fault) return fail(kProtocolError, "malformed fault");
      const std::uint32_t code = ClientStatusForFault(fault->status);
      // A fault normally leaves the connection fit for the next call. It is dropped after a
      // protocol error, an announced shutdown, or a fault that cuts into a half-received response.
      if (code == kProtocolError || closeAfter || reply.active()) drop();
      return Error(code, "fault from the server");
    }
    if (h.type != PduType::kResponse) return fail(kProtocolError, "unexpected PDU in reply");
    auto resp = DecodeResponse(rd.pdu);
    if (!resp || resp->contextId != kContextId) return fail(kProtocolError, "malformed response");
    // Both bits must be set: flags 0x03 or 0x23 take this path, while 0x01 (first fragment of
    // several) goes to the reassembler.
    if ((h.flags & kWholePdu) == kWholePdu && !reply.active()) {  // one fragment: no joining
      // This path bypasses the reassembler and its limit, so the size is checked here; a stub of
      // exactly maxReplyStub bytes passes.
      if (resp->stub.size() > options_.maxReplyStub)
        return fail(kProtocolError, "bad response fragments");
      // Copied because the stub points into the received PDU, whose bytes last no longer than the
      // next read or `rd` itself.
      stubOut.assign(resp->stub.begin(), resp->stub.end());
      lastUse_ = std::chrono::steady_clock::now();
      if (closeAfter) drop();
      return Status::Ok();
    }
    Status s =
        reply.add({h.type, h.flags, h.callId, resp->contextId, 0, resp->stub, resp->allocHint});
    if (!s.ok()) return fail(kProtocolError, "bad response fragments");
    if (reply.complete()) {
      stubOut = reply.take();
      lastUse_ = std::chrono::steady_clock::now();
      if (closeAfter) drop();
      return Status::Ok();
    }
  }
}

}  // namespace orvo::rpc
