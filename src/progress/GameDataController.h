#pragma once
// The progress store of the scene: coins, the current puzzle index and the
// score (the highest index lives on StaticGameDataController), the one-shot
// questions remembered in the preference store, the saved level in progress,
// and the level data of the current language.
//
// Every progress value is written through to the store and flushed at once,
// and cached in memory after its first load, so reads never touch the store.
// The component has no per-frame work.
#include <functional>
#include <optional>
#include <string>
#include <utility>  // before Routine.h, which uses std::exchange
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "progress/LevelData.h"
#include "progress/StaticGameDataController.h"
#include "progress/anticheat/SafeInt.h"
#include "puzzle/LevelLine.h"
#include "puzzle/Puzzle.h"

namespace progress {

// A level in progress as the level screen hands it to the store after every
// change of its board, and as the store gives it back when the level is
// opened again.
struct LevelInProgress {
  // Positions in PuzzleWords of the words found (stored once each, in the
  // order of the word list, whatever order they come in).
  std::vector<int> foundPuzzleWordIndexes;
  // The hint record: two parallel lists, one entry per letter a hint showed,
  // in the order shown (word position, letter position in that word).
  std::vector<int> HintWordIndexes;
  std::vector<int> HintWordCharcterIndexes;
  // The extra words found, in the order found (`foundExtraWords`).
  std::vector<std::u16string> foundExtraWords;
};

// Plain store keys of the saved level in progress.
inline constexpr const char* kPuzzleIndexToSaveKey = "PuzzleIndexToSave";
inline constexpr const char* kPuzzleWordIndexesKey = "PuzzleWordIndexes";
inline constexpr const char* kHintWordIndexesKey = "HintWordIndexes";
inline constexpr const char* kHintWordCharcterIndexesKey = "HintWordCharcterIndexes";
inline constexpr const char* kPuzzleExtraWordKey = "PuzzleExtraWord";
inline constexpr const char* kLanguageKey = "language";
// Plain store key of the section gift owed (its coins; 0 or absent: none).
inline constexpr const char* kSectionGiftOwedKey = "SectionGiftOwed";

class GameDataController : public engine::Component {
 public:
  static GameDataController* instance;

  const char* TypeName() const override { return "GameDataController"; }
  // First instance registers itself (a later one destroys its object) and
  // loads the level data of the stored language.
  void Awake() override;
  // The start-up step: current index reset to -1, then highest index,
  // current index, score and coins loaded.
  void Start() override;
  void OnDestroy() override;
  // Going to the background flushes the store.
  void OnApplicationPause(bool paused) override;

  // ---- progress values -----------------------------------------------------
  int credit();  // loads on first read
  void SetCredit(int value);
  // Coins and score grow only through these: the sum stops at the 32-bit
  // maximum (2,147,483,647) instead of wrapping round to a negative number.
  // A negative amount takes away (the sum stops at the 32-bit minimum).
  void AddCredit(long long amount);
  void AddScore(long long amount);
  int currentPuzzleIndex() const { return currentPuzzleIndex_.Value(); }
  void SetCurrentPuzzleIndex(int value);
  int score();  // loads on first read
  void SetScore(int value);
  int highestPuzzleIndex() const { return StaticGameDataController::highestPuzzleIndex(); }
  void SetHighestPuzzleIndex(int value) { StaticGameDataController::SetHighestPuzzleIndex(value); }

  void InitCredit();
  void InitCurrentPuzzleIndex();
  void InitScore();
  void InitHighestPuzzleIndex() { StaticGameDataController::InitHighestPuzzleIndex(); }

  // The player moves on: current index + 1, highest index raised to it.
  void IncreaseCurrentPuzzleIndex();
  // The score a level is worth (summed word lengths); -1 = current level.
  int GetScore(int index = -1);
  // Kept for callers that save after changing coins or score; every set
  // already writes through.
  void SaveCredit() {}
  void SaveScore() {}

  // The furthest puzzle index opened on the level screen in this run.
  int recentlyStartedPuzzle = -1;

  // ---- one-shot questions --------------------------------------------------
  bool isFirstTimeBonusWord();
  bool isFirstTimeExtraWord();
  bool isFirstTimeDictionaryInformPnael();
  bool isTimeToOpenRatePanel();
  bool isTimeToShowNoAdsPanel();

  // ---- advertising state ---------------------------------------------------
  void RemoveAds();
  bool isAdsRemoved() const { return StaticGameDataController::IsAdsRemoved(); }
  bool isAdsRemoved(int adsno) const { return StaticGameDataController::IsAdsRemoved(adsno); }
  void SendLevelEventFirebase();

