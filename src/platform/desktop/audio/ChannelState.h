#pragma once
// Bookkeeping shared by the audio implementations: per channel the clip, the
// loop flag, the volume, the pause state and a pending delayed start.
#include <array>
#include <optional>
#include <string>

#include "platform/desktop/audio/Audio.h"

namespace desktop {

struct ChannelState {
  std::string clip;
  bool loop = false;
  float volume = 1.0f;
  bool paused = false;
  std::optional<double> startIn;  // seconds until a delayed start
};

class ChannelStates {
 public:
  ChannelState& operator[](AudioChannel c) { return states_[static_cast<std::size_t>(c)]; }
  const ChannelState& operator[](AudioChannel c) const { return states_[static_cast<std::size_t>(c)]; }
  // Counts down pending starts by `seconds`; calls start(channel) for each
  // that comes due.
  template <typename Start>
  void Advance(double seconds, Start start) {
    for (int i = 0; i < kAudioChannelCount; ++i) {
      ChannelState& s = states_[static_cast<std::size_t>(i)];
      if (!s.startIn) continue;
      *s.startIn -= seconds;
      if (*s.startIn <= 1e-9) {
        s.startIn.reset();
        start(static_cast<AudioChannel>(i));
      }
    }
  }

 private:
  std::array<ChannelState, kAudioChannelCount> states_{};
};

float ClampVolume(float v);

}  // namespace desktop
