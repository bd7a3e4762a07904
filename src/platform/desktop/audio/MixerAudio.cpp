/*
 * Plays the game's audio channels through SDL_mixer, whose functions are reached through the table
 * in M. Open() starts SDL's audio, opens the device and divides the mixer's channels between clips
 * and one-shots. After that, states_ holds what was asked for on each channel, and Play and
 * PlayOneShot turn it into mixer calls. Both get their sounds from Load, which keeps decoded
 * chunks by resource path. A delayed start waits in states_ until Update has counted it down and
 * calls Play, so Update must run regularly.
 */
#include "platform/desktop/audio/MixerAudio.h"

#include <SDL.h>

#include <cmath>

#include "platform/desktop/MediaLibraries.h"
#include "platform/sdk/SharedLibrary.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace desktop {
namespace {

// The mixer library, set by the first successful Open(); every other member
// runs only on an opened mixer.
const MixerLibrary* M = nullptr;

// Clamping comes first, so the result stays within 0 to MIX_MAX_VOLUME (128) even for NaN or a
// volume above 1. A volume of 0.3 gives 38.4, rounded to 38.
int MixVolume(float v) { return static_cast<int>(std::lround(ClampVolume(v) * MIX_MAX_VOLUME)); }

// The sound library under SDL writes every step of a failed device search to
// standard error (nine lines on a machine without a sound card). Its error
// handler is set to one that keeps quiet; SDL's own error still says why.
extern "C" void QuietSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibrary() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  struct Table {
    int (*setHandler)(Handler) = nullptr;
  };
  // A static local is initialised once per process, so a second Open() does not install the
  // handler again.
  static const bool quiet = [] {
    Table table;
    std::string error;
    if (!sdk::BindSharedLibrary("libasound.so.2", table,
                                [](Table& t, auto& find) { find(t.setHandler, "snd_lib_error_set_handler"); },
                                error)) {
      return false;  // no such library: nothing to quieten
    }
    return table.setHandler(QuietSoundLibraryError) == 0;
  }();
  (void)quiet;
}

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open() {
  std::string why;
  const MixerLibrary* mixer = Mixer(why);
  if (!mixer) {
    engine::Log::Warning("Audio is off: " + why);
    return nullptr;
  }
  M = mixer;
  // This has to come before SDL's audio starts, because the device search that writes those lines
  // happens there.
  QuietSoundLibrary();
  // No device is an ordinary machine (a server, a container): one line on
  // standard error, the details in the log file only.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Info(std::string("Audio: SDL's audio did not start (") + SDL_GetError() + ")");
    engine::Log::Warning(kNoAudioDevice);
    return nullptr;
  }
  if (M->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::Log::Info(std::string("Audio: the mixer did not open a device (") + SDL_GetError() + ")");
    engine::Log::Warning(kNoAudioDevice);
    // No MixerAudio exists yet whose destructor would stop the subsystem, so this failure path
    // undoes the start itself.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  M->Init(MIX_INIT_OGG);
  // The first kAudioChannelCount mixer channels play the clips and the rest play one-shots. With
  // four channels and six voices that makes 28: clips on 0 to 3, one-shots of channel 0 on 4 to 9,
  // those of channel 3 on 22 to 27.
  M->AllocateChannels(kAudioChannelCount * (1 + kVoicesPerChannel));
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
  for (int i = 0; i < kAudioChannelCount; ++i) {
    const auto c = static_cast<AudioChannel>(i);
    // The group's last index is inclusive, hence the -1. Tags start at 1, which keeps them clear
    // of -1, SDL_mixer's tag for all channels.
    M->GroupChannels(FirstShotVoice(c), FirstShotVoice(c) + kVoicesPerChannel - 1, Tag(c));
    audio->SetVolume(c, 1.0f);
  }
  return audio;
}

