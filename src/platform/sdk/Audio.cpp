/*
 * Holds the one installed audio output and maps channels to fixed lower-case names; a value
 * outside the enum falls past the switch to "unknown".
 */
#include "platform/sdk/Audio.h"

namespace sdk {
namespace {

Audio* installed = nullptr;

}  // namespace

const char* AudioChannelName(AudioChannel channel) {
  switch (channel) {
    case AudioChannel::Music: return "music";
    case AudioChannel::Effects: return "effects";
    case AudioChannel::Click: return "click";
    case AudioChannel::Coin: return "coin";
  }
  return "unknown";
}

Audio* InstalledAudio() { return installed; }
void InstallAudio(Audio* audio) { installed = audio; }

}  // namespace sdk
