/*
 * Plays the game's sounds through whatever audio output is installed, and keeps a history of
 * requested names that also grows when there is none. Awake settles the volumes and loads the
 * starting clips, the Play methods then act on one of four channels, and Update moves the output's
 * delayed starts along. Effects share one channel: one-shots play over it, while delayed and
 * looping sounds take over its clip. The field bgclip records which music is loaded, and both
 * music methods consult it to decide whether to switch. Timed stops and game-time delays run as
 * coroutines of this component.
 */
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "progress/GameDataController.h"

namespace services {

SoundManager* SoundManager::instance = nullptr;

namespace {

using sdk::AudioChannel;

constexpr const char* kSoundsFolder = "Sounds/";
constexpr const char* kCityMusicFolder = "Sounds/bgmusics/";
constexpr const char* kMenuMusicPath = "Sounds/bgmusic";
constexpr const char* kMoveWordPath = "Sounds/moveword";
constexpr const char* kScoreTickPath = "Sounds/click5";

// Looked up anew on each use and null when no output is installed, so callers test the result
// before using it.
sdk::Audio* Out() { return sdk::InstalledAudio(); }

// The last part of a resource path: the sound's own name.
std::string NameOf(const std::string& path) {
  // "Sounds/letterpick" gives "letterpick"; a path without a slash is returned whole. The history
  // thus holds bare names, whether a sound was asked for by name or through a clip field.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A stored volume; a value outside 0 ... 1 is brought back into range and one
// that is not a number at all gives way to `fallback`.
float ReadVolume(const char* key, float fallback) {
  const float v = engine::PlayerPrefs::GetFloat(key, fallback);
  // This test has to come before the range checks: comparisons with NaN are false, so NaN would
  // pass both of them and come out of the clamp unchanged. A stored 1.5, by contrast, is finite,
  // gets the range warning and comes back as 1.
  if (!std::isfinite(v)) {
    engine::Log::Warning(std::string("Stored volume \"") + key + "\" is not a number; using " +
                         std::to_string(fallback));
    return fallback;
  }
  if (v < 0.0f || v > 1.0f) {
    engine::Log::Warning(std::string("Stored volume \"") + key + "\" is out of range: " + std::to_string(v));
  }
  return std::clamp(v, 0.0f, 1.0f);
}

// For volumes set while running. Unlike ReadVolume it warns of nothing and turns a value that is
// not finite into silence.
float CleanVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Whether an effect name can name a sound at all (the output checks that the
// sound exists).
bool UsableName(const std::string& fxname) {
  if (!fxname.empty()) return true;
  engine::Log::Warning("A sound effect without a name was asked for");
  return false;
}

// Makes `path` the channel's clip; without an output, whether the sound exists.
bool SetClip(AudioChannel channel, const std::string& path) {
  // With an output, its own answer decides. Without one, the resource check stands in for it, so
  // the music methods can still keep bgclip up to date.
  if (auto* audio = Out()) return audio->SetClip(channel, path);
  if (engine::Resources::Exists(path)) return true;
  engine::Log::Warning("Sound not found: " + path);
  return false;
}

}  // namespace

std::string SoundManager::MusicNameForCity(const std::string& city) {
  // Cities that share another city's music; every other city has its own.
  static const std::pair<const char*, const char*> shared[] = {
      {"budapest", "prague"},      {"mexicocity", "havana"},    {"honolulu", "bali"},
      {"porto", "buenos"},         {"newyork", "sanfrancisco"}, {"toronto", "sanfrancisco"},
      {"losangeles", "sanfrancisco"}, {"maldives", "bangkok"},  {"washington", "london"},
      {"dubai", "giza"},           {"isfahan", "giza"},         {"seoul", "tokyo"},
      {"taipei", "tokyo"},         {"vienna", "munich"},        {"zurich", "munich"},
      {"bruges", "amsterdam"},     {"dubrovnik", "edinburgh"}};
  // The comparison is exact and case-sensitive, and the result is not looked up a second time, so
  // an entry must name the final music directly: "toronto" gives "sanfrancisco", while "paris" has
  // no entry and gives "paris".
  for (const auto& [name, music] : shared) {
    if (city == name) return music;
  }
  return city;
}

void SoundManager::Awake() {
  // A later SoundManager destroys its whole object and returns before it touches the preferences
  // or the channels, so the first one's state stays as it was.
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  gameObject().DontDestroyOnLoad();

  // Volumes: first-start values, then the stored ones applied and kept.
  if (!engine::PlayerPrefs::HasKey(kMusicVolumeKey)) engine::PlayerPrefs::SetFloat(kMusicVolumeKey, kDefaultMusicVolume);
  if (!engine::PlayerPrefs::HasKey(kSoundVolumeKey)) engine::PlayerPrefs::SetFloat(kSoundVolumeKey, kDefaultSoundVolume);
  // Both keys have been given a value by now, so the 1.0 passed here serves only a stored number
  // that is not finite.
  musicVolumeValue = ReadVolume(kMusicVolumeKey, 1.0f);
  soundVolumeValue = ReadVolume(kSoundVolumeKey, 1.0f);
  ApplyVolumes();
  // Writes the cleaned values back, so that a stored value out of range is replaced and does not
  // bring the same warning at the next start.
  StoreVolumes();

  // The channels' own clips: the menu music, the click and the coin.
  if (auto* audio = Out()) {
    // bgclip holds a name, not a path: the menu music lies directly under "Sounds/", the city
    // music in its own subfolder. Clips are only loaded here; nothing starts to play. If loading
    // fails, bgclip is emptied so that it does not claim a clip the channel lacks.
    if (!bgclip.empty() && !audio->SetClip(AudioChannel::Music, bgclip == kMenuMusic
                                                                    ? std::string(kMenuMusicPath)
                                                                    : kCityMusicFolder + bgclip)) {
      bgclip.clear();
    }
    audio->SetClip(AudioChannel::Click, buttonClickClip);
    audio->SetClip(AudioChannel::Coin, coinClip);
  }
}

void SoundManager::Update() {
  // Delayed starts count down in real time, frame by frame.
  if (instance != this) return;
  // Unscaled time keeps PlayDelayed starts independent of the game's time scale. The waits in the
  // coroutines below do not depend on this call.
  if (auto* audio = Out()) audio->Update(engine::Time::unscaledDeltaTime());
}

void SoundManager::OnDestroy() {
  // A duplicate that destroyed itself in Awake must neither clear the live instance nor silence
  // its channels.
  if (instance != this) return;
  instance = nullptr;
  // The sound ends with the game's last SoundManager (quit or restart).
  if (auto* audio = Out()) {
    for (int i = 0; i < sdk::kAudioChannelCount; ++i) audio->Stop(static_cast<AudioChannel>(i));
  }
}

void SoundManager::Remember(const std::string& name) {
  // Adds first and trims afterwards, so the 65th name pushes out the oldest and 64 remain.
  played_.push_back(name);
  while (played_.size() > kHistory) played_.pop_front();
}

void SoundManager::ApplyVolumes() {
  auto* audio = Out();
  if (!audio) return;
  audio->SetVolume(AudioChannel::Music, musicVolumeValue);
  // One effects volume governs three channels; the music channel has its own.
  for (AudioChannel c : {AudioChannel::Effects, AudioChannel::Click, AudioChannel::Coin}) {
    audio->SetVolume(c, soundVolumeValue);
  }
}

void SoundManager::StoreVolumes() {
  engine::PlayerPrefs::SetFloat(kMusicVolumeKey, musicVolumeValue);
  engine::PlayerPrefs::SetFloat(kSoundVolumeKey, soundVolumeValue);
}

void SoundManager::setBgMusicVolume(float volume) {
  musicVolumeValue = CleanVolume(volume);
  if (auto* audio = Out()) audio->SetVolume(AudioChannel::Music, musicVolumeValue);
  engine::PlayerPrefs::SetFloat(kMusicVolumeKey, musicVolumeValue);
}

void SoundManager::setSoundEffectsVolume(float volume) {
  soundVolumeValue = CleanVolume(volume);
  // Sends the music volume again too, unchanged, since ApplyVolumes covers all channels.
  ApplyVolumes();
  engine::PlayerPrefs::SetFloat(kSoundVolumeKey, soundVolumeValue);
}

// ---- effects ------------------------------------------------------------------

void SoundManager::PlaySoundFx(const std::string& fxname) {
  // Remembered before any check, so the history also shows empty names and sounds that turn out
  // not to exist.
  Remember(fxname);
  if (!UsableName(fxname)) return;
  if (auto* audio = Out()) audio->PlayOneShot(AudioChannel::Effects, kSoundsFolder + fxname);
}

void SoundManager::PlaySoundFx(const std::string& fxname, float delaytime) {
  Remember(fxname);
  if (!UsableName(fxname)) return;
  auto* audio = Out();
  // A missing sound leaves the channel as it was: the old clip is not restarted.
  if (audio && audio->SetClip(AudioChannel::Effects, kSoundsFolder + fxname)) {
    // A negative delay is raised to 0. The countdown advances through Update.
    audio->PlayDelayed(AudioChannel::Effects, std::max(0.0f, delaytime));
  }
}

void SoundManager::PlaySoundFx(const std::string& fxname, float delaytime, bool) {
  Remember(fxname);
  if (!UsableName(fxname)) return;
  // The path is handed over by value, so the coroutine owns its text after the caller's string is
  // gone. The clip is set only once the wait is over, which leaves the channel's present sound
  // alone until then.
  StartCoroutine(PlayAfterGameTime(kSoundsFolder + fxname, delaytime));
}

engine::Routine SoundManager::PlayAfterGameTime(std::string path, float delaytime) {
  co_await engine::WaitForSeconds(delaytime);
  // Fetched after the wait rather than before it, because the installed output may have changed
  // meanwhile.
  auto* audio = Out();
  if (audio && audio->SetClip(AudioChannel::Effects, path)) audio->Play(AudioChannel::Effects);
}

void SoundManager::PicupLetter() {
  Remember(NameOf(letterPickClip));
  if (auto* audio = Out()) audio->PlayOneShot(AudioChannel::Effects, letterPickClip);
}

void SoundManager::ReleaseLetter() {
  Remember(NameOf(letterReleaseClip));
  if (auto* audio = Out()) audio->PlayOneShot(AudioChannel::Effects, letterReleaseClip);
}

void SoundManager::CorrectWord() {
  Remember(NameOf(correctWordClip));
  if (auto* audio = Out()) audio->PlayOneShot(AudioChannel::Effects, correctWordClip);
}

void SoundManager::WrongWord() {
  Remember(NameOf(wrongWordClip));
  if (auto* audio = Out()) audio->PlayOneShot(AudioChannel::Effects, wrongWordClip);
}

void SoundManager::CorrectWordButFound() {
  Remember(NameOf(correctWordButFoundClip));
  auto* audio = Out();
  // Takes over the channel's clip and starts a quarter of a second later; if the clip cannot be
  // set, no start is scheduled.
  if (audio && audio->SetClip(AudioChannel::Effects, correctWordButFoundClip)) {
    audio->PlayDelayed(AudioChannel::Effects, 0.25);
  }
}

void SoundManager::PlayWordsGoToPuzzle() {
  Remember(NameOf(wordsToPuzzleClip));
  auto* audio = Out();
  if (audio && audio->SetClip(AudioChannel::Effects, wordsToPuzzleClip)) {
    audio->PlayDelayed(AudioChannel::Effects, 0.25);
  }
}

void SoundManager::PlayMove() {
  Remember(NameOf(kMoveWordPath));
  if (auto* audio = Out()) audio->PlayOneShot(AudioChannel::Effects, kMoveWordPath);
}

void SoundManager::PlaySplash() {
  Remember(kMenuMusic);
  // A one-shot on the music channel, so bgclip and the loaded music clip are not touched.
  if (auto* audio = Out()) audio->PlayOneShot(AudioChannel::Music, kMenuMusicPath);
}

void SoundManager::StopSoundFx() {
  if (auto* audio = Out()) audio->Stop(AudioChannel::Effects);
}

void SoundManager::PlayButtonClick() {
  Remember(NameOf(buttonClickClip));
  // Plays the clip that Awake loaded into this channel. Changing buttonClickClip later alters the
  // remembered name but not the sound; coinClip behaves the same way.
  if (auto* audio = Out()) audio->Play(AudioChannel::Click);
}

void SoundManager::PlayIncreaseCoin(float duration) {
  Remember(NameOf(coinClip));
  auto* audio = Out();
  if (!audio) return;
  audio->Play(AudioChannel::Coin);
  StartCoroutine(StopAfter(AudioChannel::Coin, duration, false));
}

void SoundManager::PlayIncreasePoint(float duration) {
  Remember(NameOf(kScoreTickPath));
  auto* audio = Out();
  // Leaves before looping is switched on when the clip cannot be set; otherwise the clip left from
  // an earlier effect would loop instead.
  if (!audio || !audio->SetClip(AudioChannel::Effects, kScoreTickPath)) return;
  audio->SetLoop(AudioChannel::Effects, true);
  audio->Play(AudioChannel::Effects);
  StartCoroutine(StopAfter(AudioChannel::Effects, duration, true));
}

engine::Routine SoundManager::StopAfter(AudioChannel channel, float duration, bool loopOff) {
  co_await engine::WaitForSeconds(duration);
  auto* audio = Out();
  if (!audio) co_return;
  // The effects channel is shared, so looping must be off again before the next effect uses it.
  // The coin passes false because its channel is never set to loop here.
  if (loopOff) audio->SetLoop(channel, false);
  audio->Stop(channel);
}

// ---- music --------------------------------------------------------------------

void SoundManager::PlayGamePlayBG() {
  auto* audio = Out();
  // The menu music stops before the city is known, so with no city the result is silence, not menu
  // music.
  if (bgclip == kMenuMusic && audio) audio->Stop(AudioChannel::Music);
  if (audio) audio->SetLoop(AudioChannel::Music, true);

  auto* data = progress::GameDataController::instance;
  const std::string city = data ? data->GetCityNameForSound(-1) : std::string();
  if (city.empty()) {
    engine::Log::Warning("No city to choose the gameplay music by");
    return;
  }
  const std::string name = MusicNameForCity(city);
  // Compares music names, not cities: going from "toronto" to "losangeles" keeps "sanfrancisco"
  // playing without a restart.
  if (bgclip == name) return;  // the city's music keeps playing
  if (!SetClip(AudioChannel::Music, kCityMusicFolder + name)) return;
  // Updated only after the clip was accepted, so a failed load is tried again at the next call.
  bgclip = name;
  if (audio) audio->Play(AudioChannel::Music);
}

void SoundManager::PlayGameMenuBG() {
  // Acts only when a city's music is loaded; with the menu music already in place it is not
  // restarted.
  if (bgclip.empty() || bgclip == kMenuMusic) return;
  auto* audio = Out();
  if (audio) {
    audio->Stop(AudioChannel::Music);
    audio->SetLoop(AudioChannel::Music, false);
  }
  if (!SetClip(AudioChannel::Music, kMenuMusicPath)) return;
  bgclip = kMenuMusic;
  if (audio) audio->Play(AudioChannel::Music);
}

void SoundManager::PlayBgMusic() {
  if (musicVolumeValue <= 0.0f) return;
  if (auto* audio = Out()) audio->Play(AudioChannel::Music);
}

void SoundManager::PauseBgMusic() {
  if (auto* audio = Out()) audio->Pause(AudioChannel::Music);
}

}  // namespace services
