#pragma once
// The social login: log in and out from the settings panel, and invite
// friends who do not play yet from the invite panel, with analytics events.
// While the social service covers the game, game time stands still.
#include "flow/ScreenState.h"
#include "platform/engine/Object.h"
#include "platform/engine/UI.h"
#include "platform/sdk/SocialService.h"

namespace services {

class FacebookController : public engine::Component {
 public:
  static FacebookController* instance;

  engine::GameObject* FacebookInvitePanel = nullptr;
  engine::GameObject* bg = nullptr;
  engine::Image* backdrop = nullptr;
  engine::GameObject* InformText = nullptr;
  engine::GameObject* FacebookInviteButton = nullptr;
  engine::Text* loginLabel = nullptr;  // the "Text" of the settings panel's login button
  screens::ScreenState::Screens currentScreen = screens::ScreenState::Screens::WelcomeScreen;

  const char* TypeName() const override { return "FacebookController"; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void LoginButtonOnSettingsScreen();
  void AppRequest();
  void OpenFacebookPanel();
  void CloseFacebookPanel();
  void SetLoginButtonOnSettingsScreen();
  bool isOpen() const;

 private:
  void SendRequest();
  void OnRequestAnswered(const sdk::SocialRequestResult& r);
  bool closing_ = false;
};

}  // namespace services
