#pragma once
// The level screen: opens a level, builds its board from the cell pool,
// checks every traced word, flies found words into their rows, gathers extra
// words in the word bag and pays bonus-word coins. One live instance,
// reached through `instance`.
//
// The whole level screen is called by this one name, which hands each call
// to the role it belongs to. The word check and placement (WordCheck.h; the
// rules themselves are JudgeWord in WordJudge.h), the word bag
// (ExtraWords.h) and the level finish (LevelFinisher.h) are classes of their
// own, owning their parts of the scene; the board (LevelBoard.cpp), the hints
// (LevelHints.cpp), the in-game watch offer (LevelWatchOffer.cpp) and the
// rest (LevelManager.cpp) are bodies of this class.
#include <algorithm>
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
#include "wordplay/LevelFinisher.h"
#include "wordplay/WordCheck.h"

namespace engine {
class Image;
class RawImage;
class Text;
class GridLayoutGroup;
class ParticleEffect;
}  // namespace engine

namespace wordplay {

class BoardObjectPool;

// Board sizing: the unit of a board of `rows` x `columns` cells in a
// container of `width` x `height`; a cell is 10 units, gaps 1 unit across and
// 2 down. Boards up to 5 x 5 are sized as square 4 x 4 or 5 x 5 boards.
float BoardUnit(int rows, int columns, float width, float height);
// Whether a background name (city word + section 1..6) is one of the dark
// backgrounds: a plain substring search over the fixed list text.
bool IsDarkBackgroundName(const std::string& backgroundName);
// The pixel size of a JPEG or PNG picture file from its header.
bool ReadPictureSize(const std::filesystem::path& file, int& width, int& height);
// The distinct word lengths of a puzzle, in the order of PuzzleWords.
std::vector<int> DistinctWordLengths(const PuzzleUncrossed& puzzle);

class LevelManager : public engine::Component {
 public:
  static LevelManager* instance;

  // ---- the level ----------------------------------------------------------
  std::optional<PuzzleUncrossed> level;
  std::vector<std::u16string> foundExtraWordsList;  // `foundExtraWords`

  // ---- board (wired from the scene) ----------------------------------------
  engine::GridLayoutGroup* glg = nullptr;
  BoardObjectPool* pool = nullptr;
  std::vector<std::vector<engine::Image*>> GridCellObjects;  // [row][column]
  std::vector<int> levelWordsLengths;
  engine::Color LevelColor{0.2f, 0.55f, 0.85f, 1};
  engine::Color darkCellcolor{0.13f, 0.16f, 0.24f, 1.0f};
  engine::GameObject* CoinImage = nullptr;       // template of a cell's coin
  engine::GameObject* highlightImage = nullptr;  // template of a last-word mark

  // ---- background ---------------------------------------------------------
  engine::Image* gamePlayBG = nullptr;
  engine::RawImage* gameplaybgRawImage = nullptr;

  // ---- controls around the board -------------------------------------------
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

  // ---- the roles, each with its own parts of the scene ----------------------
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

  // ---- board --------------------------------------------------------------
  engine::Routine loadGrid();
  engine::Routine setGrid();
  engine::Routine clearGrid();
  engine::Routine clearGridAnimate();
  bool isDarkLevel() const;
  void setLevelColor();
  engine::Routine SetBackgroundImage();
  engine::Routine ShowButtons();
  engine::Routine HideButtons();
  void ShowButton(engine::GameObject* g);
  void HideButton(engine::GameObject* g);
  void ShowControlsPanel();
  void HideControlsPanel();
  void DisableGamePlayButtons(bool disable);
  // The cell object at a board position (nullptr outside the board).
  engine::GameObject* CellAt(int row, int column) const;
  // The cell object of letter `charIndex` of word `wordIndex`.
  engine::GameObject* CellOf(int wordIndex, int charIndex) const;
  // Whether every routine that lays the board in has ended.
  bool boardReady() const { return boardReady_; }

  // ---- the board in play ---------------------------------------------------
  // A board is in play from the moment it is laid out until its level is
  // finished or it is cleared (the back key, the finish). Whatever runs over
  // several frames on a board (a hint's reveals, a late save) belongs to the
  // board it started on: it keeps boardToken() and asks boardInPlay(token)
  // before each step, so that it never saves, charges or finishes a level on
  // a board that is gone.
  int boardToken() const { return boardGeneration_; }
  bool boardInPlay() const { return boardInPlay_; }
  bool boardInPlay(int token) const { return boardInPlay_ && token == boardGeneration_; }
  // The player leaves the board (the back key): it is no longer in play, also
  // when it is still being built (it is not put in play once laid out).
  void LeaveBoard() {
    boardInPlay_ = false;
    leftBoard_ = boardGeneration_;
  }
  // A word whose letters are all showing becomes found: it is saved, and the
  // level finishes at once when it was the last.
  void MarkWordFound(int index);

  // ---- coins a running hint has set aside ---------------------------------
  // A hint that shows its letters over several frames is paid when they are
  // all shown; until then its price is set aside, so that another hint
  // started meanwhile cannot spend the same coins.
  int spendableCredit() const;
  void ReserveHintCoins(int coins) { reservedHintCoins_ += coins; }
  void ReleaseHintCoins(int coins) { reservedHintCoins_ = std::max(0, reservedHintCoins_ - coins); }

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

  // ---- hints on the board (LevelHints.cpp) ----------------------------------
  // The hint record of the level on the board: one entry per letter a hint
  // showed, in the order shown (word position, letter position).
  std::vector<int> HintWordIndexes;
  std::vector<int> HintWordCharcterIndexes;
  engine::Routine PopulateHint();
  engine::Routine PopulateMultiHint();
  engine::Routine PopulatePickUpHint();
  std::vector<engine::GameObject*> FindAllAvailableCellForPickUpBooster() const;
  std::vector<int> CheckCompletedWordAfterHint() const;
  engine::Routine PopulateWordInPuzzleAfterHint(int index);
  void ShowHint();
  engine::Routine PopulateNoHint();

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
  void MarkCellFound(engine::GameObject& cell);

  bool boardReady_ = false;
  bool boardInPlay_ = false;
  int boardGeneration_ = 0;
  int leftBoard_ = -1;  // the generation of the board last left by the player
  int reservedHintCoins_ = 0;
  int owedCoins_ = 0;
};

}  // namespace wordplay
