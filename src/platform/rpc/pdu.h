// Connection-oriented DCE/RPC PDUs (version 5.0, little-endian, ASCII, IEEE drep).
//
// Every PDU:  header(16) = vers u8 | minor u8 | ptype u8 | flags u8 | drep[4] | frag_length u16
//                          | auth_length u16 | call_id u32
// bind/alter:     max_xmit u16 | max_recv u16 | assoc u32 | n_ctx u8 | pad[3] | ctx...
//   ctx:          id u16 | n_syn u8 | pad u8 | abstract(uuid16, ver u16 u16) | syn(uuid16, ver
//   u32)...
// bind_ack/resp:  max_xmit u16 | max_recv u16 | assoc u32 | sec_len u16 | sec[sec_len] | pad to 4
//                 | n_results u8 | pad[3] | (result u16 | reason u16 | syntax(20))...
// bind_nak:       reason u16 | n_versions u8 | (major u8 | minor u8)... padded to 24
// request:        alloc_hint u32 | ctx u16 | opnum u16 | [object uuid16] | stub
// response:       alloc_hint u32 | ctx u16 | cancel_count u8 | pad u8 | stub
// fault:          alloc_hint u32 | ctx u16 | cancel_count u8 | pad u8 | status u32 | pad u32
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/coding.h"
#include "platform/rpc/uuid.h"

namespace orvo::rpc {

enum class PduType : std::uint8_t {
  kRequest = 0,
  kResponse = 2,
  kFault = 3,
  kBind = 11,
  kBindAck = 12,
  kBindNak = 13,
  kAlterContext = 14,
  kAlterContextResp = 15,
  kShutdown = 17,
  kCoCancel = 18,
  kOrphaned = 19,
};

enum PfcFlag : std::uint8_t {
  kFirstFrag = 0x01,
  kLastFrag = 0x02,
  kPendingCancel = 0x04,
  kConcMpx = 0x10,
  kDidNotExecute = 0x20,
  kMaybe = 0x40,
  kObjectUuid = 0x80,
  kWholePdu = kFirstFrag | kLastFrag,
};

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kCallHeaderSize = kHeaderSize + 8;  // request, response
inline constexpr std::size_t kFaultSize = kHeaderSize + 16;
inline constexpr std::uint32_t kDrep = 0x00000010;   // 10 00 00 00
inline constexpr std::uint16_t kMinFragment = 1432;  // every receiver takes it
inline constexpr std::uint16_t kTcpFragment = 5840;  // default over TCP
inline constexpr std::uint32_t kFaultAllocHint = 24;

struct PduHeader {
  std::uint8_t version = 5;
  std::uint8_t minor = 0;
  PduType type = PduType::kRequest;
  std::uint8_t flags = kWholePdu;
  std::uint32_t drep = kDrep;
  std::uint16_t fragLength = 0;
  std::uint16_t authLength = 0;
  std::uint32_t callId = 0;
};

// Reads and checks the 16-byte header: version 5, our drep, a known PDU type, and a
// fragment length no shorter than the type's fixed part. The minor version is left to the
// caller (a bind with another minor gets a bind_nak).
std::optional<PduHeader> ParseHeader(ByteSpan pdu);

// Shortest well-formed PDU of each type.
std::size_t MinimumLength(PduType type, std::uint8_t flags);

struct ContextElement {
  std::uint16_t contextId = 0;
  SyntaxId abstract;
  std::vector<SyntaxId> transfers;
};

struct BindBody {  // bind and alter_context
  std::uint16_t maxXmit = kTcpFragment;
  std::uint16_t maxRecv = kTcpFragment;
  std::uint32_t assocGroup = 0;
  std::vector<ContextElement> contexts;
};

enum ContextResultCode : std::uint16_t {
  kAccepted = 0,
  kUserRejection = 1,
  kProviderRejection = 2,
  kNegotiateAck = 3,
};
enum ProviderReason : std::uint16_t {
  kReasonNotSpecified = 0,
  kAbstractSyntaxNotSupported = 1,
  kTransferSyntaxesNotSupported = 2,
  kLocalLimitExceeded = 3,
};

struct ContextResult {
  std::uint16_t result = kAccepted;
  std::uint16_t reason = 0;
  SyntaxId transfer;  // zeros unless accepted
};

struct BindAckBody {  // bind_ack and alter_context_resp
  std::uint16_t maxXmit = kTcpFragment;
  std::uint16_t maxRecv = kTcpFragment;
  std::uint32_t assocGroup = 0;
  std::string secondaryAddress;  // without its NUL; empty = none
  std::vector<ContextResult> results;
};

enum BindNakReason : std::uint16_t {
  kNakNotSpecified = 0,
  kNakTemporaryCongestion = 1,
  kNakLocalLimitExceeded = 2,
  kNakProtocolVersionNotSupported = 4,
  kNakAuthTypeNotRecognised = 8,
  kNakInvalidChecksum = 9,
};

struct RequestBody {
  std::uint32_t allocHint = 0;
  std::uint16_t contextId = 0;
  std::uint16_t opnum = 0;
  std::optional<Uuid> object;
  ByteSpan stub;  // points into the PDU
};

struct ResponseBody {
  std::uint32_t allocHint = 0;
  std::uint16_t contextId = 0;
  std::uint8_t cancelCount = 0;
  ByteSpan stub;  // points into the PDU
};

struct FaultBody {
  std::uint32_t allocHint = kFaultAllocHint;
  std::uint16_t contextId = 0;
  std::uint8_t cancelCount = 0;
  std::uint32_t status = 0;
};

// Encoders: each returns a whole PDU with frag_length filled in.
Bytes EncodeBind(PduType type, std::uint32_t callId, const BindBody& body);
Bytes EncodeBindAck(PduType type, std::uint32_t callId, const BindAckBody& body);
Bytes EncodeBindNak(std::uint32_t callId, std::uint16_t reason);
Bytes EncodeRequest(std::uint8_t flags, std::uint32_t callId, const RequestBody& body);
Bytes EncodeResponse(std::uint8_t flags, std::uint32_t callId, const ResponseBody& body);
Bytes EncodeFault(std::uint8_t flags, std::uint32_t callId, const FaultBody& body);
Bytes EncodeShutdown(std::uint32_t callId);

// Decoders take a whole PDU whose header ParseHeader accepted. They fail on any count or
// length that does not fit the PDU.
std::optional<BindBody> DecodeBind(ByteSpan pdu);
std::optional<BindAckBody> DecodeBindAck(ByteSpan pdu);
std::optional<std::uint16_t> DecodeBindNak(ByteSpan pdu);
std::optional<RequestBody> DecodeRequest(ByteSpan pdu);
std::optional<ResponseBody> DecodeResponse(ByteSpan pdu);
std::optional<FaultBody> DecodeFault(ByteSpan pdu);

}  // namespace orvo::rpc
