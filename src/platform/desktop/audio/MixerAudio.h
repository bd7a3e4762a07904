#pragma once
// The four audio channels played through SDL_mixer. Each channel owns one
// mixer channel for its clip and a small group of mixer channels for its
// overlapping one-shots. Sounds are decoded once (WAV effects and Ogg music
// alike) and kept for the rest of the run.
#include <map>
#include <memory>
#include <string>

#include "platform/desktop/audio/Audio.h"
#include "platform/desktop/audio/ChannelState.h"

struct Mix_Chunk;

namespace desktop {

// Said once when the machine has no sound device to play on.
inline constexpr const char* kNoAudioDevice = "no audio device: playing without sound";

class MixerAudio : public Audio {
 public:
  // Opens the audio device; nothing (with a logged warning) when there is no
  // usable device, so the caller can fall back to a silent RecordingAudio.
  static std::unique_ptr<MixerAudio> Open();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool SetClip(AudioChannel channel, std::string_view resourcePath) override;
  std::string Clip(AudioChannel channel) const override { return states_[channel].clip; }
  void SetLoop(AudioChannel channel, bool loop) override { states_[channel].loop = loop; }
  bool Loop(AudioChannel channel) const override { return states_[channel].loop; }
  void Play(AudioChannel channel) override;
  void PlayDelayed(AudioChannel channel, double seconds) override;
  bool PlayOneShot(AudioChannel channel, std::string_view resourcePath) override;
  void Pause(AudioChannel channel) override;
  void UnPause(AudioChannel channel) override;
  void Stop(AudioChannel channel) override;
  void SetVolume(AudioChannel channel, float volume) override;
  float Volume(AudioChannel channel) const override { return states_[channel].volume; }
  bool IsPlaying(AudioChannel channel) const override;
  void Update(double realSeconds) override;

  // One-shots that can sound at once on one channel; a further one replaces
  // the oldest.
  static constexpr int kVoicesPerChannel = 6;

 private:
  MixerAudio() = default;
  Mix_Chunk* Load(std::string_view resourcePath);
  static int MainVoice(AudioChannel c) { return static_cast<int>(c); }
  static int FirstShotVoice(AudioChannel c) { return kAudioChannelCount + static_cast<int>(c) * kVoicesPerChannel; }
  static int Tag(AudioChannel c) { return 1 + static_cast<int>(c); }

  ChannelStates states_;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
};

}  // namespace desktop
