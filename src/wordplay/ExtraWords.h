#pragma once
// The extra words of the level screen: an extra word's letters fly into the
// word bag, which counts it and pulses; a word found again pulses the bag;
// the word-bag panel lists the words found so far and the word-bag button
// shows from the first extra word on. The words themselves are the level's
// (LevelManager::foundExtraWordsList), saved with it.
#include <string>

#include "platform/engine/Math.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace wordplay {

class LevelManager;

class ExtraWords {
 public:
  explicit ExtraWords(LevelManager& screen) : lm_(screen) {}
  ExtraWords(const ExtraWords&) = delete;
  ExtraWords& operator=(const ExtraWords&) = delete;

  // ---- wired from the scene ------------------------------------------------
  engine::GameObject* extraWordPanel = nullptr;
  engine::Text* extraWordPanelText = nullptr;

  // A new extra word: its letters fly into the bag, then the bag counts it.
  void FlyIntoBag(const std::u16string& word);
  // An extra word found again.
  void PulseBagForWordAgain();
  void ShowExtraWordsPanel();
  void HideExtraWordsPanel();
  void setWordBagButton();
  // The word-bag panel's text: the extra words sorted, joined with ", ".
  std::string ExtraWordsPanelText() const;
  // Where the letters fly: the bag button's top right corner (canvas space).
  engine::Vec3 WordBagTarget() const;

 private:
  LevelManager& lm_;
};

}  // namespace wordplay
