/*
 * Takes the multi-letter hint from the press of its button to the payment. A press checks the
 * level, the lock and the means to pay, then starts the reveal on the level screen; nothing is
 * charged at that point. The payment comes later, in setCurrentCreditForMultiHint, which needs
 * isTutorialOpen left as it was at the press to tell a lesson's use from a paid one.
 */
#include "wordplay/MultiHintController.h"

#include "tuning/RemoteConfigController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "wordplay/BlockUIController.h"
#include "wordplay/PickUpHintController.h"
#include "wordplay/LevelManager.h"

namespace wordplay {

MultiHintController* MultiHintController::instance = nullptr;

int MultiHintController::firstFreeUses() const { return economy::RemoteConfigController::FirstMultiHintPickUpHintCount; }

void MultiHintController::ReadTuning() {
  FirstAppearIndex = economy::RemoteConfigController::MultiHintFirstAppearIndex;
  UnlockIndex = economy::RemoteConfigController::MultiHintUnlockIndex;
  cost = economy::RemoteConfigController::MultiHintCost;
}

void MultiHintController::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
  TakeBoughtUses();
  TutorialHintButtonController::Awake();
  OpenCellCount = 7;
  ReadTuning();
}

void MultiHintController::OnDestroy() {
  // A duplicate turned away in Awake must not clear the live controller's instance or stop its
  // taking of bought uses.
  if (instance != this) return;
  instance = nullptr;
  StopTakingBoughtUses();
}

void MultiHintController::SetFreeMultiHintCount() { LoadFreeUses(); }

void MultiHintController::LockScreenForTutorial() {
  if (auto* block = BlockUIController::instance) block->DisableUIForMultiHint();
}

void MultiHintController::OnClickMultiHintButton() {
  ReadTuning();
  auto* level = LevelManager::instance;
  if (!level || !level->level || !level->boardInPlay()) return;
  if (isLocked()) {
    ShowLockedMessage("multihint_reach");
    return;
  }
  SetButtonColor(1);
  if (isTutorialOpen) {
    engine::Log::Info("tuto open");
    CancelShowingPointer();
    SetInteractable(false);
    if (WarningPanel) WarningPanel->rect().localScale = {0, 0, 1};
  } else {
    if (!canPay()) {
      OpenShop();
      return;
    }
    // Switched off before the reveal starts, so that a second press cannot start another one on
    // the same board.
    SetInteractable(false);
  }
  level->StartCoroutine(level->PopulateMultiHint());
}

engine::Routine MultiHintController::setCurrentCreditForMultiHint() {
  ReadTuning();
  // The first case that fits pays for the hint: the lesson, then a free use, then coins. With the
  // lesson open and freeUses_ at 2, the flag is cleared and the 2 stay; the next hint finds the
  // flag down and goes to SpendFreeUse.
  if (isTutorialOpen) {
    isTutorialOpen = false;
    engine::Log::Info("setCurrentCreditForMultiHint");
    SetButtonColor(1);
  } else if (freeUses_ > 0) {
    SpendFreeUse();
  } else {
    co_await ChargeCoins();
  }
  // The screen lock of the multi-letter hint's lesson ends here, unless the
  // pick-a-cell screen was opened meanwhile: its lock holds until it closes.
  auto* pick = PickUpHintController::instance;
  if (auto* block = BlockUIController::instance; block && !(pick && pick->isScreenOpen())) block->EnableUIForMultiHint();
  SetMultiHintButtonCost();
}

void MultiHintController::SetMultiHintButtonCost() {
  ReadTuning();
  ShowCostState(false);
}

}  // namespace wordplay
