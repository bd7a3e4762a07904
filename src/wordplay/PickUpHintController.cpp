/*
 * Runs the pick-a-cell hint: the press of its button opens a screen over the board, the player
 * chooses one hidden cell, and the level screen reveals it. Opening gathers the available cells,
 * highlights them and locks the other controls; closing undoes this, whether or not a cell was
 * chosen. The press only checks that the player can pay, and setCurrentCreditForPickUpHint settles
 * the cost as a separate step. availableCells and selectedCellforPickUp hold state just for the
 * time the screen is open, and isTutorialOpen changes the path through all of these steps.
 */
#include "wordplay/PickUpHintController.h"

#include "flow/ScreenState.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/StaticGameDataController.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/BlockUIController.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LevelManager.h"

namespace wordplay {

PickUpHintController* PickUpHintController::instance = nullptr;

int PickUpHintController::firstFreeUses() const { return economy::RemoteConfigController::FirstFreePickUpHintCount; }

void PickUpHintController::ReadTuning() {
  FirstAppearIndex = economy::RemoteConfigController::PickUpHintFirstAppearIndex;
  UnlockIndex = economy::RemoteConfigController::PickUpHintUnlockIndex;
  cost = economy::RemoteConfigController::PickUpHintCost;
}

void PickUpHintController::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
  TakeBoughtUses();
  TutorialHintButtonController::Awake();
  ReadTuning();
  if (PickUpBoosterpanel) PickUpBoosterpanel->SetActive(false);
}

void PickUpHintController::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  StopTakingBoughtUses();
}

void PickUpHintController::SetFreePickUpHintCount() { LoadFreeUses(); }

void PickUpHintController::LockScreenForTutorial() {
  if (auto* block = BlockUIController::instance) block->DisableUIForPickUpHint();
  // The lesson goes on with a press of this very button, so it is made interactable after the
  // screen lock is on.
  SetInteractable(true);
}

void PickUpHintController::OnClickPickUpHintButton() {
  ReadTuning();
  auto* level = LevelManager::instance;
  // The button is not switched off here as the multi-letter hint's is; the open screen itself is
  // what turns away a second press.
  if (!level || !level->level || !level->boardInPlay() || isScreenOpen()) return;
  if (isLocked()) {
    ShowLockedMessage("pickuphint_reach");
    return;
  }
  SetButtonColor(1);
  if (isTutorialOpen) {
    engine::Log::Info("tuto open");
    CancelShowingPointer();
    if (WarningPanel) WarningPanel->rect().localScale = {0, 0, 1};
  } else if (!canPay()) {
    OpenShop();
    return;
  }
  OpenPickUpBooster();
}

bool PickUpHintController::isScreenOpen() const { return PickUpBoosterpanel && PickUpBoosterpanel->activeSelf(); }

// ---- the pick-a-cell screen ------------------------------------------------------

void PickUpHintController::OpenPickUpBooster() {
  auto* level = LevelManager::instance;
  if (!level) return;
  if (PickUpBoosterpanel) PickUpBoosterpanel->SetActive(true);
  if (auto* block = BlockUIController::instance) block->DisableUIForPickUpHint();
  if (auto* gm = screens::ScreenState::instance) gm->ActiveScreen = screens::ScreenState::Screens::PickUpHintScreen;
  // The cells are kept as weak references, because the board may drop some while the screen is
  // open; each later use checks them again.
  availableCells.clear();
  for (engine::GameObject* cell : level->FindAllAvailableCellForPickUpBooster()) availableCells.emplace_back(cell);
  HighlightAvailableCellForPickUpBooster();
  if (isTutorialOpen) {
    if (WarningPanel) level->HideButton(WarningPanel);
    CancelShowingPointer();
    ShowClickAvailableCell();
    // In the lesson the close button is scaled to nothing, so the player has to choose a cell;
    // SelectPickedUpBoosterCell brings it back.
    if (ClosePickUpHintButton) ClosePickUpHintButton->rect().localScale = {0, 0, 1};
  }
}

void PickUpHintController::HighlightAvailableCellForPickUpBooster() {
  auto* level = LevelManager::instance;
  const bool dark = level && level->isDarkLevel();
  for (const auto& ref : availableCells) {
    engine::GameObject* cell = ref.get();
    if (!cell) continue;
    if (dark) {
      if (auto* img = CellImage(*cell)) img->color = engine::Color::White();
    }
    // An earlier tween on the cell would fight over the same scale, so it is cancelled before the
    // cell is set to 0.95 and eased back to 1.
    engine::Tween::Cancel(*cell);
    cell->rect().localScale = {0.95f, 0.95f, 1};
    engine::Ref<engine::GameObject> keep(cell);
    engine::Tween::Scale(*cell, {1, 1, 1}, 0.25f).SetEase(engine::Ease::InBack).SetOnComplete([keep] {
      if (keep) keep->rect().localScale = {1, 1, 1};
    });
  }
}

