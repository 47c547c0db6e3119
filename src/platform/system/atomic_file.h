// Whole-file replacement that a crash cannot tear: the new content goes to a temporary file
// in the same folder, is flushed to disk and renamed over the old file; the folder is then
// flushed so that the rename itself lasts. Until the rename the old file stays as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "platform/base/coding.h"
#include "platform/base/status.h"

namespace orvo {

struct AtomicWriteOptions {
  // Permissions of the file. Unset: those of the file being replaced, else 0666 less umask.
  std::optional<unsigned> mode;
};

// IoError (with the reason) when the file could not be replaced; the old file is intact.
Status WriteFileAtomic(const std::filesystem::path& file, ByteSpan data,
                       const AtomicWriteOptions& options = {});

// The temporary file that WriteFileAtomic writes before the rename.
std::filesystem::path AtomicTempPath(const std::filesystem::path& file);

}  // namespace orvo
