// Where the till's compiled-in pictures and sounds live in the Qt resource tree.
#pragma once

#include <string>
#include <string_view>

namespace orvo {

// Registers the compiled-in resources. Programs linking the library get them registered at
// start; call it where that is not sure to have happened (tests, other libraries' tools).
void InitTillResources();

// ":/bitmaps/<name>.png" for a named or numbered bitmap resource ("cash2", "137").
std::string BitmapResource(std::string_view name);
// ":/icons/<id>.png" for the icons 107, 108 and 143.
std::string IconResource(int id);
// ":/sounds/<id>.wav" for the waves 149, 150 and 151.
std::string SoundResource(int id);

}  // namespace orvo
