/*
 * Runs the daily gift from the date check to the payout. Start launches a coroutine that pays any
 * coins still owed, waits for the trusted date, judges it against the stored day and, if a gift is
 * due, opens the panel once a rewarded video and the welcome screen are there. Picking a box
 * starts a second coroutine that animates it, draws the coins and records them as owed; one of two
 * buttons then pays them, singly or doubled through a video. The flags pending_, panelOpen_,
 * selected_ and paying_ keep these steps from running twice. A separate small panel counts down to
 * the next gift.
 */
#include "screens/DailyGiftController.h"

#include <algorithm>
#include <random>

#include "ads/AdsController.h"
#include "ads/MyAdManager.h"
#include "economy/ShopController.h"
#include "flow/PopUpPanel.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "platform/sdk/CloudSuite.h"
#include "progress/GameDataController.h"
#include "screens/DailyGiftRule.h"
#include "screens/GameManager.h"
#include "screens/TimerController.h"
#include "sound/SoundManager.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/LevelManager.h"
#include "words/LocalizationController.h"

namespace screens {

using engine::Ease;
using engine::GameObject;
using engine::PlayerPrefs;
using engine::Tween;

DailyGiftController* DailyGiftController::instance = nullptr;

namespace {

constexpr float kPanelSeconds = 0.4f;

// Reads the last judged day from the preferences. Year and offset are read only if their keys
// exist, so a missing one keeps the default of StoredGiftDay instead of turning into 0; day of
// year and streak simply fall back to 0.
StoredGiftDay StoredDay() {
  StoredGiftDay last;
  if (PlayerPrefs::HasKey(kDailyLastYearKey)) last.year = PlayerPrefs::GetInt(kDailyLastYearKey, 0);
  last.doy = PlayerPrefs::GetInt(kDailyLastDoyKey, 0);
  if (PlayerPrefs::HasKey(kDailyLastOffsetKey)) last.utcOffsetSeconds = PlayerPrefs::GetInt(kDailyLastOffsetKey, 0);
  last.streak = PlayerPrefs::GetInt(kDailyStreakKey, 0);
  return last;
}

// Writes what the verdict asks for, or nothing when its store flag is off. The streak is touched
// only when a gift is due, so recording a day without a gift leaves it as it was.
void StoreDay(const DailyGiftVerdict& v) {
  if (!v.store) return;
  PlayerPrefs::SetInt(kDailyLastDoyKey, v.storeDoy);
  PlayerPrefs::SetInt(kDailyLastYearKey, v.storeYear);
  PlayerPrefs::SetInt(kDailyLastOffsetKey, v.storeOffset);
  if (v.gift) PlayerPrefs::SetInt(kDailyStreakKey, v.streak);
  PlayerPrefs::Save();
}

void Sound(const char* name) {
  if (auto* s = services::Sound()) s->PlaySoundFx(name);
}

// Logging must not break the gift: this runs inside the reveal coroutine, so an exception is
// caught here and becomes a warning.
void LogEvent(const char* name, const char* entry) {
  try {
    sdk::CloudSuite::LogCustomEvent(name, {{entry, 1}});
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("DailyGiftController: the ") + name + " event was not written: " + e.what());
  }
}

std::string CollectText(int coins) {
  return words::LocalizationController::GetLocalizedValue("collect") + " " + words::LocalizationController::FormatN0(coins);
}

}  // namespace

void DailyGiftController::Awake() {
  // A second component destroys itself and returns at once, leaving the first one's instance
  // pointer and panels alone. OnDestroy makes the matching check, so the duplicate's end does not
  // clear the pointer.
  if (instance && instance != this) {
    GameObject::Destroy(this);
    return;
  }
  instance = this;
  if (DailyGiftPanel) DailyGiftPanel->SetActive(false);
  if (NextGiftPanel) NextGiftPanel->SetActive(false);
}

