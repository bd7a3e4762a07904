/*
 * Keeps the random-letter button's price and free uses up to date and gates its tap; the tap
 * itself charges nothing, because payment waits in setCurrentCreditForRandomHint until the hint
 * coroutine has done its work.
 */
#include "wordplay/RandomHintController.h"

#include "platform/engine/Log.h"
#include "progress/StaticGameDataController.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/LevelManager.h"

namespace wordplay {

RandomHintController* RandomHintController::instance = nullptr;

int RandomHintController::firstFreeUses() const { return economy::RemoteConfigController::FirstRamdomPickUpHintCount; }

void RandomHintController::ReadTuning() { cost = economy::RemoteConfigController::RandomHintCost; }

void RandomHintController::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
  TakeBoughtUses();
  FirstAppearIndex = 0;
  UnlockIndex = 0;
  ReadTuning();
  SetFreeRandomHintCount();
}

void RandomHintController::OnDestroy() {
  // A duplicate destroyed by Awake never took bought uses, so it must not stop them for the
  // registered controller.
  if (instance != this) return;
  instance = nullptr;
  StopTakingBoughtUses();
}

void RandomHintController::SetFreeRandomHintCount() { LoadFreeUses(); }

void RandomHintController::OnClickRandomHintButton() {
  ReadTuning();
  auto* level = LevelManager::instance;
  if (!level || !level->level || !level->boardInPlay()) return;
  if (!canPay()) {
    OpenShop();
    return;
  }
  // Disabled before the hint starts, so a second tap cannot start another one meanwhile.
  SetInteractable(false);
  level->StartCoroutine(level->PopulateHint());
}

engine::Routine RandomHintController::setCurrentCreditForRandomHint() {
  ReadTuning();
  // With 2 free uses and a price of 50, no coins are charged.
  if (freeUses_ > 0) {
    SpendFreeUse();
  } else {
    co_await ChargeCoins();
  }
  SetRandomHintButtonCost();
}

void RandomHintController::SetRandomHintButtonCost() {
  engine::Log::Info("SetRandomHintButtonCost");
  ReadTuning();
  ShowCostState(true);
}

}  // namespace wordplay
