// Encoding and decoding of connection-oriented PDUs.
#include "platform/rpc/pdu.h"

namespace orvo::rpc {
namespace {

// Builds PDUs as flat byte strings and parses them back. Each encoder writes the common header
// with a zero length, appends its body in wire order and ends with Finish, which stores the total
// size, so nothing may be appended after that. Each decoder starts with BodyReader, which accepts
// a buffer only if its header parses and its length field equals the buffer's size, and then reads
// the fields in the order the encoder put them. A failed read yields nullopt, never a half-filled
// body.
constexpr std::size_t kBindFixed = kHeaderSize + 12;              // sizes, group, n_ctx, pad
constexpr std::size_t kContextFixed = 2 + 1 + 1 + 20;             // id, n_syn, pad, abstract
constexpr std::size_t kSyntaxSize = 20;                           // uuid + version
// With no secondary address the body reaches offset 26, two pad bytes bring it to 28, and the
// result count with its padding ends at 32.
constexpr std::size_t kBindAckMin = kHeaderSize + 8 + 2 + 2 + 4;  // + pad + n_results + pad
constexpr std::size_t kBindNakMin = kHeaderSize + 2;
constexpr std::size_t kBindNakSize = 24;

void PutHeader(Bytes& out, PduType type, std::uint8_t flags, std::uint32_t callId) {
  PutU8(out, 5);
  PutU8(out, 0);
  PutU8(out, static_cast<std::uint8_t>(type));
  PutU8(out, flags);
  PutU32(out, kDrep);
  PutU16(out, 0);  // frag_length, set by Finish
  PutU16(out, 0);
  PutU32(out, callId);
}

Bytes Finish(Bytes pdu) {
  // Offset 8 is where PutHeader left the zero length: four single bytes and the four of drep come
  // before it. The field has 16 bits, so callers must keep a PDU within 65535 bytes.
  StoreU16(pdu.data() + 8, static_cast<std::uint16_t>(pdu.size()));
  return pdu;
}

void PutSyntax(Bytes& out, const SyntaxId& s) {
  s.uuid.Put(out);
  PutU16(out, s.major);
  PutU16(out, s.minor);
}

bool ReadSyntax(Reader& in, SyntaxId& s) {
  return s.uuid.Read(in) && in.U16(s.major) && in.U16(s.minor);
}

// The header and a reader positioned after it, once the PDU is as long as it says.
struct Body {
  PduHeader h;
  Reader in;
};

// The exact match refuses trailing bytes too, so a caller reading a stream must first cut it into
// single PDUs by fragLength.
std::optional<Body> BodyReader(ByteSpan pdu) {
  auto h = ParseHeader(pdu);
  if (!h || h->fragLength != pdu.size()) return std::nullopt;
  Body b{*h, Reader(pdu)};
  b.in.Skip(kHeaderSize);
  return b;
}

// Runs on the raw byte before ParseHeader stores it as a PduType, so a parsed header holds one of
// the listed types. A new type must be added here or its PDUs are refused.
bool KnownType(std::uint8_t t) {
  switch (static_cast<PduType>(t)) {
    case PduType::kRequest:
    case PduType::kResponse:
    case PduType::kFault:
    case PduType::kBind:
    case PduType::kBindAck:
    case PduType::kBindNak:
    case PduType::kAlterContext:
    case PduType::kAlterContextResp:
    case PduType::kShutdown:
    case PduType::kCoCancel:
    case PduType::kOrphaned:
      return true;
  }
  return false;
}

}  // namespace

// A lower bound that needs only the type and flags, so ParseHeader can reject an impossible length
// before the body is looked at.
std::size_t MinimumLength(PduType type, std::uint8_t flags) {
  switch (type) {
    case PduType::kRequest:
      return kCallHeaderSize + ((flags & kObjectUuid) ? 16 : 0);
    case PduType::kResponse:
      return kCallHeaderSize;
    case PduType::kFault:
      return kFaultSize;
    case PduType::kBind:
    case PduType::kAlterContext:
      return kBindFixed;
    case PduType::kBindAck:
    case PduType::kAlterContextResp:
      return kBindAckMin;
    case PduType::kBindNak:
      return kBindNakMin;
    default:
      return kHeaderSize;
  }
}

// Reads only the header's own bytes, so it also works on a buffer that holds no body yet;
// comparing fragLength with the buffer is left to BodyReader.
std::optional<PduHeader> ParseHeader(ByteSpan pdu) {
  Reader in(pdu);
  PduHeader h;
  std::uint8_t type = 0;
  if (!in.U8(h.version) || !in.U8(h.minor) || !in.U8(type) || !in.U8(h.flags) || !in.U32(h.drep) ||
      !in.U16(h.fragLength) || !in.U16(h.authLength) || !in.U32(h.callId))
    return std::nullopt;
  // The minor version is stored but not tested. Another data representation is refused because the
  // decoders convert nothing.
  if (h.version != 5 || h.drep != kDrep || !KnownType(type)) return std::nullopt;
  h.type = static_cast<PduType>(type);
  if (h.fragLength < MinimumLength(h.type, h.flags)) return std::nullopt;
  return h;
}

Bytes EncodeBind(PduType type, std::uint32_t callId, const BindBody& b) {
  Bytes out;
  PutHeader(out, type, kWholePdu, callId);
  PutU16(out, b.maxXmit);
  PutU16(out, b.maxRecv);
  PutU32(out, b.assocGroup);
  // The count is a single byte, as is the transfer count below, so callers must keep both lists
  // within 255 entries.
  PutU8(out, static_cast<std::uint8_t>(b.contexts.size()));
  PutZeros(out, 3);
  // An element takes 24 bytes plus 20 for each transfer syntax: one context with one transfer adds
  // 44 to the 28 before it, a 72-byte PDU.
  for (const ContextElement& c : b.contexts) {
    PutU16(out, c.contextId);
    PutU8(out, static_cast<std::uint8_t>(c.transfers.size()));
    PutU8(out, 0);
    PutSyntax(out, c.abstract);
    for (const SyntaxId& t : c.transfers) PutSyntax(out, t);
  }
  return Finish(std::move(out));
}

Bytes EncodeBindAck(PduType type, std::uint32_t callId, const BindAckBody& b) {
  Bytes out;
  PutHeader(out, type, kWholePdu, callId);
  PutU16(out, b.maxXmit);
  PutU16(out, b.maxRecv);
  PutU32(out, b.assocGroup);
  if (b.secondaryAddress.empty()) {
    PutU16(out, 0);
  } else {
    // The length counts the terminating zero, so "135" is sent as 4; an empty address is sent as 0
    // with no terminator.
    PutU16(out, static_cast<std::uint16_t>(b.secondaryAddress.size() + 1));
    PutBytes(out, ByteSpan(reinterpret_cast<const std::uint8_t*>(b.secondaryAddress.data()),
                           b.secondaryAddress.size()));
    PutU8(out, 0);
  }
  // Alignment counts from the start of the PDU. After "135" the size is 30, giving 2 pad bytes;
  // the outer remainder turns a pad of 4 into 0 when the size is already aligned.
  PutZeros(out, (4 - out.size() % 4) % 4);
  PutU8(out, static_cast<std::uint8_t>(b.results.size()));
  PutZeros(out, 3);
  for (const ContextResult& r : b.results) {
    PutU16(out, r.result);
    PutU16(out, r.reason);
    PutSyntax(out, r.transfer);
  }
  return Finish(std::move(out));
}

Bytes EncodeBindNak(std::uint32_t callId, std::uint16_t reason) {
  Bytes out;
  PutHeader(out, PduType::kBindNak, kWholePdu, callId);
  PutU16(out, reason);
  PutU8(out, 1);  // one supported protocol version: 5.0
  PutU8(out, 5);
  PutU8(out, 0);
  // The fields end at 21 bytes, so three zeros follow.
  PutZeros(out, kBindNakSize - out.size());
  return Finish(std::move(out));
}

Bytes EncodeRequest(std::uint8_t flags, std::uint32_t callId, const RequestBody& b) {
  Bytes out;
  // The flag must agree with the body whatever the caller passed: DecodeRequest goes by it alone,
  // and a mismatch would shift the stub by the 16 UUID bytes.
  if (b.object)
    flags |= kObjectUuid;
  else
    flags &= static_cast<std::uint8_t>(~kObjectUuid);
  PutHeader(out, PduType::kRequest, flags, callId);
  PutU32(out, b.allocHint);
  PutU16(out, b.contextId);
  PutU16(out, b.opnum);
  if (b.object) b.object->Put(out);
  PutBytes(out, b.stub);
  return Finish(std::move(out));
}

Bytes EncodeResponse(std::uint8_t flags, std::uint32_t callId, const ResponseBody& b) {
  Bytes out;
  PutHeader(out, PduType::kResponse, flags, callId);
  PutU32(out, b.allocHint);
  PutU16(out, b.contextId);
  PutU8(out, b.cancelCount);
  PutU8(out, 0);
  PutBytes(out, b.stub);
  return Finish(std::move(out));
}

Bytes EncodeFault(std::uint8_t flags, std::uint32_t callId, const FaultBody& b) {
  Bytes out;
  PutHeader(out, PduType::kFault, flags, callId);
  PutU32(out, b.allocHint);
  PutU16(out, b.contextId);
  PutU8(out, b.cancelCount);
  PutU8(out, 0);
  PutU32(out, b.status);
  PutU32(out, 0);
  return Finish(std::move(out));
}

Bytes EncodeShutdown(std::uint32_t callId) {
  Bytes out;
  PutHeader(out, PduType::kShutdown, kWholePdu, callId);
  return Finish(std::move(out));
}

std::optional<BindBody> DecodeBind(ByteSpan pdu) {
  auto body = BodyReader(pdu);
  if (!body) return std::nullopt;
  Reader& in = body->in;
  BindBody b;
  std::uint8_t n = 0;
  if (!in.U16(b.maxXmit) || !in.U16(b.maxRecv) || !in.U32(b.assocGroup) || !in.U8(n) || !in.Skip(3))
    return std::nullopt;
  for (int i = 0; i < n; ++i) {
    ContextElement c;
    std::uint8_t nSyn = 0, pad = 0;
    // The sizes are checked before the resize, so a count cannot claim more than the buffer holds:
    // nSyn of 3 needs 60 bytes after the abstract syntax.
    if (in.remaining() < kContextFixed || !in.U16(c.contextId) || !in.U8(nSyn) || !in.U8(pad) ||
        !ReadSyntax(in, c.abstract) || in.remaining() < nSyn * kSyntaxSize)
      return std::nullopt;
    c.transfers.resize(nSyn);
    for (SyntaxId& t : c.transfers)
      if (!ReadSyntax(in, t)) return std::nullopt;
    b.contexts.push_back(std::move(c));
  }
  return b;
}

std::optional<BindAckBody> DecodeBindAck(ByteSpan pdu) {
  auto body = BodyReader(pdu);
  if (!body) return std::nullopt;
  Reader& in = body->in;
  BindAckBody b;
  std::uint16_t secLen = 0;
  if (!in.U16(b.maxXmit) || !in.U16(b.maxRecv) || !in.U32(b.assocGroup) || !in.U16(secLen))
    return std::nullopt;
  ByteSpan sec = in.Take(secLen);
  if (!in.ok()) return std::nullopt;
  if (!sec.empty()) {
    // The text ends at the first zero byte, or at the field's end if it has none.
    std::size_t len = 0;
    while (len < sec.size() && sec[len] != 0) ++len;
    b.secondaryAddress.assign(reinterpret_cast<const char*>(sec.data()), len);
  }
  std::uint8_t n = 0;
  // The reader spans the whole PDU, header included, so this skips the same padding EncodeBindAck
  // wrote. The results, 24 bytes each, must all be present before the vector is sized.
  if (!in.AlignFrom(0, 4) || !in.U8(n) || !in.Skip(3) ||
      in.remaining() < static_cast<std::size_t>(n) * (4 + kSyntaxSize))
    return std::nullopt;
  b.results.resize(n);
  for (ContextResult& r : b.results)
    if (!in.U16(r.result) || !in.U16(r.reason) || !ReadSyntax(in, r.transfer)) return std::nullopt;
  return b;
}

std::optional<std::uint16_t> DecodeBindNak(ByteSpan pdu) {
  // Only the reason is read, so a nak without the version list, down to kBindNakMin, still
  // decodes.
  auto body = BodyReader(pdu);
  std::uint16_t reason = 0;
  if (!body || !body->in.U16(reason)) return std::nullopt;
  return reason;
}

std::optional<RequestBody> DecodeRequest(ByteSpan pdu) {
  auto body = BodyReader(pdu);
  if (!body || body->h.authLength != 0) return std::nullopt;  // no authentication here
  Reader& in = body->in;
  RequestBody b;
  if (!in.U32(b.allocHint) || !in.U16(b.contextId) || !in.U16(b.opnum)) return std::nullopt;
  if (body->h.flags & kObjectUuid) {
    Uuid u;
    if (!u.Read(in)) return std::nullopt;
    b.object = u;
  }
  // All that is left is stub; none left is a valid empty stub.
  b.stub = in.Take(in.remaining());
  return b;
}

std::optional<ResponseBody> DecodeResponse(ByteSpan pdu) {
  auto body = BodyReader(pdu);
  // An authentication verifier would sit at the tail, where the Take below would hand it over as
  // stub bytes.
  if (!body || body->h.authLength != 0) return std::nullopt;
  Reader& in = body->in;
  ResponseBody b;
  std::uint8_t pad = 0;
  if (!in.U32(b.allocHint) || !in.U16(b.contextId) || !in.U8(b.cancelCount) || !in.U8(pad))
    return std::nullopt;
  b.stub = in.Take(in.remaining());
  return b;
}

// Whatever follows the status is ignored, including the zero word EncodeFault ends with.
std::optional<FaultBody> DecodeFault(ByteSpan pdu) {
  auto body = BodyReader(pdu);
  if (!body) return std::nullopt;
  Reader& in = body->in;
  FaultBody b;
  std::uint8_t pad = 0;
  if (!in.U32(b.allocHint) || !in.U16(b.contextId) || !in.U8(b.cancelCount) || !in.U8(pad) ||
      !in.U32(b.status))
    return std::nullopt;
  return b;
}

}  // namespace orvo::rpc
