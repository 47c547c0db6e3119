// UUID text and wire forms.
#include "platform/rpc/uuid.h"

namespace orvo::rpc {
namespace {

// Converts a UUID between its 36-character text, the 16-byte array and the wire. The array stays
// in text order, so Parse and ToString walk it from front to back and share kGroupEnds to place
// the dashes. Put and Read instead pass the first three fields through integers, leaving their
// wire byte order to the coding helpers. HexValue returns -1 for a character that is no hex digit,
// which makes Parse fail.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The dashes of the text form come after these byte counts.
constexpr int kGroupEnds[] = {4, 6, 8, 10};

}  // namespace

std::optional<Uuid> Uuid::Parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Uuid u;
  std::size_t pos = 0;
  int group = 0;
  for (int i = 0; i < 16; ++i) {
    // Testing group first keeps the index inside kGroupEnds once the fourth dash, after byte 10,
    // has been passed.
    if (group < 4 && i == kGroupEnds[group]) {
      if (text[pos++] != '-') return std::nullopt;
      ++group;
    }
    // Both indexes stay in range: 32 digits and 4 dashes are exactly the 36 characters checked
    // above.
    const int hi = HexValue(text[pos]), lo = HexValue(text[pos + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    u.bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    pos += 2;
  }
  return u;
}

std::string Uuid::ToString() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  int group = 0;
  for (int i = 0; i < 16; ++i) {
    if (group < 4 && i == kGroupEnds[group]) {
      s += '-';
      ++group;
    }
    s += kHex[bytes[i] >> 4];
    s += kHex[bytes[i] & 15];
  }
  return s;
}

void Uuid::Put(Bytes& out) const {
  const std::uint8_t* b = bytes.data();
  // Bytes 8a 88 5d 04 become the number 0x8a885d04, which goes out as 04 5d 88 8a.
  PutU32(out, static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]);
  PutU16(out, static_cast<std::uint16_t>(b[4] << 8 | b[5]));
  PutU16(out, static_cast<std::uint16_t>(b[6] << 8 | b[7]));
  PutBytes(out, ByteSpan(b + 8, 8));
}

bool Uuid::Read(Reader& in) {
  std::uint32_t timeLow = 0;
  std::uint16_t timeMid = 0, timeHi = 0;
  if (!in.U32(timeLow) || !in.U16(timeMid) || !in.U16(timeHi) || !in.Copy(bytes.data() + 8, 8))
    return false;
  // Reached only when all four reads succeeded, so short input leaves the first eight bytes
  // unchanged.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(timeLow >> (24 - 8 * i));
  bytes[4] = static_cast<std::uint8_t>(timeMid >> 8);
  bytes[5] = static_cast<std::uint8_t>(timeMid);
  bytes[6] = static_cast<std::uint8_t>(timeHi >> 8);
  bytes[7] = static_cast<std::uint8_t>(timeHi);
  return true;
}

bool IsBindTimeFeatureSyntax(const Uuid& u) {
  static const Uuid kPrefix = Uuid::Of("6cb71c2c-9812-4540-0000-000000000000");
  for (int i = 0; i < 8; ++i)
    if (u.bytes[i] != kPrefix.bytes[i]) return false;
  return true;
}

}  // namespace orvo::rpc
