// The section gift owed by GameDataController: earned with the last level
// of a section, kept under a plain key until it is collected, and paid when
// the app stops or at the next start if it was never collected.
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "progress/GameDataController.h"

namespace progress {

using engine::Log;
using engine::PlayerPrefs;

void GameDataController::OweSectionGift(int coins) {
  if (coins <= 0) return;
  // Written without a flush of its own: the completion record that follows
  // in the same frame flushes both together.
  PlayerPrefs::SetInt(kSectionGiftOwedKey, anticheat::SafeInt::Add(owedSectionGift(), coins));
}

int GameDataController::owedSectionGift() const {
  const int owed = PlayerPrefs::GetInt(kSectionGiftOwedKey, 0);
  if (owed < 0) {
    Log::Warning("The stored section gift owed is " + std::to_string(owed) + ", below zero; none is owed");
    return 0;
  }
  return owed;
}

bool GameDataController::CollectSectionGift(int coins) {
  if (owedSectionGift() <= 0) {
    Log::Info("The section gift was paid already; collecting it pays nothing more");
    return false;
  }
  PlayerPrefs::SetInt(kSectionGiftOwedKey, 0);
  AddCredit(coins);  // flushes the cleared gift with the coins
  return true;
}

void GameDataController::PayOwedSectionGift(const std::string& when) {
  const int owed = owedSectionGift();
  if (owed <= 0) return;
  Log::Info("The section gift of " + std::to_string(owed) + " coins was not collected; it is paid " + when);
  CollectSectionGift(owed);
}

void GameDataController::OnApplicationQuit() {
  if (instance == this) PayOwedSectionGift("as the game stops");
}

}  // namespace progress
