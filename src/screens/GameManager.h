#pragma once
// The screen manager of the main scene: it holds which screen or panel is in
// front (its ScreenState: ActiveScreen, the back key's lock) and runs the
// welcome screen, the way into and out of the level screen, the device back
// key, the exit confirmation and the three one-time explanation panels (bonus
// word, extra word, second level).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/ScreenState.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"

namespace engine {
class Image;
class RawImage;
class ScrollRect;
class Text;
}

namespace screens {

class GameManager : public engine::Component, public ScreenState {
 public:
  // The screen state's own pointer (ScreenState::instance) is set with this.
  static GameManager* instance;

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

  // ---- level selection (set by the composition root) -----------------------
  engine::GameObject* MainLevelView = nullptr;  // "levelpanel/MainLevel": the city list
  engine::GameObject* SubLevelView = nullptr;   // "levelpanel/SubLevel": one section's levels
  engine::GameObject* CityContainer = nullptr;  // one child per city, in city order
  engine::ScrollRect* scrollRect = nullptr;     // the scrolling list of cities
  engine::Text* headerText = nullptr;           // the panel's title
  engine::GameObject* GridLayout = nullptr;     // holds a section's level buttons
  engine::GameObject* PuzzleButtonPrefab = nullptr;
  engine::Image* GridLayoutBG = nullptr;         // the section's built-in picture
  engine::RawImage* GridLayoutBGCDN = nullptr;   // the section's downloaded picture
  int MainMenuPanelLength = 0;                   // entries of the city list when it last opened
  // The section whose levels the list shows (first and last index), and the
  // picture name its background shows or is loading.
  int subLevelStart = -1;
  int subLevelEnd = -1;
  std::string subLevelPicture;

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
  // backButtonDisabled or an explanation is up; otherwise by the screen in
  // front.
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

  // Whether an explanation (bonus word, word bag, second level) is up: opened
  // and not yet closed by the player. While one is up the back key does
  // nothing, whatever else has unblocked it meanwhile (a hint's end, the
  // level screen's set-up).
  bool ExplanationUp() const;

  void OpenLeaderBoard();

  // The level selection: the city list with a tile per section, one
  // section's level buttons over its picture, and the way back.
  void OpenMainLevelPanel();
  void OpenSubLevelPanel();
  void OpenSubLevelPanel(int startindex, int endindex);
  void BackButtonOnMainMenuPanel();
  void LevelMenuToGamePlay();
  void MakeCityComingSoon(int index, const std::string& cityname);
  void ClearLayout();
  // Shows the section picture `cdncityname` behind the level buttons: the
  // built-in one at once, a downloaded one once it has loaded. One load runs
  // at a time; a load that ends after another section was opened is dropped.
  engine::Routine ChangeSubLevelBackground(std::string cdncityname);

  // Reads a downloaded picture for the section background: fills in the
  // result, awaitable. Replaceable so that tests can make a load slow.
  struct LoadedPicture {
    bool loaded = false;
    int width = 0;
    int height = 0;
    std::string error;
  };
  using PictureLoader = std::function<engine::Routine(std::string file, std::shared_ptr<LoadedPicture> out)>;
  static PictureLoader LoadPicture;

  // Durations of the pop-up animation.
  static constexpr float kExitConfirmDuration = 0.2f;
  static constexpr float kInformPanelDuration = 0.4f;

 private:
  void PopIn(engine::GameObject* obj, float seconds, engine::Ease ease);
  void OpenInformPanel(engine::GameObject* panel, bool blockEveryStep);
  void PopInformPanel(engine::GameObject* panel, bool blockEveryStep);
  void CloseInformPanel(engine::GameObject* panel);
  bool CrossPromoAllowed() const;
  void ShowSubLevelButtons(int startindex, int endindex);
  void ApplyCityListScroll(float position);
  engine::CoroutineHandle backgroundLoad_;
  // The explanation panels opened and not yet closed.
  std::vector<const engine::GameObject*> explanationsUp_;
};

// The name of a screen value as scripts and the dump spell it.
const char* ScreenName(GameManager::Screens screen);

}  // namespace screens
