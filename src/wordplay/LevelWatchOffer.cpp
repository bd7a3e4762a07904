// The level screen's side of the in-game watch offer: showing the button,
// its ring running out, its press and its hiding.
#include <memory>

#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/LevelManager.h"
#include "wordplay/SceneButtons.h"
#include "wordplay/WatchButtonController.h"

namespace wordplay {

using engine::GameObject;
using engine::Tween;

namespace {

void CancelOfferTweens(GameObject* button, engine::Image* ring) {
  if (button) Tween::Cancel(*button);
  if (ring) Tween::Cancel(ring->gameObject());
}

// One pulse: up to 1.3 and back in 0.2 s each way, after `delay`.
void Pulse(GameObject& button, float delay, std::function<void()> then) {
  Tween::Scale(button, {1.3f, 1.3f, 1}, 0.2f).SetDelay(delay).SetOnComplete(
      [ref = engine::Ref<GameObject>(&button), then = std::move(then)] {
        if (!ref) return;
        Tween::Scale(*ref, {1, 1, 1}, 0.2f).SetOnComplete(then);
      });
}

}  // namespace

void LevelManager::ShowWatchButtonInGame() {
  GameObject* button = WatchButtonInGame;
  if (!button) return;
  SetInteractable(button, true);
  CancelOfferTweens(button, WatchButtonRing);
  if (WatchButtonRing) WatchButtonRing->fillAmount = 1;
  if (WatchButtonAmountText) {
    WatchButtonAmountText->text = "+" + std::to_string(economy::RemoteConfigController::rewarded_video_cost);
  }
  button->rect().localScale = {1, 1, 1};
  // Three pulses, then the ring runs out. Every step is a tween of the button
  // or the ring, so a hide (which cancels both) stops the whole chain.
  auto runRing = engine::Bind(this, [](LevelManager& me) {
    if (!me.WatchButtonInGame) return;
    me.WatchButtonInGame->rect().localScale = {1, 1, 1};
    Tween::DelayedCall(me.WatchButtonInGame, 0.5f, engine::Bind(&me, [](LevelManager& m) {
      if (!m.WatchButtonRing) return;
      engine::Image* ring = m.WatchButtonRing;
      Tween::Value(&ring->gameObject(), 1, 0, WatchButtonController::WatchDurationToDisappear,
                   engine::Bind(ring, [](engine::Image& r, float v) { r.fillAmount = v; }))
          .SetOnComplete(engine::Bind(&m, &LevelManager::HideWatchButton));
    }));
  });
  Pulse(*button, 0, [button = engine::Ref<GameObject>(button), runRing] {
    if (!button) return;
    Pulse(*button, 0.075f, [button, runRing] {
      if (!button) return;
      Pulse(*button, 0.075f, runRing);
    });
  });
}

void LevelManager::HideWatchButton() {
  if (!WatchButtonController::showWathcButtonInGame) return;
  CancelOfferTweens(WatchButtonInGame, WatchButtonRing);
  HideButton(WatchButtonInGame);
  WatchButtonController::showWathcButtonInGame = false;
  WatchButtonController::ResetTresholdValuesForWatchButton();
}

void LevelManager::WatchvideoInGame() {
  if (!WatchButtonController::showWathcButtonInGame) return;  // a second press of the same offer
  SetInteractable(WatchButtonInGame, false);
  HideWatchButton();
  economy::RemoteConfigController::SendFirebaseData("ce_rewarded_game_play");
  auto* shop = economy::ShopController::instance;
  if (!shop) {
    engine::Log::Warning("LevelManager: no shop to play the in-game video");
    return;
  }
  shop->rewardedVideoSource = economy::RewardedVideoSource::InGame;
  shop->WatchRevardedVideo();
}

}  // namespace wordplay
