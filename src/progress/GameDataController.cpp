/*
 * Holds the player's coins, score and puzzle position as cached values that the setters also write
 * to the preference store, and builds puzzles from the level pack of the current language. Awake
 * claims the shared instance and loads the level lists; Start then loads the stored values, so
 * lookups by the current index have both to work with. The two language loaders finish with
 * CheckLevelZero, which tries out level 0, the level getCurrentPuzzle falls back to. One-time
 * questions and milestone events leave their marks in the same preference store.
 */
#include "progress/GameDataController.h"

#include <cctype>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"

namespace progress {

using engine::Log;
using engine::PlayerPrefs;

GameDataController* GameDataController::instance = nullptr;

namespace {

// An absent key reads as 0 and so counts as unset.
bool FlagSet(const char* key) { return PlayerPrefs::GetInt(key, 0) != 0; }

// The first ask answers true and remembers it; every later ask answers false.
bool FirstTime(const char* key) {
  if (FlagSet(key)) return false;
  // The mark is stored before the caller acts on the answer, so the question is spent even if
  // nothing is shown afterwards.
  PlayerPrefs::SetInt(key, 1);
  return true;
}

bool Blank(const std::string& s) {
  // The bytes are read as unsigned because std::isspace is undefined for negative values, which
  // non-ASCII text would give where char is signed. An empty string skips the loop and counts as
  // blank.
  for (unsigned char c : s) {
    if (!std::isspace(c)) return false;
  }
  return true;
}

}  // namespace

// ---- lifecycle -------------------------------------------------------------

void GameDataController::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  // Lists handed over through SetSceneLists are kept: one non-empty list is enough to skip the
  // assets, so both have to be handed over together.
  if (levelData_.CityNamesForCDN.empty() && levelData_.SectionColors.empty()) levelData_.LoadSceneLists();
  LoadGameDataViaLanguageForAwake();
}

void GameDataController::Start() {
  // A duplicate whose object is being destroyed must not reset the stored index that the
  // registered instance uses.
  if (instance != this) return;
  // The reset goes through the setter, so it overwrites the stored index as well as the cached one
  // before InitCurrentPuzzleIndex reads that key.
  SetCurrentPuzzleIndex(-1);
  InitHighestPuzzleIndex();
  InitCurrentPuzzleIndex();
  InitScore();
  // A section gift left owed by a run that was killed before it could pay
  // (before the balance is announced, so that the labels show it paid).
  PayOwedSectionGift("at this start");
  InitCredit();
}

void GameDataController::OnDestroy() {
  // The check keeps a dying duplicate from clearing the pointer to the live instance.
  if (instance == this) instance = nullptr;
}

void GameDataController::OnApplicationPause(bool paused) {
  if (paused) PlayerPrefs::Save();
}

// ---- progress values -------------------------------------------------------

int GameDataController::credit() {
  // A first read before Start goes through InitCredit and therefore also raises CreditInitialized.
  if (!credit_) InitCredit();
  return credit_->Value();
}

void GameDataController::SetCredit(int value) {
  credit_ = value;
  StoreProgressValue(kCreditKey, value);
}

void GameDataController::AddCredit(long long amount) {
  // Reading through credit() loads the balance first if needed, so an early call adds to the
  // stored coins. For example, 2,147,483,600 plus 100 stops at 2,147,483,647.
  SetCredit(anticheat::SafeInt::Add(credit(), amount));
}

void GameDataController::AddScore(long long amount) { SetScore(anticheat::SafeInt::Add(score(), amount)); }

// Leaves the highest index alone, so moving back to an earlier level loses no recorded progress.
void GameDataController::SetCurrentPuzzleIndex(int value) {
  currentPuzzleIndex_ = value;
  StoreProgressValue(kCurrentPuzzleIndexKey, value);
}

int GameDataController::score() {
  if (!score_) InitScore();
  return score_->Value();
}

void GameDataController::SetScore(int value) {
  score_ = value;
  StoreProgressValue(kScoreKey, value);
}

void GameDataController::InitCredit() {
  int stored = LoadProgressValue(kCreditKey, kCreditLegacyKey, economy::RemoteConfigController::initial_coin);
  if (stored < 0) {
    // A wallet never holds less than nothing; the entry is rewritten when
    // the balance next changes.
    Log::Warning("Stored coin balance " + std::to_string(stored) + " is below zero; using 0");
    stored = 0;
  }
  // The cache is filled before the event, so a listener that calls credit() gets this balance
  // instead of starting InitCredit again.
  credit_ = stored;
  CreditInitialized.Invoke(credit_->Value());
}

