/*
 * Each frame on the level screen, Update either counts the wait down or tests whether an offer may
 * be made, then raises the shown flag and has the level manager show its button. While that flag
 * is set the countdown stands still and no second offer passes the test. The state is static, so
 * the reset methods also work before Start has copied the tuning values; Update does nothing until
 * then.
 */
#include "wordplay/WatchButtonController.h"

#include "ads/MyAdManager.h"
#include "flow/ScreenState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/LevelManager.h"

namespace wordplay {

using economy::RemoteConfigController;

WatchButtonController* WatchButtonController::instance = nullptr;
float WatchButtonController::WatchButtonFirstWaitingTime = 60;
float WatchButtonController::WatchButtonWaitingTime = 240;
int WatchButtonController::ThresholdCreditOfWatchButtonToAppear = 3000;
float WatchButtonController::WatchDurationToDisappear = 30;
float WatchButtonController::WatchDurationToAppear = 60;
bool WatchButtonController::showWathcButtonInGame = false;
bool WatchButtonController::isready = false;

namespace {
// A new run starts from the tuning defaults and with no offer on screen.
const bool g_watchOffersReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::WatchOffers, [] {
    WatchButtonController::instance = nullptr;
    WatchButtonController::isready = false;
    WatchButtonController::showWathcButtonInGame = false;
    WatchButtonController::WatchDurationToAppear = RemoteConfigController::WatchButtonFirstWaitingTime;
  });
  return true;
}();
}  // namespace

void WatchButtonController::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  gameObject().DontDestroyOnLoad();
}

void WatchButtonController::OnDestroy() {
  // A duplicate destroyed by Awake also ends up here, and must not clear the pointer to the live
  // instance.
  if (instance == this) instance = nullptr;
}

void WatchButtonController::Start() {
  WatchButtonFirstWaitingTime = RemoteConfigController::WatchButtonFirstWaitingTime;
  WatchButtonWaitingTime = RemoteConfigController::WatchButtonWaitingTime;
  ThresholdCreditOfWatchButtonToAppear = RemoteConfigController::ThresholdCreditOfWatchButtonToAppear;
  WatchDurationToDisappear = RemoteConfigController::WatchDurationToDisappear;
  // Starting replaces whatever countdown an earlier reset had set.
  WatchDurationToAppear = WatchButtonFirstWaitingTime;
  isready = true;
}

void WatchButtonController::ResetTresholdValuesForWatchButtonForNewLevel() {
  // Before Start the copied fields still hold their initial values, so the wait is read from the
  // tuning directly.
  WatchDurationToAppear = isready ? WatchButtonFirstWaitingTime : RemoteConfigController::WatchButtonFirstWaitingTime;
}

void WatchButtonController::ResetTresholdValuesForWatchButton() {
  WatchDurationToAppear = isready ? WatchButtonWaitingTime : RemoteConfigController::WatchButtonWaitingTime;
}

bool WatchButtonController::OfferConditionsHold() {
  auto* data = progress::GameDataController::instance;
  // The coin limit is exclusive: with a threshold of 3000, 2999 coins qualify and 3000 do not.
  return data && progress::StaticGameDataController::highestPuzzleIndex() >= 4 &&
         data->credit() < ThresholdCreditOfWatchButtonToAppear && ads::MyAdManager::IsRewardedAdReady() &&
         !showWathcButtonInGame && !progress::StaticGameDataController::IsPlayPassActive;
}

void WatchButtonController::Update() {
  if (!isready) return;
  // The countdown runs only while the level screen is in front.
  auto* gm = screens::ScreenState::instance;
  if (!gm || gm->ActiveScreen != screens::ScreenState::Screens::Gameplayscreen) return;
  // Nor while a video or another full-screen ad covers it.
  if (ads::MyAdManager::IsWatchingAds()) return;
  if (WatchDurationToAppear > 0 && !showWathcButtonInGame) {
    // The last step may go below zero: 0.01 s left minus a 0.016 s frame gives -0.006, and the
    // next frame tests the offer. If a condition fails then, the value stays there and the test
    // repeats every frame.
    WatchDurationToAppear -= engine::Time::deltaTime();
    return;
  }
  if (!OfferConditionsHold()) return;
  auto* level = LevelManager::instance;
  // Checked before the flag is raised, since a flag set without a button would block further
  // offers.
  if (!level || !level->WatchButtonInGame) return;
  showWathcButtonInGame = true;
  level->ShowWatchButtonInGame();
}

}  // namespace wordplay
