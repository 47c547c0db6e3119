// Opens the help file orvh.chm of the working folder in the desktop's viewer for it.
#pragma once

#include <filesystem>

#include "platform/base/status.h"

namespace orvo {

inline constexpr const char* kHelpFile = "orvh.chm";

// Starts the desktop's opener (xdg-open) on the file without waiting for it and without
// a shell. NotFound when the help file is missing; IoError when no opener can be started.
Status OpenHelp(const std::filesystem::path& folder);

}  // namespace orvo
