// Per-connection protocol logic of the server.
#include "platform/rpc/server_association.h"

#include <algorithm>

#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {

// Turns the PDUs of one connection into the PDUs to send back and a verdict on whether the
// connection goes on. A bind has to come first: it fixes the fragment size and fills contexts_,
// through which requests find their interface. A request in one fragment is dispatched at once; a
// longer one is gathered in call_, or fed piece by piece to incoming_, until it is complete. What
// a handler returns goes through answer(). The interfaces are held by reference and contexts_
// keeps indexes into them, so that vector must outlive this object and keep its order.
ServerAssociation::ServerAssociation(const std::vector<RpcInterface>& interfaces,
                                     const RpcServerOptions& options, std::uint32_t assocGroup,
                                     std::string secondaryAddress, std::string peer,
                                     std::string tillName)
    : interfaces_(interfaces),
      options_(options),
      assocGroup_(assocGroup),
      secondaryAddress_(std::move(secondaryAddress)),
      peer_(std::move(peer)),
      tillName_(std::move(tillName)),
      call_(options.maxCallStub) {}

Bytes ServerAssociation::Fault(std::uint32_t callId, std::uint16_t contextId, std::uint32_t status,
                               bool didNotExecute) {
  // A fault always fits one PDU, hence the whole-PDU flags. kDidNotExecute tells the client that
  // the call never ran.
  const std::uint8_t flags = kWholePdu | (didNotExecute ? kDidNotExecute : 0);
  return EncodeFault(flags, callId, FaultBody{kFaultAllocHint, contextId, 0, status});
}

void ServerAssociation::onTooLong(const PduHeader& h, std::vector<Bytes>& out) {
  out.push_back(Fault(h.callId, 0, kNcaProtocolError, true));
}

bool ServerAssociation::onPdu(const PduHeader& h, ByteSpan pdu, std::vector<Bytes>& out) {
  switch (h.type) {
    case PduType::kBind:
      return onBind(h, pdu, out);
    case PduType::kAlterContext:
      return onAlter(h, pdu, out);
    case PduType::kRequest:
      return onRequest(h, pdu, out);
    case PduType::kCoCancel:
    case PduType::kOrphaned:
    case PduType::kShutdown:
      return true;  // nothing to cancel: calls run to the end
    default:
      out.push_back(Fault(h.callId, 0, kNcaProtocolError, true));
      return false;
  }
}

// Gives one result for each offered context, in the order offered, because the client matches
// results by position. Only accepted contexts enter contexts_; an id accepted again replaces its
// earlier index.
std::vector<ContextResult> ServerAssociation::negotiate(const std::vector<ContextElement>& ctxs) {
  std::vector<ContextResult> results;
  for (const ContextElement& c : ctxs) {
    ContextResult r;
    std::size_t which = interfaces_.size();
    for (std::size_t i = 0; i < interfaces_.size(); ++i) {
      const SyntaxId& id = interfaces_[i].id;
      // The major version must be equal and the client's minor no higher than ours: an interface
      // at 1.2 serves a client asking for 1.0 or 1.2, but not 1.3. If several entries fit, the
      // last one wins.
      if (id.uuid == c.abstract.uuid && id.major == c.abstract.major &&
          c.abstract.minor <= id.minor)
        which = i;
    }
    const bool featureNegotiation =
        !c.transfers.empty() && IsBindTimeFeatureSyntax(c.transfers.front().uuid);
    const bool ndr =
        std::find(c.transfers.begin(), c.transfers.end(), kNdrSyntax) != c.transfers.end();
    // Tested before the interface match, since such an element may name an interface we serve yet
    // offers no real transfer syntax. It adds nothing to contexts_, so no request can use its id.
    if (featureNegotiation) {
      r.result = kNegotiateAck;  // we support no optional features
    } else if (which == interfaces_.size()) {
      r.result = kProviderRejection;
      r.reason = kAbstractSyntaxNotSupported;
    } else if (!ndr) {
      r.result = kProviderRejection;
      r.reason = kTransferSyntaxesNotSupported;
    } else {
      r.result = kAccepted;
      r.transfer = kNdrSyntax;
      contexts_[c.contextId] = which;
    }
    results.push_back(r);
  }
  return results;
}

