// The inventory card's palette for an 8-bit screen, made from the picture file itself.
//
// File grammar read here (little-endian):
//   file   = fileHeader(14 bytes) info colours...
//   info   = u32 size(=40) i32 width i32 height u16 planes u16 bitCount u32 compression
//            u32 imageSize i32 xPels i32 yPels u32 coloursUsed u32 coloursImportant
//   colour = u8 blue u8 green u8 red u8 reserved
// Colour count: coloursUsed when non-zero, else 2, 16 or 256 for 1, 4 or 8 bits per pixel,
// else 0. A count of 0 with 24 bits per pixel gives the 256-colour cube (entry i: red
// 32 * (i mod 8), green 32 * ((i div 8) mod 8), blue 64 * (i div 64)). Any other file gives
// no palette, and so does a colour table that the file does not hold.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/base/coding.h"
#include "platform/base/rgb.h"

namespace orvo {

// A logical palette (version 0x300) holds at most this many entries.
inline constexpr std::size_t kMaxPaletteEntries = 65535;

std::optional<std::vector<Rgb>> PaletteFromPicture(ByteSpan file);
// Reads the file (in reads of at most 30000 bytes) and applies the rule.
std::optional<std::vector<Rgb>> PaletteFromPictureFile(const std::filesystem::path& path);

}  // namespace orvo
