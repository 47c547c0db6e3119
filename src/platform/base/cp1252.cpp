// Windows-1252 <-> UTF-8: Latin-1 except for the 32 bytes 0x80-0x9F; the upper-casing.
#include "platform/base/cp1252.h"

#include <cstdint>

namespace orvo {
namespace {

// Indexed by the byte minus 0x80, and searched in the other direction by ToCp1252. The bytes
// without a character map to themselves, so they survive a round trip.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Writes three bytes at most, enough for the table's characters: 0x20AC becomes E2 82 AC. A code
// point above 0xFFFF would need a fourth.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<char> ToCp1252(char32_t c) {
  // Outside 0x80-0x9F the byte equals the code point. Inside that range only the five values the
  // table maps to themselves are found; U+0080, for one, has no byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

// Decodes one UTF-8 character at `i` (advancing past it); false on a malformed sequence,
// with `i` past the bytes that cannot start a character.
bool NextUtf8(std::string_view in, std::size_t& i, char32_t& c) {
  const auto b = static_cast<std::uint8_t>(in[i]);
  int extra = 0;
  if (b < 0x80) {
    c = b;
  } else if ((b & 0xE0) == 0xC0) {
    // The lead byte gives the number of continuation bytes and the top bits of the character; each
    // continuation byte adds six more.
    extra = 1, c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07;
  } else {
    ++i;  // stray continuation or invalid lead byte
    return false;
  }
  std::size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= in.size() || (static_cast<std::uint8_t>(in[j]) & 0xC0) != 0x80) {
      // Resumes at the byte that broke the sequence, so that byte is decoded in its own right: E2
      // 82 41 yields one failure and then "A".
      i = j > i + 1 ? j : i + 1;
      return false;
    }
    c = (c << 6) | (static_cast<std::uint8_t>(in[j]) & 0x3F);
  }
  i = j;
  // Overlong forms and surrogates are malformed.
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused. By now i is past the
  // whole sequence, so it counts as one failure.
  return !(c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF));
}

char UpperByte(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 0x20);
  // 0xF7 is left out because subtracting 0x20 would turn the division sign into the multiplication
  // sign, 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 0x20);  // à..þ but ÷
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<char>(c - 0x10);  // š œ ž
  // The capital of this letter lies in the table's range, not 0x20 lower, where 0xDF is another
  // letter.
  if (c == 0xFF) return static_cast<char>(0x9F);                                // ÿ
  return ch;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char ch : in) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b >= 0x80 && b < 0xA0)
      AppendUtf8(out, kHigh[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    char32_t c = 0;
    // NextUtf8 moves i forward on failure too, so the loop ends, and each failed sequence or
    // character without a byte gives a single '?'.
    const std::optional<char> b = NextUtf8(in, i, c) ? ToCp1252(c) : std::nullopt;
    out += b ? *b : '?';
  }
  return out;
}

std::optional<std::string> Utf8ToCp1252Strict(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    char32_t c = 0;
    // The first failure discards what was converted so far; no partial text is returned.
    if (!NextUtf8(in, i, c)) return std::nullopt;
    const std::optional<char> b = ToCp1252(c);
    if (!b) return std::nullopt;
    out += *b;
  }
  return out;
}

std::string UpperCaseCp1252(std::string_view in) {
  std::string out(in);
  for (char& ch : out) ch = UpperByte(ch);
  return out;
}

// The conversion must come first: UpperByte works on single Windows-1252 bytes and would turn a
// UTF-8 lead byte E2 into C2.
std::string UpperCaseUtf8ToCp1252(std::string_view utf8) {
  return UpperCaseCp1252(Utf8ToCp1252(utf8));
}

}  // namespace orvo