void GameDataController::InitCurrentPuzzleIndex() {
  // Unlike coins and score, this value has no legacy key to pass.
  currentPuzzleIndex_ = LoadProgressValue(kCurrentPuzzleIndexKey, nullptr, 0);
}

void GameDataController::InitScore() { score_ = LoadProgressValue(kScoreKey, kScoreLegacyKey, 0); }

// The highest index is raised before the milestones are checked, because they compare against it.
// With both at 8, the two become 9 and the first milestone is due; replaying level 3 with a
// highest of 20 moves only the current index, to 4.
void GameDataController::IncreaseCurrentPuzzleIndex() {
  SetCurrentPuzzleIndex(currentPuzzleIndex() + 1);
  if (highestPuzzleIndex() < currentPuzzleIndex()) SetHighestPuzzleIndex(currentPuzzleIndex());
  SendLevelEventFirebase();
}

int GameDataController::GetScore(int index) {
  // The current index can itself be -1 after Start, so the range check has to follow this
  // substitution.
  const int i = index == -1 ? currentPuzzleIndex() : index;
  if (i < 0 || i >= LevelCount()) {
    Log::Error("GetScore: puzzle index " + std::to_string(i) + " is outside the level pack \"" +
               PuzzleWordsPath(language_) + "\"; the level is worth 0");
    return 0;
  }
  return wordplay::LevelLineScore(levelData_.PuzzleWords[static_cast<std::size_t>(i)]);
}

// ---- one-shot questions ----------------------------------------------------

bool GameDataController::isFirstTimeBonusWord() { return FirstTime("isFirstTimeBonusWord"); }

bool GameDataController::isFirstTimeExtraWord() { return FirstTime("isFirstTimeExtraWord"); }

bool GameDataController::isFirstTimeDictionaryInformPnael() {
  // Asking too early returns before FirstTime, so it does not use up the single true answer.
  if (highestPuzzleIndex() < 3) return false;
  return FirstTime("isFirstTimeDictionaryInformPnael");
}

// Stores nothing itself: it answers true whenever the current level is in the configured list,
// replays included, until the opt-out key exists with whatever value.
bool GameDataController::isTimeToOpenRatePanel() {
  if (PlayerPrefs::HasKey("DontAskAgainRatePanel")) return false;
  const auto levels = economy::FirebaseRemoteConfigController::RateUsLevels();
  if (!levels) return false;
  const int current = currentPuzzleIndex();
  for (int level : *levels) {
    if (level == current) return true;
  }
  return false;
}

bool GameDataController::isTimeToShowNoAdsPanel() {
  // Despite its name, this flag is set once the panel has been granted, so a set flag means no.
  if (isAdsRemoved() || StaticGameDataController::IsPlayPassActive || FlagSet("isFirstTimeNoAdsPanel")) {
    return false;
  }
  // The match is exact: with a configured index of 12, a player whose highest index is already 13
  // is not asked.
  if (highestPuzzleIndex() != economy::RemoteConfigController::DontLikeAdsIndex) return false;
  PlayerPrefs::SetInt("isFirstTimeNoAdsPanel", 1);
  return true;
}

// ---- advertising state -----------------------------------------------------

void GameDataController::RemoveAds() {
  // Storing the flag first lets a listener that calls isAdsRemoved() see the new state.
  StaticGameDataController::SetAdsRemovedFlag();
  AdsRemoved.Invoke();
}

void GameDataController::SendLevelEventFirebase() {
  struct Milestone {
    int above;
    const char* event;
  };
  // Indexes count from 0, so a highest index above 8 means the ninth level is finished. The loop
  // does not stop at a match: at 60 with neither marker stored, both events go out in one call.
  static constexpr Milestone kMilestones[] = {{8, "ce_level_complete_9"}, {53, "ce_level_complete_54"}};
  for (const Milestone& m : kMilestones) {
    if (highestPuzzleIndex() > m.above && !PlayerPrefs::HasKey(m.event)) {
      // The marker goes first: an event that cannot be sent now is never sent.
      PlayerPrefs::SetInt(m.event, 1);
      economy::RemoteConfigController::SendFirebaseData(m.event);
    }
  }
}

// ---- puzzles ---------------------------------------------------------------

