#pragma once
// The level screen: opens a level, builds its board from the cell pool,
// checks every traced word, flies found words into their rows, gathers extra
// words in the word bag and pays bonus-word coins. One live instance,
// reached through `instance`.
//
// The whole level screen is called by this one name; it holds the level and
// the scene parts its roles share (the canvas, the top bar, the controls by
// the wheel) and hands each call to the role that does it:
//   - the board (LevelBoard.h): the grid, its cells, the level colour, the
//     background, whether the board is in play;
//   - the hints (LevelHints.h): the hint record and the three hints;
//   - the word check (WordCheck.h; the rules themselves are JudgeWord in
//     WordJudge.h): a traced word and the board's answer;
//   - the extra and bonus words (ExtraWords.h): the word bag;
//   - the level finish (LevelFinisher.h): the end of a level and its panel;
// and the in-game watch offer, whose bodies are in LevelWatchOffer.cpp.
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "progress/GameDataController.h"
#include "puzzle/Puzzle.h"
#include "wordplay/ExtraWords.h"
#include "wordplay/LevelBoard.h"
#include "wordplay/LevelFinisher.h"
#include "wordplay/LevelHints.h"
#include "wordplay/WordCheck.h"

namespace engine {
class Image;
class Text;
class ParticleEffect;
}  // namespace engine

namespace wordplay {

class LevelManager : public engine::Component {
 public:
  static LevelManager* instance;

  // ---- the level ----------------------------------------------------------
  std::optional<PuzzleUncrossed> level;
  std::vector<std::u16string> foundExtraWordsList;  // `foundExtraWords`

  // ---- controls around the board (shared by the roles) --------------------
  engine::GameObject* canvas = nullptr;  // the top-level canvas (flying objects)
  engine::Text* LevelNameText = nullptr;
  engine::Text* ScoreText = nullptr;
  engine::GameObject* ShopButton = nullptr;
  engine::Text* ShopCreditText = nullptr;
  engine::GameObject* BackButton = nullptr;
  engine::GameObject* LevelButton = nullptr;
  engine::GameObject* SettingsButton = nullptr;
  engine::GameObject* WordBagButton = nullptr;
  engine::Text* WordBagCountText = nullptr;
  engine::GameObject* ShuffleButton = nullptr;
  engine::GameObject* ControlsPanel = nullptr;

  engine::GameObject* highlightImage = nullptr;  // template of the word check's last-word mark

  // ---- the roles, each with its own parts of the scene ----------------------
  LevelBoard board{*this};       // the grid, its cells, colours and background
  LevelHints hints{*this};       // the hint record and the three hints
  WordCheck wordCheck{*this};    // a traced word and the board's answer
  ExtraWords extraWords{*this};  // the word bag
  LevelFinisher finisher{*this};  // the end of a level and its panel

