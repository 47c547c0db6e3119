// Greedy word wrapping for drawTextBox.
#include "platform/gdi/text_wrap.h"

namespace orvo {
namespace {

// Adds at least one line to out, even for an empty paragraph. With measure counting bytes and
// width 5, "ab cd ef" (8) is too wide: "ab" grows to "ab cd" (5, fits), "ab cd ef" does not, so
// "ab cd" is pushed and "ef" follows.
void WrapParagraph(std::string_view para, int width, bool wordBreak,
                   const std::function<int(std::string_view)>& measure,
                   std::vector<std::string>& out) {
  if (!wordBreak || measure(para) <= width) {
    out.emplace_back(para);
    return;
  }
  std::string line;
  std::size_t i = 0;
  while (i < para.size()) {
    // Next word with the blanks before it.
    std::size_t start = i;
    while (i < para.size() && para[i] == ' ') ++i;
    std::size_t wordStart = i;
    while (i < para.size() && para[i] != ' ') ++i;
    std::string_view word = para.substr(wordStart, i - wordStart);
    if (word.empty()) break;  // only trailing blanks remain
    std::string candidate = line + std::string(para.substr(start, i - start));
    if (line.empty()) {
      // Only the first word gets here; its leading blanks are dropped, whereas a paragraph that
      // fits whole keeps them.
      line = std::string(word);
    } else if (measure(candidate) <= width) {
      line = std::move(candidate);
    } else {
      out.push_back(std::move(line));
      line = std::string(word);
    }
  }
  // Still empty when an overwide paragraph held nothing but blanks, which gives one empty line.
  out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width, bool wordBreak,
                                  const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (true) {
    std::size_t nl = text.find('\n', pos);
    std::string_view para = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    WrapParagraph(para, width, wordBreak, measure, lines);
    // Tested after wrapping, so text ending in a newline yields a last empty line: "a\n" gives "a"
    // and "".
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

int CodePointCount(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace orvo
