// Fragmentation and reassembly of calls.
#include "platform/rpc/fragments.h"

#include <algorithm>

#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {
namespace {

// The 24-byte header of one fragment of a call with `n` stub bytes of `left` to send.
void PutCallHeader(Bytes& out, PduType type, std::uint8_t flags, std::uint32_t callId,
                   std::uint16_t contextId, std::uint16_t opnum, std::size_t n, std::size_t left) {
  PutU8(out, 5);
  PutU8(out, 0);
  PutU8(out, static_cast<std::uint8_t>(type));
  PutU8(out, flags);
  PutU32(out, kDrep);
  PutU16(out, static_cast<std::uint16_t>(kCallHeaderSize + n));
  PutU16(out, 0);
  PutU32(out, callId);
  PutU32(out, static_cast<std::uint32_t>(left));
  PutU16(out, contextId);
  PutU16(out, opnum);  // responses: cancel_count 0, reserved 0
}

// Calls each(flags, offset, length) for the fragments of a stub.
template <typename Each>
void ForEachFragment(std::size_t total, std::uint16_t maxFrag, Each each) {
  const std::size_t per = StubPerFragment(maxFrag);
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(per, total - at);
    std::uint8_t flags = 0;
    if (at == 0) flags |= kFirstFrag;
    if (at + n == total) flags |= kLastFrag;
    each(flags, at, n);
    at += n;
  } while (at < total);
}

template <typename Each>
void ForEachFragment(ByteSpan stub, std::uint16_t maxFrag, Each each) {
  ForEachFragment(stub.size(), maxFrag, each);
}

// Appends the fragments of one call with the 24-byte header
// vers | minor | ptype | flags | drep | frag_length | auth_length | call_id | alloc_hint | ctx | x
// where x is the opnum (request) or cancel_count and a reserved byte (response).
Bytes Joined(PduType type, std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum,
             ByteSpan stub, std::uint16_t maxFrag) {
  const std::size_t per = StubPerFragment(maxFrag);
  Bytes wire;
  wire.reserve(stub.size() + (stub.size() / per + 1) * kCallHeaderSize);
  ForEachFragment(stub, maxFrag, [&](std::uint8_t flags, std::size_t at, std::size_t n) {
    PutCallHeader(wire, type, flags, callId, contextId, opnum, n, stub.size() - at);
    PutBytes(wire, stub.subspan(at, n));
  });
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
  std::vector<Bytes> out;
  ForEachFragment(stub, maxFrag, [&](std::uint8_t flags, std::size_t at, std::size_t n) {
    const RequestBody body{static_cast<std::uint32_t>(stub.size() - at), contextId, opnum,
                           std::nullopt, stub.subspan(at, n)};
    out.push_back(EncodeRequest(flags, callId, body));
  });
  return out;
}

std::vector<Bytes> FragmentResponse(std::uint32_t callId, std::uint16_t contextId, ByteSpan stub,
                                    std::uint16_t maxFrag) {
  std::vector<Bytes> out;
  ForEachFragment(stub, maxFrag, [&](std::uint8_t flags, std::size_t at, std::size_t n) {
    const ResponseBody body{static_cast<std::uint32_t>(stub.size() - at), contextId, 0,
                            stub.subspan(at, n)};
    out.push_back(EncodeResponse(flags, callId, body));
  });
  return out;
}

Bytes RequestWire(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum, ByteSpan stub,
                  std::uint16_t maxFrag) {
  return Joined(PduType::kRequest, callId, contextId, opnum, stub, maxFrag);
}

void RequestParts(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum, ByteSpan stub,
                  std::uint16_t maxFrag, Bytes& headers, std::vector<ByteSpan>& parts) {
  const ByteSpan one[] = {stub};
  RequestParts(callId, contextId, opnum, std::span<const ByteSpan>(one), maxFrag, headers, parts);
}

void RequestParts(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum,
                  std::span<const ByteSpan> stub, std::uint16_t maxFrag, Bytes& headers,
                  std::vector<ByteSpan>& parts) {
  std::size_t total = 0;
  for (ByteSpan piece : stub) total += piece.size();
  const std::size_t frags = total / StubPerFragment(maxFrag) + 1;
  headers.clear();
  headers.reserve(frags * kCallHeaderSize);  // no reallocation: the parts point into it
  parts.clear();
  std::size_t piece = 0, offset = 0;  // the next stub byte to place
  ForEachFragment(total, maxFrag, [&](std::uint8_t flags, std::size_t at, std::size_t n) {
    const std::size_t h = headers.size();
    PutCallHeader(headers, PduType::kRequest, flags, callId, contextId, opnum, n, total - at);
    parts.push_back(ByteSpan(headers.data() + h, kCallHeaderSize));
    while (n > 0) {  // the stub bytes of this fragment, maybe from several pieces
      const std::size_t k = std::min(n, stub[piece].size() - offset);
      if (k > 0) parts.push_back(stub[piece].subspan(offset, k));
      n -= k;
      offset += k;
      if (offset == stub[piece].size()) {
        ++piece;
        offset = 0;
      }
    }
  });
}

Bytes ResponseWire(std::uint32_t callId, std::uint16_t contextId, ByteSpan stub,
                   std::uint16_t maxFrag) {
  return Joined(PduType::kResponse, callId, contextId, 0, stub, maxFrag);
}

Status Reassembler::add(const Fragment& f, bool keep) {
  if (complete_) return Broken("fragment after the call completed");
  if (f.flags & kFirstFrag) {
    if (active_) return Broken("a second call interleaved with a fragmented call");
    active_ = true;
    type_ = f.type;
    callId_ = f.callId;
    contextId_ = f.contextId;
    opnum_ = f.opnum;
    size_ = 0;
    stub_.clear();
    // The hint only sizes the first allocation, and never beyond a few records' worth.
    constexpr std::size_t kReserveCap = 256 * 1024;
    const std::size_t want = std::min<std::size_t>({f.allocHint, maxStub_, kReserveCap});
    if (keep && stub_.capacity() < want) stub_.reserve(want);
  } else {
    if (!active_) return Broken("continuation fragment without a first fragment");
    if (f.type != type_ || f.callId != callId_ || f.contextId != contextId_ || f.opnum != opnum_)
      return Broken("fragment of another call interleaved");
  }
  if (f.stub.size() > maxStub_ - size_) return Broken("call larger than the limit");
  size_ += f.stub.size();
  if (keep) PutBytes(stub_, f.stub);
  if (f.flags & kLastFrag) {
    active_ = false;
    complete_ = true;
  }
  return Status::Ok();
}

Bytes Reassembler::take() {
  Bytes out = std::move(stub_);
  stub_.clear();
  size_ = 0;
  complete_ = false;
  active_ = false;
  return out;
}

void Reassembler::reset() {
  // A buffer the size of a usual record is kept for the next call; a rare huge one is not.
  constexpr std::size_t kKeepCap = 256 * 1024;
  if (stub_.capacity() > kKeepCap) Bytes().swap(stub_);
  stub_.clear();
  size_ = 0;
  complete_ = false;
  active_ = false;
}

}  // namespace orvo::rpc
