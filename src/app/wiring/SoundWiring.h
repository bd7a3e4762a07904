#pragma once
// The game's sound output and its SoundManager: which output the app installs
// (the SDL_mixer channels in the window, the recorder when headless or when no
// audio device opens), the SoundManager's own object in each scene, and the
// "audio" dump field of the headless runner.
#include <memory>

#include "platform/desktop/audio/Audio.h"

namespace app::wiring {

// Opens the output for the window (`window`) or for a headless run and
// installs it for the game. The caller keeps the answer alive while the game
// runs and calls UninstallAudio before letting it go.
std::unique_ptr<desktop::Audio> InstallAudio(bool window);
void UninstallAudio();

// Adds a SoundManager on a root object of its own ("SoundManager") to the
// current scene. The first one of the run stays across scene loads; a later
// one removes itself again.
void AttachSoundManager();

// The "audio" dump field: per channel its clip, loop flag, volume, whether it
// plays, and the sounds started on it (recorded output only).
void RegisterSoundAutomation();

}  // namespace app::wiring
