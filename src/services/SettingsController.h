#pragma once
// The settings panel: music and sound sliders, the reminders switch, the
// language button (not on the level screen), the shop button, the support
// mail, the web links and the social link. It opens over the screen in front
// and gives it back when it closes.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Input.h"
#include "platform/engine/Routine.h"
#include "platform/engine/UI.h"
#include "flow/ScreenState.h"

namespace services {

class SettingsController : public engine::Component {
 public:
  static SettingsController* instance;

  engine::GameObject* panel = nullptr;     // the panel's object (backdrop)
  engine::GameObject* bg = nullptr;        // its card, child "BG"
  engine::Image* backdrop = nullptr;
  engine::Slider* musicSlider = nullptr;
  engine::Slider* soundSlider = nullptr;
  engine::Image* musicHandle = nullptr;
  engine::Image* soundHandle = nullptr;
  engine::Image* notificationImage = nullptr;
  engine::Text* notificationLabel = nullptr;
  engine::GameObject* languageButton = nullptr;
  engine::GameObject* restoreButton = nullptr;
  // The looks of the handles and of the reminders switch, on and off.
  engine::Color onColor{0.30f, 0.77f, 0.43f, 1};
  engine::Color offColor{0.72f, 0.72f, 0.75f, 1};

  // Without the language button the card closes the gap it leaves: the
  // objects above it move down and those below it move up by half a row.
  std::vector<engine::GameObject*> aboveLanguage, belowLanguage;
  float languageRow = 80;

  int AllowNotification = 1;
  screens::ScreenState::Screens currentScreen = screens::ScreenState::Screens::WelcomeScreen;

  const char* TypeName() const override { return "SettingsController"; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void OpenSettingsPanel();
  void CloseSettingsPanel();
  void OnMusicSliderChange();
  void OnSoundSliderChange();
  void ToggleNotificaton();
  void SendMail();
  void OpenURL(const std::string& url);
  void OnClick_TwitterButton();
  void ShopButtonOnSettings();

  bool isOpen() const;
  // The notifications toggle's colour and "On"/"Off" label, in the language
  // of now (written again when the language changes).
  void ShowNotificationState();
  bool twitterPending() const { return _bTwitterButtonPressed; }

 private:
  // Reads (and first writes) "AllowNotification" and shows it; off cancels
  // every reminder.
  void NotificationStartStep();
  engine::Routine TwitterRoutine();
  bool _bTwitterButtonPressed = false;
  bool _leftApp = false;
  bool closing_ = false;
  void Compact(bool withLanguage);
  std::vector<float> baseY_;
  float baseHeight_ = 0;
};

// The panels' way in and out: the backdrop fades to half black while the
// card grows from nothing with a back-swing, and the reverse.
void AnimatePanelIn(engine::GameObject& card, engine::Image* backdrop);
void AnimatePanelOut(engine::GameObject& card, engine::Image* backdrop, std::function<void()> done);

}  // namespace services

namespace services {

// Lets the pointer move a slider: pressing or dragging on its bar sets the
// value under the pointer.
class SliderInput : public engine::Component, public engine::IPointerDownHandler, public engine::IDragHandler {
 public:
  engine::Slider* slider = nullptr;
  const char* TypeName() const override { return "SliderInput"; }
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnDrag(const engine::PointerEventData& e, engine::Vec2 delta) override;

 private:
  void SetFrom(engine::Vec2 canvasPos);
};

}  // namespace services
