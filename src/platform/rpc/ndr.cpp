// NDR structure marshalling from member tables.
#include "platform/rpc/ndr.h"

#include <algorithm>
#include <cstring>

namespace orvo::rpc {
namespace {

std::size_t Pad(std::size_t pos, std::size_t alignment) {
  return alignment <= 1 ? 0 : (alignment - pos % alignment) % alignment;
}

}  // namespace

std::size_t NdrAlignment(NdrLayout layout) {
  std::size_t a = 1;
  for (const NdrMember& m : layout)
    if (m.count > 0) a = std::max(a, NdrSize(m.type));
  return a;
}

std::size_t NdrWireSize(NdrLayout layout, std::size_t start) {
  std::size_t pos = start + Pad(start, NdrAlignment(layout));
  for (const NdrMember& m : layout) {
    if (m.count == 0) continue;
    pos += Pad(pos, NdrSize(m.type)) + NdrSize(m.type) * m.count;
  }
  return pos - start;
}

void NdrWriter::Align(std::size_t alignment) { PutZeros(out_, Pad(position(), alignment)); }

void NdrWriter::Struct(NdrLayout layout, ByteSpan packed) {
  // Sized once; padding stays zero and each member is copied to its aligned place.
  std::size_t pos = position();
  const std::size_t start = out_.size();
  out_.resize(start + NdrWireSize(layout, pos), 0);
  pos += Pad(pos, NdrAlignment(layout));
  std::size_t at = 0;
  for (const NdrMember& m : layout) {
    if (m.count == 0) continue;
    const std::size_t n = NdrSize(m.type) * m.count;
    pos += Pad(pos, NdrSize(m.type));
    // A short image is a caller bug; its members stay zero rather than read past it.
    if (at + n <= packed.size()) std::memcpy(out_.data() + origin_ + pos, packed.data() + at, n);
    pos += n;
    at += n;
  }
}

void NdrWriter::Int32(std::int32_t v) {
  Align(4);
  PutU32(out_, static_cast<std::uint32_t>(v));
}

bool NdrReader::Struct(NdrLayout layout, std::span<std::uint8_t> packed) {
  if (PackedSize(layout) != packed.size()) return false;
  if (!Align(NdrAlignment(layout))) return false;
  std::size_t at = 0;
  for (const NdrMember& m : layout) {
    if (m.count == 0) continue;
    const std::size_t n = NdrSize(m.type) * m.count;
    if (!Align(NdrSize(m.type)) || !in_.Copy(packed.data() + at, n)) return false;
    at += n;
  }
  return true;
}

bool NdrReader::Int32(std::int32_t& v) {
  std::uint32_t u = 0;
  if (!Align(4) || !in_.U32(u)) return false;
  v = static_cast<std::int32_t>(u);
  return true;
}

}  // namespace orvo::rpc
