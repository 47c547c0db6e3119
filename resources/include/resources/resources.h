// The till's compiled-in pictures and sounds: where each lives in the Qt resource tree.
#pragma once

#include <QString>

namespace orvo {

// Makes sure the resources of the static library are registered (call once before use).
void InitTillResources();

// ":/bitmaps/<name>.png" for a named or numbered bitmap resource ("cash2", "137").
QString BitmapResource(const QString& name);
// ":/icons/<id>.png" for the icons 107, 108 and 143.
QString IconResource(int id);
// ":/sounds/<id>.wav" for the waves 149, 150 and 151.
QString SoundResource(int id);

}  // namespace orvo
