// The one place that turns bytes into numbers and back (little-endian).
// Put-functions append to a string of bytes; a Reader reads from a span, advances, and
// fails (returns false, stays failed) on short input instead of reading past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace orvo {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline void PutU8(Bytes& out, std::uint8_t v) { out.push_back(v); }
// The low byte goes first: 0x1234 is appended as 34 12.
inline void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(Bytes& out, std::uint32_t v) {
  // Shifting the value, rather than copying its memory, gives the same bytes on any host:
  // 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutU64(Bytes& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutBytes(Bytes& out, ByteSpan b) { out.insert(out.end(), b.begin(), b.end()); }
inline void PutZeros(Bytes& out, std::size_t n) { out.insert(out.end(), n, 0); }

// Fixed-position access for records held as byte images.
inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Like the other Load and Store functions this checks no bounds: the caller must own all eight
// bytes at p, which need no alignment.
inline std::uint64_t LoadU64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(LoadU32(p)) |
         (static_cast<std::uint64_t>(LoadU32(p + 4)) << 32);
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreU64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The reader does not own its bytes; they must outlive both it and the spans that Take returns.
class Reader {
 public:
  explicit Reader(ByteSpan data) : data_(data) {}

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  // Reports 0 after a failure even if bytes are left, so a loop driven by it ends.
  std::size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }

  // On short input the output variable and the position stay as they were; the other reads behave
  // alike.
  bool U8(std::uint8_t& v) {
    if (!Need(1)) return false;
    v = data_[pos_++];
    return true;
  }
  bool U16(std::uint16_t& v) {
    if (!Need(2)) return false;
    v = LoadU16(data_.data() + pos_);
    pos_ += 2;
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (!Need(4)) return false;
    v = LoadU32(data_.data() + pos_);
    pos_ += 4;
    return true;
  }
  bool U64(std::uint64_t& v) {
    if (!Need(8)) return false;
    v = LoadU64(data_.data() + pos_);
    pos_ += 8;
    return true;
  }
  bool Copy(void* dst, std::size_t n) {
    if (!Need(n)) return false;
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n) std::memcpy(dst, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(std::size_t n) {
    if (!Need(n)) return false;
    pos_ += n;
    return true;
  }
  // Skips to the next multiple of `alignment` counted from `origin` (a position in this span).
  bool AlignFrom(std::size_t origin, std::size_t alignment) {
    // Returning here for an alignment of 0 also keeps the remainder below from dividing by zero.
    if (alignment <= 1 || pos_ < origin) return ok_;
    const std::size_t rel = pos_ - origin;
    // With origin 2, position 7 and alignment 4, rel is 5 and 3 bytes are skipped, to position 10.
    // The outer remainder turns a full step of 4 into 0 when already aligned.
    return Skip((alignment - rel % alignment) % alignment);
  }
  // An empty span can mean failure or n of 0; ok() tells them apart.
  ByteSpan Take(std::size_t n) {
    if (!Need(n)) return {};
    ByteSpan s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  bool Need(std::size_t n) {
    // pos_ never exceeds the size, so this subtraction cannot wrap, whereas pos_ + n could for a
    // huge n.
    if (!ok_ || data_.size() - pos_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  ByteSpan data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace orvo
