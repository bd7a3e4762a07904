/*
 * Moves the player between the welcome screen, the level screen and the panels in front of them,
 * keeping ActiveScreen in step with which scene objects are switched on. Awake claims the shared
 * pointers and subscribes to the explanation event, Start picks the first screen, and from then on
 * Update turns the back key into Back, which branches on ActiveScreen and prescreen. Opening and
 * closing the welcome screen are coroutines spread over time, and their callers go on without
 * waiting for them. backButtonDisabled and explanationsUp_ are separate locks on Back, because the
 * first can be cleared while an explanation is still up.
 */
#include "screens/GameManager.h"

#include <algorithm>

#include "ads/MyAdManager.h"
#include "economy/ShopController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "wordplay/ExplanationQueue.h"
#include "screens/PassportController.h"
#include "screens/SceneObjects.h"
#include "flow/PopUpPanel.h"
#include "wordplay/TutorialController.h"
#include "services/FacebookController.h"
#include "services/LeaderBoardManager.h"
#include "services/RateController.h"
#include "services/SettingsController.h"
#include "sound/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace screens {

GameManager* GameManager::instance = nullptr;

namespace {

// Anchored x positions of the cross-promotion object: Start parks it at 350, the opening welcome
// screen slides it to -22, and the closing one sends it back to 350.
constexpr float kCrossPromoHiddenX = 350;
constexpr float kCrossPromoShownX = -22;

// The level screen's background picture (its holder is what the level
// opening switches on).
engine::GameObject* LevelBackground() {
  // The picture is looked up on each call rather than cached, so the result follows the current
  // level manager; it is null when there is no manager or no picture.
  auto* level = wordplay::LevelManager::instance;
  if (!level || !level->board.gamePlayBG) return nullptr;
  engine::GameObject& bg = level->board.gamePlayBG->gameObject();
  return bg.parent() ? bg.parent() : &bg;
}

}  // namespace

// The first instance wins: a second one requests its own destruction and returns before it touches
// the shared pointers or subscribes to the event. Start and OnDestroy compare instance with this
// for the same reason, so a duplicate has no effect through them either.
void GameManager::Awake() {
  engine::Time::SetTargetFrameRate(60);
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  ScreenState::instance = this;
  // The event names only the kind of explanation. Each handler files a request that may wait in
  // the queue, so the panel need not appear while the event is being raised.
  ExplanationDue.AddListener([this](Explanation explanation) {
    switch (explanation) {
      case Explanation::BonusWord: OpenBonusWordInformPanel(); break;
      case Explanation::ExtraWord: OpenExtraWordInformPanel(); break;
      case Explanation::SecondLevel: OpenSecondLevelInformPanel(); break;
    }
  });
}

// Only the registered instance clears the pointers; a duplicate rejected by Awake must not
// unregister the live manager when it goes.
void GameManager::OnDestroy() {
  if (instance != this) return;
  instance = nullptr;
  ScreenState::instance = nullptr;
}

// Evaluated at each slide rather than once in Start, so a change during the session counts from
// the next slide on.
bool GameManager::CrossPromoAllowed() const {
  return !progress::StaticGameDataController::IsAdsRemoved() && !progress::StaticGameDataController::IsPlayPassActive;
}

void GameManager::Start() {
  if (instance != this) return;
  if (crossPromoOnMainScreen) {
    // Set without asking CrossPromoAllowed: when the promotion is ruled out no slide follows, and
    // the object simply stays at this x.
    crossPromoOnMainScreen->transform().anchoredPosition.x = kCrossPromoHiddenX;
  }
  if (auto* sound = services::Sound()) sound->PlayGameMenuBG();

  // Any highest index other than 0 counts as a returning player, who gets the welcome screen and
  // no tutorial.
  if (progress::StaticGameDataController::highestPuzzleIndex() != 0) {
    TutorialController::RemoveTutorial();
    ActiveScreen = Screens::WelcomeScreen;
    StartCoroutine(OpenWellcomeScreen());
    return;
  }
  // Nobody has finished a level yet: straight into the first level, with the
  // back key blocked until its tutorial ends.
  ActiveScreen = Screens::Gameplayscreen;
  backButtonDisabled = true;
  StartCoroutine(CloseWellcomeScreen());
  if (auto* level = wordplay::LevelManager::instance) level->InitializeLevel();
  // Back reads prescreen to decide where leaving the level leads, here to the welcome screen.
  prescreen = PreviousScreen::WellcomeScreen;
  TutorialController::StartTutorial();
}

