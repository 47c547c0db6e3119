// Names of the compiled-in pictures and sounds.
#include "resources/resources.h"

#include <QtCore/QtGlobal>

// Q_INIT_RESOURCE names a global function, so it is called from outside the namespace.
static void initTillPictures() { Q_INIT_RESOURCE(till_pictures); }

namespace orvo {

void InitTillResources() { initTillPictures(); }

std::string BitmapResource(std::string_view name) {
  return ":/bitmaps/" + std::string(name) + ".png";
}
std::string IconResource(int id) { return ":/icons/" + std::to_string(id) + ".png"; }
std::string SoundResource(int id) { return ":/sounds/" + std::to_string(id) + ".wav"; }

}  // namespace orvo
