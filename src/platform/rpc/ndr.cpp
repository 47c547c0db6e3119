// NDR structure marshalling from member tables.
#include "platform/rpc/ndr.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace orvo::rpc {
namespace {

// Alignments are powers of two.
std::size_t Pad(std::size_t pos, std::size_t alignment) {
  return alignment <= 1 ? 0 : (0 - pos) & (alignment - 1);
}

// Calls run(packedOffset, wireOffset, length) for each stretch of members that lie back to
// back on the wire as they do in the record, wire offsets counted from the structure's
// aligned start (where they do not depend on the stub position, since every member's
// alignment divides the structure's). Returns the structure's wire size from that start.
template <typename Run>
std::size_t ForEachRun(NdrLayout layout, Run run) {
  std::size_t wire = 0, packed = 0;
  std::size_t runPacked = 0, runWire = 0, runLength = 0;
  for (const NdrMember& m : layout) {
    if (m.count == 0) continue;
    const std::size_t size = NdrSize(m.type);
    const std::size_t n = size * m.count;
    wire += Pad(wire, size);
    if (runLength > 0 && runWire + runLength == wire) {
      runLength += n;
    } else {
      if (runLength > 0) run(runPacked, runWire, runLength);
      runPacked = packed;
      runWire = wire;
      runLength = n;
    }
    wire += n;
    packed += n;
  }
  if (runLength > 0) run(runPacked, runWire, runLength);
  return wire;
}

std::size_t BodySize(NdrLayout layout) {
  return ForEachRun(layout, [](std::size_t, std::size_t, std::size_t) {});
}

struct Run {
  std::size_t packed, wire, length;
};

// A layout worked out once: its alignment, sizes and the stretches to copy.
struct Plan {
  std::vector<NdrMember> members;
  std::size_t alignment = 1, packedSize = 0, bodySize = 0;
  std::vector<Run> runs;
};

bool SameMembers(const std::vector<NdrMember>& a, NdrLayout b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](NdrMember x, NdrMember y) {
           return x.type == y.type && x.count == y.count;
         });
}

// Each thread keeps the plans of the few member tables it marshals (no lock); a table is
// known by its members, not by where it lies.
const Plan& PlanOf(NdrLayout layout) {
  thread_local std::vector<std::unique_ptr<Plan>> plans;
  // The static tables come back at the same address: that is checked first, the members
  // after (a table at a reused address may hold other members).
  thread_local const NdrMember* lastTable = nullptr;
  thread_local const Plan* lastPlan = nullptr;
  if (lastPlan && layout.data() == lastTable && SameMembers(lastPlan->members, layout))
    return *lastPlan;
  for (const auto& p : plans)
    if (SameMembers(p->members, layout)) {
      lastTable = layout.data();
      lastPlan = p.get();
      return *p;
    }
  if (plans.size() >= 64) plans.erase(plans.begin());  // only ever reached by fuzzed tables
  auto p = std::make_unique<Plan>();
  p->members.assign(layout.begin(), layout.end());
  p->alignment = NdrAlignment(layout);
  p->packedSize = PackedSize(layout);
  p->bodySize = ForEachRun(layout, [&](std::size_t from, std::size_t to, std::size_t n) {
    p->runs.push_back({from, to, n});
  });
  lastTable = layout.data();
  lastPlan = p.get();
  plans.push_back(std::move(p));
  return *plans.back();
}

}  // namespace

std::size_t NdrAlignment(NdrLayout layout) {
  std::size_t a = 1;
  for (const NdrMember& m : layout)
    if (m.count > 0) a = std::max(a, NdrSize(m.type));
  return a;
}

std::size_t NdrWireSize(NdrLayout layout, std::size_t start) {
  return Pad(start, NdrAlignment(layout)) + BodySize(layout);
}

bool NdrPieces(NdrLayout layout, ByteSpan packed, std::vector<ByteSpan>& pieces) {
  static constexpr std::uint8_t kZeros[16] = {};
  const Plan& plan = PlanOf(layout);
  if (plan.packedSize != packed.size()) return false;
  const std::size_t before = pieces.size();
  std::size_t pos = 0;
  for (const Run& r : plan.runs) {
    if (r.wire - pos > sizeof kZeros) {  // padding never exceeds an alignment
      pieces.resize(before);
      return false;
    }
    if (r.wire > pos) pieces.push_back(ByteSpan(kZeros, r.wire - pos));
    pieces.push_back(packed.subspan(r.packed, r.length));
    pos = r.wire + r.length;
  }
  return true;
}

void NdrWriter::Align(std::size_t alignment) { PutZeros(out_, Pad(position(), alignment)); }

void NdrWriter::Struct(NdrLayout layout, ByteSpan packed) {
  // The stretches of members in wire order, each after the zeros that align it.
  const Plan& plan = PlanOf(layout);
  Align(plan.alignment);
  const std::size_t base = out_.size();
  out_.reserve(base + plan.bodySize);
  for (const Run& r : plan.runs) {
    PutZeros(out_, base + r.wire - out_.size());
    // A short image is a caller bug; its members go out as zeros rather than read past it.
    if (r.packed + r.length <= packed.size())
      PutBytes(out_, packed.subspan(r.packed, r.length));
    else
      PutZeros(out_, r.length);
  }
}

void NdrWriter::Int32(std::int32_t v) {
  Align(4);
  PutU32(out_, static_cast<std::uint32_t>(v));
}

bool NdrReader::Struct(NdrLayout layout, std::span<std::uint8_t> packed) {
  const Plan& plan = PlanOf(layout);
  if (plan.packedSize != packed.size() || !Align(plan.alignment)) return false;
  const ByteSpan wire = in_.Take(plan.bodySize);
  if (!in_.ok()) return false;
  for (const Run& r : plan.runs)
    std::memcpy(packed.data() + r.packed, wire.data() + r.wire, r.length);
  return true;
}

bool NdrReader::Int32(std::int32_t& v) {
  std::uint32_t u = 0;
  if (!Align(4) || !in_.U32(u)) return false;
  v = static_cast<std::int32_t>(u);
  return true;
}

NdrStreamReader::NdrStreamReader(NdrLayout layout, std::span<std::uint8_t> packed)
    : packed_(packed) {
  const Plan& plan = PlanOf(layout);
  ok_ = plan.packedSize == packed.size();
  size_ = plan.bodySize;  // the stub starts with the structure: no leading padding
  runs_.reserve(plan.runs.size());
  for (const auto& r : plan.runs) runs_.push_back({r.packed, r.wire, r.length});
}

bool NdrStreamReader::add(ByteSpan piece) {
  if (!ok_ || piece.size() > size_ - pos_) return ok_ = false;
  const std::size_t end = pos_ + piece.size();
  // The members (or parts of them) the piece holds go to their places; padding is skipped.
  while (run_ < runs_.size() && runs_[run_].wire < end) {
    const Run& r = runs_[run_];
    const std::size_t lo = std::max(pos_, r.wire), hi = std::min(end, r.wire + r.length);
    if (lo < hi)
      std::memcpy(packed_.data() + r.packed + (lo - r.wire), piece.data() + (lo - pos_), hi - lo);
    if (r.wire + r.length > end) break;
    ++run_;
  }
  pos_ = end;
  return true;
}

}  // namespace orvo::rpc