wordplay::PuzzleUncrossed GameDataController::MakePuzzle(int index) {
  const int i = index == -1 ? currentPuzzleIndex() : index;
  const std::string asset = PuzzleWordsPath(language_);
  if (i < 0 || i >= LevelCount()) {
    throw wordplay::PuzzleError("Puzzle index " + std::to_string(i) + " is outside the level pack \"" + asset +
                                "\" (" + std::to_string(LevelCount()) + " levels)");
  }
  try {
    // The bonus rule follows the current level, which is what every caller builds.
    return wordplay::BuildPuzzle(std::string_view(levelData_.PuzzleWords[static_cast<std::size_t>(i)]),
                                 currentPuzzleIndex());
  } catch (const wordplay::PuzzleError& e) {
    // Rethrows the same type, so callers need one catch, with the level and pack named ahead of
    // the cause.
    throw wordplay::PuzzleError("Level " + std::to_string(i) + " of \"" + asset + "\": " + e.what());
  }
}

wordplay::PuzzleUncrossed GameDataController::getCurrentPuzzle() {
  try {
    return MakePuzzle(-1);
  } catch (const wordplay::PuzzleError& e) {
    Log::Error(e.what());
  }
  // The move to level 0 is stored, so later calls start there too. The second build is outside the
  // try, so a pack that cannot build level 0 throws to the caller.
  SetCurrentPuzzleIndex(0);
  return MakePuzzle(-1);
}

// ---- level data ------------------------------------------------------------

void GameDataController::SetSceneLists(std::vector<std::string> cityNamesForCDN,
                                       std::vector<std::string> sectionColors) {
  levelData_.CityNamesForCDN = std::move(cityNamesForCDN);
  levelData_.SectionColors = std::move(sectionColors);
}

// Here and in the four lookups below, -1 means the current level; if that is also -1, LevelData
// warns and returns its fallback.
std::string GameDataController::GetSectionName(int index) const {
  return levelData_.SectionName(index == -1 ? currentPuzzleIndex() : index);
}
std::string GameDataController::GetCityNameViaLanguage(int index) const {
  return levelData_.CityNameViaLanguage(index == -1 ? currentPuzzleIndex() : index);
}
std::string GameDataController::GetCityNameForCDN(int index) const {
  return levelData_.CityNameForCDN(index == -1 ? currentPuzzleIndex() : index);
}
std::string GameDataController::GetCityNameForSound(int index) const {
  return levelData_.CityNameForSound(index == -1 ? currentPuzzleIndex() : index);
}
engine::Color GameDataController::GetLevelColor(int index) const {
  return levelData_.LevelColor(index == -1 ? currentPuzzleIndex() : index);
}

void GameDataController::LoadGameDataViaLanguageForAwake() {
  language_ = PlayerPrefs::GetString(kLanguageKey, "en");
  if (!IsPackLanguage(language_)) {
    if (!Blank(language_)) Log::Warning("Stored language \"" + language_ + "\" is no language of the game; using \"en\"");
    // Only the language in memory changes; the stored entry stays as it was.
    language_ = "en";
  }
  IsLoadedGameData = false;
  levelData_.LoadLanguage(language_);
  CheckLevelZero();
  // Set even when CheckLevelZero fails: the flag says that loading has ended, while
  // levelPackError() says whether the pack is usable.
  IsLoadedGameData = true;
}

// The callback is taken by value so that the coroutine owns it across the frames it waits.
engine::Routine GameDataController::LoadGameDataViaLanguage(std::function<std::string()> currentLanguage) {
  IsLoadedGameData = false;
  std::string language = currentLanguage();
  while (Blank(language)) {
    co_await engine::NextFrame();
    language = currentLanguage();
  }
  language_ = language;
  levelData_.LoadLanguage(language_);
  CheckLevelZero();
  // Listeners run while IsLoadedGameData is still false, so they should rely on the event and not
  // on the flag.
  GameDataLoaded.Invoke(language_);
  IsLoadedGameData = true;
}

bool GameDataController::CheckLevelZero() {
  const std::string asset = PuzzleWordsPath(language_);
  std::string why;
  // Tested first because front() on an empty vector is undefined.
  if (levelData_.PuzzleWords.empty()) {
    why = "it holds no level";
  } else {
    try {
      // The puzzle is thrown away; only whether building it throws matters. The 0 is the current
      // index MakePuzzle would pass at level 0.
      wordplay::BuildPuzzle(std::string_view(levelData_.PuzzleWords.front()), 0);
    } catch (const wordplay::PuzzleError& e) {
      why = e.what();
    }
  }
  if (why.empty()) {
    // A good pack clears the error left by an earlier load.
    levelPackError_.clear();
    return true;
  }
  levelPackError_ = "Level pack \"" + asset + "\" cannot build level 0 (" + why + "); the game cannot start";
  engine::Engine::Get().FailStart(levelPackError_);
  return false;
}

}  // namespace progress
