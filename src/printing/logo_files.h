// The two logo pictures of the working folder, "receipt.bmp" and "letter.bmp", replaced by
// a file the user picks.
#pragma once

#include <filesystem>

#include "platform/base/status.h"

namespace orvo {

inline constexpr const char* kReceiptLogo = "receipt.bmp";
inline constexpr const char* kInvoiceLogo = "letter.bmp";

// Copies `source` over `target` through a temporary file in the target's folder, so a copy
// that fails half way leaves the old logo as it was.
Status ReplaceFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace orvo
