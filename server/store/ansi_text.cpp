// Windows-1252 code page tables and conversions.
#include "store/ansi_text.h"

#include <cstdint>

namespace orvo {
namespace {

// Code points of 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough for the callers here: the code page's characters and U+FFFD all lie below
// 0x10000. U+20AC takes the last branch and becomes E2 82 AC.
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

// Decodes one UTF-8 character at `i`; returns false on a malformed sequence.
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& c) {
  // Needs i < s.size(). The index moves only on success, so after a failure the caller must step
  // on by itself or give up.
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  int extra = 0;
  if (b0 < 0x80) {
    c = b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    c = b0 & 0x1F;
    extra = 1;
  } else if ((b0 & 0xF0) == 0xE0) {
    c = b0 & 0x0F;
    extra = 2;
  } else if ((b0 & 0xF8) == 0xF0) {
    c = b0 & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The last byte of the sequence is at i + extra. With two bytes left and a lead byte that wants
  // two more, 0 + 2 >= 2 ends the decoding before it reads past the text.
  if (extra > 0 && i + static_cast<std::size_t>(extra) >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses longer spellings than needed (C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach), surrogates and values past the end of Unicode.
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

std::optional<char> ToAnsi(char32_t c) {
  // In these two ranges the byte equals the code point; 0x80 to 0x9F has to be looked up, so
  // U+20AC at index 0 gives byte 0x80.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int k = 0; k < 32; ++k) {
    if (kHigh[k] != 0 && kHigh[k] == c) return static_cast<char>(0x80 + k);
  }
  return std::nullopt;
}

char FoldByte(char ch) {
  const auto b = static_cast<std::uint8_t>(ch);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
  // Small accented letters lie 32 above their capitals: 0xE9 becomes 0xC9. 0xF7 is the division
  // sign, which would otherwise turn into the multiplication sign at 0xD7.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 32);
  if (b == 0x9A || b == 0x9C || b == 0x9E) return static_cast<char>(b - 16);  // š œ ž
  if (b == 0xFF) return static_cast<char>(0x9F);                              // ÿ
  return ch;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char ch : ansi) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b >= 0x80 && b < 0xA0) {
      // A byte without a character becomes U+FFFD, so this conversion cannot fail, but Utf8ToAnsi
      // will not take such a text back.
      AppendUtf8(out, kHigh[b - 0x80] ? kHigh[b - 0x80] : char32_t{0xFFFD});
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, i, c)) return std::nullopt;
    auto a = ToAnsi(c);
    if (!a) return std::nullopt;
    out += *a;
  }
  return out;
}

std::string FoldAnsi(std::string_view ansi) {
  std::string out(ansi);
  for (char& ch : out) ch = FoldByte(ch);
  return out;
}

std::string FoldUtf8(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, i, c)) {
      out += '?';
      // Moves on by one byte and tries again, so a cut-off E2 82 gives two question marks and a
      // valid character after it is still read.
      ++i;
      continue;
    }
    auto a = ToAnsi(c);
    out += a ? FoldByte(*a) : '?';
  }
  return out;
}

}  // namespace orvo
