// Parsing and composing string bindings.
#include "platform/rpc/string_binding.h"

#include "platform/rpc/rpc_status.h"

namespace orvo::rpc {
namespace {

// Converts string bindings between text and their separate parts. Parse() walks the text once from
// left to right, with ReadUntil() cutting out and unescaping one part at a time and leaving the
// position on the delimiter that ended it. That delimiter then decides what the part was.
// Compose() goes the other way, escaping each value so that Parse() does not take its characters
// for delimiters. Both refuse control characters.
constexpr std::string_view kEscapedOnCompose = "@:[]\\,=";
constexpr std::string_view kLiteralAfterBackslash = "@:[]\\,=";

Status Invalid(const char* why) { return Error(kInvalidStringBinding, why); }

bool HasControl(std::string_view s) {
  // As unsigned char, bytes from 0x80 up stay above 0x20; as a negative char they would pass for
  // control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (kEscapedOnCompose.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Reads characters up to (not including) an unescaped character from `stops`, unescaping.
// `pos` ends on the stop character, or at the end of the text.
std::string ReadUntil(std::string_view text, std::size_t& pos, std::string_view stops) {
  std::string out;
  while (pos < text.size()) {
    const char c = text[pos];
    // The escape test comes before the stop test, so `a\,b` yields `a,b` and does not end at the
    // comma. A backslash at the very end is kept.
    if (c == '\\' && pos + 1 < text.size() &&
        kLiteralAfterBackslash.find(text[pos + 1]) != std::string_view::npos) {
      out += text[pos + 1];
      pos += 2;
      continue;
    }
    if (stops.find(c) != std::string_view::npos) break;
    out += c;
    ++pos;
  }
  return out;
}

}  // namespace

Result<StringBinding> StringBinding::Parse(std::string_view text) {
  if (HasControl(text)) return Invalid("control character in string binding");
  StringBinding b;
  std::size_t pos = 0;
  // Whether this part is the object UUID or the protocol sequence is known only from the character
  // it stopped on.
  std::string first = ReadUntil(text, pos, "@:");
  if (pos < text.size() && text[pos] == '@') {
    b.objectUuid = std::move(first);
    ++pos;
    first = ReadUntil(text, pos, ":");
  }
  if (pos >= text.size() || text[pos] != ':') return Invalid("no protocol sequence");
  b.protseq = std::move(first);
  if (b.protseq.empty()) return Invalid("empty protocol sequence");
  ++pos;
  b.networkAddress = ReadUntil(text, pos, "[");
  if (pos == text.size()) return b;
  ++pos;  // '['
  for (bool firstItem = true;; firstItem = false) {
    std::string key = ReadUntil(text, pos, ",]=");
    if (pos >= text.size()) return Invalid("unclosed endpoint bracket");
    if (text[pos] == '=') {
      ++pos;
      // `=` is not a stop here, so `a=b=c` gives the option `a` the value `b=c`.
      std::string value = ReadUntil(text, pos, ",]");
      if (pos >= text.size()) return Invalid("unclosed endpoint bracket");
      if (firstItem && key == "endpoint")
        b.endpoint = std::move(value);
      else if (!key.empty())
        b.options.emplace_back(std::move(key), std::move(value));
      else
        return Invalid("option without a name");
    } else if (firstItem) {
      // A bare first item is the endpoint, and empty brackets give an empty one. Later empty
      // items, as in `[x,,]`, are skipped.
      b.endpoint = std::move(key);
    } else if (!key.empty()) {
      return Invalid("option without a value");
    }
    if (text[pos++] == ']') break;
  }
  if (pos != text.size()) return Invalid("text after the endpoint");
  return b;
}

Result<std::string> StringBinding::Compose() const {
  if (protseq.empty()) return Invalid("empty protocol sequence");
  if (HasControl(objectUuid) || HasControl(protseq) || HasControl(networkAddress) ||
      HasControl(endpoint))
    return Invalid("control character in a binding value");
  std::string s;
  if (!objectUuid.empty()) s += Escape(objectUuid) + "@";
  s += Escape(protseq) + ":" + Escape(networkAddress);
  // Options need the brackets even without an endpoint: `[,k=v]` keeps the first place empty, so
  // that Parse() reads `k` as an option.
  if (!endpoint.empty() || !options.empty()) {
    s += "[" + Escape(endpoint);
    for (const auto& [key, value] : options) {
      if (HasControl(key) || HasControl(value)) return Invalid("control character in an option");
      s += "," + Escape(key) + "=" + Escape(value);
    }
    s += "]";
  }
  return s;
}

}  // namespace orvo::rpc
