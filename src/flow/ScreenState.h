#pragma once
// Which screen or panel of the main scene is in front, the one it came from,
// where the level screen's back key leads, and whether the back key is locked.
// The screen manager (GameManager) holds this state and runs the screens; the
// panels of every folder (dictionary, language, shop, settings, rating, the
// level screen's boosters) read it and set it when they open and close.
// The level screen calls for the screen manager's one-time explanations by
// raising ExplanationDue.
#include "platform/engine/Event.h"

namespace engine {
class GameObject;
}  // namespace engine
namespace screens {

class ScreenState {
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
  // Where the back key leads from the level screen.
  enum class PreviousScreen { WellcomeScreen = 0, MainLevelScreen = 1, SubLevelScreen = 2 };

  // The screen manager's state while one is in the scene, else nullptr.
  static inline ScreenState* instance = nullptr;

  Screens ActiveScreen = Screens::WelcomeScreen;
  Screens PreScreen = Screens::WelcomeScreen;
  PreviousScreen prescreen = PreviousScreen::WellcomeScreen;
  bool backButtonDisabled = false;
  // The level-selection panel shows the city list (true) or a section's
  // level list (false).
  bool isMainLevelPanelOpened = false;

  // The one-time explanation panels of the screen manager that the level
  // screen calls for: the bonus word, the extra word, the second level.
  enum class Explanation { BonusWord, ExtraWord, SecondLevel };
  // Raised when one falls due; the screen manager opens it.
  engine::Event<Explanation> ExplanationDue;
  // Their panels (set by the composition root).
  engine::GameObject* BonusWordInformPanel = nullptr;
  engine::GameObject* ExtraWordInformPanel = nullptr;
  engine::GameObject* SecondLevelInfoPanel = nullptr;

 protected:
  ScreenState() = default;
  ~ScreenState() = default;
};

}  // namespace screens
