// Trigram phrase queries.
#include "store/text_search.h"

#include "platform/base/cp1252.h"

namespace orvo {

std::string FoldedUtf8(std::string_view utf8) { return Cp1252ToUtf8(UpperCaseUtf8ToCp1252(utf8)); }

std::string TrigramPhrase(std::string_view fold) {
  const std::string utf8 = Cp1252ToUtf8(fold);
  std::string phrase = "\"";
  for (char ch : utf8) {
    if (ch == '"') phrase += '"';
    phrase += ch;
  }
  phrase += '"';
  return phrase;
}

std::string TrigramLikePattern(std::string_view fold) {
  std::string pattern = "%";
  auto literal = [&pattern](char ch) {
    if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
    pattern += ch;
  };
  for (char ch : fold) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\\') {
      literal('\\');
      literal('\\');
    } else if (byte == 0 || byte >= 0x80) {
      // encode(..., 'escape') writes zero and high bytes as a backslash and three octal digits.
      literal('\\');
      for (int shift : {6, 3, 0}) literal(static_cast<char>('0' + ((byte >> shift) & 7)));
    } else {
      literal(ch);
    }
  }
  pattern += '%';
  return pattern;
}

}  // namespace orvo
