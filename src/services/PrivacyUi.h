#pragma once
// The privacy controls of the interface: the privacy-settings button, the
// custom panel for players in the US states with their own privacy law (with
// its do-not-sell switch and its links), and the small consent form that the
// local consent service opens in the game.
#include <functional>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Input.h"
#include "platform/engine/Object.h"
#include "platform/engine/UI.h"
#include "platform/sdk/LocalConsentService.h"

namespace services {

// The button's label in the device's system language ("es_ES.UTF-8" is
// Spanish): Czech, French, German, Indonesian, Italian, Polish, Portuguese,
// Russian, Spanish, Vietnamese, otherwise English.
std::string PrivacySettingsLabel(const std::string& languageCode);

// On a button: opens the consent service's privacy-options form or the
// custom panel, as GdprType says; hidden while there is nothing to offer.
class PrivacySettingsButton : public engine::Component {
 public:
  engine::Button* button = nullptr;
  engine::Text* label = nullptr;
  bool autoLocalization = true;

  const char* TypeName() const override { return "PrivacySettingsButton"; }
  void Awake() override;
  void OnClick();
  // Shows the button unless GdprType is None (or the consent step is still
  // running).
  void Refresh();
};

// The custom panel: a welcome, the two links and the do-not-sell switch, in
// the game's interface language (Spanish, Portuguese, else English).
class CustomGdpr : public engine::Component {
 public:
  engine::Text* headerText = nullptr;
  engine::Text* descriptionText = nullptr;
  engine::Text* acceptText = nullptr;
  engine::Text* consentText = nullptr;
  engine::Button* acceptButton = nullptr;

  const char* TypeName() const override { return "CustomGdpr"; }
  // While the panel is open it takes the back key, which closes it as its
  // accept button does (the key never reaches the screens behind).
  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  // The texts for an interface language code ("es", "pt", anything else).
  void SetTexts(const std::string& language);

 private:
  int backKeyTaker_ = 0;
};

// The panel's description: lead-in, the terms link, the joiner and the
// privacy link, the links coloured #E54C5D.
std::string CustomGdprDescription(const std::string& language, const std::string& termsUrl,
                                  const std::string& privacyUrl);

// The do-not-sell switch: on moves the knob to the mirrored position and
// shows the "on" background.
class CustomGdprSwitchToggle : public engine::Component {
 public:
  engine::Toggle* toggle = nullptr;
  engine::GameObject* handle = nullptr;
  engine::Image* backgroundImage = nullptr;
  engine::Color onBackground{0.30f, 0.77f, 0.43f, 1};
  engine::Color offBackground{0.72f, 0.72f, 0.75f, 1};

  const char* TypeName() const override { return "CustomGdprSwitchToggle"; }
  void Awake() override;
  void OnChanged(bool on);

 private:
  engine::Vec2 knobOff_{};
};

// On the description text: a click on a link opens it in the browser, as a
// hand-off that shows no app-open ad on the way back.
class CustomGdprTermsAndPrivacyTMP : public engine::Component, public engine::IPointerClickHandler {
 public:
  engine::Text* text = nullptr;
  const char* TypeName() const override { return "CustomGdprTermsAndPrivacyTMP"; }
  void Awake() override;
  void OnPointerClick(const engine::PointerEventData& e) override;
};

// The local consent service's form in the game: a card over everything with
// the question and two answers. It is labelled as the local stand-in it is.
class ConsentForm : public engine::Component {
 public:
  engine::Text* titleText = nullptr;
  engine::Text* bodyText = nullptr;
  engine::Button* agreeButton = nullptr;
  engine::Button* refuseButton = nullptr;

  const char* TypeName() const override { return "ConsentForm"; }
  void Awake() override;
  void OnDestroy() override;
  // A consent form waits for the player's answer.
  static bool IsAnyOpen();
  // Opens the form; `answer(consent)` once, when the player has chosen.
  void Present(sdk::consent::FormKind kind, std::function<void(bool)> answer);
  bool isOpen() const { return static_cast<bool>(answer_); }

 private:
  void Answer(bool consent);
  std::function<void(bool)> answer_;
  bool wired_ = false;
  // While the form waits for an answer it keeps the back key: the player
  // answers with one of its two buttons.
  int backKeyTaker_ = 0;
};

}  // namespace services