void PickUpHintController::UnHighlightAvailableCellForPickUpBooster() {
  auto* level = LevelManager::instance;
  // White was laid over the cells on dark levels only, so on other levels there is no colour to
  // put back.
  if (!level || !level->isDarkLevel()) return;
  for (const auto& ref : availableCells) {
    if (engine::GameObject* cell = ref.get()) {
      if (auto* img = CellImage(*cell)) img->color = level->board.darkCellcolor;
    }
  }
}

void PickUpHintController::ShowClickAvailableCell() {
  if (!pointer || availableCells.empty()) return;
  std::vector<engine::GameObject*> live;
  for (const auto& ref : availableCells) {
    if (ref) live.push_back(ref.get());
  }
  // With no live cell, size() - 1 would wrap round to a huge index. With 5 live cells the pick
  // runs from 0 to 4.
  if (live.empty()) return;
  std::uniform_int_distribution<std::size_t> pick(0, live.size() - 1);
  engine::GameObject* target = live[pick(LevelManager::Random())];
  engine::Tween::Cancel(*pointer);
  pointer->rect().SetPosition(target->rect().position());
  pointer->rect().localScale = {1.2f, 1.2f, 1};
  // Repeats without end, so the pointer pulses until CancelShowingPointer or another cancel stops
  // it.
  engine::Tween::Scale(*pointer, {1, 1, 1}, 1.5f).SetEase(engine::Ease::Linear).SetRepeat(-1);
}

void PickUpHintController::SelectPickedUpBoosterCell() {
  auto* level = LevelManager::instance;
  engine::GameObject* cell = selectedCellforPickUp.get();
  // A refused choice, such as a cell whose letter already shows, is forgotten but leaves the
  // screen open, so another cell can be chosen at no cost.
  if (!level || !cell || !isScreenOpen() || CellLetterShown(*cell) || !level->boardInPlay()) {
    selectedCellforPickUp = nullptr;
    return;
  }
  if (isTutorialOpen) {
    CancelShowingPointer();
    // ClosePickUpBooster does not touch this scale, so without this line the close button would
    // still be hidden the next time the screen opens.
    if (ClosePickUpHintButton) ClosePickUpHintButton->rect().localScale = {1, 1, 1};
  }
  // The hint reads the selected cell in its first step, before the screen
  // closes and forgets it.
  level->StartCoroutine(level->PopulatePickUpHint());
  ClosePickUpBooster();
}

void PickUpHintController::ClosePickUpBooster() {
  auto* level = LevelManager::instance;
  // A hint that ended the level has already put the finish in front; only
  // the pick-a-cell screen itself hands back to the level screen.
  using Screens = screens::ScreenState::Screens;
  if (auto* gm = screens::ScreenState::instance; gm && gm->ActiveScreen == Screens::PickUpHintScreen) {
    gm->ActiveScreen = Screens::Gameplayscreen;
  }
  // Must come before availableCells is cleared below, since it walks that list to give the dark
  // colour back.
  UnHighlightAvailableCellForPickUpBooster();
  if (auto* block = BlockUIController::instance) block->EnableUIForPickUpHint();
  if (PickUpBoosterpanel) PickUpBoosterpanel->SetActive(false);
  // The chosen cell gets its colour back separately: on a level that is not dark the call above
  // returns early, and this is the one place that resets the cell to white.
  if (engine::GameObject* cell = selectedCellforPickUp.get()) {
    if (auto* img = CellImage(*cell)) {
      img->color = (level && level->isDarkLevel()) ? level->board.darkCellcolor : engine::Color::White();
    }
  }
  selectedCellforPickUp = nullptr;
  availableCells.clear();
}

engine::Routine PickUpHintController::setCurrentCreditForPickUpHint() {
  ReadTuning();
  // The lesson comes before free uses and coins, so its hint costs neither. Clearing the flag
  // here, and not when the cell is chosen, is what lets this step still recognise the lesson.
  if (isTutorialOpen) {
    isTutorialOpen = false;
    CancelShowingPointer();
    engine::Log::Info("setCurrentCreditForPickUpHint");
    SetButtonColor(1);
  } else if (freeUses_ > 0) {
    SpendFreeUse();
  } else {
    co_await ChargeCoins();
  }
  // Comes after the payment, so the button shows the state the payment left behind.
  SetPickUpHintButtonCost();
}

void PickUpHintController::SetPickUpHintButtonCost() {
  engine::Log::Info("SetPickUpHintButtonCost");
  ReadTuning();
  ShowCostState(true);
}

}  // namespace wordplay
