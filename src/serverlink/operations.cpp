// The table of the operations and the stub coding it drives.
#include "serverlink/operations.h"

#include "platform/rpc/ndr.h"
#include "platform/rpc/rpc_status.h"
#include "serverlink/member_tables.h"

namespace orvo {
namespace {

// CustomerNumberText is a bare char array, so its one-member table is kept here; the count 40 must
// stay equal to the array's length, since stubs are coded straight from and into its bytes.
constexpr NdrMember kCustomerNumber[] = {{NdrType::kChar, 40}};

// Both decoders report through this, so their failures share one status code and differ only in
// the text.
Status BadStub(const char* why) { return Status::Rpc(rpc::kBadStubData, why); }

// Each record's member table.
template <typename Record>
NdrLayout LayoutOf();
// The primary template has no body, so a record named in the operation list needs a specialization
// here before the table can be built.
template <>
NdrLayout LayoutOf<ItemLookupRequest>() {
  return ItemLookupRequestLayout();
}
template <>
NdrLayout LayoutOf<ItemRecord>() {
  return ItemLayout();
}
template <>
NdrLayout LayoutOf<CustomerLookupRequest>() {
  return CustomerLookupRequestLayout();
}
template <>
NdrLayout LayoutOf<CustomerRecord>() {
  return CustomerLayout();
}
template <>
NdrLayout LayoutOf<ParametersRecord>() {
  return ParametersLayout();
}
template <>
NdrLayout LayoutOf<CustomerNumberText>() {
  return kCustomerNumber;
}
template <>
NdrLayout LayoutOf<PictureChunk>() {
  return PictureChunkLayout();
}
template <>
NdrLayout LayoutOf<ButtonPage>() {
  return ButtonPageLayout();
}
template <>
NdrLayout LayoutOf<TransactionRecord>() {
  return TransactionLayout();
}
template <>
NdrLayout LayoutOf<CataloguePage>() {
  return CataloguePageLayout();
}
template <>
NdrLayout LayoutOf<OperatorLogon>() {
  return OperatorLogonLayout();
}
template <>
NdrLayout LayoutOf<ForwardedSale>() {
  return ForwardedSaleLayout();
}

// What each form carries: a request structure unless the call has an [out] reference only,
// a reply structure unless it answers with a long alone.
enum class Form { kOut, kInOut, kBoth, kReturns };
template <Form F, typename Request>
NdrLayout RequestLayout() {
  // The test has to be at compile time: the Out rows name void as their request, and
  // LayoutOf<void> has no definition. The discarded branch is never instantiated.
  if constexpr (F == Form::kOut) {
    return {};
  } else {
    return LayoutOf<Request>();
  }
}
template <Form F, typename Reply>
NdrLayout ReplyLayout() {
  // The mirror case: Returns rows name void as their reply, and their empty layout makes the reply
  // coding skip the structure.
  if constexpr (F == Form::kReturns) {
    return {};
  } else {
    return LayoutOf<Reply>();
  }
}

}  // namespace

NdrLayout CustomerNumberLayout() { return kCustomerNumber; }

const std::array<Operation, kOperationCount>& Operations() {
  // Filled on the first call and shared afterwards. A row's place in the list becomes its index,
  // while OperationOf indexes by the enumerator's value, so the rows must run from 0 without gaps.
  // Row 9, for example, gets the transaction layout as request, an empty reply and returnsLong
  // true.
  static const std::array<Operation, kOperationCount> kTable = {{
#define ORVO_ROW(n, e, method, form, Request, Reply, name, wait) \
  {Op::e,                                                        \
   name,                                                         \
   RequestLayout<Form::k##form, Request>(),                      \
   ReplyLayout<Form::k##form, Reply>(),                          \
   Form::k##form == Form::kReturns,                              \
   wait},
      ORVO_OPERATIONS(ORVO_ROW)
#undef ORVO_ROW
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
  // For an operation without a request structure the stub stays empty after the clear.
  if (!op.request.empty()) w.Struct(op.request, request);
}

Status DecodeRequestStub(const Operation& op, ByteSpan stub, std::span<std::uint8_t> request) {
  rpc::NdrReader r(stub);
  // With an empty layout nothing is read, so `request` may be an empty span; a single byte in the
  // stub then fails the next check.
  if (!op.request.empty() && !r.Struct(op.request, request)) return BadStub("short request stub");
  if (!r.atEnd()) return BadStub("bytes after the request");
  return Status::Ok();
}

Bytes EncodeReplyStub(const Operation& op, ByteSpan reply, std::int32_t result) {
  Bytes stub;
  rpc::NdrWriter w(stub);
  if (!op.reply.empty()) w.Struct(op.reply, reply);
  // `result` is dropped unless the operation returns a long, so callers pass 0 for the other
  // forms.
  if (op.returnsLong) w.Int32(result);
  return stub;
}

Status DecodeReplyStub(const Operation& op, ByteSpan stub, std::span<std::uint8_t> reply,
                       std::int32_t& result) {
  rpc::NdrReader r(stub);
  if (!op.reply.empty() && !r.Struct(op.reply, reply)) return BadStub("short reply stub");
  if (op.returnsLong && !r.Int32(result)) return BadStub("reply without its result");
  // By now `reply` and `result` may already be filled, so a caller must not use them unless the
  // status is ok.
  if (!r.atEnd()) return BadStub("bytes after the reply");
  return Status::Ok();
}

}  // namespace orvo
