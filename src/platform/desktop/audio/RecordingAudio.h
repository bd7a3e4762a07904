#pragma once
// Audio that plays nothing and writes down its latest calls, so that headless
// runs and tests can see what the game played, when, on which channel and how
// loud. Only the most recent calls are kept: a long session (a thousand levels
// headless, or a window without a sound card) plays tens of thousands of
// sounds, and the record must not grow with them.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/audio/Audio.h"
#include "platform/desktop/audio/ChannelState.h"

namespace desktop {

struct AudioEvent {
  // "clip", "play", "delay", "oneshot", "pause", "unpause", "stop", "loop",
  // "volume" (the recorder's own constant texts: a record of thousands of
  // calls holds no copy of them)
  std::string_view op;
  AudioChannel channel;
  std::string sound;    // the clip or one-shot concerned (resource path)
  double at = 0;        // seconds of the recorder's clock (sum of Update steps)
  float volume = 1;     // the channel's volume at that moment
  bool loop = false;    // the channel's loop flag at that moment
};

class RecordingAudio : public Audio {
 public:
  // With `requireAssets` a sound must exist among the game's resources, as it
  // must for the real mixer; without it any name is accepted.
  explicit RecordingAudio(bool requireAssets = true) : requireAssets_(requireAssets) {}

  bool SetClip(AudioChannel channel, std::string_view resourcePath) override;
  std::string Clip(AudioChannel channel) const override { return states_[channel].clip; }
  void SetLoop(AudioChannel channel, bool loop) override;
  bool Loop(AudioChannel channel) const override { return states_[channel].loop; }
  void Play(AudioChannel channel) override;
  void PlayDelayed(AudioChannel channel, double seconds) override;
  bool PlayOneShot(AudioChannel channel, std::string_view resourcePath) override;
  void Pause(AudioChannel channel) override;
  void UnPause(AudioChannel channel) override;
  void Stop(AudioChannel channel) override;
  void SetVolume(AudioChannel channel, float volume) override;
  float Volume(AudioChannel channel) const override { return states_[channel].volume; }
  // The recorder knows no clip lengths: a started clip counts as playing
  // until it is stopped or paused.
  bool IsPlaying(AudioChannel channel) const override;
  void Update(double realSeconds) override;

  // The calls kept, oldest first: at most kKeptEvents, the latest ones.
  static constexpr std::size_t kKeptEvents = 4096;
  const std::deque<AudioEvent>& Events() const { return events_; }
  // The sounds started ("play" and "oneshot") on a channel, in order.
  std::vector<std::string> Played(AudioChannel channel) const;
  void ClearEvents() { events_.clear(); }
  double Now() const { return now_; }

 private:
  void Record(const char* op, AudioChannel channel, std::string sound);
  bool Known(std::string_view resourcePath) const;

  bool requireAssets_;
  ChannelStates states_;
  bool playing_[kAudioChannelCount] = {};
  double now_ = 0;
  std::deque<AudioEvent> events_;
};

}  // namespace desktop
