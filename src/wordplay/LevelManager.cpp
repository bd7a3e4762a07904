// The level screen's own part: opening a level, the level in progress handed
// to the store, the controls around the board, and the helpers its roles
// share.
#include "wordplay/LevelManager.h"

#include <algorithm>

#include "ads/MyAdManager.h"
#include "platform/engine/GameRandom.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/StaticGameDataController.h"
#include "flow/ScreenState.h"
#include "wordplay/TutorialController.h"
#include "sound/SoundManager.h"
#include "wordplay/LetterWheel.h"
#include "wordplay/MultiHintController.h"
#include "wordplay/PickUpHintController.h"
#include "wordplay/RandomHintController.h"
#include "wordplay/SceneButtons.h"
#include "puzzle/Utf16.h"
#include "wordplay/WatchButtonController.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace wordplay {

using engine::GameObject;

// Opens levels and keeps the board's controls and the coin label in step with the stored progress.
// InitializeLevel first settles which level is current, from a saved state or the highest index
// reached, while OpenLevel takes the current level as it stands. Both build the level data before
// InitializeBoard restores the hint record and starts the grid routine. During play,
// SaveLevelInProgress hands the store a snapshot of found words, hints and extra words. Earned
// coins pass through OweCoins and TakeOwedCoin, which share owedCoins_ with the credit label.
LevelManager* LevelManager::instance = nullptr;

