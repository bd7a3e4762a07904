#pragma once
// The hints on the board of the level screen: which cells a hint may show,
// the hint record of the level, the letters shown, paid and saved in one
// frame, the words whose last hidden letter a hint showed, and the three
// hint routines the booster buttons start (a random letter, several random
// letters, a letter the player picks).
//
// One set of hints belongs to the level screen (LevelManager), the name the
// booster buttons and the rest of the game call.
#include <algorithm>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace wordplay {

class LevelManager;

class LevelHints {
 public:
  explicit LevelHints(LevelManager& screen) : screen_(screen) {}
  LevelHints(const LevelHints&) = delete;
  LevelHints& operator=(const LevelHints&) = delete;

  // The hint record of the level on the board: one entry per letter a hint
  // showed, in the order shown (word position, letter position). It is saved
  // with the level in progress and laid back in with it.
  std::vector<int> HintWordIndexes;
  std::vector<int> HintWordCharcterIndexes;

  engine::Routine PopulateHint();
  engine::Routine PopulateMultiHint();
  engine::Routine PopulatePickUpHint();
  // The hidden cells of the words not found yet.
  std::vector<engine::GameObject*> FindAllAvailableCellForPickUpBooster() const;
  // The words not found yet whose every letter is showing.
  std::vector<int> CheckCompletedWordAfterHint() const;
  engine::Routine PopulateWordInPuzzleAfterHint(int index);
  void ShowHint();
  engine::Routine PopulateNoHint();

  // ---- coins a running hint has set aside ---------------------------------
  // A hint that shows its letters over several frames is paid when they are
  // all shown; until then its price is set aside, so that another hint
  // started meanwhile cannot spend the same coins.
  int spendableCredit() const;
  void ReserveHintCoins(int coins) { reservedHintCoins_ += coins; }
  void ReleaseHintCoins(int coins) { reservedHintCoins_ = std::max(0, reservedHintCoins_ - coins); }

 private:
  LevelManager& screen_;
  int reservedHintCoins_ = 0;
};

}  // namespace wordplay
