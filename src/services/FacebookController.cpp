/*
 * Connects the game to the social service: it starts the service, logs the player in and out, and
 * sends invites from a panel of its own. The service is fetched again wherever it is needed, and
 * without one the social steps are skipped. Answers arrive later through callbacks, which refresh
 * the login label or the invite panel. The panel takes part in the shared ActiveScreen state:
 * opening remembers the screen it covers and closing puts that screen back.
 */
#include "services/FacebookController.h"

#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/sdk/SocialService.h"
#include "services/SettingsController.h"
#include "sound/SoundManager.h"
#include "tuning/RemoteConfigController.h"
#include "words/LocalizationController.h"

namespace services {

FacebookController* FacebookController::instance = nullptr;

namespace {
using Screens = screens::ScreenState::Screens;
sdk::SocialService* Social() { return sdk::InstalledSocialService(); }
}  // namespace

void FacebookController::Awake() { instance = this; }
void FacebookController::OnDestroy() {
  // A second controller may have awoken since and taken the pointer; its registration must survive
  // this one's end.
  if (instance == this) instance = nullptr;
}

void FacebookController::Start() {
  auto* social = Social();
  if (!social) return;
  if (social->IsInitialized()) {
    social->ActivateApp();
    return;
  }
  social->Init(
      [refresh = engine::Bind(this, &FacebookController::SetLoginButtonOnSettingsScreen)] {
        // The answer comes later, so the service is looked up again instead of keeping the pointer
        // from Start.
        auto* s = Social();
        if (s && s->IsInitialized()) s->ActivateApp();
        else engine::Log::Info("Failed to Initialize the Facebook SDK");
        refresh();
      },
      // The service's own card covers the game: time stands still under it.
      [](bool shown) { engine::Time::SetTimeScale(shown ? 1.0f : 0.0f); });
}

void FacebookController::SetLoginButtonOnSettingsScreen() {
  // The label names the action a press would take, so a logged-in player reads "logout". Having no
  // service counts as logged out.
  auto* social = Social();
  if (loginLabel) {
    loginLabel->text = words::LocalizationController::Get(social && social->IsLoggedIn() ? "logout" : "login");
  }
}

void FacebookController::LoginButtonOnSettingsScreen() {
  auto* social = Social();
  if (!social) return;
  if (social->IsLoggedIn()) {
    social->LogOut();
    if (loginLabel) loginLabel->text = words::LocalizationController::Get("login");
    return;
  }
  social->LogIn([refresh = engine::Bind(this, &FacebookController::SetLoginButtonOnSettingsScreen)](
                    const sdk::SocialLoginResult& r) {
    if (r.loggedIn) {
      engine::Log::Info("Facebook user id " + r.userId);
      for (const auto& p : r.permissions) engine::Log::Info("Granted permission " + p);
    } else {
      engine::Log::Info("User cancelled login");
    }
    refresh();
  });
}

void FacebookController::AppRequest() {
  if (auto* sound = SoundManager::instance) sound->PlayButtonClick();
  auto* social = Social();
  if (!social) return;
  if (social->IsLoggedIn()) {
    SendRequest();
    return;
  }
  // Logged out: log in first, then ask whatever the login answered.
  social->LogIn(engine::Bind(this, [](FacebookController& me, const sdk::SocialLoginResult&) {
    me.SetLoginButtonOnSettingsScreen();
    me.SendRequest();
  }));
}

void FacebookController::SendRequest() {
  auto* social = Social();
  if (!social) return;
  social->AppRequest(words::LocalizationController::Get("fb_share_text"), "app_non_users",
                     [shown = engine::Bind(this, &FacebookController::OnRequestAnswered)](
                         const sdk::SocialRequestResult& r) {
                       engine::Log::Info("app request result : " + r.raw);
                       shown(r);
                     });
  economy::RemoteConfigController::SendFirebaseData("ce_facebook_share_click");
}

// A cancelled request brings back both the text and the button, so the player can try again. A
// request without an error is counted as done. One that failed without being cancelled changes
// nothing on the panel.
void FacebookController::OnRequestAnswered(const sdk::SocialRequestResult& r) {
  if (r.cancelled) {
    if (InformText) InformText->SetActive(true);
    if (FacebookInviteButton) FacebookInviteButton->SetActive(true);
  } else if (r.error.empty()) {
    economy::RemoteConfigController::SendFirebaseData("ce_facebook_share_done");
    if (InformText) InformText->SetActive(true);
  }
}

bool FacebookController::isOpen() const {
  auto* gm = screens::ScreenState::instance;
  // Judged by the active screen, not by the panel object: while the closing animation still plays,
  // this is already false.
  return gm && gm->ActiveScreen == Screens::FacebookInvitePanel;
}

void FacebookController::OpenFacebookPanel() {
  auto* gm = screens::ScreenState::instance;
  if (!gm || !FacebookInvitePanel || !bg || gm->ActiveScreen == Screens::FacebookInvitePanel) return;
  if (gm->ActiveScreen == Screens::WatchPanel) {
    if (auto* shop = economy::ShopController::instance) shop->OnBack(Screens::WatchPanel);
  }
  if (FacebookInviteButton) FacebookInviteButton->SetActive(true);
  if (InformText) InformText->SetActive(true);
  // Read after the shop's OnBack, so that closing returns to the screen the shop left active and
  // not to a watch panel already dismissed.
  currentScreen = gm->ActiveScreen;
  gm->ActiveScreen = Screens::FacebookInvitePanel;
  if (auto* sound = SoundManager::instance) sound->PlaySoundFx("pop");
  // A reopening during the closing animation must clear the flag, or CloseFacebookPanel would
  // refuse the next close.
  closing_ = false;
  FacebookInvitePanel->SetActive(true);
  AnimatePanelIn(*bg, backdrop);
}

void FacebookController::CloseFacebookPanel() {
  auto* gm = screens::ScreenState::instance;
  if (!gm || !FacebookInvitePanel || !bg || gm->ActiveScreen != Screens::FacebookInvitePanel || closing_) return;
  closing_ = true;
  // The former screen is active again at once, before the animation has ended.
  gm->ActiveScreen = currentScreen;
  if (auto* sound = SoundManager::instance) sound->PlayButtonClick();
  AnimatePanelOut(*bg, backdrop, engine::Bind(this, [](FacebookController& me) {
    me.closing_ = false;
    // The panel may have been opened again while it was animating out; hiding it then would leave
    // its screen active with nothing shown.
    if (!me.isOpen()) me.FacebookInvitePanel->SetActive(false);
  }));
}

}  // namespace services
