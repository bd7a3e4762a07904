/*
 * Locks and restores the level screen in layers. The general lock takes the surrounding buttons,
 * labels, back key, backgrounds and random hint; the multi-hint lock adds the letter wheel and the
 * pick-up hint, and the pick-up lock adds the multi-hint on top of that. The tutorial lock takes
 * all three hint buttons but leaves the wheel alone, and darkens the icons too. Each Disable or
 * Block call is undone by its own counterpart, and no nesting is counted, so one release lifts the
 * lock however often it was set.
 */
#include "wordplay/BlockUIController.h"

#include <functional>

#include "flow/ScreenState.h"
#include "platform/engine/Log.h"
#include "platform/engine/UI.h"
#include "wordplay/MultiHintController.h"
#include "wordplay/PickUpHintController.h"
#include "wordplay/RandomHintController.h"
#include "wordplay/WatchButtonController.h"

namespace wordplay {

BlockUIController* BlockUIController::instance = nullptr;

namespace {
void SetUsable(engine::Button* b, bool usable) {
  if (b) b->interactable = usable;
}
void Paint(engine::Text* t, engine::Color c) {
  if (t) t->color = c;
}
// A hint button taken out of use with its cost label, badge and lock hidden,
// or back in use showing its cost state.
void LockHintButton(HintButtonController* hint, bool locked) {
  // A hint whose controller is not registered arrives here as null and is skipped.
  if (!hint) return;
  if (locked) {
    hint->SetInteractable(false);
    hint->HideCostState();
  } else {
    hint->SetInteractable(true);
    hint->RefreshCostDisplay();
  }
}
}  // namespace

void BlockUIController::Awake() {
  // A later duplicate removes only its own component and leaves before recording anything; the
  // object it sits on stays.
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
  // Recorded at creation, before any lock can have greyed the plate.
  if (Plate) plateColor = Plate->color;
}

void BlockUIController::OnDestroy() {
  // The check keeps a duplicate that is being destroyed from clearing the registration of the
  // surviving instance.
  if (instance == this) instance = nullptr;
}

void BlockUIController::DisableLetterContainerCanvasGroup() {
  // The grey is a fixed colour and nothing is saved here, so a repeated call does no harm: the
  // colour to return to was taken in Awake.
  if (Plate) Plate->color = {0.31f, 0.31f, 0.31f, 1};
  if (LetterContainerCanvasGroup) {
    LetterContainerCanvasGroup->alpha = 0.5f;
    LetterContainerCanvasGroup->interactable = false;
    LetterContainerCanvasGroup->blocksRaycasts = false;
  }
}

void BlockUIController::EnableLetterContainerCanvasGroup() {
  if (Plate) Plate->color = plateColor;
  if (LetterContainerCanvasGroup) {
    LetterContainerCanvasGroup->alpha = 1;
    LetterContainerCanvasGroup->interactable = true;
    LetterContainerCanvasGroup->blocksRaycasts = true;
  }
}

void BlockUIController::SetGeneralButtons(bool interactable) {
  for (engine::Button* b : {ShopButton, BackButton, WordBagButton, LevelButton, SettingsButton, ShuffleButton,
                            DictionaryButton}) {
    SetUsable(b, interactable);
  }
}

// The grey level goes to red, green and blue alike at full alpha: 0.15 leaves a dark picture, 1
// gives back its untinted colours.
void BlockUIController::SetBackgrounds(float grey) {
  for (engine::Graphic* g : {Background1, Background2}) {
    if (g) g->color = {grey, grey, grey, 1};
  }
}

// The multi-hint and pick-up buttons are left to the callers, because which of them must stay
// usable depends on the hint being played.
void BlockUIController::BlockGeneralUI() {
  generalBlocked_ = true;
  SetGeneralButtons(false);
  if (WatchButtonController::showWathcButtonInGame) SetUsable(WatchButton, false);
  const engine::Color faded{1, 1, 1, 0.05f};
  Paint(ShopText, faded);
  Paint(WordBagText, faded);
  Paint(LevelNameText, faded);
  if (auto* gm = screens::ScreenState::instance) gm->backButtonDisabled = true;
  LockHintButton(RandomHintController::instance, true);
  SetBackgrounds(0.15f);
}

// Labels go back to fixed colours, not to saved ones: white for the shop and level name, black for
// the word bag. A label given another resting colour must be changed here too.
void BlockUIController::UnBlockGeneralUI() {
  generalBlocked_ = false;
  SetGeneralButtons(true);
  SetUsable(WatchButton, true);
  Paint(ShopText, engine::Color::White());
  Paint(LevelNameText, engine::Color::White());
  Paint(WordBagText, engine::Color::Black());
  if (auto* gm = screens::ScreenState::instance) gm->backButtonDisabled = false;
  LockHintButton(RandomHintController::instance, false);
  SetBackgrounds(1);
  // Does nothing unless the tutorial lock has dimmed something, so the hint paths can pass through
  // here as well.
  DimPictures(false);
}

void BlockUIController::DisableUIForMultiHint() {
  engine::Log::Info("DisableUIForMultiHint");
  DisableLetterContainerCanvasGroup();
  LockHintButton(PickUpHintController::instance, true);
  BlockGeneralUI();
}

void BlockUIController::EnableUIForMultiHint() {
  EnableLetterContainerCanvasGroup();
  UnBlockGeneralUI();
  LockHintButton(PickUpHintController::instance, false);
}

void BlockUIController::DisableUIForPickUpHint() {
  DisableUIForMultiHint();
  LockHintButton(MultiHintController::instance, true);
}

// Runs the layers of DisableUIForPickUpHint backwards; EnableUIForMultiHint then frees the wheel,
// the general controls and the pick-up button.
void BlockUIController::EnableUIForPickUpHint() {
  LockHintButton(MultiHintController::instance, false);
  EnableUIForMultiHint();
}

// The boosters' pictures and the shop's coin take the lesson's dimming as
// well: a locked button's tint greys its plate only, and the bright icons
// on it would still call for a tap the lesson does not want.
void BlockUIController::DimPictures(bool dim) {
  if (!dim) {
    for (auto& [image, color] : dimmed_) {
      // Pictures are held by Ref, so one destroyed while the lock was on is skipped.
      if (image) image->color = color;
    }
    dimmed_.clear();
    return;
  }
  // A second dimming would record the darkened colours as the originals: white would go from 1 to
  // 0.35 to 0.1225, and the release would bring back only 0.35.
  if (!dimmed_.empty()) return;
  constexpr float kDim = 0.35f;
  std::vector<engine::GameObject*> controls;
  for (HintButtonController* hint : {static_cast<HintButtonController*>(RandomHintController::instance),
                                     static_cast<HintButtonController*>(MultiHintController::instance),
                                     static_cast<HintButtonController*>(PickUpHintController::instance)}) {
    if (hint && hint->button) controls.push_back(hint->button);
  }
  if (ShopButton) controls.push_back(&ShopButton->gameObject());
  // Everything drawn on the controls but their plates, and but the labels
  // the lock fades on its own.
  std::function<void(engine::GameObject&)> darken = [&](engine::GameObject& obj) {
    // Only children are visited, which is what spares the control's own plate; the recursion then
    // reaches pictures at any depth below it.
    for (const auto& child : obj.children()) {
      for (engine::Graphic* g : {static_cast<engine::Graphic*>(child->GetComponent<engine::Image>()),
                                 static_cast<engine::Graphic*>(child->GetComponent<engine::Text>())}) {
        if (!g || g == ShopText || g == WordBagText || g == LevelNameText) continue;
        // The colour has to be stored before the next line darkens it. Alpha is kept, so a half
        // transparent icon stays half transparent: {1, 0.8, 0, 0.5} becomes {0.35, 0.28, 0, 0.5}.
        dimmed_.emplace_back(engine::Ref<engine::Graphic>(g), g->color);
        g->color = {g->color.r * kDim, g->color.g * kDim, g->color.b * kDim, g->color.a};
      }
      darken(*child);
    }
  };
  for (engine::GameObject* control : controls) darken(*control);
}

// Neither the plate nor the wheel's canvas group is touched, so the player can still spell words
// during the lesson.
void BlockUIController::BlockForTutorial() {
  generalBlocked_ = true;
  SetGeneralButtons(false);
  const engine::Color faded{1, 1, 1, 0.05f};
  Paint(ShopText, faded);
  Paint(WordBagText, faded);
  Paint(LevelNameText, faded);
  if (auto* gm = screens::ScreenState::instance) gm->backButtonDisabled = true;
  LockHintButton(RandomHintController::instance, true);
  LockHintButton(MultiHintController::instance, true);
  LockHintButton(PickUpHintController::instance, true);
  SetBackgrounds(0.15f);
  DimPictures(true);
}

// The general release already covers the random hint and the dimmed pictures, which leaves the
// other two hint buttons to free.
void BlockUIController::UnBlockforTutorial() {
  UnBlockGeneralUI();
  LockHintButton(MultiHintController::instance, false);
  LockHintButton(PickUpHintController::instance, false);
}

}  // namespace wordplay