bool ServerAssociation::onBind(const PduHeader& h, ByteSpan pdu, std::vector<Bytes>& out) {
  auto nak = [&](std::uint16_t reason) {
    out.push_back(EncodeBindNak(h.callId, reason));
    return false;
  };
  if (bound_) return nak(kNakNotSpecified);  // one bind per connection
  if (h.minor != 0) return nak(kNakProtocolVersionNotSupported);
  if (h.authLength != 0) return nak(kNakAuthTypeNotRecognised);
  auto bind = DecodeBind(pdu);
  if (!bind || bind->contexts.empty()) return nak(kNakNotSpecified);
  // Both sizes: the smallest of what the client sends, receives and the transport allows;
  // never below what every receiver takes; a multiple of 8.
  auto orMin = [](std::uint16_t v) { return v == 0 ? kMinFragment : v; };
  // A size of 0 from the client counts as kMinFragment. With 5840 both ways and a transport limit
  // of 4285 the smallest is 4285, and the next line rounds it down to 535 * 8 = 4280.
  std::uint16_t frag = std::min({orMin(bind->maxXmit), orMin(bind->maxRecv), options_.maxFragment});
  frag = static_cast<std::uint16_t>(std::max(frag, kMinFragment) / 8 * 8);
  fragment_ = frag;
  bound_ = true;
  BindAckBody ack{frag, frag, assocGroup_, secondaryAddress_, negotiate(bind->contexts)};
  Bytes answer = EncodeBindAck(PduType::kBindAck, h.callId, ack);
  // By now bound_ and contexts_ are already set, so this refusal relies on the caller closing the
  // connection when false comes back.
  if (answer.size() > frag) return nak(kNakLocalLimitExceeded);  // too many contexts to answer
  out.push_back(std::move(answer));
  return true;
}

bool ServerAssociation::onAlter(const PduHeader& h, ByteSpan pdu, std::vector<Bytes>& out) {
  // Without an earlier bind, or with a wrong minor version or authentication data, the PDU is not
  // even decoded and takes the same fault path as a malformed one.
  auto alter = bound_ && h.minor == 0 && h.authLength == 0 ? DecodeBind(pdu) : std::nullopt;
  if (!alter || alter->contexts.empty()) {
    out.push_back(Fault(h.callId, 0, kNcaProtocolError, true));
    return false;
  }
  // The fragment size agreed at bind is repeated, not negotiated again; new contexts are added to
  // those already in contexts_.
  BindAckBody resp{fragment_, fragment_, assocGroup_, "", negotiate(alter->contexts)};
  Bytes answer = EncodeBindAck(PduType::kAlterContextResp, h.callId, resp);
  if (answer.size() > fragment_) {
    out.push_back(Fault(h.callId, 0, kNcaProtocolError, true));
    return false;
  }
  out.push_back(std::move(answer));
  return true;
}

