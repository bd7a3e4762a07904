/*
 * Keeps the same per-channel state as a real output but makes no sound; calls that take effect are
 * appended to events_ instead. Methods change the state first and then call Record, which copies
 * the channel's volume and loop flag into the event. Time moves only through Update, which also
 * turns delayed starts that come due into ordinary Play calls.
 */
#include "platform/desktop/audio/RecordingAudio.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace desktop {

// Shared with MixerAudio, so both outputs store the same volume: 1.7 becomes 1 and -0.2 becomes 0.
float ClampVolume(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // also catches NaN
  return std::min(v, 1.0f);
}

// Callers change the state before this call, so a "volume" event shows the new volume. The event
// keeps only a view of `op`, which therefore has to be a string literal or otherwise outlive the
// record.
void RecordingAudio::Record(const char* op, AudioChannel channel, std::string sound) {
  const ChannelState& s = states_[channel];
  events_.push_back({op, channel, std::move(sound), now_, s.volume, s.loop});
  // One event is added per call, so dropping one is enough to hold the limit: the 4097th pushes
  // out the first.
  if (events_.size() > kKeptEvents) events_.pop_front();
}

bool RecordingAudio::Known(std::string_view resourcePath) const {
  if (!requireAssets_) return !resourcePath.empty();
  return engine::Resources::Exists(resourcePath);
}

bool RecordingAudio::SetClip(AudioChannel channel, std::string_view resourcePath) {
  if (!Known(resourcePath)) {
    engine::Log::Warning("Sound not found: " + std::string(resourcePath));
    return false;
  }
  states_[channel].clip = std::string(resourcePath);
  Record("clip", channel, states_[channel].clip);
  return true;
}

void RecordingAudio::SetLoop(AudioChannel channel, bool loop) {
  states_[channel].loop = loop;
  Record("loop", channel, states_[channel].clip);
}

void RecordingAudio::Play(AudioChannel channel) {
  ChannelState& s = states_[channel];
  s.startIn.reset();
  if (s.clip.empty()) return;  // a source without a clip stays silent
  s.paused = false;
  playing_[static_cast<int>(channel)] = true;
  Record("play", channel, s.clip);
}

void RecordingAudio::PlayDelayed(AudioChannel channel, double seconds) {
  ChannelState& s = states_[channel];
  if (s.clip.empty()) return;
  playing_[static_cast<int>(channel)] = false;  // the delayed start replaces the clip that plays
  s.startIn = std::max(0.0, seconds);
  Record("delay", channel, s.clip);
  // Runs after the "delay" event is recorded, so a delay of 0 leaves "delay" followed by "play"
  // with the same time.
  if (*s.startIn <= 0) Update(0);
}

bool RecordingAudio::PlayOneShot(AudioChannel channel, std::string_view resourcePath) {
  if (!Known(resourcePath)) {
    engine::Log::Warning("Sound not found: " + std::string(resourcePath));
    return false;
  }
  Record("oneshot", channel, std::string(resourcePath));
  return true;
}

void RecordingAudio::Pause(AudioChannel channel) {
  states_[channel].paused = true;
  Record("pause", channel, states_[channel].clip);
}

void RecordingAudio::UnPause(AudioChannel channel) {
  states_[channel].paused = false;
  Record("unpause", channel, states_[channel].clip);
}

void RecordingAudio::Stop(AudioChannel channel) {
  states_[channel].startIn.reset();
  states_[channel].paused = false;
  playing_[static_cast<int>(channel)] = false;
  Record("stop", channel, states_[channel].clip);
}

void RecordingAudio::SetVolume(AudioChannel channel, float volume) {
  states_[channel].volume = ClampVolume(volume);
  Record("volume", channel, states_[channel].clip);
}

bool RecordingAudio::IsPlaying(AudioChannel channel) const {
  // Pausing leaves playing_ alone, so UnPause makes the clip count as playing again. One-shots
  // never set it.
  return playing_[static_cast<int>(channel)] && !states_[channel].paused;
}

void RecordingAudio::Update(double realSeconds) {
  // The clock moves before the starts are handled, so a "play" event carries the time at the end
  // of the step. A delay of 0.25 with steps of 0.1 starts in the third step, at 0.3.
  now_ += std::max(0.0, realSeconds);
  states_.Advance(std::max(0.0, realSeconds), [this](AudioChannel c) { Play(c); });
}

// Looks only at events still kept, so sounds pushed out by the limit or cleared are missing. A
// delayed clip appears once it has started, not when it was requested.
std::vector<std::string> RecordingAudio::Played(AudioChannel channel) const {
  std::vector<std::string> out;
  for (const AudioEvent& e : events_) {
    if (e.channel == channel && (e.op == "play" || e.op == "oneshot")) out.push_back(e.sound);
  }
  return out;
}

}  // namespace desktop
