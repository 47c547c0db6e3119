// Fragmentation and reassembly of calls.
#include "platform/rpc/fragments.h"

#include <algorithm>

#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {
namespace {

template <typename Encode>
std::vector<Bytes> Split(ByteSpan stub, std::uint16_t maxFrag, Encode encode) {
  const std::size_t per = StubPerFragment(maxFrag);
  std::vector<Bytes> out;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(per, stub.size() - at);
    std::uint8_t flags = 0;
    if (at == 0) flags |= kFirstFrag;
    if (at + n == stub.size()) flags |= kLastFrag;
    out.push_back(encode(flags, static_cast<std::uint32_t>(stub.size() - at), stub.subspan(at, n)));
    at += n;
  } while (at < stub.size());
  return out;
}

// Appends the fragments of one call with the 24-byte header
// vers | minor | ptype | flags | drep | frag_length | auth_length | call_id | alloc_hint | ctx | x
// where x is the opnum (request) or cancel_count and a reserved byte (response).
Bytes Joined(PduType type, std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum,
             ByteSpan stub, std::uint16_t maxFrag) {
  const std::size_t per = StubPerFragment(maxFrag);
  const std::size_t frags = stub.empty() ? 1 : (stub.size() + per - 1) / per;
  Bytes wire;
  wire.reserve(stub.size() + frags * kCallHeaderSize);
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(per, stub.size() - at);
    std::uint8_t flags = 0;
    if (at == 0) flags |= kFirstFrag;
    if (at + n == stub.size()) flags |= kLastFrag;
    PutU8(wire, 5);
    PutU8(wire, 0);
    PutU8(wire, static_cast<std::uint8_t>(type));
    PutU8(wire, flags);
    PutU32(wire, kDrep);
    PutU16(wire, static_cast<std::uint16_t>(kCallHeaderSize + n));
    PutU16(wire, 0);
    PutU32(wire, callId);
    PutU32(wire, static_cast<std::uint32_t>(stub.size() - at));
    PutU16(wire, contextId);
    PutU16(wire, opnum);  // responses: cancel_count 0, reserved 0
    PutBytes(wire, stub.subspan(at, n));
    at += n;
  } while (at < stub.size());
  return wire;
}

Status Broken(const char* why) { return Error(kProtocolError, why); }

}  // namespace

std::size_t StubPerFragment(std::uint16_t maxFrag, std::size_t headerSize) {
  const std::size_t frag = std::max<std::size_t>(maxFrag, kMinFragment);
  return (frag - headerSize) / 16 * 16;
}

std::vector<Bytes> FragmentRequest(std::uint32_t callId, std::uint16_t contextId,
                                   std::uint16_t opnum, ByteSpan stub, std::uint16_t maxFrag) {
  return Split(stub, maxFrag, [&](std::uint8_t flags, std::uint32_t hint, ByteSpan part) {
    return EncodeRequest(flags, callId, RequestBody{hint, contextId, opnum, std::nullopt, part});
  });
}

std::vector<Bytes> FragmentResponse(std::uint32_t callId, std::uint16_t contextId, ByteSpan stub,
                                    std::uint16_t maxFrag) {
  return Split(stub, maxFrag, [&](std::uint8_t flags, std::uint32_t hint, ByteSpan part) {
    return EncodeResponse(flags, callId, ResponseBody{hint, contextId, 0, part});
  });
}

Bytes RequestWire(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum,
                  ByteSpan stub, std::uint16_t maxFrag) {
  return Joined(PduType::kRequest, callId, contextId, opnum, stub, maxFrag);
}

Bytes ResponseWire(std::uint32_t callId, std::uint16_t contextId, ByteSpan stub,
                   std::uint16_t maxFrag) {
  return Joined(PduType::kResponse, callId, contextId, 0, stub, maxFrag);
}

Status Reassembler::add(const Fragment& f) {
  if (complete_) return Broken("fragment after the call completed");
  if (f.flags & kFirstFrag) {
    if (active_) return Broken("a second call interleaved with a fragmented call");
    active_ = true;
    type_ = f.type;
    callId_ = f.callId;
    contextId_ = f.contextId;
    opnum_ = f.opnum;
    stub_.clear();
    stub_.reserve(std::min<std::size_t>(f.allocHint, maxStub_));
  } else {
    if (!active_) return Broken("continuation fragment without a first fragment");
    if (f.type != type_ || f.callId != callId_ || f.contextId != contextId_ || f.opnum != opnum_)
      return Broken("fragment of another call interleaved");
  }
  if (f.stub.size() > maxStub_ - stub_.size()) return Broken("call larger than the limit");
  PutBytes(stub_, f.stub);
  if (f.flags & kLastFrag) {
    active_ = false;
    complete_ = true;
  }
  return Status::Ok();
}

Bytes Reassembler::take() {
  Bytes out = std::move(stub_);
  stub_.clear();
  complete_ = false;
  active_ = false;
  return out;
}

}  // namespace orvo::rpc
