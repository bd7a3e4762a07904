/*
 * Drives the settings panel over whichever screen is in front, and turns pointer positions into
 * slider values. Opening records the active screen in currentScreen and marks the panel as active;
 * closing, or leaving for the shop, gives that screen back at once, while the card is hidden only
 * when its shrinking ends. Slider changes go straight to the sound manager, and the reminders
 * switch goes through the stored preference and is read back from there. The social button runs a
 * short routine that depends on the pause events to learn whether the player has left the game.
 */
#include "services/SettingsController.h"

#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "services/FacebookController.h"
#include "services/HandOff.h"
#include "services/OrvelNotificationController.h"
#include "services/ReturnReminders.h"
#include "sound/SoundManager.h"
#include "words/LocalizationController.h"

namespace services {

SettingsController* SettingsController::instance = nullptr;

using Screens = screens::ScreenState::Screens;

// Tweens still running on the card and the backdrop are cancelled first, so that a panel reopened
// while it is closing is not pulled both ways. Scale and alpha then start from zero whatever state
// the last animation left.
void AnimatePanelIn(engine::GameObject& card, engine::Image* backdrop) {
  engine::Tween::Cancel(card);
  card.transform().localScale = {0, 0, 1};
  engine::Tween::Scale(card, {1, 1, 1}, 0.4f).SetEase(engine::Ease::OutBack);
  if (backdrop) {
    engine::Tween::Cancel(backdrop->gameObject());
    backdrop->color.a = 0;
    engine::Tween::Alpha(backdrop->gameObject(), 0.5f, 0.4f);
  }
}

// No starting values are set here, unlike on the way in, so a panel closed halfway through opening
// shrinks from the size it has reached. The done callback hangs on the card's tween, which also
// runs when there is no backdrop.
void AnimatePanelOut(engine::GameObject& card, engine::Image* backdrop, std::function<void()> done) {
  engine::Tween::Cancel(card);
  if (backdrop) {
    engine::Tween::Cancel(backdrop->gameObject());
    engine::Tween::Alpha(backdrop->gameObject(), 0.0f, 0.4f);
  }
  engine::Tween::Scale(card, {0, 0, 1}, 0.4f).SetEase(engine::Ease::InBack).SetOnComplete(std::move(done));
}

void SettingsController::Awake() { instance = this; }

void SettingsController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SettingsController::Start() {
  if (restoreButton) restoreButton->SetActive(false);
  NotificationStartStep();
}

bool SettingsController::isOpen() const {
  auto* gm = screens::ScreenState::instance;
  return gm && gm->ActiveScreen == Screens::SettingsPanel;
}

// A missing key is written as 1, so reminders are on until the player turns them off. Any stored
// value other than 1 counts as off and withdraws what is scheduled; switching on schedules nothing
// here, as that happens when the game next goes to the background.
void SettingsController::NotificationStartStep() {
  if (!engine::PlayerPrefs::HasKey(kAllowNotificationKey)) engine::PlayerPrefs::SetInt(kAllowNotificationKey, 1);
  AllowNotification = engine::PlayerPrefs::GetInt(kAllowNotificationKey, 1);
  ShowNotificationState();
  if (AllowNotification != 1) ReturnReminders::CancelAllNotifications();
}

void SettingsController::ShowNotificationState() {
  const bool on = AllowNotification == 1;
  if (notificationImage) notificationImage->color = on ? onColor : offColor;
  if (notificationLabel) notificationLabel->text = words::LocalizationController::Get(on ? "on" : "off");
}

void SettingsController::OpenSettingsPanel() {
  auto* gm = screens::ScreenState::instance;
  if (!gm || !panel || !bg) return;
  // Already in front: opening it again would make it its own screen to
  // return to.
  if (gm->ActiveScreen == Screens::SettingsPanel) return;
  // Has to be read before ActiveScreen is overwritten below, because closing returns to this value
  // and the language row depends on it.
  currentScreen = gm->ActiveScreen;
  if (languageButton) languageButton->SetActive(currentScreen != Screens::Gameplayscreen);
  Compact(currentScreen != Screens::Gameplayscreen);
  if (auto* loc = words::LocalizationController::instance) loc->CloseLanguagePanelForOpenSettingsPanel();
  if (auto* sound = SoundManager::instance) sound->PlaySoundFx("pop");
  gm->ActiveScreen = Screens::SettingsPanel;
  // A panel reopened during its closing animation still has this flag set, and CloseSettingsPanel
  // would refuse to run while it is.
  closing_ = false;
  panel->SetActive(true);
  if (auto* sound = SoundManager::instance) {
    if (musicHandle) musicHandle->color = sound->musicVolumeValue <= 0 ? offColor : onColor;
    if (soundHandle) soundHandle->color = sound->soundVolumeValue <= 0 ? offColor : onColor;
    if (musicSlider) musicSlider->SetValue(sound->musicVolumeValue);
    if (soundSlider) soundSlider->SetValue(sound->soundVolumeValue);
  }
  if (auto* facebook = FacebookController::instance) facebook->SetLoginButtonOnSettingsScreen();
  AnimatePanelIn(*bg, backdrop);
}

// Positions are worked out from the recorded baseY_, not from the current ones, so opening the
// panel repeatedly does not add up the shifts. With a row of 80, half is 40: an object above at
// 120 goes to 80, one below at -100 goes to -60, and a card 600 high becomes 520.
void SettingsController::Compact(bool withLanguage) {
  if (!bg) return;
  if (baseY_.empty()) {
    baseHeight_ = bg->transform().sizeDelta.y;
    // Null entries are recorded as 0 to keep baseY_ in step with the two lists, the upper one
    // first. Both lists must be filled before the first call and keep their lengths, since the
    // loops below index baseY_ by position.
    for (auto* o : aboveLanguage) baseY_.push_back(o ? o->transform().anchoredPosition.y : 0);
    for (auto* o : belowLanguage) baseY_.push_back(o ? o->transform().anchoredPosition.y : 0);
  }
  const float half = withLanguage ? 0 : languageRow / 2;
  std::size_t i = 0;
  for (auto* o : aboveLanguage) {
    if (o) o->transform().anchoredPosition.y = baseY_[i] - half;
    ++i;
  }
  for (auto* o : belowLanguage) {
    if (o) o->transform().anchoredPosition.y = baseY_[i] + half;
    ++i;
  }
  bg->transform().sizeDelta.y = baseHeight_ - 2 * half;
}

void SettingsController::CloseSettingsPanel() {
  auto* gm = screens::ScreenState::instance;
  if (!gm || !panel || !bg || gm->ActiveScreen != Screens::SettingsPanel || closing_) return;
  closing_ = true;
  if (auto* sound = SoundManager::instance) {
    sound->PlayButtonClick();
    // The volumes are stored as the panel closes, like every other setting,
    // not only when the game pauses or quits: a kill keeps them.
    sound->setBgMusicVolume(sound->musicVolumeValue);
    sound->setSoundEffectsVolume(sound->soundVolumeValue);
    engine::PlayerPrefs::Save();
  }
  // The earlier screen is active again from here, before the animation has ended; isOpen therefore
  // tells the callback whether the panel was opened anew in the meantime.
  gm->ActiveScreen = currentScreen;
  AnimatePanelOut(*bg, backdrop, engine::Bind(this, [](SettingsController& me) {
    me.closing_ = false;
    if (me.isOpen()) return;  // opened again meanwhile
    me.panel->SetActive(false);
    if (auto* sound = SoundManager::instance) {
      sound->setBgMusicVolume(sound->musicVolumeValue);
      sound->setSoundEffectsVolume(sound->soundVolumeValue);
    }
  }));
}

// The handle takes the off colour only at exactly 0; a value of 0.02 still shows as on.
void SettingsController::OnMusicSliderChange() {
  if (!musicSlider) return;
  const float v = musicSlider->value;
  if (auto* sound = SoundManager::instance) sound->setBgMusicVolume(v);
  if (musicHandle) musicHandle->color = v == 0 ? offColor : onColor;
}

void SettingsController::OnSoundSliderChange() {
  if (!soundSlider) return;
  const float v = soundSlider->value;
  if (auto* sound = SoundManager::instance) sound->setSoundEffectsVolume(v);
  if (soundHandle) soundHandle->color = v == 0 ? offColor : onColor;
}

// The new value is stored before NotificationStartStep runs, because that step reads the
// preference again to update the field, the label and the scheduled reminders.
void SettingsController::ToggleNotificaton() {
  if (auto* sound = SoundManager::instance) sound->PlayButtonClick();
  const int stored = engine::PlayerPrefs::GetInt(kAllowNotificationKey, 1);
  engine::PlayerPrefs::SetInt(kAllowNotificationKey, stored == 0 ? 1 : 0);
  engine::PlayerPrefs::Save();
  NotificationStartStep();
}

void SettingsController::SendMail() { SendSupportMail(); }

void SettingsController::OpenURL(const std::string& url) { HandOff(url); }

void SettingsController::OnClick_TwitterButton() {
  if (_bTwitterButtonPressed) return;
  _bTwitterButtonPressed = true;
  // Pausing and resuming both set this flag and nothing else clears it, so without this reset one
  // earlier trip to the background would stop the web profile from ever being tried.
  _leftApp = false;
  StartCoroutine(TwitterRoutine());
}

engine::Routine SettingsController::TwitterRoutine() {
  const GameLinks& links = Links();
  // The social app first; where it is not installed nothing opens.
  const bool appOpened = HandOff("twitter:///user?screen_name=" + links.socialProfileName);
  // One second of real time lets a pause event arrive if the social app came to the front. If it
  // did, _leftApp is true and the routine ends; if not, the web profile is tried.
  co_await engine::WaitForSecondsRealtime{1.0f};
  if (_leftApp) co_return;
  const bool webOpened = HandOff(links.socialWebProfile);
  // Nothing opened at all: the button is usable again at once.
  if (!appOpened && !webOpened) _bTwitterButtonPressed = false;
}

// The button stays locked while the player is away and is released on return, so repeated taps
// cannot start several hand-offs.
void SettingsController::OnApplicationPause(bool paused) {
  _leftApp = true;
  if (!paused) _bTwitterButtonPressed = false;
}

void SettingsController::ShopButtonOnSettings() {
  auto* gm = screens::ScreenState::instance;
  if (!bg || !gm || gm->ActiveScreen != Screens::SettingsPanel) return;
  engine::Tween::Cancel(*bg);
  // The shop opens only after the card has shrunk, and by then the screen under the settings is
  // the active one again, not the settings panel.
  gm->ActiveScreen = currentScreen;
  engine::Tween::Scale(*bg, {0, 0, 1}, 0.3f).SetEase(engine::Ease::InBack).SetOnComplete(
      engine::Bind(this, [](SettingsController& me) {
        me.panel->SetActive(false);
        if (auto* shop = economy::ShopController::instance) shop->OpenShopPanel();
      }));
}

}  // namespace services

namespace services {

void SliderInput::OnPointerDown(const engine::PointerEventData& e) { SetFrom(e.position); }
void SliderInput::OnDrag(const engine::PointerEventData& e, engine::Vec2) { SetFrom(e.position); }

// The pointer's place along the bar becomes a fraction held between 0 and 1. On a bar from 100 to
// 300 a pointer at 150 gives 0.25, and one dragged out to 340 gives 1.2, cut to 1. A bar without
// width is left alone, as the division needs a positive span.
void SliderInput::SetFrom(engine::Vec2 canvasPos) {
  if (!slider) return;
  engine::Vec2 corners[4];
  gameObject().transform().GetWorldCorners(corners);
  const float left = corners[0].x, right = corners[2].x;
  if (right <= left) return;
  float t = (canvasPos.x - left) / (right - left);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  slider->SetValue(slider->minValue + t * (slider->maxValue - slider->minValue));
}

}  // namespace services
