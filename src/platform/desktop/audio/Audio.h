#pragma once
// The desktop's two outputs of the game's audio channels (platform/sdk/Audio.h):
// MixerAudio plays through SDL_mixer; RecordingAudio plays nothing and records
// every call, for headless runs and tests. The channel interface is the sdk's;
// the desktop names it as its own.
#include "platform/sdk/Audio.h"

namespace desktop {

using Audio = sdk::Audio;
using AudioChannel = sdk::AudioChannel;
using sdk::AudioChannelName;
inline constexpr int kAudioChannelCount = sdk::kAudioChannelCount;

}  // namespace desktop
