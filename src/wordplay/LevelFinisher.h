#pragma once
// The end of a level: the completion record, the clearing of the board, the
// finish panel (LevelFinish.h) with its rewards counting up, and the advance
// to the next level with the section and city banners and the end-of-game
// sequence.
#include <functional>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class ParticleEffect;
class Text;
}  // namespace engine

namespace wordplay {

class LevelManager;

class LevelFinisher {
 public:
  explicit LevelFinisher(LevelManager& screen) : lm_(screen) {}
  LevelFinisher(const LevelFinisher&) = delete;
  LevelFinisher& operator=(const LevelFinisher&) = delete;

  // ---- wired from the scene ------------------------------------------------
  engine::ParticleEffect* GameFinishPS = nullptr;
  engine::GameObject* InterstitialWaitPanel = nullptr;
  engine::GameObject* FinishLevelPanel = nullptr;
  engine::GameObject* nextButton = nullptr;
  engine::Text* sectionText = nullptr;

  // How the finish reaches the passport (set by the game's wiring): the
  // stamp of a finished city, awaited before the next level opens, and the
  // end-of-game panel after the last level. Unset, neither is shown.
  struct Passport {
    std::function<engine::Routine(std::string city)> stampCity;
    std::function<void()> openGameOver;
  };
  static Passport passport;

  // Whether leaving the finish panel goes through the section gift first.
  bool ReturnWithSectionCompletionGift = false;
  bool InterstitialShowning = false;
  bool InterstitialShowningWait = false;

  // The last word is found: the level is recorded as finished and the
  // finish sequence starts. A second completion of the same board, or one
  // that arrives after the board was left, changes nothing.
  void GameOver();
  engine::Routine OpenFinishLevel();
  // The panel's parts back to their hidden start.
  void InitFinishPanel();
  void CloseFinishLevel();
  engine::Routine UpdateScore();
  // The extra words' coins fly from the word bag to the shop, one by one.
  void FlyExtraWordCoins();
  engine::Routine ScaleUpNextButton();
  void OnClickNext();
  void OnClickBackButton();
  engine::Routine Next();
  void OnCityFinishWatch2XButtonClicked();

 private:
  LevelManager& lm_;
  // The board this level screen last finished (LevelManager::boardToken):
  // a traced word and a hint landing in the same moment must not finish it,
  // advance the index and pay twice.
  int finishedBoard_ = -1;
  // The advance in progress, so that a second click cannot start it twice.
  engine::CoroutineHandle nextRun_;
  // Whether the panel has offered what comes next (the next button or the
  // section gift). Until then its back control does nothing: moving on in
  // the middle of the sequence would skip the section gift.
  bool nextOffered_ = true;
  // The balance and score as they were when the finish began, for the
  // labels that count up to the stored values.
  int scoreBeforeFinish_ = 0;
  int creditBeforeFinish_ = 0;
};

}  // namespace wordplay
