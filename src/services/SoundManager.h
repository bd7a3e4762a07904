#pragma once
// The game's sound effects and music, by name.
//
// For now this is the least the level screen needs: every request is
// remembered (the last few names, in order) and logged, so that play and
// tests can follow which effect a moment asked for. Channels, clips,
// volumes and the audio device come with the sound and settings code.
#include <deque>
#include <string>

#include "platform/engine/Object.h"

namespace services {

class SoundManager : public engine::Component {
 public:
  static SoundManager* instance;

  const char* TypeName() const override { return "SoundManager"; }
  void Awake() override;
  void OnDestroy() override;

  void PlaySoundFx(const std::string& fxname);
  void PlaySoundFx(const std::string& fxname, float delaytime);
  void PicupLetter();
  void ReleaseLetter();
  void CorrectWord();
  void WrongWord();
  void CorrectWordButFound();
  void PlayWordsGoToPuzzle();
  void PlayButtonClick();
  void PlayIncreaseCoin(float duration);
  void PlayIncreasePoint(float duration);
  void PlayGamePlayBG();
  void PlayGameMenuBG();

  // The names of the sounds asked for, oldest first (at most kHistory).
  static constexpr std::size_t kHistory = 64;
  const std::deque<std::string>& played() const { return played_; }
  std::string music() const { return music_; }

 private:
  void Remember(const std::string& name);
  std::deque<std::string> played_;
  std::string music_;
};

// Shorthand for game code: plays through the live SoundManager, if any.
inline SoundManager* Sound() { return SoundManager::instance; }

}  // namespace services