  // ---- component ----------------------------------------------------------
  const char* TypeName() const override { return "LevelManager"; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  const std::vector<std::u16string>& foundExtraWords() const { return foundExtraWordsList; }

  // ---- the level in progress ------------------------------------------------
  // The board as the store keeps it: the words found, the hint record and the
  // extra words.
  progress::LevelInProgress LevelInProgressNow() const;
  // Hands the level in progress to the store after a change of the board
  // (`SetPuzzleState`). Nothing is saved without a level, or once the board
  // is no longer in play: a save that arrives later must not write that
  // level under the next index.
  void SaveLevelInProgress();

  // ---- opening a level ----------------------------------------------------
  void InitializeLevel();
  void OpenLevel();
  void InitializeBoard();

  // ---- board (LevelBoard) ---------------------------------------------------
  engine::Routine loadGrid() { return board.loadGrid(); }
  engine::Routine setGrid() { return board.setGrid(); }
  engine::Routine clearGrid() { return board.clearGrid(); }
  engine::Routine clearGridAnimate() { return board.clearGridAnimate(); }
  bool isDarkLevel() const { return board.isDarkLevel(); }
  void setLevelColor() { board.setLevelColor(); }
  engine::Routine SetBackgroundImage() { return board.SetBackgroundImage(); }
  engine::GameObject* CellAt(int row, int column) const { return board.CellAt(row, column); }
  engine::GameObject* CellOf(int wordIndex, int charIndex) const { return board.CellOf(wordIndex, charIndex); }
  bool boardReady() const { return board.boardReady(); }
  // Whether the board is in play (see LevelBoard): what runs over several
  // frames keeps boardToken() and asks boardInPlay(token) before each step.
  int boardToken() const { return board.boardToken(); }
  bool boardInPlay() const { return board.boardInPlay(); }
  bool boardInPlay(int token) const { return board.boardInPlay(token); }
  void LeaveBoard() { board.LeaveBoard(); }

  // ---- controls around the board -------------------------------------------
  engine::Routine ShowButtons();
  engine::Routine HideButtons();
  void ShowButton(engine::GameObject* g);
  void HideButton(engine::GameObject* g);
  void ShowControlsPanel();
  void HideControlsPanel();
  void DisableGamePlayButtons(bool disable);
  // A word whose letters are all showing becomes found: it is saved, and the
  // level finishes at once when it was the last.
  void MarkWordFound(int index);

  // ---- word check ---------------------------------------------------------
  void LookUpWordInPuzzle(const std::u16string& collectedString);
  bool CheckGameOver() const;
  engine::Routine PopulateWordInPuzzle(int index);
  engine::Routine PopulateFoundWordInPuzzle(int index);
  // The wrong word's shake; `letters` is the length of the word judged.
  engine::Routine PopulateNoWord(std::size_t letters);
  engine::Routine CheckLastWord();
  engine::Routine PopulateLastWordInPuzzle(int v);
  engine::Routine DecideCelebrate(int foundWordIndex);
  void Celebrate();
  void ShowWarningPanel(const std::string& text);
  void StopLastWordRoutine();
  void GameoverDebug();

  // ---- extra and bonus words ----------------------------------------------
  engine::Routine PopulateWordExtraWord(std::u16string word);
  engine::Routine PopulateFoundWordExtraWord();
  void ShowExtraWordsPanel();
  void HideExtraWordsPanel();
  void setWordBagButton();
  // The word-bag panel's text: the extra words sorted, joined with ", ".
  std::string ExtraWordsPanelText();

  // ---- hints on the board (LevelHints) ----------------------------------------
  engine::Routine PopulateHint() { return hints.PopulateHint(); }
  engine::Routine PopulateMultiHint() { return hints.PopulateMultiHint(); }
  engine::Routine PopulatePickUpHint() { return hints.PopulatePickUpHint(); }
  std::vector<engine::GameObject*> FindAllAvailableCellForPickUpBooster() const {
    return hints.FindAllAvailableCellForPickUpBooster();
  }
  std::vector<int> CheckCompletedWordAfterHint() const { return hints.CheckCompletedWordAfterHint(); }
  engine::Routine PopulateWordInPuzzleAfterHint(int index) { return hints.PopulateWordInPuzzleAfterHint(index); }
  void ShowHint() { hints.ShowHint(); }
  engine::Routine PopulateNoHint() { return hints.PopulateNoHint(); }
  // The coins a player may spend on a hint: the balance less what running
  // hints have set aside.
  int spendableCredit() const { return hints.spendableCredit(); }
  void ReserveHintCoins(int coins) { hints.ReserveHintCoins(coins); }
  void ReleaseHintCoins(int coins) { hints.ReleaseHintCoins(coins); }

  // ---- level finish ---------------------------------------------------------
  void GameOver();
  engine::Routine OpenFinishLevel();
  void InitFinishPanel();
  void CloseFinishLevel();
  engine::Routine UpdateScore();
  engine::Routine UpdateCreditWithFoundWords();
  engine::Routine ScaleUpNextButton();
  void OnClickNext();
  void OnClickBackButton();
  engine::Routine Next();
  void OnCityFinishWatch2XButtonClicked();

  // ---- rewards earned but not yet landed ---------------------------------
  // A bonus word's coins are stored, and the store flushed, the moment they
  // are earned, so that no stop of the game (a kill included) can lose them;
  // the coins that fly to the shop only count the label up. What is still in
  // flight is owed to the label: it shows the balance less the coins on
  // their way. (A finished level's score and extra-word coins are stored with
  // the completion itself.)
  void OweCoins(int count);
  // A coin lands: true when it was still owed to the label (which then
  // counts it), false when the label shows it already.
  bool TakeOwedCoin();
  int owedCoins() const { return owedCoins_; }
  void PayOwedRewards();
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // ---- in-game watch offer ------------------------------------------------
  // The offer's button, its ring ("Image", filled 1 to 0 while the offer
  // stands) and the label of the coins it pays.
  engine::GameObject* WatchButtonInGame = nullptr;
  engine::Image* WatchButtonRing = nullptr;
  engine::Text* WatchButtonAmountText = nullptr;
  // Pops the button in, pulses it three times, then lets the ring run out
  // over WatchDurationToDisappear seconds; at its end the offer goes away.
  void ShowWatchButtonInGame();
  // The button's press: the offer goes away and the shop plays the video
  // for the in-game source, which pays rewarded_video_cost.
  void WatchvideoInGame();
  // Takes a shown offer away (its tweens cancelled, the countdown restarted
  // with the later wait). Nothing when none is shown.
  void HideWatchButton();

  // A random engine for the level screen's choices (shuffles, praise, coin
  // paths, hint cells), seeded from the game's one random source so that a
  // scripted run with --seed repeats exactly.
  static std::mt19937& Random();

 private:
  friend class WordCheck;
  friend class ExtraWords;
  friend class LevelFinisher;
  progress::GameDataController& Data() const;
  // The current puzzle into `level`; false (logged, `level` empty) when not
  // even level 0 can be built.
  bool BuildCurrentLevel();
  // The score, level colour, level name and hidden praise panel of a level
  // that has just opened.
  void ShowLevelHeader();
  void ShowCreditLabel();
  void MarkCellFound(engine::GameObject& cell) { board.MarkCellFound(cell); }

  int owedCoins_ = 0;
};

}  // namespace wordplay
