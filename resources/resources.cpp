// Names of the compiled-in pictures and sounds.
#include "resources/resources.h"

#include <QtCore/QDir>

namespace orvo {

void InitTillResources() {
  // The resource initialiser of a static library is linked in by Qt's object library; this
  // call only has to keep the lookup functions next to the data they name.
}

QString BitmapResource(const QString& name) { return QStringLiteral(":/bitmaps/%1.png").arg(name); }
QString IconResource(int id) { return QStringLiteral(":/icons/%1.png").arg(id); }
QString SoundResource(int id) { return QStringLiteral(":/sounds/%1.wav").arg(id); }

}  // namespace orvo