// ---- back key ------------------------------------------------------------------

void GameManager::Update() {
  if (engine::Input::GetBackKeyDown()) Back();
}

void GameManager::Back() {
  // Both locks are tested before anything else, so a blocked press makes no click sound and does
  // not close the leaderboard either.
  if (backButtonDisabled || ExplanationUp()) return;
  // The leaderboard panel lies over the screen in front without being a
  // screen of its own: the back key closes it first.
  if (auto* board = services::LeaderboardPanel::instance; board && board->gameObject().activeSelf()) {
    board->Close();
    return;
  }
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  // Comes before the switch, so it applies whichever screen is in front, also those for which the
  // key does nothing further.
  if (auto* level = wordplay::LevelManager::instance) level->StopLastWordRoutine();

  using S = Screens;
  switch (ActiveScreen) {
    case S::Gameplayscreen:
      // The board is left at once: nothing still running on it (a hint's
      // reveals) may save, charge or finish the level from now on.
      if (prescreen != PreviousScreen::MainLevelScreen) {
        if (auto* level = wordplay::LevelManager::instance) level->LeaveBoard();
      }
      // With prescreen at MainLevelScreen neither branch applies and the player stays on the
      // board, so LeaveBoard must be skipped for that value above.
      if (prescreen == PreviousScreen::WellcomeScreen) {
        StartCoroutine(OpenWellcomeScreen());
      } else if (prescreen == PreviousScreen::SubLevelScreen) {
        OpenSubLevelPanel();
      }
      break;
    case S::WelcomeScreen:
      OpenExitConfirmPopUp();
      break;
    case S::MainLevelScreen:
      // From the city list the back key always leads to the welcome screen.
      SetActive(MainMenuPanel, false);
      // OpenWellcomeScreen does not touch MainMenuPanel, so the panel has to be hidden separately
      // or it would stay switched on.
      StartCoroutine(OpenWellcomeScreen());
      break;
    case S::SubLevelScreen:
      OpenMainLevelPanel();
      break;
    case S::ShopPanel:
    case S::WatchPanel:
    case S::DontLikeAdsPanel:
      // Three panels share this one handler, so it is told which of them is in front.
      if (auto* shop = economy::ShopController::instance) shop->OnBack(ActiveScreen);
      break;
    case S::SettingsPanel:
      if (auto* settings = services::SettingsController::instance) settings->CloseSettingsPanel();
      break;
    case S::FacebookInvitePanel:
      if (auto* facebook = services::FacebookController::instance) facebook->CloseFacebookPanel();
      break;
    case S::RatePanel:
      services::RateController::CloseRatePanel();
      break;
    case S::DictionaryPanelMain:
      if (auto* dict = words::DictionaryController::instance) dict->CloseDictionaryPanel();
      break;
    case S::DictionaryPanelSub:
      if (auto* dict = words::DictionaryController::instance) {
        // A sub panel opened with forOneWord set closes the whole dictionary; otherwise the
        // dictionary's own Back decides where to go.
        if (dict->forOneWord) {
          dict->CloseDictionaryPanel();
        } else {
          dict->Back();
        }
      }
      break;
    case S::PassportPanel:
      if (auto* passport = PassportController::instance) passport->ClosePassPortPanel();
      break;
    case S::LanguageScreen:
      if (auto* loc = words::LocalizationController::instance) loc->CloseLanguagePanel();
      break;
    case S::ExitConfirmPopUp:
      CloseExitConfirmPopUp();
      break;
    // These screens ignore the key apart from the click sound and the stopped last-word routine.
    // They are listed instead of being covered by a default label, so a compiler that checks enum
    // switches can report a newly added screen.
    case S::DialogAdPanel:
    case S::DictionaryTutorialPanel:
    case S::LevelFinishPanel:
    case S::OfferWallScreen:
    case S::PickUpHintScreen:
      break;
  }
}

