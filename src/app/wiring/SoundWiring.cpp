/*
 * Picks the audio backend, registers it with the sdk layer and exposes its channels to the
 * runner's dump. The sdk is handed a plain pointer while the caller owns the object, so
 * UninstallAudio has to come before the object is destroyed. The dump looks the installed output
 * up at each call, not when it is registered.
 */
#include "app/wiring/SoundWiring.h"

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "platform/desktop/audio/MixerAudio.h"
#include "platform/desktop/audio/RecordingAudio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/Audio.h"
#include "sound/SoundManager.h"

namespace app::wiring {

std::unique_ptr<desktop::Audio> InstallAudio(bool window) {
  std::unique_ptr<desktop::Audio> audio;
  if (window) {
    // Says once why it cannot; the sounds are then only recorded.
    audio = desktop::MixerAudio::Open();
  }
  if (!audio) audio = std::make_unique<desktop::RecordingAudio>();
  sdk::InstallAudio(audio.get());
  return audio;
}

void UninstallAudio() { sdk::InstallAudio(nullptr); }

void AttachSoundManager() {
  engine::GameObject& holder = engine::Engine::Get().scene().CreateRoot("SoundManager");
  holder.AttachComponent(std::make_unique<services::SoundManager>());
}

void RegisterSoundAutomation() {
  DumpFields::Register("audio", []() -> nlohmann::json {
    auto* audio = sdk::InstalledAudio();
    if (!audio) return nullptr;
    // Null for the mixer output; "played" is then left out of each channel instead of being
    // written empty.
    auto* recorder = dynamic_cast<desktop::RecordingAudio*>(audio);
    nlohmann::json out = nlohmann::json::object();
    for (int i = 0; i < sdk::kAudioChannelCount; ++i) {
      const auto channel = static_cast<sdk::AudioChannel>(i);
      nlohmann::json c;
      c["clip"] = audio->Clip(channel);
      c["loop"] = audio->Loop(channel);
      c["volume"] = audio->Volume(channel);
      c["playing"] = audio->IsPlaying(channel);
      if (recorder) c["played"] = recorder->Played(channel);
      out[desktop::AudioChannelName(channel)] = std::move(c);
    }
    return out;
  });
}

}  // namespace app::wiring
