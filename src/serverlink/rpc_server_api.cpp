// Client stubs of the Orvo interface.
#include "serverlink/rpc_server_api.h"

#include <cstring>
#include <vector>

#include "platform/rpc/ndr.h"
#include "platform/rpc/rpc_status.h"
#include "platform/rpc/string_binding.h"
#include "serverlink/button_page.h"
#include "serverlink/customer_record.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/parameters_record.h"
#include "serverlink/picture_chunk.h"
#include "serverlink/transaction_record.h"

namespace orvo {

// Carries out the server operations as remote procedure calls over one client handle. bind
// composes a string binding and makes the handle; the typed methods then pass their record as raw
// bytes to invoke, which encodes the request, sends it, decodes the reply and copies it into the
// caller's record. client_ and binding_ are replaced only after both steps of bind succeed, so a
// failed bind leaves the earlier handle in use. Bind before calling an operation, or invoke
// returns an invalid-binding status.
Status RpcServerApi::bind(std::string_view serverName) {
  rpc::StringBinding b;
  b.protseq = kOrvoProtseq;
  b.networkAddress = std::string(serverName);
  b.endpoint = kOrvoPipe;
  auto text = b.Compose();
  if (!text.ok()) return Status::Rpc(text.status().rpcStatus(), kUnableToFormBind);
  auto client = rpc::RpcClient::FromStringBinding(*text, kOrvoInterface, options_);
  if (!client.ok()) return Status::Rpc(client.status().rpcStatus(), kUnableToBind);
  client_ = std::move(client.value());
  binding_ = *text;
  return Status::Ok();
}

Status RpcServerApi::invoke(Op op, ByteSpan request, std::span<std::uint8_t> reply,
                            std::int32_t* result) {
  if (!client_) return Status::Rpc(rpc::kInvalidBinding, "not bound to a server");
  const Operation& o = OperationOf(op);
  // Per thread, so that a call allocates nothing once the first has run.
  thread_local Bytes stubIn, stubOut, image;
  // These spans point into the caller's record and into stubIn, so they are good for one call and
  // are dropped at the start of the next.
  thread_local std::vector<ByteSpan> pieces;
  // The record's members go out from the record itself, between zeros for the padding.
  pieces.clear();
  // When NdrPieces returns false, the whole request is encoded into stubIn and sent as a single
  // piece. An operation without a request sends no pieces at all.
  if (!o.request.empty() && !rpc::NdrPieces(o.request, request, pieces)) {
    EncodeRequestStub(o, request, stubIn);
    pieces.push_back(stubIn);
  }
  // The value of the Op enumerator is the operation number on the wire, so renumbering Op would
  // make the server run a different procedure.
  Status s = client_->callGathered(static_cast<std::uint16_t>(op),
                                   std::span<const ByteSpan>(pieces), stubOut);
  if (!s.ok()) return s;
  // The reply is decoded into a scratch image first. A call that fails or a reply that does not
  // decode therefore leaves the caller's record as it was.
  image.resize(reply.size());
  std::int32_t r = 0;
  s = DecodeReplyStub(o, stubOut, image, r);
  if (!s.ok()) return s;
  if (!image.empty()) std::memcpy(reply.data(), image.data(), image.size());
  // Operations that return just a record pass null here, and the decoded number is dropped.
  if (result) *result = r;
  return Status::Ok();
}

Status RpcServerApi::itemLookup(const ItemLookupRequest& req, ItemRecord& out) {
  return invoke(Op::kItemLookup, ImageOf(req), ImageOf(out), nullptr);
}
Status RpcServerApi::customerLookup(const CustomerLookupRequest& req, CustomerRecord& out) {
  return invoke(Op::kCustomerLookup, ImageOf(req), ImageOf(out), nullptr);
}
Status RpcServerApi::getParameters(ParametersRecord& out) {
  return invoke(Op::kGetParameters, {}, ImageOf(out), nullptr);
}
Status RpcServerApi::nextCustomerNumber(CustomerNumberText& out) {
  return invoke(Op::kNextCustomerNumber, {},
                std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), out.size()),
                nullptr);
}
Status RpcServerApi::pictureChunk(PictureChunk& io) {
  // The same record is request and reply. That works because invoke writes to it only after the
  // request has been sent and the reply decoded.
  return invoke(Op::kPictureChunk, ImageOf(io), ImageOf(io), nullptr);
}
Status RpcServerApi::firstButtonPage(ButtonPage& io) {
  return invoke(Op::kFirstButtonPage, ImageOf(io), ImageOf(io), nullptr);
}
Status RpcServerApi::nextButtonPage(ButtonPage& io) {
  return invoke(Op::kNextButtonPage, ImageOf(io), ImageOf(io), nullptr);
}
Status RpcServerApi::addCustomer(const CustomerRecord& rec, std::int32_t& result) {
  // There is no reply record, just the number the server returned. result is set only when the
  // status is ok, so check the status before reading it.
  return invoke(Op::kAddCustomer, ImageOf(rec), {}, &result);
}
Status RpcServerApi::amendCustomer(const CustomerRecord& rec, std::int32_t& result) {
  return invoke(Op::kAmendCustomer, ImageOf(rec), {}, &result);
}
Status RpcServerApi::commitSale(const TransactionRecord& rec, std::int32_t& result) {
  return invoke(Op::kCommitSale, ImageOf(rec), {}, &result);
}
Status RpcServerApi::commitRefund(const TransactionRecord& rec, std::int32_t& result) {
  return invoke(Op::kCommitRefund, ImageOf(rec), {}, &result);
}

}  // namespace orvo