// ---- welcome screen ------------------------------------------------------------

void GameManager::Play() {
  // The same way into the level as the first start in Start, but without the back key lock and the
  // tutorial, and with the banner shown.
  if (auto* sound = services::Sound()) sound->PlaySoundFx("start");
  ActiveScreen = Screens::Gameplayscreen;
  StartCoroutine(CloseWellcomeScreen());
  if (auto* level = wordplay::LevelManager::instance) level->InitializeLevel();
  prescreen = PreviousScreen::WellcomeScreen;
  ads::MyAdManager::ShowBanner();
}

// Only the target scale is given, so the object grows from whatever scale it has. The pop is
// visible because CloseWellcomeScreen leaves these objects at scale 0; one already at full size
// shows no growth.
void GameManager::PopIn(engine::GameObject* obj, float seconds, engine::Ease ease) {
  if (!obj) return;
  engine::Tween::Scale(*obj, {1, 1, 1}, seconds).SetEase(ease);
}

// Switches the screens over first, clears the level a frame later, then brings the welcome items
// in one after another: the score about 0.2 seconds after that, the play button and title at 0.3,
// the daily puzzle button at 0.4, the invite button and cross-promotion at 0.5.
engine::Routine GameManager::OpenWellcomeScreen() {
  if (auto* sound = services::Sound()) sound->PlayGameMenuBG();
  ActiveScreen = Screens::WelcomeScreen;
  // Credit and score are written once per opening; this code does not follow changes made while
  // the screen is up.
  if (auto* data = progress::GameDataController::instance) {
    if (ShopCreditTextInWelcomeScreen) {
      ShopCreditTextInWelcomeScreen->text = words::LocalizationController::FormatN0(data->credit());
    }
    if (ScoreTextInMainScreen) {
      if (auto* text = ScoreTextInMainScreen->GetComponent<engine::Text>()) {
        text->text = words::LocalizationController::FormatN0(data->score());
      }
    }
  }
  SetActive(WellcomeScreen, true);
  SetActive(WellcomeScreenUI, true);
  SetActive(GameplayScreen, false);
  SetActive(BackgroundImage, false);
  SetActive(LevelBackground(), false);
  co_await engine::NextFrame();

  // The two coroutines are started on the level manager and not awaited, so the level's clearing
  // runs alongside the welcome animations below.
  if (auto* level = wordplay::LevelManager::instance) {
    level->StartCoroutine(level->clearGrid());
    level->HideControlsPanel();  // the letter wheel shrinks away
    level->StartCoroutine(level->HideButtons());
  }
  co_await engine::WaitForSeconds(0.2f);

  PopIn(ScoreTextInMainScreen, 0.3f, engine::Ease::OutBack);
  co_await engine::WaitForSeconds(0.1f);

  if (PlayButtonInMainScreen) {
    // An endless pulse left from an earlier opening would compete with the pop-in for the same
    // scale, so it is cancelled first.
    engine::Tween::Cancel(*PlayButtonInMainScreen);
    PopIn(PlayButtonInMainScreen, 0.5f, engine::Ease::OutExpo);
    // The pulse is delayed by 0.5 seconds, exactly the length of the pop-in, so the two scale
    // tweens follow each other instead of overlapping. Keep the two numbers equal when changing
    // either.
    playButtonAnim = engine::Tween::Scale(*PlayButtonInMainScreen, {1.1f, 1.1f, 1.1f}, 0.85f)
                         .SetDelay(0.5f)
                         .SetEase(engine::Ease::Linear)
                         .SetLoopPingPong();
  }
  if (classictext) {
    engine::Tween::Cancel(*classictext);
    engine::Tween::Rotate(*classictext, {15, 0, 0}, 2.5f).SetEase(engine::Ease::OutQuad);
    // The same handover for the title: the tilt takes 2.5 seconds, and the endless swing is
    // delayed by the same 2.5.
    classicTextAnim = engine::Tween::RotateAround(*classictext, 0, -30, 5)
                          .SetDelay(2.5f)
                          .SetEase(engine::Ease::Linear)
                          .SetLoopPingPong();
  }
  co_await engine::WaitForSeconds(0.1f);

  PopIn(DailyPuzzleButtonInMainScreen, 0.3f, engine::Ease::OutBack);
  co_await engine::WaitForSeconds(0.1f);

  PopIn(FaceBookInviteButtonInWelcomeScreen, 0.3f, engine::Ease::OutBack);
  if (crossPromoOnMainScreen && CrossPromoAllowed()) {
    // SetFrom fixes the start at x = 350 wherever the object was left, for example by a closing
    // slide that was cut short; y keeps its current value.
    engine::Tween::MoveAnchoredX(*crossPromoOnMainScreen, kCrossPromoShownX, 0.35f)
        .SetFrom(engine::Vec3{kCrossPromoHiddenX, crossPromoOnMainScreen->transform().anchoredPosition.y, 0})
        .SetEase(engine::Ease::OutBack);
  }
}

