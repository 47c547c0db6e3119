// The table of the eleven operations and the stub coding it drives.
#include "serverlink/operations.h"

#include "platform/rpc/ndr.h"
#include "platform/rpc/rpc_status.h"
#include "serverlink/member_tables.h"

namespace orvo {
namespace {

constexpr NdrMember kCustomerNumber[] = {{NdrType::kChar, 40}};

Status BadStub(const char* why) { return Status::Rpc(rpc::kBadStubData, why); }

}  // namespace

NdrLayout CustomerNumberLayout() { return kCustomerNumber; }

const std::array<Operation, kOperationCount>& Operations() {
  static const std::array<Operation, kOperationCount> kTable = {{
      // op                      name                    request                        reply long
      // wait
      {Op::kItemLookup, "item lookup", ItemLookupRequestLayout(), ItemLayout(), false, true},
      {Op::kCustomerLookup, "customer lookup", CustomerLookupRequestLayout(), CustomerLayout(),
       false, true},
      {Op::kGetParameters, "get parameters", {}, ParametersLayout(), false, false},
      {Op::kNextCustomerNumber, "next customer number", {}, CustomerNumberLayout(), false, false},
      {Op::kPictureChunk, "picture chunk", PictureChunkLayout(), PictureChunkLayout(), false,
       false},
      {Op::kFirstButtonPage, "first button page", ButtonPageLayout(), ButtonPageLayout(), false,
       false},
      {Op::kNextButtonPage, "next button page", ButtonPageLayout(), ButtonPageLayout(), false,
       false},
      {Op::kAddCustomer, "add customer", CustomerLayout(), {}, true, true},
      {Op::kAmendCustomer, "amend customer", CustomerLayout(), {}, true, true},
      {Op::kCommitSale, "commit sale", TransactionLayout(), {}, true, true},
      {Op::kCommitRefund, "commit refund", TransactionLayout(), {}, true, true},
  }};
  return kTable;
}

Bytes EncodeRequestStub(const Operation& op, ByteSpan request) {
  Bytes stub;
  EncodeRequestStub(op, request, stub);
  return stub;
}

void EncodeRequestStub(const Operation& op, ByteSpan request, Bytes& stub) {
  stub.clear();
  rpc::NdrWriter w(stub);
  if (!op.request.empty()) w.Struct(op.request, request);
}

Status DecodeRequestStub(const Operation& op, ByteSpan stub, std::span<std::uint8_t> request) {
  rpc::NdrReader r(stub);
  if (!op.request.empty() && !r.Struct(op.request, request)) return BadStub("short request stub");
  if (!r.atEnd()) return BadStub("bytes after the request");
  return Status::Ok();
}

Bytes EncodeReplyStub(const Operation& op, ByteSpan reply, std::int32_t result) {
  Bytes stub;
  rpc::NdrWriter w(stub);
  if (!op.reply.empty()) w.Struct(op.reply, reply);
  if (op.returnsLong) w.Int32(result);
  return stub;
}

Status DecodeReplyStub(const Operation& op, ByteSpan stub, std::span<std::uint8_t> reply,
                       std::int32_t& result) {
  rpc::NdrReader r(stub);
  if (!op.reply.empty() && !r.Struct(op.reply, reply)) return BadStub("short reply stub");
  if (op.returnsLong && !r.Int32(result)) return BadStub("reply without its result");
  if (!r.atEnd()) return BadStub("bytes after the reply");
  return Status::Ok();
}

}  // namespace orvo
