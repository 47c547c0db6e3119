// One 2000-byte chunk of a picture file (operation 4), 2044 packed bytes, in and out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

#pragma pack(push, 1)
struct PictureChunk {
  static constexpr std::int32_t kChunkSize = 2000;

  char fileName[40];  // 0: in
  std::int32_t
      offsetOrSize;  // 40: in the wanted offset; out the file size (first call) or non-zero = sent
  std::uint8_t data[2000];  // 44: out
};
#pragma pack(pop)

static_assert(sizeof(PictureChunk) == 2044);
static_assert(offsetof(PictureChunk, offsetOrSize) == 40);
static_assert(offsetof(PictureChunk, data) == 44);

}  // namespace orvo
