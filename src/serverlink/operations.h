// The Orvo interface and its eleven operations, as one table: opnum, name, the structure
// each request and reply carries (from the records' member tables), whether the reply ends
// with a long result, and whether callers cover the call with the please-wait box. The
// client stubs (RpcServerApi) and the server skeleton (ServeOrvo) are both made from it.
//
// Stub grammar:  request = [request structure]
//                reply   = [reply structure] [align(4) int32 result]
// Operations 0-3 have an [out] reference only, 4-6 one [in,out] reference (the same
// structure both ways), 7-10 an [in] record by value and a long result.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/base/coding.h"
#include "platform/base/status.h"
#include "platform/rpc/ndr_layout.h"
#include "platform/rpc/uuid.h"

namespace orvo {

inline const rpc::SyntaxId kOrvoInterface{rpc::Uuid::Of("4ba0d271-91f4-4284-a0ce-237bd90ae0d2"), 1,
                                          0};
inline constexpr char kOrvoPipe[] = "\\pipe\\rpc2";
inline constexpr char kOrvoProtseq[] = "ncacn_np";

enum class Op : std::uint16_t {
  kItemLookup = 0,
  kCustomerLookup = 1,
  kGetParameters = 2,
  kNextCustomerNumber = 3,
  kPictureChunk = 4,
  kFirstButtonPage = 5,
  kNextButtonPage = 6,
  kAddCustomer = 7,
  kAmendCustomer = 8,
  kCommitSale = 9,
  kCommitRefund = 10,
};
inline constexpr std::uint16_t kOperationCount = 11;

struct Operation {
  Op op;
  std::string_view name;
  NdrLayout request;  // empty: the request stub is empty
  NdrLayout reply;    // empty: no structure in the reply
  bool returnsLong;   // the reply ends with an int32 result
  bool pleaseWait;    // callers show the please-wait box around it
};

// The table, indexed by opnum.
const std::array<Operation, kOperationCount>& Operations();
inline const Operation& OperationOf(Op op) { return Operations()[static_cast<std::size_t>(op)]; }

// The member table of the next customer number (char[40]).
NdrLayout CustomerNumberLayout();

// Stub coding of one operation from record images (the packed bytes of the records).
// Decoding fails with RPC_X_BAD_STUB_DATA on a short stub or bytes left over.
Bytes EncodeRequestStub(const Operation& op, ByteSpan request);
// The same into `stub` (replacing what it held), reusing its storage.
void EncodeRequestStub(const Operation& op, ByteSpan request, Bytes& stub);
Status DecodeRequestStub(const Operation& op, ByteSpan stub, std::span<std::uint8_t> request);
Bytes EncodeReplyStub(const Operation& op, ByteSpan reply, std::int32_t result);
Status DecodeReplyStub(const Operation& op, ByteSpan stub, std::span<std::uint8_t> reply,
                       std::int32_t& result);

// The bytes of a packed record.
template <typename Record>
ByteSpan ImageOf(const Record& r) {
  return ByteSpan(reinterpret_cast<const std::uint8_t*>(&r), sizeof(Record));
}
template <typename Record>
std::span<std::uint8_t> ImageOf(Record& r) {
  return std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&r), sizeof(Record));
}

}  // namespace orvo