void DailyGiftController::OnDestroy() {
  if (instance != this) return;
  // An id of 0 means that the handler was never added or has already removed itself.
  if (adLoadedHandler_) ads::MyAdManager::RemoveRewardedAdLoadedHandler(adLoadedHandler_);
  instance = nullptr;
}

void DailyGiftController::Start() {
  const engine::Ref<DailyGiftController> self(this);
  // The callback holds a Ref and not a bare pointer, and tests it, because the video may load
  // after this component is gone. The id is zeroed as the handler is removed, so OnDestroy does
  // not remove it a second time.
  adLoadedHandler_ = ads::MyAdManager::AddRewardedAdLoadedHandler([self] {
    auto* me = self.get();
    if (!me) return;
    me->isRewardedAdLoaded = true;
    // Once is enough.
    if (const auto id = std::exchange(me->adLoadedHandler_, 0)) ads::MyAdManager::RemoveRewardedAdLoadedHandler(id);
  });
  StartCoroutine(CheckDailyGiftCR());
}

void DailyGiftController::Update() {
  if (!NextGiftPanel || !NextGiftPanel->activeSelf() || !NextGiftCountdown) return;
  const auto left = SecondsToNextDay();
  // Without the date the panel says why there is no countdown.
  for (GameObject* o : {NextGiftLine, &NextGiftCountdown->gameObject()}) {
    if (o && o->activeSelf() != left.has_value()) o->SetActive(left.has_value());
  }
  if (OfflineText && OfflineText->activeSelf() == left.has_value()) OfflineText->SetActive(!left.has_value());
  if (!left) {
    NextGiftCountdown->text = "--:--:--";
    return;
  }
  // The clamp keeps the text within 00:00:00 and 48:00:00, also when the next gift time has
  // already passed. For example, 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5,
  // shown as 01:02:05.
  const long long s = std::clamp(*left, 0LL, 48LL * 3600);
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
  NextGiftCountdown->text = text;
}

// Works from the stored day on every call and keeps no copy, so the countdown follows as soon as
// OpenPanel stores a new day.
std::optional<long long> DailyGiftController::SecondsToNextDay() const {
  auto* timer = TimerController::instance;
  const auto now = timer ? timer->TrustedNow() : std::nullopt;
  if (!now) return std::nullopt;
  return NextGiftUtc(StoredDay(), *now) - now->utcSeconds;
}

engine::Routine DailyGiftController::CheckDailyGiftCR() {
  co_await engine::NextFrame();
  // Coins won before a stop of the app are paid now.
  if (const int owed = PlayerPrefs::GetInt(kDailyOwedKey, 0); owed > 0) {
    engine::Log::Info("DailyGiftController: paying the " + std::to_string(owed) + " coins of a gift the app stopped on");
    // This has to come before the day check: Pay clears pending_, which would cancel today's gift
    // if it were already set.
    Pay(owed);
  }
  // The trusted date; the check waits for it without limit.
  while (!TimerController::instance || !TimerController::instance->currentDate) co_await engine::NextFrame();
  // TrustedNow may yield nothing even though the timer has a date; the timer's own date is then
  // used, so the value is set before it is dereferenced below.
  currentDate = TimerController::instance->TrustedNow();
  if (!currentDate) currentDate = TimerController::instance->currentDate;
  const DailyGiftVerdict verdict = JudgeDailyGift(StoredDay(), *currentDate);
  // A refused date stores nothing and leaves pending_ false, so the daily button shows the
  // countdown panel instead of a gift.
  if (verdict.refused) {
    engine::Log::Warning("DailyGiftController: no gift today: " + verdict.refusal);
    co_return;
  }
  if (!verdict.gift) {
    StoreDay(verdict);
    co_return;
  }
  // From here on the daily button can open the panel. The day is not stored yet, so a stop of the
  // app during the wait below does not use up the gift.
  pending_ = true;
  // The gift is offered only with a rewarded video loaded, on the welcome
  // screen (the daily button opens it sooner).
  while (!ads::AdsController::instance) co_await engine::NextFrame();
  // The wait also ends when the button has opened the panel or the gift is paid; the test after
  // the loop then prevents a second opening.
  while (pending_ && !panelOpen_ &&
         !(isRewardedAdLoaded && GameManager::instance &&
           GameManager::instance->ActiveScreen == GameManager::Screens::WelcomeScreen)) {
    co_await engine::NextFrame();
  }
  if (pending_ && !panelOpen_) OpenPanel();
}