bool ServerAssociation::onRequest(const PduHeader& h, ByteSpan pdu, std::vector<Bytes>& out) {
  auto req = bound_ && h.minor == 0 ? DecodeRequest(pdu) : std::nullopt;
  if (!req) {
    out.push_back(Fault(h.callId, 0, kNcaProtocolError, true));
    return false;
  }
  const bool maybe = (h.flags & kMaybe) != 0;
  // While a fragmented call is still open, even a whole PDU goes on to call_.add(), which decides
  // whether it fits the call in progress.
  if ((h.flags & kWholePdu) == kWholePdu && !call_.active()) {  // one fragment: no joining
    dispatch(h.callId, req->contextId, req->opnum, req->stub, maybe, out);
    return true;
  }
  if ((h.flags & kFirstFrag) && !call_.active()) {
    incoming_.reset();
    incomingOk_ = true;
    // With no interface for this context and opnum, incoming_ stays null. The call is then
    // gathered as usual and dispatch() sends the proper fault at the end.
    const RpcInterface* iface = interfaceFor(req->contextId, req->opnum);
    if (iface && iface->incoming) incoming_ = iface->incoming(req->opnum);
  }
  // The last argument is true only when no incoming_ takes the stub; call_.stub() is read only in
  // that case.
  Status s =
      call_.add({h.type, h.flags, h.callId, req->contextId, req->opnum, req->stub, req->allocHint},
                incoming_ == nullptr);
  if (!s.ok()) {
    incoming_.reset();
    out.push_back(Fault(h.callId, 0, kNcaProtocolError, true));
    return false;
  }
  // Decoded as it comes: the fragment's stub goes straight into the call's record.
  if (incoming_ && incomingOk_) incomingOk_ = incoming_->add(req->stub);
  if (call_.complete()) {
    if (incoming_) {
      Bytes reply;
      Status st;
      // An exception from the handler becomes a status here, so that one failed call is answered
      // with a fault and does not end the connection.
      try {
        st = incoming_->finish(RpcCall{call_.opnum(), {}, peer_, tillName_}, reply);
      } catch (const std::bad_alloc&) {
        st = Status::Rpc(kNcaRemoteNoMemory, "out of memory");
      } catch (...) {
        st = Status::Rpc(kCallFailed, "handler failed");
      }
      incoming_.reset();
      answer(h.callId, call_.contextId(), st, reply, maybe, out);
    } else {
      dispatch(h.callId, call_.contextId(), call_.opnum(), call_.stub(), maybe, out);
    }
    // Must come after dispatch(), which reads the stub out of call_.
    call_.reset();
  }
  return true;
}

const RpcInterface* ServerAssociation::interfaceFor(std::uint16_t contextId,
                                                    std::uint16_t opnum) const {
  auto ctx = contexts_.find(contextId);
  if (ctx == contexts_.end()) return nullptr;
  const RpcInterface& iface = interfaces_[ctx->second];
  if (opnum >= iface.operationCount || !iface.handler) return nullptr;
  return &iface;
}

void ServerAssociation::dispatch(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum,
                                 ByteSpan stub, bool maybe, std::vector<Bytes>& out) {
  auto ctx = contexts_.find(contextId);
  if (ctx == contexts_.end()) {
    out.push_back(Fault(callId, 0, kNcaUnknownInterface, true));
    return;
  }
  const RpcInterface& iface = interfaces_[ctx->second];
  if (opnum >= iface.operationCount || !iface.handler) {
    out.push_back(Fault(callId, contextId, kNcaOpRangeError, true));
    return;
  }
  Bytes reply;
  Status s;
  try {
    s = iface.handler(RpcCall{opnum, stub, peer_, tillName_}, reply);
  } catch (const std::bad_alloc&) {
    s = Status::Rpc(kNcaRemoteNoMemory, "out of memory");
  } catch (...) {
    s = Status::Rpc(kCallFailed, "handler failed");
  }
  answer(callId, contextId, s, reply, maybe, out);
}

void ServerAssociation::answer(std::uint32_t callId, std::uint16_t contextId, Status s,
                               const Bytes& reply, bool maybe, std::vector<Bytes>& out) {
  if (maybe) return;
  if (!s.ok()) {
    // A status that is not an RPC one has no code for the wire, so the client gets kCallFailed.
    // Only bad stub data is marked as not executed: for other failures the handler may already
    // have done part of its work.
    const std::uint32_t status = s.code() == Status::Code::kRpc ? s.rpcStatus() : kCallFailed;
    out.push_back(Fault(callId, contextId, status, status == kFaultBadStubData));
    return;
  }
  out.push_back(ResponseWire(callId, contextId, reply, fragment_));
}

}  // namespace orvo::rpc
