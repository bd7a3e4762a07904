/*
 * Runs the opening and closing of a panel as two parallel tweens, one on the panel itself for the
 * backdrop alpha and one on its BG child for the scale. Both methods first cancel what still runs
 * on these objects, so a quick open and close do not animate against each other.
 */
#include "flow/PopUpPanel.h"

#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "sound/SoundManager.h"

namespace screens {

namespace {

// The backdrop is the panel's own picture; its colour stays, only the alpha
// moves.
void SetBackdropAlpha(engine::GameObject& panel, float alpha) {
  if (auto* image = panel.GetComponent<engine::Image>()) image->color.a = alpha;
}

}  // namespace

void PopUpPanel::Open(engine::GameObject& panel, float duration, std::function<void()> onStep) {
  if (auto* sound = services::Sound()) sound->PlaySoundFx("pop");
  engine::GameObject* bg = panel.Find("BG");
  engine::Tween::Cancel(panel);
  if (bg) {
    engine::Tween::Cancel(*bg);
    bg->transform().localScale = {0, 0, 0};
  }
  panel.transform().localScale = {1, 1, 1};
  // Zeroed before the panel is activated, so it does not show up with the alpha left by an earlier
  // run.
  SetBackdropAlpha(panel, 0);
  panel.SetActive(true);
  engine::Ref<engine::GameObject> ref(&panel);
  // Shared because the step and the completion callback both call the same function.
  auto step = std::make_shared<std::function<void()>>(std::move(onStep));
  engine::Tween::Value(&panel, 0, 0.5f, duration, [ref, step](float a) {
    if (ref) SetBackdropAlpha(*ref, a);
    if (*step) (*step)();
  }).SetOnComplete([step] {
    if (*step) (*step)();
  });
  if (bg) engine::Tween::Scale(*bg, {1, 1, 1}, duration).SetEase(engine::Ease::OutBack);
}

void PopUpPanel::Close(engine::GameObject& panel, float duration, std::function<void()> onClosed) {
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  engine::GameObject* bg = panel.Find("BG");
  engine::Tween::Cancel(panel);
  if (bg) {
    engine::Tween::Cancel(*bg);
    engine::Tween::Scale(*bg, {0, 0, 0}, duration).SetEase(engine::Ease::InBack);
  }
  engine::Ref<engine::GameObject> ref(&panel);
  engine::Tween::Value(&panel, 0.5f, 0, duration, [ref](float a) {
    if (ref) SetBackdropAlpha(*ref, a);
  }).SetOnComplete([ref, done = std::move(onClosed)] {
    // Hidden before done runs, so a callback that reopens the panel is not undone here.
    if (ref) ref->SetActive(false);
    if (done) done();
  });
}

}  // namespace screens