void DailyGiftController::OpenPanel() {
  if (panelOpen_ || !DailyGiftPanel) return;
  // The day is stored before the panel opens.
  if (currentDate) StoreDay(JudgeDailyGift(StoredDay(), *currentDate));
  panelOpen_ = true;
  selected_ = false;
  // Both pay buttons start at zero size and grow only at the end of SelectRoutine, when there is
  // an amount to collect.
  for (GameObject* b : {CollectButton, DoubleCollectButton}) {
    if (b) b->rect().localScale = {0, 0, 1};
  }
  SetEnabled(CollectButton, true);
  if (CongText) CongText->color.a = 0;  // hidden until the coins are won
  if (picktext) picktext->color.a = 1;
  if (CoinImagBig) CoinImagBig->SetActive(false);
  for (GameObject* box : Buttons) {
    if (!box) continue;
    box->SetActive(true);
    box->rect().localScale = {0.5f, 0.5f, 1};
    SetEnabled(box, true);
    // The boxes pulse between 0.5 and 0.55 until SelectRoutine cancels the tween.
    Tween::Scale(*box, {0.55f, 0.55f, 1}, 0.5f).SetEase(Ease::InCubic).SetLoopPingPong();
  }
  if (auto* gm = GameManager::instance) gm->backButtonDisabled = true;
  DailyGiftPanel->SetActive(true);
  PopUpPanel::Open(*DailyGiftPanel, kPanelSeconds);
}

void DailyGiftController::CloseDailyGiftPanel() {
  if (!panelOpen_ || !DailyGiftPanel) return;
  // The flag drops at once, but the back button is given back only in the callback of the closing.
  panelOpen_ = false;
  const engine::Ref<DailyGiftController> self(this);
  PopUpPanel::Close(*DailyGiftPanel, kPanelSeconds, [self] {
    if (auto* gm = GameManager::instance) gm->backButtonDisabled = false;
  });
}

void DailyGiftController::SetEnabled(GameObject* button, bool on) {
  if (auto* b = button ? button->GetComponent<engine::Button>() : nullptr) b->interactable = on;
}

void DailyGiftController::SelectDailyGift(int index) {
  // The index addresses Buttons[3], so only 0 to 2 pass. The selected_ flag is set before the
  // coroutine starts, so a second tap during the animation is ignored until OpenPanel resets it.
  if (selected_ || !panelOpen_ || index < 0 || index > 2) return;
  selected_ = true;
  StartCoroutine(SelectRoutine(index));
}

