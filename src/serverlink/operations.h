// The Orvo interface and its operations, written once in ORVO_OPERATIONS: opnum,
// name, the form of the call and its records. From that list come the interface both sides
// implement (OrvoOperations), the table the stub coding reads (Operations(): the structure
// each request and reply carries, whether the reply ends with a long result, whether callers
// cover the call with the please-wait box), the till's client stub (OrvoClientStub), the
// server skeleton (ServeOrvo) and the tests' FakeServer. Adding an operation is one line
// here and its handler in the shop.
//
// Stub grammar:  request = [request structure]
//                reply   = [reply structure] [align(4) int32 result]
// Operations 0-3 have an [out] reference only, 4-6 one [in,out] reference (the same
// structure both ways), 7-10 an [in] record by value and a long result. Operations from 11
// on are this server's own (for tills that sell while it is away; 13 forwards a sale made
// offline and answers as 9/10 do): a server without them
// answers them with an operation-range fault. Rows are only ever added, never changed.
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

struct ItemLookupRequest;
struct ItemRecord;
struct CustomerLookupRequest;
struct CustomerRecord;
struct ParametersRecord;
struct PictureChunk;
struct ButtonPage;
struct TransactionRecord;
struct CataloguePage;
struct OperatorLogon;
struct ForwardedSale;
using CustomerNumberText = std::array<char, 40>;

// X(opnum, enumerator, method, form, request record, reply record, name, please-wait).
// Forms: Out      Status method(Reply& out)                      [out] reference only
//        InOut    Status method(const Request& req, Reply& out)  [in] and [out] references
//        Both     Status method(Reply& io)                       one [in,out] reference
//        Returns  Status method(const Request& rec, int32& r)    [in] record, long result
#define ORVO_OPERATIONS(X)                                                                       \
  X(0, kItemLookup, itemLookup, InOut, ItemLookupRequest, ItemRecord, "item lookup", true)       \
  X(1, kCustomerLookup, customerLookup, InOut, CustomerLookupRequest, CustomerRecord,            \
    "customer lookup", true)                                                                     \
  X(2, kGetParameters, getParameters, Out, void, ParametersRecord, "get parameters", false)      \
  X(3, kNextCustomerNumber, nextCustomerNumber, Out, void, CustomerNumberText,                   \
    "next customer number", false)                                                               \
  X(4, kPictureChunk, pictureChunk, Both, PictureChunk, PictureChunk, "picture chunk", false)    \
  X(5, kFirstButtonPage, firstButtonPage, Both, ButtonPage, ButtonPage, "first button page",     \
    false)                                                                                       \
  X(6, kNextButtonPage, nextButtonPage, Both, ButtonPage, ButtonPage, "next button page", false) \
  X(7, kAddCustomer, addCustomer, Returns, CustomerRecord, void, "add customer", true)           \
  X(8, kAmendCustomer, amendCustomer, Returns, CustomerRecord, void, "amend customer", true)     \
  X(9, kCommitSale, commitSale, Returns, TransactionRecord, void, "commit sale", true)           \
  X(10, kCommitRefund, commitRefund, Returns, TransactionRecord, void, "commit refund", true)    \
  X(11, kCataloguePage, cataloguePage, Both, CataloguePage, CataloguePage, "catalogue page",     \
    false)                                                                                       \
  X(12, kOperatorLogon, operatorLogon, Out, void, OperatorLogon, "operator logon", false)        \
  X(13, kForwardSale, forwardSale, Returns, ForwardedSale, void, "forward sale", false)

// The signature of an operation's method, by its form.
#define ORVO_SIGNATURE_Out(method, Request, Reply) Status method(Reply& out)
#define ORVO_SIGNATURE_InOut(method, Request, Reply) Status method(const Request& req, Reply& out)
#define ORVO_SIGNATURE_Both(method, Request, Reply) Status method(Reply& io)
#define ORVO_SIGNATURE_Returns(method, Request, Reply) \
  Status method(const Request& rec, std::int32_t& result)
#define ORVO_SIGNATURE(form, method, Request, Reply) ORVO_SIGNATURE_##form(method, Request, Reply)

// Declares every operation as an override, in a class that implements them all.
#define ORVO_DECLARE_OVERRIDE(n, e, method, form, Request, Reply, name, wait) \
  ORVO_SIGNATURE(form, method, Request, Reply) override;
#define ORVO_OPERATION_OVERRIDES ORVO_OPERATIONS(ORVO_DECLARE_OVERRIDE)

enum class Op : std::uint16_t {
#define ORVO_ENUMERATOR(n, e, method, form, Request, Reply, name, wait) e = n,
  ORVO_OPERATIONS(ORVO_ENUMERATOR)
#undef ORVO_ENUMERATOR
};
#define ORVO_COUNT(n, e, method, form, Request, Reply, name, wait) +1
inline constexpr std::uint16_t kOperationCount = 0 ORVO_OPERATIONS(ORVO_COUNT);
// The operations every Orvo server answers; the others only this program's server.
inline constexpr std::uint16_t kBaseOperationCount = 11;
#undef ORVO_COUNT

// The operations with records in and out: what the till calls (through the client
// stub, or a fake in tests) and what a server answers (behind the skeleton). A failed call
// returns Status::Rpc with the Windows RPC status code; a refusal by the server is not a
// failure (the int32 result carries it).
class OrvoOperations {
 public:
  virtual ~OrvoOperations() = default;
#define ORVO_DECLARE_PURE(n, e, method, form, Request, Reply, name, wait) \
  virtual ORVO_SIGNATURE(form, method, Request, Reply) = 0;
  ORVO_OPERATIONS(ORVO_DECLARE_PURE)
#undef ORVO_DECLARE_PURE
};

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
