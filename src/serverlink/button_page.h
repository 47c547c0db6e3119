// A page of eight category buttons (operations 5 and 6), 1424 packed bytes, in and out.
// The till keeps one for the whole run and sends it back as it came.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo {

#pragma pack(push, 1)
struct ButtonPage {
  static constexpr int kButtons = 8;
  static constexpr int kPictureTextBase = 8;  // texts 8-15: picture file names of buttons 0-7
  static constexpr int kDirectionNext = 0, kDirectionPrevious = 2;

  std::int32_t category;         // 0: 0-18, 18 = all
  std::int32_t direction;        // 4: 2 previous, 0 next
  std::int64_t position;         // 8: passed back to the server as it came
  std::int64_t itemNumbers[16];  // 16: 0-7 the buttons' items, 0 = empty
  char texts[32][40];            // 144: 0-7 captions, 8-15 picture file names

  const char* caption(int button) const { return texts[button]; }
  const char* pictureName(int button) const { return texts[kPictureTextBase + button]; }
};
#pragma pack(pop)

static_assert(sizeof(ButtonPage) == 1424);
static_assert(offsetof(ButtonPage, direction) == 4);
static_assert(offsetof(ButtonPage, position) == 8);
static_assert(offsetof(ButtonPage, itemNumbers) == 16);
static_assert(offsetof(ButtonPage, texts) == 144);

}  // namespace orvo
