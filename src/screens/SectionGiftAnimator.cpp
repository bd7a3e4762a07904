/*
 * Runs the gift step on the finish panel: shows a collect button, pays the coins once and moves on
 * to the next level. AnimateBox prepares the button and allows one collection; the click closes
 * that chance and starts the paying routine. That routine asks the game data to pay, refreshes the
 * credit label if it did, waits a second and then triggers the level manager's next action.
 */
#include "screens/SectionGiftAnimator.h"

#include "economy/RemoteConfigController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "screens/GameManager.h"
#include "services/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "words/LocalizationController.h"

namespace screens {

SectionGiftAnimator* SectionGiftAnimator::instance = nullptr;

void SectionGiftAnimator::Awake() {
  // A second copy removes its own object and leaves the first in place. OnDestroy compares with
  // this for the same reason: the copy's end must not clear the pointer to the first.
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  if (CollectButton) CollectButton->SetActive(false);
}

void SectionGiftAnimator::OnDestroy() {
  if (instance == this) instance = nullptr;
}

engine::Routine SectionGiftAnimator::AnimateBox() {
  co_await engine::NextFrame();
  ++boxes_;
  // Allows a collection again, since the previous box left this set.
  collecting_ = false;
  if (FinishPuzzleSlider) FinishPuzzleSlider->SetActive(false);
  if (auto* sound = services::Sound()) sound->PlaySoundFx("dailygiftboxbring");
  if (auto* gm = GameManager::instance) gm->backButtonDisabled = false;
  if (CollectButtonText) {
    CollectButtonText->text = words::LocalizationController::GetLocalizedValue("collect") + " " +
                              std::to_string(economy::RemoteConfigController::level_finish_gift_coin);
  }
  if (CollectButton) {
    // Shrunk before it is activated, so the button does not flash at full size before the tween.
    CollectButton->transform().localScale = {0, 0, 0};
    CollectButton->SetActive(true);
    engine::Tween::Scale(*CollectButton, {1, 1, 1}, 0.35f).SetEase(engine::Ease::OutBack);
  }
  EnableButtons(true);
}

void SectionGiftAnimator::EnableButtons(bool enabled) {
  if (!CollectButton) return;
  if (auto* button = CollectButton->GetComponent<engine::Button>()) button->interactable = enabled;
}

void SectionGiftAnimator::OnClickCollectButton() {
  // One gift per box, however often the button or the back control fires.
  if (collecting_) return;
  // Set at once, because the payment happens at least a frame later and a second click in between
  // would start another routine.
  collecting_ = true;
  EnableButtons(false);
  StartCoroutine(AnimateCollectedCoins(economy::RemoteConfigController::level_finish_gift_coin));
}

engine::Routine SectionGiftAnimator::AnimateCollectedCoins(int coinCount) {
  co_await engine::NextFrame();
  // The gift is owed since the section's last level was recorded; collecting
  // pays it once, whatever a stop of the app has paid meanwhile.
  if (auto* data = progress::GameDataController::instance; data && data->CollectSectionGift(coinCount)) {
    if (auto* level = wordplay::LevelManager::instance; level && level->ShopCreditText) {
      level->ShopCreditText->text = words::LocalizationController::FormatN0(data->credit());
    }
  }
  if (auto* sound = services::Sound()) sound->PlaySoundFx("coinfirst");
  co_await engine::WaitForSeconds(1.0f);
  if (CollectButton) CollectButton->SetActive(false);
  if (auto* level = wordplay::LevelManager::instance) level->OnClickNext();
}

}  // namespace screens
