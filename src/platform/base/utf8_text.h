// Cutting UTF-8 text by characters, as the dialogs' limits count them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvo {

// The first `n` characters of a UTF-8 text; a sequence cut short at the end is kept as it came.
std::string FirstChars(std::string_view utf8, std::size_t n);

}  // namespace orvo
