// Form fields and text checks.
#include "web/row_form.h"

namespace orvo::web {

// A missing field reads the same as one left blank; HasField tells them apart.
std::string Field(const FormFields& form, const std::string& name) {
  auto it = form.find(name);
  return it == form.end() ? std::string() : it->second;
}

bool HasField(const FormFields& form, const std::string& name) { return form.count(name) > 0; }

std::string ControlCharacterProblem(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As a signed char, bytes from 0x80 up would be negative and pass for controls below 0x20. The
    // two-byte test catches U+0080 to U+009F, such as U+0085, stored as C2 85.
    const auto b = static_cast<unsigned char>(text[i]);
    const bool c1 = b == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (b < 0x20 || b == 0x7F || c1)
      return "holds a control character (such as a line break or tab), which the tills cannot "
             "show";
  }
  return {};
}

// Without differences `what` comes back unchanged.
std::string DescribeChange(std::string what, const std::vector<FieldChange>& diff) {
  for (const auto& d : diff)
    what += "; " + d.column + ": \"" + d.before + "\" -> \"" + d.after + "\"";
  return what;
}

}  // namespace orvo::web
