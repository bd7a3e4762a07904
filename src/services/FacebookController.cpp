/*
 * Connects the settings panel's login button and the invite panel to the installed social service.
 * Start initializes the service or reports the app as active; its answers arrive in callbacks that
 * reach the component through a Ref and drop out when it is gone. The invite panel takes over the
 * shared ActiveScreen while open and hands it back to the screen kept in currentScreen.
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
  // Only the registered object clears the pointer; if a newer controller has already replaced it,
  // destroying the older one must not unregister the newer.
  if (instance == this) instance = nullptr;
}

void FacebookController::Start() {
  auto* social = Social();
  if (!social) return;
  if (social->IsInitialized()) {
    social->ActivateApp();
    return;
  }
  const engine::Ref<FacebookController> self(this);
  // The last callback's flag tells whether the game is shown, not the card: false sets the time
  // scale to 0, true sets it back to 1.
  social->Init(
      [self] {
        auto* s = Social();
        if (s && s->IsInitialized()) s->ActivateApp();
        else engine::Log::Info("Failed to Initialize the Facebook SDK");
        if (auto* me = self.get()) me->SetLoginButtonOnSettingsScreen();
      },
      // The service's own card covers the game: time stands still under it.
      [](bool shown) { engine::Time::SetTimeScale(shown ? 1.0f : 0.0f); });
}

void FacebookController::SetLoginButtonOnSettingsScreen() {
  auto* social = Social();
  if (loginLabel) {
    // The label names the action a press would take, so a logged-in player sees "logout"; a
    // missing service counts as logged out.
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
  const engine::Ref<FacebookController> self(this);
  social->LogIn([self](const sdk::SocialLoginResult& r) {
    if (r.loggedIn) {
      engine::Log::Info("Facebook user id " + r.userId);
      for (const auto& p : r.permissions) engine::Log::Info("Granted permission " + p);
    } else {
      engine::Log::Info("User cancelled login");
    }
    // Runs for success and cancellation alike: the label follows the service's own login state
    // rather than this result.
    if (auto* me = self.get()) me->SetLoginButtonOnSettingsScreen();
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
  const engine::Ref<FacebookController> self(this);
  // Logged out: log in first, then ask whatever the login answered.
  social->LogIn([self](const sdk::SocialLoginResult&) {
    if (auto* me = self.get()) {
      me->SetLoginButtonOnSettingsScreen();
      me->SendRequest();
    }
  });
}

void FacebookController::SendRequest() {
  auto* social = Social();
  if (!social) return;
  const engine::Ref<FacebookController> self(this);
  social->AppRequest(words::LocalizationController::Get("fb_share_text"), "app_non_users",
                     [self](const sdk::SocialRequestResult& r) {
                       engine::Log::Info("app request result : " + r.raw);
                       auto* me = self.get();
                       if (!me) return;
                       // Cancelling brings back both the text and the button; success records the
                       // event and shows the text; any other error is only logged.
                       if (r.cancelled) {
                         if (me->InformText) me->InformText->SetActive(true);
                         if (me->FacebookInviteButton) me->FacebookInviteButton->SetActive(true);
                       } else if (r.error.empty()) {
                         economy::RemoteConfigController::SendFirebaseData("ce_facebook_share_done");
                         if (me->InformText) me->InformText->SetActive(true);
                       }
                     });
  // Recorded when the request has been handed over, whatever its answer; the "done" event needs an
  // answer that was neither cancelled nor failed.
  economy::RemoteConfigController::SendFirebaseData("ce_facebook_share_click");
}

bool FacebookController::isOpen() const {
  auto* gm = screens::ScreenState::instance;
  return gm && gm->ActiveScreen == Screens::FacebookInvitePanel;
}

void FacebookController::OpenFacebookPanel() {
  auto* gm = screens::ScreenState::instance;
  // An open panel must not open again: currentScreen would then hold the invite panel itself, and
  // closing could no longer lead back.
  if (!gm || !FacebookInvitePanel || !bg || gm->ActiveScreen == Screens::FacebookInvitePanel) return;
  if (gm->ActiveScreen == Screens::WatchPanel) {
    if (auto* shop = economy::ShopController::instance) shop->OnBack(Screens::WatchPanel);
  }
  if (FacebookInviteButton) FacebookInviteButton->SetActive(true);
  if (InformText) InformText->SetActive(true);
  // Read only after the shop's OnBack above, so the screen to return to is the one active once the
  // watch panel has been dealt with.
  currentScreen = gm->ActiveScreen;
  gm->ActiveScreen = Screens::FacebookInvitePanel;
  if (auto* sound = SoundManager::instance) sound->PlaySoundFx("pop");
  closing_ = false;
  FacebookInvitePanel->SetActive(true);
  AnimatePanelIn(*bg, backdrop);
}

void FacebookController::CloseFacebookPanel() {
  auto* gm = screens::ScreenState::instance;
  if (!gm || !FacebookInvitePanel || !bg || gm->ActiveScreen != Screens::FacebookInvitePanel || closing_) return;
  closing_ = true;
  // The screen is given back before the animation ends, so isOpen() is already false while the
  // panel moves out.
  gm->ActiveScreen = currentScreen;
  if (auto* sound = SoundManager::instance) sound->PlayButtonClick();
  const engine::Ref<FacebookController> self(this);
  AnimatePanelOut(*bg, backdrop, [self] {
    auto* me = self.get();
    if (!me) return;
    me->closing_ = false;
    // If the panel was opened again during the animation, ActiveScreen names it once more and this
    // late callback must leave it visible.
    if (!me->isOpen()) me->FacebookInvitePanel->SetActive(false);
  });
}

}  // namespace services
