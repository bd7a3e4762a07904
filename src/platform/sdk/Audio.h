#pragma once
// The game's sound output as game code sees it: the four channels (music,
// effects, button click, coin) and the one output the app installs at start.
// The channel interface itself is plain C++ (no SDL); the app chooses what
// stands behind it: the SDL_mixer output in the window, a recorder when the
// game runs headless or no audio device opens.
#include "platform/desktop/audio/Audio.h"

namespace sdk {

using Audio = desktop::Audio;
using AudioChannel = desktop::AudioChannel;
inline constexpr int kAudioChannelCount = desktop::kAudioChannelCount;

// The installed output, nullptr when none is (the game is then silent).
Audio* InstalledAudio();
// Installs `audio` (not owned; it must outlive its use). nullptr uninstalls.
void InstallAudio(Audio* audio);

}  // namespace sdk
