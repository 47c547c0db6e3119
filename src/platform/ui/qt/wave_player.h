// Plays the three wave resources without waiting; silent when a sound is missing or the
// machine has no audio output.
#pragma once

#include <map>
#include <memory>

#include "platform/ui/ui.h"

class QSoundEffect;

namespace orvo {

class WavePlayer {
 public:
  WavePlayer();
  ~WavePlayer();
  void play(Wave wave);
  // False when there is nothing to play on (no audio output).
  bool hasOutput() const;

 private:
  std::map<int, std::unique_ptr<QSoundEffect>> effects_;
};

}  // namespace orvo
