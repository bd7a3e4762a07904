/*
 * Records which sounds and music the game asks for: effect calls add a name to a bounded history,
 * while music calls replace the current track's name.
 */
#include "services/SoundManager.h"

#include "platform/engine/Log.h"

namespace services {

SoundManager* SoundManager::instance = nullptr;

// A duplicate takes its whole game object with it, and the first instance stays in place.
void SoundManager::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void SoundManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// The oldest names drop out once more than kHistory are held.
void SoundManager::Remember(const std::string& name) {
  played_.push_back(name);
  while (played_.size() > kHistory) played_.pop_front();
}

void SoundManager::PlaySoundFx(const std::string& fxname) { Remember(fxname); }
// The number passed along is ignored; only the name is kept.
void SoundManager::PlaySoundFx(const std::string& fxname, float) { Remember(fxname); }
void SoundManager::PicupLetter() { Remember("letterpick"); }
void SoundManager::ReleaseLetter() { Remember("letterrelease"); }
void SoundManager::CorrectWord() { Remember("correctword"); }
void SoundManager::WrongWord() { Remember("wrongword"); }
void SoundManager::CorrectWordButFound() { Remember("wordalreadyfound"); }
void SoundManager::PlayWordsGoToPuzzle() { Remember("wordstopuzzle"); }
void SoundManager::PlayButtonClick() { Remember("buttonclick"); }
void SoundManager::PlayIncreaseCoin(float) { Remember("coin"); }
void SoundManager::PlayIncreasePoint(float) { Remember("increasepoint"); }
// Music stays out of the effect history, and the latest call wins.
void SoundManager::PlayGamePlayBG() { music_ = "gameplay"; }
void SoundManager::PlayGameMenuBG() { music_ = "menu"; }

}  // namespace services
