// Wave sounds through QSoundEffect, loaded on first use from ":/sounds/<id>.wav".
#include "platform/ui/qt/wave_player.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QSoundEffect>

namespace orvo {

// Keeps one effect per wave in effects_, built when play() is first asked for that wave; later
// calls reuse the entry.
WavePlayer::WavePlayer() = default;
WavePlayer::~WavePlayer() = default;

bool WavePlayer::hasOutput() const { return !QMediaDevices::audioOutputs().isEmpty(); }

void WavePlayer::play(Wave wave) {
  auto it = effects_.find(wave);
  if (it == effects_.end()) {
    // Wave 149 gives ":/sounds/149.wav" for QFile; QUrl needs the same path as
    // "qrc:/sounds/149.wav".
    const QString path = QStringLiteral(":/sounds/%1.wav").arg(static_cast<int>(wave));
    std::unique_ptr<QSoundEffect> effect;
    if (QFile::exists(path) && hasOutput()) {
      effect = std::make_unique<QSoundEffect>();
      effect->setSource(QUrl(QStringLiteral("qrc") + path));
    }
    // The null is remembered too, so an output attached later is not looked for again for this
    // wave.
    it = effects_.emplace(wave, std::move(effect)).first;  // null: stays silent
  }
  if (it->second) it->second->play();
}

}  // namespace orvo
