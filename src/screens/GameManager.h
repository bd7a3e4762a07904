#pragma once
// The screen manager of the main scene: which screen or panel is in front,
// where the back key leads, and whether the back key is blocked.
//
// For now it holds only what the level screen needs to keep its flow right:
// the screen values, ActiveScreen / PreScreen / prescreen, backButtonDisabled,
// and the one-time explanation panels, which are only counted and logged
// until the screen-flow code with its panels and animations takes over.
#include <string>

#include "platform/engine/Object.h"

namespace screens {

class GameManager : public engine::Component {
 public:
  enum class Screens {
    Gameplayscreen = 0,
    WelcomeScreen = 1,
    MainLevelScreen = 2,
    SubLevelScreen = 3,
    SettingsPanel = 4,
    ShopPanel = 5,
    RatePanel = 6,
    WatchPanel = 7,
    DialogAdPanel = 8,
    DictionaryPanelMain = 9,
    DictionaryPanelSub = 10,
    DictionaryTutorialPanel = 11,
    FacebookInvitePanel = 12,
    DontLikeAdsPanel = 13,
    LevelFinishPanel = 14,
    OfferWallScreen = 15,
    PickUpHintScreen = 16,
    PassportPanel = 17,
    LanguageScreen = 18,
    ExitConfirmPopUp = 19,
  };
  enum class PreviousScreen { WellcomeScreen = 0, MainLevelScreen = 1, SubLevelScreen = 2 };

  static GameManager* instance;

  Screens ActiveScreen = Screens::WelcomeScreen;
  Screens PreScreen = Screens::WelcomeScreen;
  PreviousScreen prescreen = PreviousScreen::WellcomeScreen;
  bool backButtonDisabled = false;

  // How often each explanation panel was asked for (read by tests and the
  // dump until the real panels exist).
  int bonusWordInformRequests = 0;
  int extraWordInformRequests = 0;
  int secondLevelInformRequests = 0;

  const char* TypeName() const override { return "GameManager"; }
  void Awake() override;
  void OnDestroy() override;

  // The back action: ignored while backButtonDisabled; on the level screen it
  // stops the level screen's pending last-word routine.
  void Back();

  void OpenBonusWordInformPanel();
  void CloseBonusWordInformPanel();
  void OpenExtraWordInformPanel();
  void CloseExtraWordInformPanel();
  void OpenSecondLevelInformPanel();
  void CloseSecondLevelInformPanel();
};

// The name of a screen value as scripts and the dump spell it.
const char* ScreenName(GameManager::Screens screen);

}  // namespace screens
