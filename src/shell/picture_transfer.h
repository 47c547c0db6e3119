// Downloads a picture file from the server in 2000-byte chunks (operation 4).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace orvo {

struct Terminal;

// A plain file name of the working folder: not empty, no path separator, no drive, no
// parent-folder reference. Other names are never fetched and never drawn.
bool IsPlainFileName(std::string_view name);

// Where picture `name` (record text, at most 39 characters used) lives in `folder`.
std::filesystem::path PictureFile(const std::filesystem::path& folder, std::string_view name);

// A server may claim any size; a picture larger than this is refused.
inline constexpr std::int64_t kMaxPictureBytes = 8 << 20;

enum class PictureOutcome {
  kStored,       // the file was written
  kNotOnServer,  // size 0: the local file is untouched
  kRefused,      // a later chunk was refused: the local file of that name was deleted
  kNotWritable,  // "Unable to store bitmap"; the local file is untouched
  kTooLarge,     // "Unable to store bitmap": the size passes kMaxPictureBytes; nothing written
  kCallFailed,   // "Runtime error in picture"; the local file is untouched
  kNotPlain,     // the name is not a plain file name: nothing asked or written
};

// Transfers `name` (at most 39 characters) into the working folder and reports its own
// failures. The chunks go to a temporary file that replaces the picture only when whole, so
// a till stopped during a transfer never leaves a truncated picture to be drawn.
PictureOutcome TransferPicture(Terminal& t, std::string_view name);

}  // namespace orvo
