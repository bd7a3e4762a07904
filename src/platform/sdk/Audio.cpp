#include "platform/sdk/Audio.h"

namespace sdk {
namespace {

Audio* installed = nullptr;

}  // namespace

Audio* InstalledAudio() { return installed; }
void InstallAudio(Audio* audio) { installed = audio; }

}  // namespace sdk