engine::Routine DailyGiftController::SelectRoutine(int index) {
  // 1.-2. The boxes stop; the other two go, one per frame.
  for (GameObject* box : Buttons) {
    if (!box) continue;
    SetEnabled(box, false);
    Tween::Cancel(*box);
  }
  selectedButton_ = Buttons[index];
  for (int i = 0; i < 3; ++i) {
    if (i == index || !Buttons[i]) continue;
    Buttons[i]->rect().localScale = {0, 0, 1};
    co_await engine::NextFrame();
  }
  GameObject* box = selectedButton_;
  // Without a box in the chosen slot the routine ends before the draw, so no coins are won or
  // owed.
  if (!box) co_return;
  // 3. The chosen box comes to the middle.
  Sound("dailygiftboxbring");
  Tween::MoveAnchored(*box, {0, 0}, 0.5f);
  if (picktext) Tween::Alpha(picktext->gameObject(), 0, 0.7f);
  Tween::Scale(*box, {0.8f, 0.8f, 1}, 0.5f).SetEase(Ease::InCubic);
  co_await engine::WaitForSeconds(0.5f);
  // 4. Its lid turns open.
  GameObject* lid = box->Find("kapak");
  if (lid) Tween::RotateAround(*lid, 2, 100, 0.5f).SetEase(Ease::InCubic);
  co_await engine::WaitForSeconds(0.5f);
  // 5. The big coin rises, its rays turning.
  if (CoinImagBig) {
    CoinImagBig->SetActive(true);
    CoinImagBig->rect().localScale = {1, 1, 1};
    Sound("dailygiftboxopen");
    if (GameObject* rays = CoinImagBig->Find("isik")) Tween::RotateAround(*rays, 2, 500, 20).SetRepeat(-1);
    Tween::MoveAnchoredY(*CoinImagBig, CoinImagBig->rect().anchoredPosition.y + 100, 0.5f).SetEase(Ease::OutQuart);
  }
  co_await engine::WaitForSeconds(0.5f);
  // 6. The box fades; the coins are drawn and owed from now on.
  if (GameObject* image = box) Tween::Alpha(*image, 0, 0.7f);
  if (lid) Tween::Alpha(*lid, 0, 0.7f);
  std::uniform_int_distribution<int> fives(4, 10);
  // The draw is 4 to 10 steps of five coins, both ends included: a 7 gives 35. Only this single
  // amount is stored as owed, never the doubled one. Until this line credittoadd has not been set
  // by a draw, and the pay buttons refuse an amount of 0.
  credittoadd = 5 * fives(wordplay::LevelManager::Random());
  PlayerPrefs::SetInt(kDailyOwedKey, credittoadd);
  PlayerPrefs::Save();
  if (CongText) Tween::Alpha(CongText->gameObject(), 1, 1.7f);
  if (auto* s = services::Sound()) s->PlaySoundFx("dailygiftcoinoutbox", 0.25f);
  co_await engine::WaitForSeconds(0.3f);
  if (CoinImagBig) {
    // The move starts from the current position, so the rise begun 0.8 seconds earlier, which
    // lasts 0.5, must be over. From y = 0 the coin goes up to 100 and then down to -40.
    Tween::MoveAnchoredY(*CoinImagBig, CoinImagBig->rect().anchoredPosition.y - 140, 0.4f).SetEase(Ease::OutQuart);
    Tween::Scale(*CoinImagBig, {3, 3, 1}, 0.4f).SetEase(Ease::OutQuart);
  }
  co_await engine::WaitForSeconds(0.4f);
  // 7. The offer.
  if (coincountText) coincountText->text = CollectText(credittoadd);
  if (DoublecoincountText) DoublecoincountText->text = CollectText(2 * credittoadd);
  if (CollectButton) CollectButton->SetActive(true);
  SetEnabled(CollectButton, true);
  // Readiness is asked anew here because isRewardedAdLoaded is set once and not cleared
  // afterwards. With a video ready, the plain collect button appears a second after the double
  // one.
  if (ads::MyAdManager::IsRewardedAdReady() && DoubleCollectButton) {
    LogEvent("DailyGift", "DoubleOfferLoaded");
    DoubleCollectButton->SetActive(true);
    SetEnabled(DoubleCollectButton, true);
    Tween::Scale(*DoubleCollectButton, {1, 1, 1}, 0.3f).SetEase(Ease::OutBack);
    if (CollectButton) Tween::Scale(*CollectButton, {1, 1, 1}, 0.3f).SetDelay(1).SetEase(Ease::OutBack);
  } else {
    if (DoubleCollectButton) DoubleCollectButton->SetActive(false);
    if (CollectButton) Tween::Scale(*CollectButton, {1, 1, 1}, 0.3f).SetEase(Ease::OutBack);
    LogEvent("DailyGift", "DoubleOfferNotLoaded");
  }
}

