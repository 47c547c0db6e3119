// What one server connection does with each PDU it receives, apart from the socket: bind
// negotiation, context table, call reassembly, dispatch and faults. Kept apart so that the
// fuzz target and the tests can drive it directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/rpc_server.h"

namespace orvo::rpc {

class ServerAssociation {
 public:
  ServerAssociation(const std::vector<RpcInterface>& interfaces, const RpcServerOptions& options,
                    std::uint32_t assocGroup, std::string secondaryAddress, std::string peer,
                    std::string tillName = {});

  // Handles one whole PDU that ReadPdu accepted; appends what to send to `out`. Returns
  // false when the connection must close once `out` is sent.
  bool onPdu(const PduHeader& h, ByteSpan pdu, std::vector<Bytes>& out);
  // A PDU longer than maxReceive(): a protocol-error fault, then close.
  void onTooLong(const PduHeader& h, std::vector<Bytes>& out);
  // The largest fragment accepted now: the transport limit until bind, then the negotiated size.
  std::size_t maxReceive() const { return bound_ ? fragment_ : options_.maxFragment; }
  std::uint16_t fragment() const { return fragment_; }
  bool bound() const { return bound_; }

 private:
  bool onBind(const PduHeader& h, ByteSpan pdu, std::vector<Bytes>& out);
  bool onAlter(const PduHeader& h, ByteSpan pdu, std::vector<Bytes>& out);
  bool onRequest(const PduHeader& h, ByteSpan pdu, std::vector<Bytes>& out);
  void dispatch(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum, ByteSpan stub,
                bool maybe, std::vector<Bytes>& out);
  // The interface that serves `opnum` in `contextId`, or nullptr.
  const RpcInterface* interfaceFor(std::uint16_t contextId, std::uint16_t opnum) const;
  void answer(std::uint32_t callId, std::uint16_t contextId, Status s, const Bytes& reply,
              bool maybe, std::vector<Bytes>& out);
  std::vector<ContextResult> negotiate(const std::vector<ContextElement>& contexts);
  static Bytes Fault(std::uint32_t callId, std::uint16_t contextId, std::uint32_t status,
                     bool didNotExecute);

  const std::vector<RpcInterface>& interfaces_;
  RpcServerOptions options_;
  std::uint32_t assocGroup_;
  std::string secondaryAddress_;
  std::string peer_;
  std::string tillName_;
  bool bound_ = false;
  std::uint16_t fragment_ = kMinFragment;
  std::map<std::uint16_t, std::size_t> contexts_;  // p_cont_id -> interface index
  Reassembler call_;
  // The fragmented call being taken piece by piece, when its interface takes it so.
  std::unique_ptr<RpcIncomingCall> incoming_;
  bool incomingOk_ = true;
};

}  // namespace orvo::rpc
