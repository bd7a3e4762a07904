#pragma once
// The game's sound effects and music through the four audio channels:
// background music, sound effects, the button click and the coin. Effects are
// asked for by name ("pop" plays "Sounds/pop"); the gameplay music follows the
// city being played; both volumes are kept in the preference store.
//
// One SoundManager serves the whole run: the first registers itself as
// `instance` and is kept across scene loads, a later one destroys its object.
// It sits on an object of its own for that reason.
//
// Every request is also remembered by name (the last kHistory, oldest first),
// so that scripts and tests can follow which sound a moment asked for even
// when no audio output is installed.
#include <deque>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/Audio.h"

namespace services {

class SoundManager : public engine::Component {
 public:
  static SoundManager* instance;

  // Preference keys of the two volumes and their first-start values.
  static constexpr const char* kMusicVolumeKey = "bgMusic";
  static constexpr const char* kSoundVolumeKey = "soundEffects";
  static constexpr float kDefaultMusicVolume = 0.25f;
  static constexpr float kDefaultSoundVolume = 1.0f;
  // The menu music's name (also the first music clip of the component).
  static constexpr const char* kMenuMusic = "bgmusic";

  // Volumes in 0 ... 1: music for the music channel, sound for the effects,
  // click and coin channels.
  float musicVolumeValue = 1.0f;
  float soundVolumeValue = 1.0f;

  // The clips of the component, by resource path.
  std::string letterPickClip = "Sounds/letterpick";
  std::string letterReleaseClip = "Sounds/letterrelease";
  std::string correctWordClip = "Sounds/correctword";
  std::string correctWordButFoundClip = "Sounds/wordalreadyfound";
  std::string wrongWordClip = "Sounds/wrongword";
  std::string buttonClickClip = "Sounds/buttonclick";
  std::string wordsToPuzzleClip = "Sounds/wordstopuzzle";
  std::string coinClip = "Sounds/coin";
  // Name of the music clip loaded now ("bgmusic" or a city's music name);
  // empty when none is.
  std::string bgclip = kMenuMusic;

  const char* TypeName() const override { return "SoundManager"; }
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // A one-shot on the effects channel, over whatever plays there.
  void PlaySoundFx(const std::string& fxname);
  // Makes the effect the effects channel's clip and starts it after
  // `delaytime` seconds of real time, replacing what plays there.
  void PlaySoundFx(const std::string& fxname, float delaytime);
  // The same after `delaytime` seconds of game time, waited by a routine
  // (`cr` picks this form; its value is not used).
  void PlaySoundFx(const std::string& fxname, float delaytime, bool cr);
  void PicupLetter();
  void ReleaseLetter();
  void CorrectWord();
  void WrongWord();
  void CorrectWordButFound();
  void PlayWordsGoToPuzzle();
  void PlayMove();
  void PlaySplash();
  void StopSoundFx();
  void PlayButtonClick();
  // The coin channel plays and stops after `duration` seconds.
  void PlayIncreaseCoin(float duration);
  // The score tick loops on the effects channel for `duration` seconds.
  void PlayIncreasePoint(float duration);
  // The current city's music, looped; kept playing when it is already loaded.
  void PlayGamePlayBG();
  // The menu music, once, in place of a city's music.
  void PlayGameMenuBG();
  // Around full-screen ads: the music resumes only when its volume is above 0.
  void PlayBgMusic();
  void PauseBgMusic();
  // Apply the volume to its channels and store it.
  void setBgMusicVolume(float volume);
  void setSoundEffectsVolume(float volume);

  // The music name a city plays ("vienna" -> "munich"); a city without an
  // entry plays its own name.
  static std::string MusicNameForCity(const std::string& city);

  // The names of the sounds asked for, oldest first (at most kHistory).
  static constexpr std::size_t kHistory = 64;
  const std::deque<std::string>& played() const { return played_; }
  // The music clip's name, as `bgclip`.
  std::string music() const { return bgclip; }

 private:
  void Remember(const std::string& name);
  void ApplyVolumes();
  void StoreVolumes();
  engine::Routine PlayAfterGameTime(std::string path, float delaytime);
  engine::Routine StopAfter(sdk::AudioChannel channel, float duration, bool loopOff);

  std::deque<std::string> played_;
};

// Shorthand for game code: plays through the live SoundManager, if any.
inline SoundManager* Sound() { return SoundManager::instance; }

}  // namespace services