// The order matters: playback halts before the chunks it reads are freed, and the chunks go before
// the mixer and SDL's audio are shut down.
MixerAudio::~MixerAudio() {
  M->HaltChannel(-1);
  for (auto& [path, chunk] : chunks_) M->FreeChunk(chunk);
  chunks_.clear();
  M->CloseAudio();
  M->Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The returned chunk belongs to chunks_ and stays valid until the destructor. Failures are not
// remembered, so asking again for a missing sound searches and warns again.
Mix_Chunk* MixerAudio::Load(std::string_view resourcePath) {
  if (auto it = chunks_.find(resourcePath); it != chunks_.end()) return it->second;
  const auto file = engine::Resources::Find(resourcePath);
  if (!file) {
    engine::Log::Warning("Sound not found: " + std::string(resourcePath));
    return nullptr;
  }
  Mix_Chunk* chunk = M->LoadWAV(file->string().c_str());
  if (!chunk) {
    engine::Log::Warning("Sound could not be decoded: " + file->string() + " (" + SDL_GetError() + ")");
    return nullptr;
  }
  chunks_.emplace(std::string(resourcePath), chunk);
  return chunk;
}

// Loading here means the later Play finds the sound already decoded. On failure the previous clip
// stays set, and in either case whatever is sounding goes on.
bool MixerAudio::SetClip(AudioChannel channel, std::string_view resourcePath) {
  if (!Load(resourcePath)) return false;
  states_[channel].clip = std::string(resourcePath);
  return true;
}

// Also the target of a delayed start. A pending delay is dropped first, even when there is no
// clip, so the clip cannot start a second time later.
void MixerAudio::Play(AudioChannel channel) {
  ChannelState& s = states_[channel];
  s.startIn.reset();
  Mix_Chunk* chunk = s.clip.empty() ? nullptr : Load(s.clip);
  if (!chunk) return;
  s.paused = false;
  M->Volume(MainVoice(channel), MixVolume(s.volume));
  // The loop count is the number of repeats: -1 repeats without end, 0 plays the clip once.
  if (M->PlayChannel(MainVoice(channel), chunk, s.loop ? -1 : 0) < 0) {
    engine::Log::Warning("Sound could not start: " + s.clip + " (" + SDL_GetError() + ")");
  }
}

void MixerAudio::PlayDelayed(AudioChannel channel, double seconds) {
  ChannelState& s = states_[channel];
  if (s.clip.empty()) return;
  M->HaltChannel(MainVoice(channel));
  s.startIn = seconds > 0 ? seconds : 0.0;
  // Without a delay the clip starts within this call: a step of 0 seconds finds the start due and
  // calls Play. Negative and NaN delays were turned into 0 above.
  if (*s.startIn <= 0) Update(0);
}

bool MixerAudio::PlayOneShot(AudioChannel channel, std::string_view resourcePath) {
  Mix_Chunk* chunk = Load(resourcePath);
  if (!chunk) return false;
  int voice = M->GroupAvailable(Tag(channel));
  // A negative voice means that the whole group is busy; the oldest one-shot is then cut off and
  // its voice reused.
  if (voice < 0) {
    voice = M->GroupOldest(Tag(channel));
    if (voice >= 0) M->HaltChannel(voice);
  }
  if (voice < 0) return false;
  M->Volume(voice, MixVolume(states_[channel].volume));
  if (states_[channel].paused) {
    // A paused source still takes one-shots; they wait with it.
    if (M->PlayChannel(voice, chunk, 0) >= 0) M->Pause(voice);
    return true;
  }
  return M->PlayChannel(voice, chunk, 0) >= 0;
}

void MixerAudio::Pause(AudioChannel channel) {
  states_[channel].paused = true;
  M->Pause(MainVoice(channel));
  for (int v = 0; v < kVoicesPerChannel; ++v) M->Pause(FirstShotVoice(channel) + v);
}

void MixerAudio::UnPause(AudioChannel channel) {
  states_[channel].paused = false;
  M->Resume(MainVoice(channel));
  for (int v = 0; v < kVoicesPerChannel; ++v) M->Resume(FirstShotVoice(channel) + v);
}

void MixerAudio::Stop(AudioChannel channel) {
  // Without this a pending start would still come due in a later Update and play after the stop.
  states_[channel].startIn.reset();
  states_[channel].paused = false;
  M->HaltChannel(MainVoice(channel));
  M->HaltGroup(Tag(channel));
}

void MixerAudio::SetVolume(AudioChannel channel, float volume) {
  states_[channel].volume = ClampVolume(volume);
  const int v = MixVolume(volume);
  // Set on the voices directly, so sounds already playing change at once; later ones take the
  // stored volume when they start.
  M->Volume(MainVoice(channel), v);
  for (int i = 0; i < kVoicesPerChannel; ++i) M->Volume(FirstShotVoice(channel) + i, v);
}

bool MixerAudio::IsPlaying(AudioChannel channel) const {
  // SDL_mixer counts a paused channel as playing, so the pause flag is checked too. One-shots do
  // not count here.
  return M->Playing(MainVoice(channel)) != 0 && !states_[channel].paused;
}

void MixerAudio::Update(double realSeconds) {
  states_.Advance(realSeconds > 0 ? realSeconds : 0.0, [this](AudioChannel c) { Play(c); });
}

}  // namespace desktop