// Shows the level screen first, then resets the welcome screen for its next opening. The scales
// drop to 0 a frame after the welcome screen is switched off, and PopIn later grows the items from
// there.
engine::Routine GameManager::CloseWellcomeScreen() {
  SetActive(GameplayScreen, true);
  SetActive(BackgroundImage, true);
  SetActive(LevelBackground(), true);
  SetActive(WellcomeScreen, false);
  SetActive(WellcomeScreenUI, false);
  co_await engine::NextFrame();

  SetScale(ScoreTextInMainScreen, 0);
  SetScale(PlayButtonInMainScreen, 0);
  SetScale(FaceBookInviteButtonInWelcomeScreen, 0);
  SetScale(DailyPuzzleButtonInMainScreen, 0);
  // The handles cover the two endless animations. Cancelling by object as well stops the pop-in
  // and the tilt, which have no handle and may still run if the player leaves early; a running
  // scale tween would pull the button away from 0 again.
  engine::Tween::Cancel(playButtonAnim);
  engine::Tween::Cancel(classicTextAnim);
  if (PlayButtonInMainScreen) engine::Tween::Cancel(*PlayButtonInMainScreen);
  if (classictext) engine::Tween::Cancel(*classictext);
  if (crossPromoOnMainScreen && CrossPromoAllowed()) {
    engine::Tween::MoveAnchoredX(*crossPromoOnMainScreen, kCrossPromoHiddenX, 0.25f).SetEase(engine::Ease::OutBack);
  }
}

// ---- exit confirmation ------------------------------------------------------------

void GameManager::OpenExitConfirmPopUp() {
  // ActiveScreen changes even when no pop-up object is set, so the next back press is then treated
  // as closing the pop-up.
  ActiveScreen = Screens::ExitConfirmPopUp;
  if (exitConfirmPopUp) PopUpPanel::Open(*exitConfirmPopUp, kExitConfirmDuration);
}

void GameManager::CloseExitConfirmPopUp() {
  // Back opens this pop-up only from the welcome screen, so no earlier screen needs to be
  // remembered.
  ActiveScreen = Screens::WelcomeScreen;
  if (exitConfirmPopUp) PopUpPanel::Close(*exitConfirmPopUp, kExitConfirmDuration);
}

void GameManager::QuitGame() {
  engine::Log::Info("GameManager: the player quits the game");
  engine::Engine::Get().RequestQuit();
}

// ---- explanation panels -------------------------------------------------------------

