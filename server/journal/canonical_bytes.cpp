// Big-endian integers and length-prefixed texts.
#include "journal/canonical_bytes.h"

#include <cmath>
#include <cstring>

namespace orvo::journal {

std::int64_t Cents(double amount) {
  if (!std::isfinite(amount)) return 0;  // the commit checks refuse such amounts
  // Rounding is needed because a double often lies just off the cent: 19.99 * 100 is slightly
  // below 1999, and a plain cast would give 1998. Halves round away from zero.
  return static_cast<std::int64_t>(std::llround(amount * 100.0));
}

CanonicalWriter& CanonicalWriter::integer(std::int64_t v) {
  // Appended from a stack copy: a resize would zero the bytes first, and a sale's record is a
  // few hundred fields.
  const auto u = static_cast<std::uint64_t>(v);
  std::uint8_t b[8];
  // The highest byte goes first whatever the machine's byte order: 258 ends in 01 02, and -1
  // becomes eight FF bytes.
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * (7 - i)));
  out_.insert(out_.end(), b, b + 8);
  return *this;
}

CanonicalWriter& CanonicalWriter::text(std::string_view v) {
  return bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
}

CanonicalWriter& CanonicalWriter::bytes(ByteSpan v) {
  const auto n = static_cast<std::uint32_t>(v.size());
  std::uint8_t b[4];
  // "abc" is written as 00 00 00 03 61 62 63. The length keeps neighbouring fields apart: "ab",
  // "c" and "a", "bc" give different bytes.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(n >> (8 * (3 - i)));
  out_.insert(out_.end(), b, b + 4);
  out_.insert(out_.end(), v.begin(), v.end());
  return *this;
}

bool CanonicalReader::integer(std::int64_t& v) {
  // pos_ never exceeds the size, so the subtraction cannot wrap. The assignment also returns
  // false, and ok_ then makes each later read fail.
  if (!ok_ || data_.size() - pos_ < 8) return ok_ = false;
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | data_[pos_ + i];
  pos_ += 8;
  v = static_cast<std::int64_t>(u);
  return true;
}

bool CanonicalReader::length(std::size_t& n) {
  if (!ok_ || data_.size() - pos_ < 4) return ok_ = false;
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u = (u << 8) | data_[pos_ + i];
  pos_ += 4;
  // The stated length is checked against the bytes left, so text() and bytes() can copy n bytes
  // without a check of their own.
  if (u > data_.size() - pos_) return ok_ = false;
  n = u;
  return true;
}

bool CanonicalReader::text(std::string& v) {
  std::size_t n = 0;
  if (!length(n)) return false;
  v.assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return true;
}

bool CanonicalReader::bytes(Bytes& v) {
  std::size_t n = 0;
  if (!length(n)) return false;
  v.assign(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
           data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += n;
  return true;
}

std::string Hex(ByteSpan bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

bool FromHex(std::string_view hex, Bytes& out) {
  if (hex.size() % 2 != 0) return false;
  auto digit = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    // On a bad digit `out` keeps the bytes decoded so far; an odd length leaves it untouched.
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

}  // namespace orvo::journal
