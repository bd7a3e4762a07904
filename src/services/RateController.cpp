/*
 * Runs the rating panel, the share action and the jumps to the store. Opening saves the current
 * screen in PreScreen and closing restores it, so ActiveScreen alone tells whether the panel is
 * open, and it says no while the panel still animates out. Opening also prepares a review in the
 * background; IsReviewReadyToLunch records that this succeeded and decides whether GoToStore
 * launches the review or opens the store page.
 */
#include "services/RateController.h"

#include "tuning/RemoteConfigController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/sdk/Clipboard.h"
#include "services/HandOff.h"
#include "services/SettingsController.h"
#include "sound/SoundManager.h"
#include "ads/AppOpenAdManager.h"
#include "words/LocalizationController.h"

namespace services {

RateController* RateController::instance = nullptr;

namespace {
using Screens = screens::ScreenState::Screens;

void Click() {
  if (auto* sound = SoundManager::instance) sound->PlayButtonClick();
}
}  // namespace

void ShareGame(engine::GameObject* toast) {
  const std::string text = words::LocalizationController::Get("fb_share_text") + " " + Links().shareLink;
  auto* clipboard = sdk::InstalledClipboard();
  const bool copied = clipboard && clipboard->SetText(text);
  engine::Log::Info(std::string("Share: ") + (copied ? "the share text is on the clipboard" : "no clipboard"));
  if (copied && toast) {
    toast->SetActive(true);
    // A second share restarts the two seconds: shared at 0 s and again at 1.5 s, the toast goes at
    // 3.5 s instead of 2 s.
    engine::Tween::Cancel(*toast);
    engine::Ref<engine::GameObject> t(toast);
    engine::Tween::DelayedCall(toast, 2.0f, [t] {
      if (t) t->SetActive(false);
    });
  }
  economy::RemoteConfigController::SendFirebaseData("ce_general_share_click");
}

void RateController::Awake() { instance = this; }

void RateController::OnDestroy() {
  // A newer panel may have registered already, and its registration must survive the old one's
  // end.
  if (instance == this) instance = nullptr;
}

// Listeners are told before the panel opens, and also when there is no panel to open.
void RateController::OpenRatePanel() {
  OpenAsked().Invoke();
  if (instance) {
    instance->Open();
  } else {
    engine::Log::Warning("RateController: no rating panel in the scene");
  }
}

void RateController::CloseRatePanel() {
  if (instance) instance->Close();
}

engine::Event<>& RateController::OpenAsked() {
  static engine::Event<> event;
  return event;
}

bool RateController::isOpen() const {
  auto* gm = screens::ScreenState::instance;
  return gm && gm->ActiveScreen == Screens::RatePanel;
}

void RateController::Open() {
  auto* gm = screens::ScreenState::instance;
  if (!gm || !panel || !bg) return;
  if (gm->ActiveScreen == Screens::RatePanel) return;  // already in front
  StartCoroutine(PrepareReviewObject());
  gm->PreScreen = gm->ActiveScreen;
  gm->ActiveScreen = Screens::RatePanel;
  if (auto* sound = SoundManager::instance) sound->PlaySoundFx("pop");
  // A panel reopened during its closing animation must accept Close again at once.
  closing_ = false;
  for (auto* s : stars) {
    if (s) s->color = greyStar;
  }
  Rate = 0;
  panel->SetActive(true);
  AnimatePanelIn(*bg, backdrop);
}

engine::Routine RateController::PrepareReviewObject() {
  co_await engine::NextFrame();
  auto* review = sdk::InstalledReviewService();
  const std::string error = review ? review->RequestReviewFlow() : "NoReviewService";
  if (!error.empty()) {
    engine::Log::Info("PrepareReviewObject has error " + error);
    co_return;
  }
  IsReviewReadyToLunch = true;
}

void RateController::ClickStarButton(int rate) {
  Click();
  if (rate < 1 || rate > 5) return;
  Rate = rate;
  // stars[i] stands for a rate of i + 1, so a rate of 3 lights indices 0 to 2 and greys 3 and 4.
  for (int i = 0; i < 5; ++i) {
    if (stars[i]) stars[i]->color = i < rate ? yellowStar : greyStar;
  }
}

// The choice not to be asked again is saved before any hand-off, so it is kept even if the player
// does not come back. Rates 1 to 3 just close the panel; other values go to the store first.
void RateController::Send() {
  engine::PlayerPrefs::SetInt(kDontAskAgainRatePanelKey, 1);
  engine::PlayerPrefs::Save();
  if (Rate != 1 && Rate != 2 && Rate != 3) GoToStore();
  Close();
}

void RateController::GoToStore() {
  Click();
  if (IsReviewReadyToLunch) {
    StartCoroutine(LaunchReview());
    return;
  }
  HandOff(Links().storePage);
}

engine::Routine RateController::LaunchReview() {
  engine::Log::Info("launchFlowOperationRoutine");
  // The review is shown by the store over the game: coming back from it is
  // no reason for an app-open ad.
  ads::AppOpenAdManager::SetSafeExit(0);
  auto* review = sdk::InstalledReviewService();
  const std::string error = review ? review->LaunchReviewFlow() : "NoReviewService";
  // A prepared review is used up by one launch, whether or not it worked; until Open prepares
  // another, GoToStore opens the store page.
  IsReviewReadyToLunch = false;
  if (!error.empty()) {
    engine::Log::Info("review launch error: " + error);
    ads::AppOpenAdManager::SetIsSafeExit(false);
    co_return;
  }
  engine::Log::Info("finished");
  co_await engine::NextFrame();
}

void RateController::Close() {
  auto* gm = screens::ScreenState::instance;
  if (!gm || !panel || !bg || gm->ActiveScreen != Screens::RatePanel || closing_) return;
  closing_ = true;
  gm->ActiveScreen = gm->PreScreen;
  Click();
  AnimatePanelOut(*bg, backdrop, engine::Bind(this, [](RateController& me) {
    me.closing_ = false;
    // If the panel was reopened while animating out, isOpen is true again and the panel must stay
    // visible.
    if (!me.isOpen()) me.panel->SetActive(false);
  }));
}

void RateController::shareMessage() {
  ShareGame(shareToast);
  Close();
}

void RateController::GotoStoreForLevelButton() {
  Click();
  HandOff(Links().sisterGameStorePage);
  economy::RemoteConfigController::SendFirebaseData("ce_crosspromo_click_level");
}

void RateController::SendMail() { SendSupportMail(); }

}  // namespace services
