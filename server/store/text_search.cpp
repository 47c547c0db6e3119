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

}  // namespace orvo
