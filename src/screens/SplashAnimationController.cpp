/*
 * Plays the opening title sequence: after half a second both words slide in together with a sound,
 * then the skyline turns up, and the end is recorded for finished().
 */
#include "screens/SplashAnimationController.h"

#include "platform/engine/Tween.h"
#include "sound/SoundManager.h"

namespace screens {

void SplashAnimationController::Start() {
  if (auto* sound = services::Sound()) sound->PlaySplash();
  StartCoroutine(Play());
}

engine::Routine SplashAnimationController::Play() {
  co_await engine::WaitForSeconds(0.5f);
  if (auto* sound = services::Sound()) sound->PlayMove();
  if (word1) engine::Tween::MoveAnchoredX(*word1, -120, 0.5f).SetEase(engine::Ease::OutBack);
  if (!word2) co_return;
  // The tween callbacks outlive Play, so they hold a checked reference. With all objects set, the
  // sequence takes about 0.5 + 0.5 + 0.5 = 1.5 seconds.
  engine::Ref<SplashAnimationController> self(this);
  engine::Tween::MoveAnchoredX(*word2, 82, 0.5f).SetEase(engine::Ease::OutBack).SetOnComplete([self] {
    if (!self) return;
    if (self->buildings) {
      engine::Tween::RotateAround(*self->buildings, 0, 90, 0.5f).SetEase(engine::Ease::OutBack).SetOnComplete([self] {
        if (self) self->finished_ = true;
      });
    } else {
      self->finished_ = true;
    }
  });
}

}  // namespace screens