// The first screen to wake keeps the instance slot. A later duplicate destroys its own game object
// and leaves the slot alone.
void LevelManager::Awake() {
  if (instance != nullptr && instance != this) {
    GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void LevelManager::Start() {
  // A duplicate turned away in Awake must not touch the shared input setting or start tweens if
  // its Start still runs.
  if (instance != this) return;
  if (auto* fireworks = finisher.GameFinishPS) {
    fireworks->Stop();
    fireworks->gameObject().SetActive(false);
  }
  // One finger traces on the level screen.
  engine::Input::SetMultiTouchEnabled(false);
  if (GameObject* wait = finisher.InterstitialWaitPanel) {
    if (GameObject* circle = wait->Find("Circle")) {
      // A repeat count of -1 keeps the circle turning without end, one full turn each half second.
      engine::Tween::RotateAround(*circle, 2, -360.0f, 0.5f).SetRepeat(-1);
    }
  }
}

void LevelManager::OnDestroy() {
  // A duplicate being destroyed must not clear the slot of the screen that is still in use.
  if (instance != this) return;
  instance = nullptr;
}

std::mt19937& LevelManager::Random() {
  // Seeded once, on the first call, and then shared, so successive picks (the hints draw their
  // cells from it) continue one sequence instead of restarting it.
  static std::mt19937 engine(static_cast<std::mt19937::result_type>(engine::GameRandom::Next()));
  return engine;
}

// Dereferences the store without a null test, so a caller has to know that it exists.
// InitializeLevel, OpenLevel and SaveLevelInProgress test the instance before they call this.
progress::GameDataController& LevelManager::Data() const { return *progress::GameDataController::instance; }

void LevelManager::ShowCreditLabel() {
  // Coins still flying to the shop are stored already; the label counts
  // them as they land.
  if (ShopCreditText) {
    // With 120 coins stored and 3 still flying the label reads 117, then climbs to 120 as
    // TakeOwedCoin counts each landing. The clamp keeps it from going below zero when more is owed
    // than is stored.
    ShopCreditText->text = words::LocalizationController::FormatN0(std::max(0, Data().credit() - owedCoins_));
  }
}

// ---- opening a level ----------------------------------------------------------

void LevelManager::InitializeLevel() {
  if (!progress::GameDataController::instance) {
    engine::Log::Error("LevelManager: no progress store; the level cannot open");
    return;
  }
  auto& data = Data();
  DisableGamePlayButtons(true);
  InitFinishPanel();
  if (engine::Image* bg = board.gamePlayBG; bg && bg->gameObject().parent()) bg->gameObject().parent()->SetActive(true);

  data.GetSavedPuzzleIndexToSave();
  bool restored = false;
  // An index of -1 means no level is in progress. When there is one but its state cannot be
  // restored, the choice falls through to the highest index below.
  if (data.PuzzleIndexToSave != -1) restored = data.GetPuzzleState();
  if (!restored) {
    const int levels = data.LevelCount();
    const int highest = data.highestPuzzleIndex();
    // The highest index equals the level count once the whole pack is finished, and play then
    // starts over at level 0. In a pack of 100, a highest index of 57 opens 57, 100 opens 0, -3
    // opens 0 and 140 opens 99. The last two go through the warning branch, whose test for a
    // non-empty pack keeps levels - 1 from becoming -1.
    if (highest == levels) {
      data.SetCurrentPuzzleIndex(0);
    } else if (highest >= 0 && highest <= levels - 1) {
      data.SetCurrentPuzzleIndex(highest);
    } else if (levels > 0) {
      // A damaged store or a pack that shrank: the stored index is kept as
      // it is, and the nearest level of the pack is played.
      const int used = highest < 0 ? 0 : levels - 1;
      engine::Log::Warning("LevelManager: the stored highest level index " + std::to_string(highest) +
                           " is outside the level pack (" + std::to_string(levels) + " levels); level index " +
                           std::to_string(used) + " is played instead");
      data.SetCurrentPuzzleIndex(used);
    }
    foundExtraWordsList.clear();
    if (WordBagCountText) WordBagCountText->text.clear();
  } else {
    // The restored words must be in the list before the steps below, because a later save writes
    // this list back as the level's extra words.
    foundExtraWordsList = data.savedLevel().foundExtraWords;
    if (WordBagCountText) WordBagCountText->text = std::to_string(foundExtraWordsList.size());
  }

  // On failure the level is null, so the header, board and letter wheel steps that follow are
  // skipped.
  if (!BuildCurrentLevel()) return;
  if (auto* sound = services::Sound()) sound->PlayGamePlayBG();
  StartCoroutine(SetBackgroundImage());
  setWordBagButton();
  ads::MyAdManager::ShowBanner();
  ShowCreditLabel();
  ShowLevelHeader();
  CloseFinishLevel();
  InitializeBoard();
  if (auto* trace = TraceManager::instance) trace->InitTraceManger();
  if (auto* wheel = UILetterController::instance) wheel->InitLettersForGame();
  StartCoroutine(ShowButtons());
  ShowControlsPanel();
  if (data.isFirstTimeDictionaryInformPnael()) screens::DictionaryTutorial::OpenDictionaryPanelInGame();
}

// Turns an exception from the store into a false return, with the level reset to null so that no
// earlier level stays behind. Both opening paths stop on false.
bool LevelManager::BuildCurrentLevel() {
  try {
    level = Data().getCurrentPuzzle();
    return true;
  } catch (const std::exception& e) {
    // Level 0 itself cannot be built: the pack is broken. Nothing is shown
    // rather than a board of garbage; the reason is in the log.
    engine::Log::Error(std::string("LevelManager: no level can be built: ") + e.what());
    level.reset();
    return false;
  }
}

void LevelManager::ShowLevelHeader() {
  auto& data = Data();
  if (ScoreText) ScoreText->text = words::LocalizationController::FormatN0(data.score());
  setLevelColor();
  if (LevelNameText) LevelNameText->text = data.GetSectionName(-1);
  // The praise panel may still be showing from the level before, so it is put back to half size
  // and switched off.
  if (GameObject* praise = wordCheck.CelebrationPanel) {
    praise->rect().localScale = {0.5f, 0.5f, 1};
    praise->SetActive(false);
  }
}

// Opens the level the store already holds as current. Unlike InitializeLevel it neither restores a
// saved state nor chooses an index, and it leaves the finish panel's parts and the enabled state
// of the controls as they are. The extra words start empty here.
void LevelManager::OpenLevel() {
  if (!progress::GameDataController::instance) {
    engine::Log::Error("LevelManager: no progress store; the level cannot open");
    return;
  }
  auto& data = Data();
  foundExtraWordsList.clear();
  if (!BuildCurrentLevel()) return;
  if (auto* sound = services::Sound()) sound->PlayGamePlayBG();
  StartCoroutine(SetBackgroundImage());
  setWordBagButton();
  ads::MyAdManager::ShowBanner();
  ShowCreditLabel();
  if (WordBagCountText) WordBagCountText->text.clear();
  ShowLevelHeader();
  CloseFinishLevel();
  StartCoroutine(ShowButtons());
  InitializeBoard();
  if (auto* wheel = UILetterController::instance) wheel->InitLettersForGame();
  if (auto* trace = TraceManager::instance) trace->InitTraceManger();
  ShowControlsPanel();
  if (data.isFirstTimeDictionaryInformPnael()) screens::DictionaryTutorial::OpenDictionaryPanelInGame();
}

void LevelManager::InitializeBoard() {
  auto& data = Data();
  // The hint record of the level opening: the saved one when it is the level
  // in progress, else a new one.
  const bool inProgress = data.PuzzleIndexToSave != -1 && data.PuzzleIndexToSave == data.currentPuzzleIndex();
  // The two lists are parallel: entry i of one is a word position and entry i of the other the
  // letter within that word. Both must come from the same source, and they are set before the grid
  // routine is started.
  hints.HintWordIndexes = inProgress ? data.savedLevel().HintWordIndexes : std::vector<int>{};
  hints.HintWordCharcterIndexes = inProgress ? data.savedLevel().HintWordCharcterIndexes : std::vector<int>{};
  // This mark only moves forward. With 12 stored, opening level index 13 raises it to 13, while
  // replaying index 5 leaves it at 12.
  if (data.currentPuzzleIndex() >= data.recentlyStartedPuzzle) data.recentlyStartedPuzzle = data.currentPuzzleIndex();
  // The engine's analytics service is not connected yet; the level start is
  // written to the log so that a run can still be followed.
  engine::Log::Info("Analytics: level start " + std::to_string(data.currentPuzzleIndex() + 1));
  WatchButtonController::ResetTresholdValuesForWatchButtonForNewLevel();
  if (auto* gm = screens::ScreenState::instance) gm->ActiveScreen = screens::ScreenState::Screens::Gameplayscreen;
  StartCoroutine(loadGrid());
}

// ---- the level in progress ------------------------------------------------------

progress::LevelInProgress LevelManager::LevelInProgressNow() const {
  progress::LevelInProgress now;
  if (level) {
    for (std::size_t i = 0; i < level->PuzzleWords.size(); ++i) {
      if (level->PuzzleWords[i].isFound) now.foundPuzzleWordIndexes.push_back(static_cast<int>(i));
    }
  }
  now.HintWordIndexes = hints.HintWordIndexes;
  now.HintWordCharcterIndexes = hints.HintWordCharcterIndexes;
  now.foundExtraWords = foundExtraWordsList;
  return now;
}

void LevelManager::SaveLevelInProgress() {
  if (!level || !progress::GameDataController::instance) return;
  // A routine that outlives its board, such as a hint still running, could otherwise store a state
  // for a level that is already finished or left.
  if (!board.boardInPlay()) {
    engine::Log::Info("The level on screen is no longer in play; nothing is saved for it");
    return;
  }
  Data().SetPuzzleState(LevelInProgressNow());
}

// ---- controls around the board ---------------------------------------------------------

void LevelManager::ShowButton(GameObject* g) {
  if (!g) return;
  // The callback holds a Ref because the button may be destroyed during the 0.35 seconds. It then
  // sets the exact final scale.
  engine::Tween::Scale(*g, {1, 1, 1}, 0.35f).SetOnComplete([ref = engine::Ref<GameObject>(g)] {
    if (ref) ref->rect().localScale = {1, 1, 1};
  });
}

// Hiding only shrinks the button to nothing and leaves its object active, so ShowButton can bring
// it back by scaling alone.
void LevelManager::HideButton(GameObject* g) {
  if (!g) return;
  engine::Tween::Scale(*g, {0, 0, 0}, 0.35f).SetOnComplete([ref = engine::Ref<GameObject>(g)] {
    if (ref) ref->rect().localScale = {0, 0, 0};
  });
}

engine::Routine LevelManager::ShowButtons() {
  if (LevelNameText) LevelNameText->gameObject().SetActive(true);
  for (GameObject* g : {ShopButton, BackButton, LevelButton, SettingsButton, WordBagButton, ShuffleButton}) ShowButton(g);
  if (auto* multi = MultiHintController::instance) multi->ShowButton();
  if (auto* pick = PickUpHintController::instance) pick->ShowButton();
  if (auto* random = RandomHintController::instance) random->ShowButton();
  // A highest index of 0 means that no level has been completed yet, so the tutorial runs only for
  // a new player.
  if (progress::StaticGameDataController::highestPuzzleIndex() == 0) screens::TutorialController::StartTutorial();
  co_await engine::NextFrame();
}

// The shop button is deliberately absent from the hidden controls: ShowButtons shows it, but
// nothing here shrinks it, so coins can still fly to it.
engine::Routine LevelManager::HideButtons() {
  if (LevelNameText) LevelNameText->gameObject().SetActive(false);
  HideButton(BackButton);
  HideButton(LevelButton);
  auto* gm = screens::ScreenState::instance;
  // The settings button stays on the welcome screen. Without a screen state it is hidden like the
  // others.
  if (!gm || gm->ActiveScreen != screens::ScreenState::Screens::WelcomeScreen) HideButton(SettingsButton);
  HideWatchButton();
  // With extra words found the bag stays visible, since their coins fly out of it at the end of
  // the level.
  if (foundExtraWordsList.empty()) HideButton(WordBagButton);
  HideButton(ShuffleButton);
  if (auto* multi = MultiHintController::instance) multi->HideButton();
  if (auto* pick = PickUpHintController::instance) pick->HideButton();
  if (auto* random = RandomHintController::instance) random->HideButton();
  co_await engine::NextFrame();
}

void LevelManager::ShowControlsPanel() {
  if (!ControlsPanel) return;
  for (const char* name : {"LetterContainer", "LetterContainerBG"}) {
    // The parts are looked up by name, and one that is not found is skipped.
    if (GameObject* part = ControlsPanel->Find(name)) engine::Tween::Scale(*part, {1, 1, 1}, 0.5f);
  }
}

void LevelManager::HideControlsPanel() {
  if (!ControlsPanel) return;
  for (const char* name : {"LetterContainer", "LetterContainerBG"}) {
    if (GameObject* part = ControlsPanel->Find(name)) engine::Tween::Scale(*part, {0, 0, 1}, 0.5f);
  }
}

namespace {
}  // namespace

void LevelManager::DisableGamePlayButtons(bool disable) {
  // The argument is the enabled state: true makes the controls usable.
  for (GameObject* g : {BackButton, LevelButton, ShuffleButton, WordBagButton}) SetInteractable(g, disable);
  if (auto* dictionary = words::DictionaryController::instance) SetInteractable(dictionary->dictionaryButton, disable);
  if (auto* trace = TraceManager::instance) trace->touchEnabled = disable;
  // This flag has the opposite sense to the others: passing true enables the buttons and tracing
  // and sets backButtonDisabled to false.
  if (auto* gm = screens::ScreenState::instance) gm->backButtonDisabled = !disable;
}

// ---- rewards earned but not yet landed ----------------------------------------------

void LevelManager::OweCoins(int count) {
  if (count <= 0) return;
  // The debt is raised before the credit, so a label redrawn in between cannot show the coins
  // early. From 50 coins, owing 1 stores 51 while the label stays at 50 until the landing.
  owedCoins_ += count;
  Data().AddCredit(count);  // flushed at once, or with the found word's batch
}

bool LevelManager::TakeOwedCoin() {
  // A coin can land after PayOwedRewards has cleared the debt. Counting it again would make
  // owedCoins_ negative and the label higher than the stored credit.
  if (owedCoins_ <= 0) return false;
  --owedCoins_;
  ShowCreditLabel();
  return true;
}

// Adds no credit, since OweCoins already did. Flights still in the air find nothing owed when they
// land, and TakeOwedCoin returns false for them.
void LevelManager::PayOwedRewards() {
  // Every coin is stored already: the label stops waiting for the flights.
  owedCoins_ = 0;
  ShowCreditLabel();
}

void LevelManager::OnApplicationPause(bool paused) {
  // Only going into the pause settles the label; the call on resuming does nothing.
  if (paused) PayOwedRewards();
}

void LevelManager::OnApplicationQuit() { PayOwedRewards(); }

}  // namespace wordplay
