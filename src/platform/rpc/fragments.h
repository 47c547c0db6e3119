// Splitting a call's stub into request or response fragments, and joining them again.
// Each fragment carries the whole call header; non-last fragments carry
// (max fragment − header) rounded down to 16 stub bytes; alloc_hint is the stub bytes left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/coding.h"
#include "platform/base/status.h"
#include "platform/rpc/pdu.h"

namespace orvo::rpc {

// The request PDUs of one call (at least one, even for an empty stub).
std::vector<Bytes> FragmentRequest(std::uint32_t callId, std::uint16_t contextId,
                                   std::uint16_t opnum, ByteSpan stub, std::uint16_t maxFrag);
// The response PDUs of one call.
std::vector<Bytes> FragmentResponse(std::uint32_t callId, std::uint16_t contextId, ByteSpan stub,
                                    std::uint16_t maxFrag);

// The same fragments joined, as they go on the wire back to back (one write, no copies
// of each fragment).
Bytes RequestWire(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum, ByteSpan stub,
                  std::uint16_t maxFrag);
Bytes ResponseWire(std::uint32_t callId, std::uint16_t contextId, ByteSpan stub,
                   std::uint16_t maxFrag);

// The request fragments as parts to write gathered: the headers go into `headers`, and
// `parts` alternates them with the slices of `stub` (which must outlive the write).
void RequestParts(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum, ByteSpan stub,
                  std::uint16_t maxFrag, Bytes& headers, std::vector<ByteSpan>& parts);
// The same for a stub given as pieces that follow one another (which must outlive the write).
void RequestParts(std::uint32_t callId, std::uint16_t contextId, std::uint16_t opnum,
                  std::span<const ByteSpan> stub, std::uint16_t maxFrag, Bytes& headers,
                  std::vector<ByteSpan>& parts);

// Stub bytes carried by every fragment but the last.
std::size_t StubPerFragment(std::uint16_t maxFrag, std::size_t headerSize = kCallHeaderSize);

// Joins the fragments of one call: FIRST starts it, fragments of the same call id, type,
// context (and opnum for requests) follow, LAST completes it. A fragment of another call,
// a second FIRST, a continuation without FIRST or a stub beyond the cap fail with
// RPC_S_PROTOCOL_ERROR.
class Reassembler {
 public:
  explicit Reassembler(std::size_t maxStub) : maxStub_(maxStub) {}

  struct Fragment {
    PduType type;
    std::uint8_t flags;
    std::uint32_t callId;
    std::uint16_t contextId;
    std::uint16_t opnum;  // 0 for responses
    ByteSpan stub;
    std::uint32_t allocHint = 0;  // only a hint: what is reserved is capped
  };
  // `keep` false: the fragment is checked and counted against the cap, but its stub bytes
  // are the caller's to take (stub() stays empty).
  Status add(const Fragment& f, bool keep = true);

  bool active() const { return active_; }  // a call has started and is not complete
  bool complete() const { return complete_; }
  std::uint32_t callId() const { return callId_; }
  std::uint16_t contextId() const { return contextId_; }
  std::uint16_t opnum() const { return opnum_; }
  // The joined stub of a complete call; resets for the next call.
  Bytes take();
  // The joined stub of a complete call, valid until reset().
  ByteSpan stub() const { return stub_; }
  // Readies for the next call, keeping the buffer for it.
  void reset();

 private:
  std::size_t maxStub_;
  bool active_ = false;
  bool complete_ = false;
  PduType type_ = PduType::kRequest;
  std::uint32_t callId_ = 0;
  std::uint16_t contextId_ = 0;
  std::uint16_t opnum_ = 0;
  std::size_t size_ = 0;  // stub bytes of the call so far
  Bytes stub_;
};

}  // namespace orvo::rpc