bool GameManager::ExplanationUp() const {
  // Both tests are needed. The list alone would keep the back key locked if a panel were switched
  // off without CloseInformPanel, and being active alone does not show that the panel was opened
  // through PopInformPanel.
  for (const engine::GameObject* panel : {BonusWordInformPanel, ExtraWordInformPanel, SecondLevelInfoPanel}) {
    if (panel && panel->activeSelf() &&
        std::find(explanationsUp_.begin(), explanationsUp_.end(), panel) != explanationsUp_.end()) {
      return true;
    }
  }
  return false;
}

// Explanations come one at a time: this one opens now, or once the one on
// screen before it has closed.
void GameManager::OpenInformPanel(engine::GameObject* panel, bool blockEveryStep) {
  if (!panel) {
    backButtonDisabled = true;
    return;
  }
  // The queue may run the callbacks long after this call, so they hold Refs and test them; if the
  // manager or the panel is gone by then, opening does nothing and the panel counts as not up.
  engine::Ref<GameManager> self(this);
  engine::Ref<engine::GameObject> ref(panel);
  wordplay::ExplanationQueue::Show(
      panel->name(), wordplay::ExplanationQueue::kLevelPanel,
      [self, ref, blockEveryStep] {
        if (self && ref) self->PopInformPanel(ref.get(), blockEveryStep);
      },
      [ref] { return ref && ref->activeSelf(); });
}

// Runs when the queue gives the panel its turn, so the back key is locked at the real opening and
// not while the request waits.
void GameManager::PopInformPanel(engine::GameObject* panel, bool blockEveryStep) {
  backButtonDisabled = true;
  if (!panel) return;
  if (std::find(explanationsUp_.begin(), explanationsUp_.end(), panel) == explanationsUp_.end()) {
    explanationsUp_.push_back(panel);
  }
  std::function<void()> step;
  if (blockEveryStep) {
    engine::Ref<GameManager> self(this);
    // Handed to the pop-up animation so that each call from it sets the lock again, in case other
    // code cleared backButtonDisabled meanwhile. Only the second-level panel asks for this.
    step = [self] {
      if (self) self->backButtonDisabled = true;
    };
  }
  PopUpPanel::Open(*panel, kInformPanelDuration, std::move(step));
}

void GameManager::CloseInformPanel(engine::GameObject* panel) {
  // The first level's lesson keeps the back key blocked until it ends, also
  // when an explanation opened over it (the first extra word, found there).
  const TutorialController* lesson = TutorialController::instance;
  backButtonDisabled = lesson && lesson->enable;
  // Removed before the closing animation starts, so ExplanationUp stops holding the back key at
  // once.
  std::erase(explanationsUp_, panel);
  if (panel) PopUpPanel::Close(*panel, kInformPanelDuration);
}

void GameManager::OpenBonusWordInformPanel() {
  // Counts requests, not appearances: it rises even if the panel has to wait in the queue.
  ++bonusWordInformRequests;
  OpenInformPanel(BonusWordInformPanel, false);
}
void GameManager::CloseBonusWordInformPanel() { CloseInformPanel(BonusWordInformPanel); }

void GameManager::OpenExtraWordInformPanel() {
  ++extraWordInformRequests;
  OpenInformPanel(ExtraWordInformPanel, false);
}
void GameManager::CloseExtraWordInformPanel() { CloseInformPanel(ExtraWordInformPanel); }

void GameManager::OpenSecondLevelInformPanel() {
  ++secondLevelInformRequests;
  OpenInformPanel(SecondLevelInfoPanel, true);
}
void GameManager::CloseSecondLevelInformPanel() { CloseInformPanel(SecondLevelInfoPanel); }

void GameManager::OpenLeaderBoard() { services::LeaderBoardManager::ShowLeaderboard(); }

// The level selection is in LevelSelection.cpp.

const char* ScreenName(GameManager::Screens screen) {
  using S = GameManager::Screens;
  // The spellings are relied on outside this function, including the lower-case s in
  // "Gameplayscreen", so they must stay as they are. "Unknown" is reached only by a value that
  // matches no case.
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
