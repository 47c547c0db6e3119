// The till's client stub of the Orvo interface.
#include "serverlink/orvo_client_stub.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rpc/ndr.h"
#include "platform/rpc/rpc_status.h"
#include "platform/rpc/string_binding.h"
#include "serverlink/button_page.h"
#include "serverlink/catalogue_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/forwarded_sale.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/parameters_record.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/server_list.h"
#include "serverlink/transaction_record.h"

namespace orvo {

rpc::RpcClientOptions LinkOptionsFromEnvironment() {
  rpc::RpcClientOptions options;
  const char* text = std::getenv("ORVO_REPLY_TIMEOUT");
  // Four characters are enough for the upper limit of 3600 and keep the sum below at 9999 or less,
  // so it cannot overflow.
  if (text == nullptr || *text == '\0' || std::strlen(text) > 4) return options;
  int seconds = 0;
  for (const char* p = text; *p; ++p) {
    // One character that is not a digit drops the whole value: "30s" and "-5" both leave the
    // default timeout.
    if (*p < '0' || *p > '9') return options;
    seconds = seconds * 10 + (*p - '0');
  }
  // Values such as "0" or "9999" parse but fall outside the range and are ignored, while "0045"
  // gives 45 seconds.
  if (seconds >= 1 && seconds <= 3600) options.replyTimeout = std::chrono::seconds(seconds);
  return options;
}

Status OrvoClientStub::bind(std::string_view serverName) {
  // The new handles are gathered in locals, so a name that fails partway through the list leaves
  // the previous handles and bindings in use.
  std::vector<std::unique_ptr<rpc::RpcClient>> clients;
  std::vector<std::string> bindings;
  for (const std::string& name : ParseServerList(serverName)) {
    rpc::StringBinding b;
    b.protseq = kOrvoProtseq;
    b.networkAddress = name;
    b.endpoint = kOrvoPipe;
    auto text = b.Compose();
    if (!text.ok()) return Status::Rpc(text.status().rpcStatus(), kUnableToFormBind);
    auto client = rpc::RpcClient::FromStringBinding(*text, kOrvoInterface, options_);
    if (!client.ok()) return Status::Rpc(client.status().rpcStatus(), kUnableToBind);
    clients.push_back(std::move(client.value()));
    bindings.push_back(std::move(text.value()));
  }
  // The two vectors are replaced together because one index serves both, and that index goes back
  // to 0 because it counted positions in the old list.
  clients_ = std::move(clients);
  bindings_ = std::move(bindings);
  current_ = 0;
  serverName_ = std::string(serverName);
  return Status::Ok();
}

const std::string& OrvoClientStub::stringBinding() const {
  static const std::string kNone;
  // The reference points into bindings_, so a later successful bind ends its validity.
  return bindings_.empty() ? kNone : bindings_[current_ % bindings_.size()];
}

Status OrvoClientStub::call(Op op, std::span<const ByteSpan> pieces, Bytes& stubOut) {
  const std::size_t n = clients_.size();
  // Needs at least one handle, or the remainder divides by zero; invoke checks this first. With
  // three handles and current_ at 2, the order of attempts is 2, 0, 1.
  std::size_t at = current_ % n;
  Status s;
  for (std::size_t tried = 0; tried < n; ++tried, at = (at + 1) % n) {
    bool sent = false;
    s = clients_[at]->callGathered(static_cast<std::uint16_t>(op), pieces, stubOut, &sent);
    // Once the request has gone out the loop must end even on an error, as the server may already
    // have acted on it and a second one could record the same sale again.
    if (s.ok() || sent) {
      // A broken connection or a missing reply: this server may be gone, so the next call
      // starts at the next one (the server keys a repeated commit by the till, not by itself).
      current_ = !s.ok() && s.rpcStatus() == rpc::kCallFailed ? (at + 1) % n : at;
      return s;
    }
    current_ = (at + 1) % n;  // not reached: nothing went out, the next name may serve
  }
  // No server was reached: the status is that of the last one tried, and current_ has gone full
  // circle to where this call began.
  return s;
}

Status OrvoClientStub::invoke(Op op, ByteSpan request, std::span<std::uint8_t> reply,
                              std::int32_t* result) {
  if (refresh_) {
    if (std::optional<rpc::RpcClientOptions> fresh = refresh_()) {
      // Stored before binding, because bind makes its handles from options_.
      options_ = std::move(*fresh);
      if (!serverName_.empty()) {
        // bind assigns serverName_, so it is given a view of a copy and not of the member it
        // changes.
        const std::string name = serverName_;
        if (Status s = bind(name); !s.ok()) return s;
      }
    }
  }
  // Tested after the refresh, which may just have replaced the handles.
  if (clients_.empty()) return Status::Rpc(rpc::kInvalidBinding, "not bound to a server");
  const Operation& o = OperationOf(op);
  // Per thread, so that a call allocates nothing once the first has run.
  thread_local Bytes stubIn, stubOut, image;
  thread_local std::vector<ByteSpan> pieces;
  // The record's members go out from the record itself, between zeros for the padding.
  pieces.clear();
  // An operation without a request leaves `pieces` empty. When the record cannot be sent as
  // pieces, it is encoded whole into stubIn and goes out as a single piece; the pieces are views,
  // so the record and stubIn must stay unchanged until the call returns.
  if (!o.request.empty() && !rpc::NdrPieces(o.request, request, pieces)) {
    EncodeRequestStub(o, request, stubIn);
    pieces.push_back(stubIn);
  }
  Status s = call(op, std::span<const ByteSpan>(pieces), stubOut);
  if (!s.ok()) return s;
  // Decoding goes to a scratch image of the record's size, because a stub can fail after part of
  // it has been written. For Returns operations the image is empty.
  image.resize(reply.size());
  std::int32_t r = 0;
  s = DecodeReplyStub(o, stubOut, image, r);
  if (!s.ok()) return s;
  // An empty reply span may have a null pointer, which memcpy does not allow even for zero bytes.
  if (!image.empty()) std::memcpy(reply.data(), image.data(), image.size());
  if (result) *result = r;
  return Status::Ok();
}

// Each operation's stub, by its form.
#define ORVO_CALL_Out(e, Request, Reply) return invoke(Op::e, {}, ImageOf(out), nullptr);
#define ORVO_CALL_InOut(e, Request, Reply) \
  return invoke(Op::e, ImageOf(req), ImageOf(out), nullptr);
// The same record is request and reply; this works because invoke writes the reply only after the
// request has been sent and the answer decoded.
#define ORVO_CALL_Both(e, Request, Reply) return invoke(Op::e, ImageOf(io), ImageOf(io), nullptr);
// The empty reply span means only the long comes back.
#define ORVO_CALL_Returns(e, Request, Reply) return invoke(Op::e, ImageOf(rec), {}, &result);
#define ORVO_STUB(n, e, method, form, Request, Reply, name, wait) \
  ORVO_SIGNATURE(form, OrvoClientStub::method, Request, Reply) {  \
    ORVO_CALL_##form(e, Request, Reply)                           \
  }
// Expands to one method definition per row, with the signature macro the class declaration uses,
// so the two cannot drift apart.
ORVO_OPERATIONS(ORVO_STUB)
#undef ORVO_STUB

}  // namespace orvo
