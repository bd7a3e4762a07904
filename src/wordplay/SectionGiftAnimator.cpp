/*
 * Plays the gift at the end of a section: a copy of the box template opens, a coin rises out of
 * it, and buttons offer the gift or, when a video can be shown, twice the gift. The button presses
 * go to the level screen, not straight to the payment. Payment runs through AnimateCollectedCoins,
 * which stores the coins, flies ten of them to the counter and then sends the level screen on.
 * AnimateBox resets paid_ and removalScheduled_ for each new box; after that they hold it to one
 * payment and one removal.
 */
#include "wordplay/SectionGiftAnimator.h"

#include <array>
#include <random>

#include "ads/MyAdManager.h"
#include "flow/ScreenState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "platform/sdk/CloudSuite.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "sound/SoundManager.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/LevelManager.h"
#include "wordplay/SceneButtons.h"
#include "words/LocalizationController.h"

namespace screens {

using economy::RemoteConfigController;
using engine::Ease;
using engine::GameObject;
using engine::Tween;

SectionGiftAnimator* SectionGiftAnimator::instance = nullptr;

namespace {

void SetLabel(GameObject* button, const std::string& text) {
  if (!button) return;
  if (GameObject* label = button->Find("Label")) {
    if (auto* t = label->GetComponent<engine::Text>()) t->text = text;
  }
}

std::string CollectText(int coins) {
  return words::LocalizationController::GetLocalizedValue("collect") + " " +
         words::LocalizationController::FormatN0(coins);
}

// With no sound service the call does nothing, so the animation steps need no check of their own.
void Sound(const char* name, float delay = 0) {
  if (auto* s = services::Sound()) {
    if (delay > 0) s->PlaySoundFx(name, delay);
    else s->PlaySoundFx(name);
  }
}

}  // namespace

void SectionGiftAnimator::Awake() {
  // The first animator stays registered. A second one destroys itself and returns before it
  // touches the template.
  if (instance != nullptr && instance != this) {
    GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  if (SectionGiftBox) SectionGiftBox->SetActive(false);
}

void SectionGiftAnimator::OnDestroy() {
  // A duplicate destroyed by Awake also comes through here, and must not clear the pointer to the
  // live animator.
  if (instance == this) instance = nullptr;
}

// Every part is assigned, null when missing, so none still points into an earlier box. The three
// buttons are looked up under "Coin": a copy without that child has no buttons either.
void SectionGiftAnimator::FindParts() {
  GameObject* copy = box.get();
  GameObject* coin = copy ? copy->Find("Coin") : nullptr;
  PS = copy ? copy->Find("PS") : nullptr;
  CoinImagBig = coin;
  CollectButton = coin ? coin->Find("Collect") : nullptr;
  CollectDouble = coin ? coin->Find("DoubleCollect") : nullptr;
  CollectPlain = coin ? coin->Find("CollectPlain") : nullptr;
}

void SectionGiftAnimator::EnableButtons(bool enabled) {
  for (GameObject* b : {CollectButton.get(), CollectDouble.get(), CollectPlain.get()}) wordplay::SetInteractable(b, enabled);
}

engine::Routine SectionGiftAnimator::AnimateBox() {
  co_await engine::NextFrame();
  ++boxes_;
  // These guards count for one box. Left true from an earlier box, paid_ would make
  // AnimateCollectedCoins refuse this gift, and removalScheduled_ would keep the new copy from
  // being destroyed.
  paid_ = false;
  removalScheduled_ = false;
  landed_ = 0;
  // The copy hangs three levels above the template, so each of those parents must exist. Without
  // them there is no box and no offer, and the single gift goes straight to the payment.
  if (!SectionGiftBox || !SectionGiftBox->parent() || !SectionGiftBox->parent()->parent() ||
      !SectionGiftBox->parent()->parent()->parent()) {
    engine::Log::Error("SectionGiftAnimator: no gift box template on the finish panel; the gift is paid as it is");
    StartCoroutine(AnimateCollectedCoins(RemoteConfigController::level_finish_gift_coin));
    co_return;
  }
  const int gift = RemoteConfigController::level_finish_gift_coin;
  // 2. A copy of the template, three levels up, where the template stood.
  SectionGiftBox->SetActive(true);
  GameObject* holder = SectionGiftBox->parent()->parent()->parent();
  // Read from the template and set again on the copy, which has a different parent and must still
  // appear in the same place.
  const engine::Vec3 at = SectionGiftBox->rect().position();
  GameObject& copy = GameObject::Instantiate(*SectionGiftBox, holder);
  box = &copy;
  copy.SetName("SectionGiftBoxCopy");
  SectionGiftBox->SetActive(false);
  box->rect().SetPosition(at);
  box->rect().localEulerAngles = {0, 0, 0};
  FindParts();
  // The plain buttons go through the level screen's finish-panel back
  // action, the double one asks for the video.
  for (GameObject* plain : {CollectButton.get(), CollectPlain.get()}) {
    if (auto* b = plain ? plain->GetComponent<engine::Button>() : nullptr) {
      // The listeners are added to the copy, never to the template, so they do not pile up from
      // one box to the next.
      b->onClick.AddListener([] {
        if (auto* s = services::Sound()) s->PlayButtonClick();
        if (auto* level = wordplay::LevelManager::instance) level->OnClickBackButton();
      });
    }
  }
  if (auto* b = CollectDouble ? CollectDouble->GetComponent<engine::Button>() : nullptr) {
    b->onClick.AddListener([] {
      if (auto* s = services::Sound()) s->PlayButtonClick();
      if (auto* level = wordplay::LevelManager::instance) level->OnCityFinishWatch2XButtonClicked();
    });
  }
  EnableButtons(false);
  for (GameObject* b : {CollectButton.get(), CollectDouble.get(), CollectPlain.get()}) {
    if (b) {
      b->SetActive(false);
      // Zero scale is the starting point of the pop-in tweens that show the buttons in step 6.
      b->rect().localScale = {0, 0, 1};
    }
  }
  // The box shows the amount it pays.
  if (GameObject* label = CoinImagBig ? CoinImagBig->Find("Text") : nullptr) {
    if (auto* t = label->GetComponent<engine::Text>()) t->text = "x" + words::LocalizationController::FormatN0(gift);
  }
  if (CoinImagBig) CoinImagBig->rect().localScale = {0.2f, 0.2f, 1};
  Tween::MoveAnchoredX(*box, 0, 0.35f);
  if (FinishPuzzleSlider) FinishPuzzleSlider->SetActive(false);
  Sound("dailygiftboxbring");
  Tween::Scale(*box, {1, 1, 1}, 0.35f).SetDelay(0.3f).SetEase(Ease::InCubic);
  // From here the back control can collect the gift while the box is still opening, which is why
  // step 6 checks paid_ before it offers anything.
  if (auto* gm = ScreenState::instance) gm->backButtonDisabled = false;
  // Covers the scale tween above: 0.3 s of delay plus 0.35 s of growth. The box may be destroyed
  // during any wait, so each one is followed by a check of it.
  co_await engine::WaitForSeconds(0.65f);
  if (!box) co_return;

  // 3. The lid opens.
  if (PS) {
    PS->SetActive(true);
    if (auto* effect = PS->GetComponent<engine::ParticleEffect>()) effect->Play();
  }
  Sound("kutu1", 0.15f);
  // This plain pointer is used again in step 5, after two waits. The lid is a child of the box, so
  // the box checks in between cover it too.
  GameObject* lid = box->Find("GiftBoxCover");
  if (lid) Tween::RotateAround(*lid, 2, 100, 0.35f).SetEase(Ease::InCubic);
  co_await engine::WaitForSeconds(0.35f);
  if (!box) co_return;

  // 4. The coin rises out of the box, its rays turning.
  if (CoinImagBig) {
    CoinImagBig->SetActive(true);
    if (GameObject* rays = CoinImagBig->Find("Isik")) Tween::RotateAround(*rays, 2, 500, 20).SetRepeat(-1);
    const float y = CoinImagBig->rect().anchoredPosition.y;
    Tween::MoveAnchoredY(*CoinImagBig, y + 180, 0.35f).SetDelay(0.05f).SetEase(Ease::OutQuart);
  }
  co_await engine::WaitForSeconds(0.4f);
  if (!box) co_return;

  // 5. The box fades, the coin comes down and grows.
  if (GameObject* image = box->Find("Image")) Tween::Alpha(*image, 0, 0.6f);
  if (lid) Tween::Alpha(*lid, 0, 0.6f);
  if (CoinImagBig) {
    // Read again after the rise, whose 0.05 s delay and 0.35 s move fill the 0.4 s wait, so taking
    // off 180 brings the coin back to the height it rose from.
    const float y = CoinImagBig->rect().anchoredPosition.y;
    Tween::MoveAnchoredY(*CoinImagBig, y - 180, 0.4f).SetDelay(0.3f).SetEase(Ease::OutQuart);
    Tween::Scale(*CoinImagBig, {1, 1, 1}, 0.4f).SetDelay(0.3f).SetEase(Ease::OutQuart);
  }
  Sound("dailygiftcoinoutbox", 0.4f);
  co_await engine::WaitForSeconds(0.7f);
  if (!box || paid_) co_return;

  // 6. The offer: the double one only with a video ready and no play pass.
  const bool doubleOffer =
      ads::MyAdManager::IsRewardedAdReady() && !progress::StaticGameDataController::IsPlayPassActive;
  if (!doubleOffer) {
    if (CollectButton) {
      SetLabel(CollectButton.get(), CollectText(gift));
      CollectButton->SetActive(true);
      Tween::Scale(*CollectButton, {1, 1, 1}, 0.35f).SetEase(Ease::OutBack);
    }
  } else {
    // The event is only a record: when writing it throws, the failure is logged and the buttons
    // below still appear.
    try {
      sdk::CloudSuite::LogCustomEvent("SectionComplete", {{"DoubleOfferLoaded", 1}});
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("SectionGiftAnimator: the SectionComplete event was not written: ") + e.what());
    }
    if (CollectDouble) {
      SetLabel(CollectDouble.get(), CollectText(2 * gift));
      CollectDouble->SetActive(true);
      Tween::Scale(*CollectDouble, {1, 1, 1}, 0.35f).SetEase(Ease::OutBack);
    }
    if (CollectPlain) {
      SetLabel(CollectPlain.get(), CollectText(gift));
      CollectPlain->SetActive(true);
      if (auto* group = CollectPlain->GetComponent<engine::CanvasGroup>()) group->alpha = 0;
      // The scale is done almost at once, while the button is still transparent. What the player
      // sees is the fade, which starts a second later and so leaves the double offer alone on
      // screen first.
      Tween::Scale(*CollectPlain, {1, 1, 1}, 0.035f).SetEase(Ease::OutBack);
      Tween::AlphaCanvas(*CollectPlain, 1, 1).SetFrom(0.0f).SetDelay(1);
    }
  }
  // One call serves both offers. Buttons of the offer not made become interactable too, but stay
  // inactive and unseen.
  EnableButtons(true);
}

void SectionGiftAnimator::OnClickCollectButton() {
  if (paid_) return;  // one gift per box, however often a button or the back control fires
  EnableButtons(false);
  // AnimateCollectedCoins disables the buttons and schedules the removal again, for callers that
  // start it directly. The second request does nothing, because removalScheduled_ is already set.
  RemoveBoxLater();
  StartCoroutine(AnimateCollectedCoins(RemoteConfigController::level_finish_gift_coin));
}

void SectionGiftAnimator::DoubleNotRewarded() {
  // As written the player would be left on the finish panel with nothing to
  // press: the box offers its buttons again.
  if (box && !paid_) EnableButtons(true);
}

void SectionGiftAnimator::RemoveBoxLater() {
  if (removalScheduled_ || !box) return;
  removalScheduled_ = true;
  // The two seconds outlast the coin flight, which ends about 1.4 s after the payment starts. The
  // flying coins hang under FlightCanvas, so they do not depend on the box.
  GameObject::Destroy(box.get(), 2.0f);
}

engine::Sequence SectionGiftAnimator::FlyCoin(int coinCount, int before, std::shared_ptr<int> arrived) {
  // Runs once per landed coin; the ten flights share `arrived`. With 100 coins before and 25 to
  // add, the first landing shows 100 + 25 * 1 / 10 = 102, the fifth 112 and the tenth 125.
  // Multiplying before dividing keeps the remainder from being lost at each step.
  auto land = engine::Bind(this, [coinCount, before, arrived](SectionGiftAnimator& me) {
    ++*arrived;
    me.landed_ = *arrived;
    // Ten steps of a tenth of the amount, counted so that the last one lands
    // exactly on the stored balance.
    const long long shown = before + static_cast<long long>(coinCount) * *arrived / 10;
    if (me.CoinCounter) me.CoinCounter->text = words::LocalizationController::FormatN0(shown);
    Sound("coins");
  });
  // Without the parts for a flight, the landing still runs at its place in the sequence, so the
  // counter goes through the same ten steps.
  if (!CoinTemplate || !FlightCanvas || !CoinTarget) return engine::Sequence::Create().AppendCallback(land);
  GameObject& coin = GameObject::Instantiate(*CoinTemplate, FlightCanvas);
  coin.SetName("SectionGiftCoin");
  coin.SetActive(true);
  const engine::Vec2 screen = engine::Engine::Get().canvasSize();
  std::mt19937& random = wordplay::LevelManager::Random();
  // Coins start in the middle half of the canvas: at a width of 1000, x lies between 250 and 750.
  std::uniform_real_distribution<float> xs(screen.x / 4, 3 * screen.x / 4), ys(screen.y / 4, 3 * screen.y / 4);
  std::uniform_int_distribution<int> offset(-100, 99);
  const engine::Vec3 start{xs(random), ys(random), 0};
  const float a = static_cast<float>(offset(random)), b = static_cast<float>(offset(random));
  const float c = static_cast<float>(offset(random)), d = static_cast<float>(offset(random));
  const engine::Vec3 target = CoinTarget->rect().position();
  coin.rect().SetPosition(start);
  coin.rect().localScale = {1, 1, 1};
  coin.rect().SetSize({120, 120});
  const engine::Vec2 iconSize = CoinTarget->rect().size();
  // The first and last points are the ends of the curve. The two between are shifted by random
  // offsets from -100 to 99, so the coins take different paths to the same target.
  const std::array<engine::Vec3, 4> path = {start, engine::Vec3{(target.x + start.x) / 2 + c, start.y + d, 0},
                                            engine::Vec3{target.x + a, b + (start.y + target.y) / 2, 0}, target};
  // The coin shrinks to the counter's icon on its way.
  return engine::Sequence::Create()
      .Append(Tween::MoveBezier(coin, path, 0.75f))
      .Join(Tween::Size(coin, iconSize, 0.75f))
      .AppendCallback([land, ref = engine::Ref<GameObject>(&coin)] {
        land();
        if (ref) GameObject::Destroy(ref.get());
      });
}

engine::Routine SectionGiftAnimator::AnimateCollectedCoins(int coinCount) {
  if (paid_) {
    // A late answer (a video's reward after a plain collect) pays nothing more.
    engine::Log::Info("SectionGiftAnimator: this box has paid already; " + std::to_string(coinCount) +
                      " coins are not paid again");
    co_return;
  }
  // Set before the first wait, so that a second call arriving during the animation is turned away
  // above.
  paid_ = true;
  EnableButtons(false);
  RemoveBoxLater();
  co_await engine::NextFrame();
  auto* data = progress::GameDataController::instance;
  // Must be read before the gift is stored: it is the number the counter climbs from, and the
  // amount is measured against it.
  const int before = data ? data->credit() : 0;
  // The gift is owed since the section's last level was recorded; this pays
  // it once, at this amount, whatever a stop of the app has paid meanwhile.
  const bool paidNow = data && data->CollectSectionGift(coinCount);
  // Taken from the balance itself. From 500 with a gift of 25 the amount is 25; if the gift was
  // already paid, or there is no store, it is 0 and the ten coins fly without changing the count.
  const int amount = paidNow ? (data->credit() - before) : 0;
  Sound("coinfirst");
  auto arrived = std::make_shared<int>(0);
  // Ten coins leave a moment after the box opens, one every 0.05 s; when the
  // last has landed the counter shows the stored balance, and a second later
  // the level screen moves on.
  engine::Sequence coins = engine::Sequence::Create();
  // FlyCoin creates its coin when called, so all ten are on the canvas before the first one moves.
  // Departures run from 0 to 0.45 s and a flight takes 0.75 s, so the last lands 1.2 s into this
  // sequence.
  for (int i = 0; i < 10; ++i) coins.Insert(0.05f * static_cast<float>(i), FlyCoin(amount, before, arrived));
  // The callback below runs over a second later, when the animator may be gone, so it holds a
  // reference it can test.
  const engine::Ref<SectionGiftAnimator> self(this);
  engine::Sequence::Create()
      .AppendInterval(0.2f)
      .Append(coins)
      .AppendCallback([self] {
        // The balance is read afresh here, so a change made during the flight is shown as well.
        auto* store = progress::GameDataController::instance;
        if (self && self->CoinCounter && store) self->CoinCounter->text = words::LocalizationController::FormatN0(store->credit());
      })
      .AppendInterval(1.0f)
      .AppendCallback([] {
        if (auto* level = wordplay::LevelManager::instance) level->OnClickNext();
      })
      .BindTo(*this);
}

}  // namespace screens
