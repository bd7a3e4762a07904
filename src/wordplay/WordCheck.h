#pragma once
// The word check and placement of the level screen: what a traced word is
// (the rules are JudgeWord in WordJudge.h) and how the board answers it. A
// new word's letters fly from the collected string into their row, each cell
// pulses as its letter lands and a bonus word's coins fly on to the shop; a
// word found again flashes and shakes; a wrong word shakes the collected
// string; the warning strip, praise, and the marks of the last word left.
//
// Everything that plays over several frames on a cell is a tween sequence
// bound to that cell: clearing the board (the back key, the level's end)
// returns the cells to the pool, which cancels their tweens and kills the
// sequences, and what a killed flight still owed is paid by its kill
// callback.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TweenSequence.h"

namespace engine {
class Text;
}  // namespace engine

namespace wordplay {

class LevelManager;

class WordCheck {
 public:
  explicit WordCheck(LevelManager& screen) : lm_(screen) {}
  WordCheck(const WordCheck&) = delete;
  WordCheck& operator=(const WordCheck&) = delete;

  // ---- wired from the scene ------------------------------------------------
  engine::GameObject* CollectedStringPanel = nullptr;
  engine::GameObject* CollectedStringObjectsPanel = nullptr;
  engine::GameObject* letterTemplate = nullptr;  // text template of a flying letter
  engine::GameObject* CelebrationPanel = nullptr;
  engine::Text* CelebrationText = nullptr;
  engine::GameObject* WarningPanel = nullptr;
  engine::Text* warningText = nullptr;

  // The verdict on a traced string and the board's answer to it.
  void LookUpWordInPuzzle(const std::u16string& collectedString);
  bool CheckGameOver() const;
  // A word whose letters are all showing becomes found: it is saved, and the
  // level finishes at once when it was the last.
  void MarkWordFound(int index);

  // The flight of a new word into its row (and of its bonus coins to the
  // shop); when every letter has landed, the words that the landing letters
  // completed are found and placed.
  void FlyWordIntoRow(int index);
  // The flash and shake of a word found again.
  void FlashWordFoundAgain(int index);
  // The answer to a wrong word of `letters` letters: the collected string
  // shakes (a single letter does not) and goes away.
  void ShakeWrongWord(std::size_t letters);
  void ShowWarningPanel(const std::string& text);
  engine::Routine DecideCelebrate(int foundWordIndex);
  void Celebrate();
  // After the next-to-last word: three seconds later the last word's cells
  // are marked one by one (from the third level on).
  engine::Routine CheckLastWord();
  void MarkLastWord(int wordIndex);
  void StopLastWordRoutine();
  engine::Routine GameoverDebugRoutine();

  // ---- shared with the word bag -------------------------------------------------
  void PulseCollectedStringPanel();
  // A flying letter made from the letter template under the flying-letter
  // parent, at the place of letter `k` of `count` in the collected string.
  engine::GameObject* MakeFlyingLetter(const std::u16string& letter, int k, int count);
  // Moves `obj` into the top-level canvas where it is now.
  void LiftToCanvas(engine::GameObject& obj);

 private:
  // Letter `k` of a new word flies from the collected string (`fly`, when
  // there is one) into `cell`, which pulses; a bonus word's coin then flies
  // on to the shop. Bound to the cell.
  engine::Sequence LetterFlight(engine::GameObject& cell, engine::GameObject* fly, int k, bool payCoins,
                                std::shared_ptr<std::vector<bool>> owed);
  void FlyCoinToShop(engine::GameObject& cell, int k);
  // The words that the landed letters completed are found and placed.
  void PlaceCompletedWords(int placedIndex);

  LevelManager& lm_;
  engine::CoroutineHandle lastWordCheck_;
  engine::Sequence lastWordMarks_;
  int celebCount_ = 0;
};

}  // namespace wordplay
