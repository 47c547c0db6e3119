// Reading what the operator typed into the entry box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

// The text read as a 64-bit decimal integer the way the C library's _atoi64 reads it:
// leading blanks, an optional sign, then digits up to the first other character (so a
// trailing line break is ignored); no digits give 0. Values beyond the range saturate.
std::int64_t ParseEntryNumber(std::string_view text);

// The text without its trailing line feeds and carriage returns.
std::string_view TrimLineBreaks(std::string_view text);

}  // namespace orvo
