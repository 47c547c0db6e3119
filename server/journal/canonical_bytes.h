// The journal's canonical byte form, the one encoding every entry is hashed and signed in:
//   integer  8 bytes, big-endian two's complement (money as whole cents)
//   text     its length in bytes (4 bytes, big-endian), then its UTF-8 bytes
//   bytes    as a text: the length, then the bytes
// Fields follow in a fixed order per record (journal_records.h); nothing is optional, so
// the same record always gives the same bytes. The form is documented for outside
// verifiers in docs/journal-format.md and must never change for entries already written:
// a new form gets a new format number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/coding.h"

namespace orvo::journal {

// Money amounts as the database keeps them (a double of currency units) in whole cents.
std::int64_t Cents(double amount);

class CanonicalWriter {
 public:
  explicit CanonicalWriter(std::size_t room = 256) { out_.reserve(room); }
  CanonicalWriter& integer(std::int64_t v);
  CanonicalWriter& text(std::string_view v);
  CanonicalWriter& bytes(ByteSpan v);
  CanonicalWriter& money(double amount) { return integer(Cents(amount)); }
  const Bytes& data() const { return out_; }
  void clear() { out_.clear(); }  // keeps the room, for a writer used again
  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
};

// Reads what CanonicalWriter wrote; fails (and stays failed) on short or oversized input.
class CanonicalReader {
 public:
  explicit CanonicalReader(ByteSpan data) : data_(data) {}
  bool integer(std::int64_t& v);
  bool text(std::string& v);
  bool bytes(Bytes& v);
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && pos_ == data_.size(); }

 private:
  bool length(std::size_t& n);
  ByteSpan data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

std::string Hex(ByteSpan bytes);
// Lower- or upper-case hex of whole bytes; false on anything else.
bool FromHex(std::string_view hex, Bytes& out);

}  // namespace orvo::journal
