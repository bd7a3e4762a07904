#pragma once
// The screen manager of the main scene: which screen or panel is in front
// (ActiveScreen), the welcome screen and the way into and out of the level
// screen, the device back key, the exit confirmation and the three one-time
// explanation panels (bonus word, extra word, second level).
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"

namespace engine {
class Text;
}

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
  // Where the back key leads from the level screen.
  enum class PreviousScreen { WellcomeScreen = 0, MainLevelScreen = 1, SubLevelScreen = 2 };

  static GameManager* instance;

  Screens ActiveScreen = Screens::WelcomeScreen;
  Screens PreScreen = Screens::WelcomeScreen;
  PreviousScreen prescreen = PreviousScreen::WellcomeScreen;
  bool backButtonDisabled = false;
  // The level-selection panel shows the city list (true) or a section's
  // level list (false).
  bool isMainLevelPanelOpened = false;

  // How often each explanation panel was opened (read by tests and the dump).
  int bonusWordInformRequests = 0;
  int extraWordInformRequests = 0;
  int secondLevelInformRequests = 0;

  // ---- screen objects (set by the composition root) -----------------------
  engine::GameObject* WellcomeScreen = nullptr;
  engine::GameObject* WellcomeScreenUI = nullptr;
  engine::GameObject* GameplayScreen = nullptr;
  engine::GameObject* MainMenuPanel = nullptr;  // the level-selection panel
  engine::GameObject* BackgroundImage = nullptr;
  engine::GameObject* ShopButtonInWelcomeScreen = nullptr;
  engine::Text* ShopCreditTextInWelcomeScreen = nullptr;  // the shop button's label
  engine::GameObject* ScoreTextInMainScreen = nullptr;
  engine::GameObject* PlayButtonInMainScreen = nullptr;
  engine::GameObject* DailyPuzzleButtonInMainScreen = nullptr;
  engine::GameObject* FaceBookInviteButtonInWelcomeScreen = nullptr;
  engine::GameObject* SettingsButtonInMainScreen = nullptr;
  engine::GameObject* classictext = nullptr;  // the animated title label
  engine::GameObject* crossPromoOnMainScreen = nullptr;
  engine::GameObject* exitConfirmPopUp = nullptr;
  engine::GameObject* BonusWordInformPanel = nullptr;
  engine::GameObject* ExtraWordInformPanel = nullptr;
  engine::GameObject* SecondLevelInfoPanel = nullptr;

  // The two endless welcome-screen animations.
  engine::TweenHandle playButtonAnim;
  engine::TweenHandle classicTextAnim;

  const char* TypeName() const override { return "GameManager"; }
  void Awake() override;
  // The start-up step: the welcome screen, or on a first start the first
  // level with its tutorial.
  void Start() override;
  // The device back key runs Back.
  void Update() override;
  void OnDestroy() override;

  // The back action (also the device back key): ignored while
  // backButtonDisabled; otherwise by the screen in front.
  void Back();
  void Play();
  engine::Routine OpenWellcomeScreen();
  engine::Routine CloseWellcomeScreen();

  void OpenExitConfirmPopUp();
  void CloseExitConfirmPopUp();
  void QuitGame();

  void OpenBonusWordInformPanel();
  void CloseBonusWordInformPanel();
  void OpenExtraWordInformPanel();
  void CloseExtraWordInformPanel();
  void OpenSecondLevelInformPanel();
  void CloseSecondLevelInformPanel();

  void OpenLeaderBoard();

  // The level selection. Until the city and level lists are built these
  // only switch the screen values and show or hide the panel.
  void OpenMainLevelPanel();
  void OpenSubLevelPanel();
  void OpenSubLevelPanel(int startindex, int endindex);
  void BackButtonOnMainMenuPanel();
  void LevelMenuToGamePlay();

  // Durations of the pop-up animation.
  static constexpr float kExitConfirmDuration = 0.2f;
  static constexpr float kInformPanelDuration = 0.4f;

 private:
  void PopIn(engine::GameObject* obj, float seconds, engine::Ease ease);
  void OpenInformPanel(engine::GameObject* panel, bool blockEveryStep);
  void CloseInformPanel(engine::GameObject* panel);
  bool CrossPromoAllowed() const;
};

// The name of a screen value as scripts and the dump spell it.
const char* ScreenName(GameManager::Screens screen);

}  // namespace screens
