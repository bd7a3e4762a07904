#include "screens/GameManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "wordplay/LevelManager.h"

namespace screens {

GameManager* GameManager::instance = nullptr;

void GameManager::Awake() {
  engine::Time::SetTargetFrameRate(60);
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void GameManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GameManager::Back() {
  if (backButtonDisabled) return;
  if (auto* level = wordplay::LevelManager::instance) level->StopLastWordRoutine();
  // Leaving the level screen for the welcome screen or the level list is
  // the screen-flow code's job; until it exists the back key stays here.
  engine::Log::Info("GameManager: back on " + std::string(ScreenName(ActiveScreen)));
}

void GameManager::OpenBonusWordInformPanel() {
  ++bonusWordInformRequests;
  engine::Log::Info("GameManager: bonus-word explanation");
}
void GameManager::CloseBonusWordInformPanel() { backButtonDisabled = false; }

void GameManager::OpenExtraWordInformPanel() {
  ++extraWordInformRequests;
  engine::Log::Info("GameManager: extra-word explanation");
}
void GameManager::CloseExtraWordInformPanel() { backButtonDisabled = false; }

void GameManager::OpenSecondLevelInformPanel() {
  ++secondLevelInformRequests;
  engine::Log::Info("GameManager: second-level explanation");
}
void GameManager::CloseSecondLevelInformPanel() { backButtonDisabled = false; }

const char* ScreenName(GameManager::Screens screen) {
  using S = GameManager::Screens;
  switch (screen) {
    case S::Gameplayscreen: return "Gameplayscreen";
    case S::WelcomeScreen: return "WelcomeScreen";
    case S::MainLevelScreen: return "MainLevelScreen";
    case S::SubLevelScreen: return "SubLevelScreen";
    case S::SettingsPanel: return "SettingsPanel";
    case S::ShopPanel: return "ShopPanel";
    case S::RatePanel: return "RatePanel";
    case S::WatchPanel: return "WatchPanel";
    case S::DialogAdPanel: return "DialogAdPanel";
    case S::DictionaryPanelMain: return "DictionaryPanelMain";
    case S::DictionaryPanelSub: return "DictionaryPanelSub";
    case S::DictionaryTutorialPanel: return "DictionaryTutorialPanel";
    case S::FacebookInvitePanel: return "FacebookInvitePanel";
    case S::DontLikeAdsPanel: return "DontLikeAdsPanel";
    case S::LevelFinishPanel: return "LevelFinishPanel";
    case S::OfferWallScreen: return "OfferWallScreen";
    case S::PickUpHintScreen: return "PickUpHintScreen";
    case S::PassportPanel: return "PassportPanel";
    case S::LanguageScreen: return "LanguageScreen";
    case S::ExitConfirmPopUp: return "ExitConfirmPopUp";
  }
  return "Unknown";
}

}  // namespace screens