  // Raised by RemoveAds after the flag is stored: the word-bag button, the
  // shop's banner layout and the banner itself follow it.
  engine::Event<> AdsRemoved;
  // Raised at the end of InitCredit with the balance (the welcome screen's
  // shop button shows it).
  engine::Event<int> CreditInitialized;

  // ---- puzzles -------------------------------------------------------------
  // A new puzzle for the level `index` (-1: the current one). Throws
  // wordplay::PuzzleError when the index lies outside the level pack or the
  // line holds no word.
  wordplay::PuzzleUncrossed MakePuzzle(int index = -1);
  // The current puzzle; when it cannot be built the error is logged, the
  // player moves to level 0 and that is built instead.
  wordplay::PuzzleUncrossed getCurrentPuzzle();

  // ---- level data ----------------------------------------------------------
  bool IsLoadedGameData = false;
  const LevelData& levelData() const { return levelData_; }
  int LevelCount() const { return levelData_.LevelCount(); }
  const std::string& language() const { return language_; }
  // The language-independent lists; the composition root may hand them over
  // before Awake, else Awake reads them from their assets.
  void SetSceneLists(std::vector<std::string> cityNamesForCDN, std::vector<std::string> sectionColors);

  std::string GetSectionName(int index = -1) const;
  std::string GetCityNameViaLanguage(int index = -1) const;
  std::string GetCityNameForCDN(int index = -1) const;
  std::string GetCityNameForSound(int index = -1) const;
  engine::Color GetLevelColor(int index = -1) const;

  // Loads the lists of the stored language ("en" when none is stored).
  void LoadGameDataViaLanguageForAwake();
  // Reloads the lists once `currentLanguage` answers a language that is not
  // blank (waiting a frame at a time), then raises GameDataLoaded.
  engine::Routine LoadGameDataViaLanguage(std::function<std::string()> currentLanguage);
  // Raised when a language's lists are in place; the dictionary of meanings
  // starts its own loading from it.
  engine::Event<const std::string&> GameDataLoaded;

  // The error that stopped start-up because level 0 of the pack cannot be
  // built; empty when the pack is usable.
  const std::string& levelPackError() const { return levelPackError_; }

  // ---- the section gift owed -----------------------------------------------
  // The gift of a finished section is owed from the moment the section's
  // last level is recorded as finished (stored with that record) until it is
  // collected, so that no stop of the app loses it. A gift still owed when
  // the app quits is paid then; one still owed at a start (the app was
  // killed) is paid at that start. Paying clears it, so it is never paid
  // twice.
  void OweSectionGift(int coins);
  int owedSectionGift() const;
  // Collects the owed gift as `coins` (the single or the doubled amount):
  // the coins are added and the gift cleared in one write. False, paying
  // nothing, when no gift is owed (a stop has paid it already).
  bool CollectSectionGift(int coins);
  // Pays an owed gift at the amount owed; `when` goes into the log.
  void PayOwedSectionGift(const std::string& when);
  void OnApplicationQuit() override;

  // ---- saved level in progress ---------------------------------------------
  int PuzzleIndexToSave = -1;
  // The level in progress as last saved or restored (empty once reset).
  const LevelInProgress& savedLevel() const { return savedLevel_; }

  // Saves `level` as the current level in progress and flushes the store, so
  // that a kill of the app keeps every found word and paid hint letter.
  void SetPuzzleState(const LevelInProgress& level);
  // Restores the saved level (savedLevel()) and makes it the current one.
  // False, with the saved level discarded, when it does not fit the current
  // level pack.
  bool GetPuzzleState();
  // Refreshes PuzzleIndexToSave from the store; a saved level that does not
  // fit the level pack is discarded here and -1 answered.
  int GetSavedPuzzleIndexToSave();
  // Discards the saved level and flushes the store.
  void ResetPuzzleState();
  // The saved level as the return reminders read it, through the same checks
  // as GetPuzzleState: its puzzle index and the indexes of its found words.
  // Nothing when no level is saved or the saved one does not fit (the store
  // is left as it is).
  std::optional<std::pair<int, std::vector<int>>> SavedLevelProgress() const;

 private:
  bool CheckLevelZero();
  struct SavedPuzzle {
    int index = -1;
    LevelInProgress level;
  };
  // The saved level as stored; nothing (with the reason) when it does not fit.
  std::optional<SavedPuzzle> ReadSavedPuzzle(std::string& problem) const;

  std::optional<anticheat::SafeInt> credit_;
  std::optional<anticheat::SafeInt> score_;
  anticheat::SafeInt currentPuzzleIndex_{-1};
  LevelData levelData_;
  std::string language_ = "en";
  std::string levelPackError_;
  LevelInProgress savedLevel_;
};

}  // namespace progress
