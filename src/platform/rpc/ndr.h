// NDR 2.0 marshalling of packed records, driven by their member tables.
//
// Wire grammar of one structure:  align(largest member) { align(member) member-bytes }...
// Alignment counts from octet 0 of the stub; padding is written as zeros and never checked;
// there is no trailing padding. Records are packed little-endian images and NDR here is
// little-endian too, so each member's bytes go across unchanged: only the padding differs
// between the record and the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/coding.h"
#include "platform/rpc/ndr_layout.h"

namespace orvo::rpc {

// A structure's alignment: that of its largest primitive member (1 for an empty table).
std::size_t NdrAlignment(NdrLayout layout);

// Bytes a structure takes on the wire when it would start at stub offset `start`
// (leading alignment included).
std::size_t NdrWireSize(NdrLayout layout, std::size_t start = 0);

// The wire form of a structure that starts a stub, as pieces to write gathered: slices of
// `packed` (which must outlive them) and zeros for the padding. False, with `pieces`
// untouched, when the image is not PackedSize(layout) bytes.
bool NdrPieces(NdrLayout layout, ByteSpan packed, std::vector<ByteSpan>& pieces);

// Appends to a stub; alignment counts from the stub's first byte (the writer's start).
class NdrWriter {
 public:
  explicit NdrWriter(Bytes& stub) : out_(stub), origin_(stub.size()) {}
  void Align(std::size_t alignment);
  // `packed` must be the record image, PackedSize(layout) bytes.
  void Struct(NdrLayout layout, ByteSpan packed);
  void Int32(std::int32_t v);
  std::size_t position() const { return out_.size() - origin_; }

 private:
  Bytes& out_;
  std::size_t origin_;
};

// Reads a stub; every read aligns, checks the remaining length, reads and advances, and a
// failed read leaves the reader failed.
class NdrReader {
 public:
  explicit NdrReader(ByteSpan stub) : in_(stub) {}
  bool Align(std::size_t alignment) { return in_.AlignFrom(0, alignment); }
  // Fills `packed` (PackedSize(layout) bytes) from the wire form.
  bool Struct(NdrLayout layout, std::span<std::uint8_t> packed);
  bool Int32(std::int32_t& v);
  bool ok() const { return in_.ok(); }
  bool atEnd() const { return in_.ok() && in_.remaining() == 0; }
  std::size_t position() const { return in_.position(); }

 private:
  Reader in_;
};

// Decodes a structure that makes up a whole stub from the stub's pieces as they arrive (the
// fragments of a call), straight into the packed image: the stub is never joined.
class NdrStreamReader {
 public:
  // False from ok() when `packed` is not PackedSize(layout) bytes.
  NdrStreamReader(NdrLayout layout, std::span<std::uint8_t> packed);
  // The next bytes of the stub; false once more came than the structure takes.
  bool add(ByteSpan piece);
  bool ok() const { return ok_; }
  // Every byte of the structure came, and no more.
  bool complete() const { return ok_ && pos_ == size_; }

 private:
  struct Run {
    std::size_t packed, wire, length;
  };
  std::vector<Run> runs_;
  std::span<std::uint8_t> packed_;
  std::size_t size_ = 0;  // wire bytes of the structure
  std::size_t pos_ = 0;   // wire bytes seen
  std::size_t run_ = 0;   // the first run not yet filled
  bool ok_ = true;
};

}  // namespace orvo::rpc