// Pays a gift by any route except the rewarded double, which the shop pays itself. Clearing
// pending_ also turns the daily button over to the countdown panel. Without a shop the coins are
// credited directly, without the animation, and saved here.
void DailyGiftController::Pay(int coins) {
  lastPaid_ = coins;
  pending_ = false;
  // The owed coins are cleared in the same write that adds them (the credit
  // setter flushes the store).
  PlayerPrefs::DeleteKey(kDailyOwedKey);
  if (auto* shop = economy::ShopController::instance) {
    shop->AnimateCoin(coins);
  } else {
    economy::ShopController::CreditCoins(coins);
    PlayerPrefs::Save();
  }
}

void DailyGiftController::Collect() {
  // The paying_ flag is not reset in this class, so one component pays through its buttons at most
  // once.
  if (paying_ || credittoadd <= 0) return;  // the collect and the double each disable both
  paying_ = true;
  SetEnabled(CollectButton, false);
  SetEnabled(DoubleCollectButton, false);
  if (auto* s = services::Sound()) s->PlayButtonClick();
  CloseDailyGiftPanel();
  Pay(credittoadd);
}

void DailyGiftController::OnDailyGiftWatch2XButtonClicked() {
  if (paying_ || credittoadd <= 0) return;
  paying_ = true;
  SetEnabled(CollectButton, false);
  SetEnabled(DoubleCollectButton, false);
  economy::RemoteConfigController::SendFirebaseData("ce_rewarded_daily_double");
  CloseDailyGiftPanel();
  auto* shop = economy::ShopController::instance;
  // The amount is copied so that the callback can carry it without reading the component, which
  // may be gone when the video ends.
  const int single = credittoadd;
  if (!shop) {
    Pay(single);
    return;
  }
  // Amount and source are set before the video starts, so they are in place when the shop pays the
  // reward.
  shop->dailyGiftCoinAmount = single;
  shop->rewardedVideoSource = economy::RewardedVideoSource::DailyGift2X;
  const engine::Ref<DailyGiftController> self(this);
  shop->WatchRevardedVideo([self, single](bool rewarded) {
    // The debt is cleared even if the component is gone, since the reward is already paid. Without
    // a reward and without the component nothing is paid here, and the owed key stays for the next
    // start to settle.
    auto* me = self.get();
    if (rewarded) {
      // The shop has paid twice the gift.
      PlayerPrefs::DeleteKey(kDailyOwedKey);
      PlayerPrefs::Save();
      if (me) {
        // For a gift of 35 this records 70.
        me->lastPaid_ = 2 * single;
        me->pending_ = false;
      }
      return;
    }
    // No reward: the single gift, so that the day is not lost.
    if (me) me->Pay(single);
  });
}

void DailyGiftController::OnDailyButton() {
  if (auto* s = services::Sound()) s->PlayButtonClick();
  // While a double video is running pending_ is still true, so paying_ is needed to keep the gift
  // from being opened again.
  if (pending_ && !panelOpen_ && !paying_) {
    OpenPanel();
    return;
  }
  if (!NextGiftPanel || NextGiftPanel->activeSelf()) return;
  // Without the date, the button asks the time server again.
  if (auto* timer = TimerController::instance; timer && !timer->currentDate) timer->StartSeries();
  Update();
  NextGiftPanel->SetActive(true);
  if (auto* gm = GameManager::instance) gm->backButtonDisabled = true;
  PopUpPanel::Open(*NextGiftPanel, kPanelSeconds);
}

void DailyGiftController::CloseNextGiftPanel() {
  if (!NextGiftPanel || !NextGiftPanel->activeSelf()) return;
  // The callback captures nothing and looks the manager up when it runs, so it does not depend on
  // this component still existing.
  PopUpPanel::Close(*NextGiftPanel, kPanelSeconds, [] {
    if (auto* gm = GameManager::instance) gm->backButtonDisabled = false;
  });
}

}  // namespace screens
