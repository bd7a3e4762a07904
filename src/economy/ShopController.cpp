/*
 * Runs the shop panel, the free-coins video panel and the no-ads offer, and pays out purchases and
 * rewarded videos. IAPManager calls BuyCoinSucces, BuyBundleSucces or RemoveAdsSuccess for a
 * delivered purchase, while a finished video comes in through RewardUser. Coins credited here are
 * stored through CreditCoins before their animation starts, so the flying tokens move only the
 * labels, not the balance. The panels share currentScreen, which remembers the screen to return
 * to, so it is saved on opening and restored on closing. Bundle dates need a trusted day and are
 * owed in the preferences until one is known.
 */
#include "economy/ShopController.h"

#include <cmath>
#include <sstream>

#include "platform/engine/GameRandom.h"
#include "ads/MyAdManager.h"
#include "economy/IAPManager.h"
#include "tuning/RemoteConfigController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "platform/sdk/CloudSuite.h"
#include "progress/GameDataController.h"
#include "progress/anticheat/SafeInt.h"
#include "progress/StaticGameDataController.h"
#include "flow/PopUpPanel.h"
#include "sound/SoundManager.h"
#include "words/LocalizationController.h"

namespace economy {

using engine::GameObject;
using engine::Log;
using Screens = screens::ScreenState::Screens;

ShopController* ShopController::instance = nullptr;
// Its functions may be empty: VideoReady then answers false and no video is offered.
RewardedVideoPort ShopController::rewardedVideos;
// Expected to give a day of the year from 1 to 366; any other value, or no function at all, counts
// as not known yet.
std::function<int()> ShopController::trustedDayOfYear;
std::function<bool()> ShopController::interceptBack;
float ShopController::screenDpi = 160;

namespace {

// kBundle swaps some of the flying coins for hint pictures; kCoins leaves them all as coins.
enum TokenKind { kCoins = 0, kBundle = 1 };

bool PlayPass() { return progress::StaticGameDataController::IsPlayPassActive; }
bool AdsRemoved() { return progress::StaticGameDataController::IsAdsRemoved(); }

void Click() {
  if (auto* s = services::Sound()) s->PlayButtonClick();
}
void Fx(const char* name) {
  if (auto* s = services::Sound()) s->PlaySoundFx(name);
}

void SetActive(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}

// Without a ScreenState the answer is the welcome screen, and SetActiveScreen does nothing, so the
// panels still open and close.
Screens ActiveScreen() {
  auto* gm = screens::ScreenState::instance;
  return gm ? gm->ActiveScreen : Screens::WelcomeScreen;
}
void SetActiveScreen(Screens s) {
  if (auto* gm = screens::ScreenState::instance) gm->ActiveScreen = s;
}

bool VideoReady() {
  return ShopController::rewardedVideos.isReady && ShopController::rewardedVideos.isReady();
}

// Reads a list such as "1,3" into {1, 3}. Only the bundles with a date key, 1 to 3, are accepted;
// anything else in the stored text is dropped.
std::vector<int> OwedBundles() {
  std::vector<int> owed;
  std::stringstream in(engine::PlayerPrefs::GetString(kBundleDatesOwedKey, ""));
  for (std::string item; std::getline(in, item, ',');) {
    if (item == "1" || item == "2" || item == "3") owed.push_back(item[0] - '0');
  }
  return owed;
}
void StoreOwedBundles(const std::vector<int>& owed) {
  if (owed.empty()) {
    engine::PlayerPrefs::DeleteKey(kBundleDatesOwedKey);
    return;
  }
  std::string text;
  for (int b : owed) text += (text.empty() ? "" : ",") + std::to_string(b);
  engine::PlayerPrefs::SetString(kBundleDatesOwedKey, text);
}
// Bundle 4, the super bundle, has no date: the answer is null and callers skip it.
const char* BundleDateKey(int bundle) {
  switch (bundle) {
    case 1: return kStarterBundleDateKey;
    case 2: return kDailyBundleDateKey;
    case 3: return kWeeklyBundleDateKey;
    default: return nullptr;
  }
}

}  // namespace

const char* RewardedVideoSourceName(RewardedVideoSource source) {
  switch (source) {
    case RewardedVideoSource::DailyGift2X: return "DailyGift2X";
    case RewardedVideoSource::FinishPuzzle2X: return "FinishPuzzle2X";
    case RewardedVideoSource::AfterShopPanelClosed: return "AfterShopPanelClosed";
    case RewardedVideoSource::InGame: return "InGame";
    case RewardedVideoSource::Wheel: return "Wheel";
    case RewardedVideoSource::None: return "None";
  }
  return "None";
}

// ---- life ------------------------------------------------------------------------

void ShopController::Awake() {
  // A later shop destroys itself; Start and OnDestroy check `instance` so that it neither sets
  // itself up nor clears the first one.
  if (instance != nullptr && instance != this) {
    GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void ShopController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ShopController::Start() {
  if (instance != this) return;
  SetActive(RestoreButton, false);
  SetActive(Noads, !AdsRemoved() && !PlayPass());
  if (PlayPass()) {
    // Packs 3 to 6 and the super bundle are the items whose grant also calls RemoveAdsSuccess;
    // with a play pass they are hidden together with the no-ads item.
    for (int k = 3; k <= 6; ++k) SetActive(Pack[k], false);
    SetActive(SuperBundle, false);
  }
  shopButtonCurrent = ShopButtonMainMenu;
  if (coinposofshopMainMenu) coinposofshop = coinposofshopMainMenu;
  if (auto* data = progress::GameDataController::instance) {
    // The progress store may raise this event after the shop is gone, so the listener holds a
    // checked reference and then does nothing.
    engine::Ref<ShopController> self(this);
    data->AdsRemoved.AddListener([self] {
      if (self) self->AdjustLayoutForBanner();
    });
  }
  StartCoroutine(ShowAndAdjustBannerFirst());
  // Dates still owed from an earlier run are picked up again here.
  if (!OwedBundles().empty()) StartCoroutine(OwedBundleDates());
}

// ---- the shop panel ----------------------------------------------------------------

bool ShopController::IsShopOpen() const { return ShopPanel && ShopPanel->activeSelf(); }

void ShopController::OpenShopPanel() {
  ++openShopRequests;
  if (!ShopPanel) {
    Log::Warning("ShopController: no shop panel to open");
    return;
  }
  // Opening twice would save ShopPanel itself as currentScreen, and closing could then no longer
  // return to the screen before it.
  if (IsShopOpen()) return;
  shopButtonCurrent = ShopButtonShopPanel;
  if (coinposofshopShopPanel) coinposofshop = coinposofshopShopPanel;
  SetActive(Noads, !AdsRemoved() && !PlayPass());
  for (int k = 3; k <= 6; ++k) SetActive(Pack[k], !PlayPass());
  SetActive(SuperBundle, !PlayPass());
  if (ShopScroll) ShopScroll->SetVerticalNormalizedPosition(1);
  Click();
  currentScreen = ActiveScreen();
  SetActiveScreen(Screens::ShopPanel);
  SetPrices();
  // Hidden once a purchase date for it is stored, which OwedBundleDates may do some time after the
  // purchase.
  SetActive(StarterBundle, !engine::PlayerPrefs::HasKey(kStarterBundleDateKey));
  LayOutItems();
  // Called by hand so that the card is fitted to the content just laid out before the panel is
  // shown.
  Update();
  ShopPanel->SetActive(true);
}

void ShopController::LayOutItems() {
  ShopGrid grid;
  grid.content = ShopContent;
  grid.pairs = {Noads, StarterBundle, Pack[1], Pack[2], Pack[3], Pack[4], Pack[5], Pack[6]};
  grid.bundles = {DailyBundle, WeeklyBundle, SuperBundle};
  LayOutShopGrid(grid);
}

void ShopController::Update() {
  // While the shop is open over a banner, its card ends above the banner
  // (the list scrolls what no longer fits).
  if (!ShopCard) return;
  // The banner's height plus a tenth as margin: at 160 dpi that is 75 * 1.1 = 82.5. Without a
  // visible banner no room is kept.
  const float room = ads::MyAdManager::IsBannerViewVisible() ? BannerHeight(screenDpi) * 1.1f : 0.0f;
  cardFit_.Apply(ShopCard, ShopContent ? ShopContent->rect().sizeDelta.y : 0, room, engine::Engine::Get().canvasSize().y);
}

void ShopController::SetPrice(GameObject* item, const char* child, const std::string& text) {
  if (!item) return;
  GameObject* o = item->Find(child);
  engine::Text* label = o ? o->GetComponent<engine::Text>() : nullptr;
  if (!label) {
    Log::Error(item->name() + "/" + child + " not found!");
    return;
  }
  label->text = text;
}

// Compares pack k with pack 1 by coins per unit of money. With 100 coins for 1.00 and 600 coins
// for 5.00, u is 0.01 and share is 600 * 0.01 / 5 - 1 = 0.2, a bonus of a fifth. Any k outside 2
// to 5 is taken as pack 6.
std::string ShopController::BonusLabel(int k, float pricePack1, float pricePackK) {
  const int coins1 = RemoteConfigController::CoinPack1;
  const int coinsK = k == 2   ? RemoteConfigController::CoinPack2
                     : k == 3 ? RemoteConfigController::CoinPack3
                     : k == 4 ? RemoteConfigController::CoinPack4
                     : k == 5 ? RemoteConfigController::CoinPack5
                              : RemoteConfigController::CoinPack6;
  // Until the store tells every price (they are 0 before), there is no bonus
  // to show rather than a division by nothing.
  if (!(pricePack1 > 0) || !(pricePackK > 0) || coins1 <= 0 || coinsK <= 0 || !std::isfinite(pricePack1) ||
      !std::isfinite(pricePackK)) {
    return "";
  }
  // Coins per unit of money of pack k against those of pack 1.
  const double u = static_cast<double>(pricePack1) / coins1;  // pack 1's price of one coin
  const double share = coinsK * u / pricePackK - 1.0;
  // Only a bonus worth showing: more coins per unit than pack 1, at least
  // 1% once rounded as the label writes it.
  if (!std::isfinite(share) || share < 0.005) return "";
  return words::LocalizationController::FormatP0(share) + " Bonus + ";
}

void ShopController::SetPrices() {
  auto* iap = IAPManager::instance;
  // Without an IAPManager every price is empty and every number 0, so the panel opens with blank
  // prices and no bonus labels.
  auto price = [&](int group) { return iap ? iap->CoinGroupPrice(group) : std::string(); };
  auto number = [&](int group) { return iap ? iap->CoinGroupPricefloat(group) : 0.0f; };
  auto* data = progress::GameDataController::instance;
  if (CoinCountText && data) CoinCountText->text = words::LocalizationController::FormatN0(data->credit());
  const int coins[7] = {0,
                        RemoteConfigController::CoinPack1,
                        RemoteConfigController::CoinPack2,
                        RemoteConfigController::CoinPack3,
                        RemoteConfigController::CoinPack4,
                        RemoteConfigController::CoinPack5,
                        RemoteConfigController::CoinPack6};
  SetPrice(Noads, "PriceBg/PriceText", iap ? iap->NoadsPrice : "");
  for (int k = 1; k <= 6; ++k) {
    SetPrice(Pack[k], "CoinCount", words::LocalizationController::FormatN0(coins[k]));
    SetPrice(Pack[k], "PriceBg/PriceText", price(k));
    if (k >= 2) {
      const std::string bonus = BonusLabel(k, number(1), number(k));
      SetPrice(Pack[k], "InfoText", bonus);
      if (Pack[k]) {
        if (GameObject* info = Pack[k]->Find("InfoText")) info->SetActive(!bonus.empty());
        if (GameObject* badge = Pack[k]->Find("InfoBadge")) badge->SetActive(!bonus.empty());
      }
    }
  }
  struct BundleRow {
    GameObject* item;
    std::string price;
    int coins;
    int hints;
  };
  const BundleRow rows[] = {
      {StarterBundle, iap ? iap->StarterBundlePrice : "", RemoteConfigController::StarterKitCoinCount,
       RemoteConfigController::StarterKitHintCount},
      {DailyBundle, iap ? iap->DailyBundlePrice : "", RemoteConfigController::DailyBundleCoinCount,
       RemoteConfigController::DailyBundleHintCount},
      {WeeklyBundle, iap ? iap->WeeklyBundlePrice : "", RemoteConfigController::WeeklyBundleCoinCount,
       RemoteConfigController::WeeklyBundleHintCount},
      {SuperBundle, iap ? iap->SuperBundlePrice : "", RemoteConfigController::SuperBundleCoinCount,
       RemoteConfigController::SuperBundleHintCount},
  };
  for (const BundleRow& r : rows) {
    SetPrice(r.item, "PriceBg/PriceText", r.price);
    SetPrice(r.item, "CoinCount", "x" + words::LocalizationController::FormatN0(r.coins));
    // One count serves all three hint kinds, as BuyBundle grants the same number of each.
    for (const char* child : {"MultiHintCount", "PickUpHintCount", "RandomHintCount"}) {
      SetPrice(r.item, child, "x" + std::to_string(r.hints));
    }
  }
}

void ShopController::CloseShopPanel() {
  if (!IsShopOpen()) return;
  shopButtonCurrent = ShopButtonMainMenu;
  if (coinposofshopMainMenu) coinposofshop = coinposofshopMainMenu;
  SetActiveScreen(currentScreen);
  Click();
  ShopPanel->SetActive(false);
  if (ShopScroll) ShopScroll->SetVerticalNormalizedPosition(1);
  // A purchase may still be running; its spinner must not stay over the closed shop.
  if (auto* overlay = IAPLoadingPanel::instance) overlay->Close();
  if (!PlayPass()) {
    engine::Ref<ShopController> self(this);
    // The video offer comes 0.2 s later, after ActiveScreen has been restored, so OpenVideoPanel
    // saves the screen under the shop as the one to return to.
    engine::Tween::DelayedCall(&gameObject(), 0.2f, [self] {
      if (self) self->OpenVideoPanel();
    });
  }
}

void ShopController::OnBack(Screens screen) {
  switch (screen) {
    case Screens::ShopPanel:
      // A handler that returns true has used the back press, and the shop stays open.
      if (interceptBack && interceptBack()) return;
      CloseShopPanel();
      break;
    case Screens::WatchPanel: CloseVideoPanel(); break;
    case Screens::DontLikeAdsPanel: CloseDontLikeAdsPanel(); break;
    default: break;
  }
}

void ShopController::RestorePurchase() {
  if (auto* iap = IAPManager::instance) iap->RestorePurchases();
  CloseShopPanel();
}

// ---- the free-coins video panel -------------------------------------------------------

void ShopController::OpenVideoPanel() {
  if (!VideoPanel || !VideoReady()) return;
  EnableWatchButton(true);
  currentScreen = ActiveScreen();
  SetActiveScreen(Screens::WatchPanel);
  if (VideoPanelText) {
    VideoPanelText->text = words::LocalizationController::Format(
        words::LocalizationController::GetLocalizedValue("watch_video"),
        std::to_string(RemoteConfigController::rewarded_video_cost));
  }
  screens::PopUpPanel::Open(*VideoPanel, 0.4f);
}

void ShopController::CloseVideoPanel() {
  // Without this check a second close would write a stale currentScreen over the active screen.
  if (!VideoPanel || !VideoPanel->activeSelf()) return;
  SetActiveScreen(currentScreen);
  // Otherwise the routine could go on waiting for a video and change a button that is no longer
  // shown.
  watchRoutine_.Stop();
  screens::PopUpPanel::Close(*VideoPanel, 0.4f);
}

void ShopController::OpenDontLikeAdsPanel() {
  if (!DontLikeAdsPanel) {
    Log::Warning("ShopController: no no-ads offer panel");
    return;
  }
  currentScreen = ActiveScreen();
  SetActiveScreen(Screens::DontLikeAdsPanel);
  screens::PopUpPanel::Open(*DontLikeAdsPanel, 0.4f);
}

void ShopController::CloseDontLikeAdsPanel() {
  if (!DontLikeAdsPanel || !DontLikeAdsPanel->activeSelf()) return;
  SetActiveScreen(currentScreen);
  screens::PopUpPanel::Close(*DontLikeAdsPanel, 0.4f);
}

void ShopController::EnableWatchButton(bool isfirst) {
  if (PlayPass()) return;
  // Only one wait may run, or an older one could switch the button back on with the wrong text.
  watchRoutine_.Stop();
  if (WatchButton) WatchButton->interactable = false;
  watchRoutine_ = StartCoroutine(WatchButtonWhenReady(isfirst));
}

engine::Routine ShopController::WatchButtonWhenReady(bool isfirst) {
  while (!VideoReady()) co_await engine::NextFrame();
  if (WatchButton) WatchButton->interactable = true;
  if (WatchButtonText) {
    WatchButtonText->text = words::LocalizationController::GetLocalizedValue(isfirst ? "watch" : "watch_again");
  }
}

void ShopController::OnWatchButtonOnWatchClicked() {
  // Off before the video starts, so a second click cannot ask for another one. RewardUser brings
  // it back through EnableWatchButton after a payout.
  if (WatchButton) WatchButton->interactable = false;
  if (WatchButtonText) WatchButtonText->text = "...";
  rewardedVideoSource = RewardedVideoSource::AfterShopPanelClosed;
  WatchRevardedVideo();
  RemoteConfigController::SendFirebaseData("ce_rewarded_shop_close");
}

// ---- rewarded videos -------------------------------------------------------------------

void ShopController::WatchRevardedVideo(std::function<void(bool rewarded)> answered) {
  WatchRevardedVideo(rewardedVideoSource, std::move(answered));
}

// Shows a video and pays when it ends. `answered` is called with false when no video could start,
// and otherwise with true only if the video rewarded and the shop still exists to pay it out.
void ShopController::WatchRevardedVideo(RewardedVideoSource source, std::function<void(bool rewarded)> answered) {
  rewardedVideoSource = source;
  if (!VideoReady() || !rewardedVideos.show) {
    Log::Info(std::string("ShopController: no rewarded video ready for ") + RewardedVideoSourceName(source));
    if (answered) answered(false);
    return;
  }
  // Captured now: the payout is for the source that asked, whatever the
  // field says when the video ends.
  const int dailyCoins = dailyGiftCoinAmount;
  // The video can outlast the scene, so the callback holds a checked reference instead of `this`.
  engine::Ref<ShopController> self(this);
  rewardedVideos.show([self, source, dailyCoins, answered](bool rewarded) {
    if (rewarded && self) self->RewardUser(source, dailyCoins);
    if (!rewarded) {
      Log::Info(std::string("ShopController: the video for ") + RewardedVideoSourceName(source) + " did not reward");
    }
    if (answered) answered(rewarded && self);
  });
}

void ShopController::RewardUser(RewardedVideoSource source, int dailyGiftCoins) {
  switch (source) {
    case RewardedVideoSource::DailyGift2X:
      AnimateCoin(progress::anticheat::SafeInt::Add(dailyGiftCoins, dailyGiftCoins));
      break;
    case RewardedVideoSource::FinishPuzzle2X: {
      const int coins = progress::anticheat::SafeInt::Add(RemoteConfigController::level_finish_gift_coin,
                                                          RemoteConfigController::level_finish_gift_coin);
      // When a handler is set it gets the amount and this method credits nothing itself, so the
      // handler has to.
      if (sectionGiftCoinAnimation) {
        sectionGiftCoinAnimation(coins);
      } else {
        AnimateCoin(coins);
      }
      break;
    }
    case RewardedVideoSource::AfterShopPanelClosed:
      AnimateCoin(RemoteConfigController::rewarded_video_cost);
      EnableWatchButton(false);
      break;
    case RewardedVideoSource::InGame:
      AnimateCoin(RemoteConfigController::rewarded_video_cost);
      break;
    case RewardedVideoSource::Wheel:
    case RewardedVideoSource::None:
      return;  // nothing, and no event
  }
  // The payout has already been made, so a failure to log the event must not break it.
  try {
    sdk::CloudSuite::LogCustomEvent("WatchRV", {{RewardedVideoSourceName(source), 1}});
  } catch (const std::exception& e) {
    Log::Warning(std::string("ShopController: the WatchRV event was not written: ") + e.what());
  }
}

// ---- coins -------------------------------------------------------------------------------

int ShopController::CreditCoins(int coincount) {
  auto* data = progress::GameDataController::instance;
  if (!data) {
    Log::Error("ShopController: no progress store to credit " + std::to_string(coincount) + " coins to");
    return 0;
  }
  const int before = data->credit();
  // Stored at once, and held at the 32-bit maximum instead of wrapping.
  if (coincount > 0) data->AddCredit(coincount);
  return before;
}

void ShopController::RefreshCoinLabels() {
  auto* data = progress::GameDataController::instance;
  if (!data) return;
  ShowCount(data->credit());
}

void ShopController::ShowCount(int count) {
  const std::string text = words::LocalizationController::FormatN0(count);
  for (engine::Text* t : CoinLabels) {
    if (t) t->text = text;
  }
}

engine::CoroutineHandle ShopController::AnimateCoin(int coincount) {
  // Credited before the animation, so leaving the scene in the middle of it loses no coins.
  const int before = CreditCoins(coincount);
  return StartCoroutine(AnimateCoinRoutine(before, coincount, 9, kCoins));
}

// Sends one token on its way; its `step` is added to the label when it lands. `shown` is shared by
// all tokens of a payout, so each landing adds to the same running count.
void ShopController::FlyToken(int index, int tokens, int kind, std::shared_ptr<int> shown, int step) {
  if (!CoinImageWidth || !FlightCanvas || !coinposofshop) {
    *shown = progress::anticheat::SafeInt::Add(*shown, step);  // the label stops where the balance does
    ShowCount(*shown);
    return;
  }
  GameObject& token = GameObject::Instantiate(*CoinImageWidth, FlightCanvas);
  token.SetName("FlyingShopCoin");
  token.SetActive(true);
  if (kind == kBundle) {
    const std::string* sprite = nullptr;
    // The tests run in order, so with 20 tokens 0, 4, 8, 12 and 16 show the random hint, 5, 10 and
    // 15 the multi hint, and 6 and 18 the pick-up hint; the other ten stay coins.
    if (index % 4 == 0) {
      sprite = &RandomHint;
    } else if (index % 5 == 0) {
      sprite = &MultiHint;
    } else if (index % 6 == 0) {
      sprite = &PickUpHint;
    }
    if (sprite && !sprite->empty()) {
      if (auto* image = token.GetComponent<engine::Image>()) image->sprite = *sprite;
    }
  }
  const engine::Vec2 canvas = engine::Engine::Get().canvasSize();
  // Tokens start within about a third of the canvas width from the centre, so a width of 1080
  // gives 360 either way; the same span serves both axes. The minimum of 1 keeps the random range
  // from being empty.
  const int third = std::max(1, static_cast<int>(canvas.x / 3));
  const float dx = static_cast<float>(engine::GameRandom::Range(-third, third));
  const float dy = static_cast<float>(engine::GameRandom::Range(-third, third));
  engine::Vec2 corners[4];
  FlightCanvas->rect().GetWorldCorners(corners);
  const engine::Vec3 centre{(corners[0].x + corners[2].x) / 2 + dx, (corners[0].y + corners[2].y) / 2 + dy, 0};
  token.rect().SetPosition(centre);
  token.rect().localScale = {1, 1, 1};
  engine::Ref<GameObject> tokenRef(&token);
  engine::Ref<ShopController> self(this);
  engine::Tween::Move(token, coinposofshop->rect().position(), 0.75f)
      .SetEase(engine::Ease::InQuad)
      .SetOnComplete([tokenRef, self, shown, step] {
        if (auto* s = services::Sound()) s->PlayIncreaseCoin(0.75f);
        if (tokenRef) GameObject::Destroy(tokenRef.get(), 0.1f);
        *shown = progress::anticheat::SafeInt::Add(*shown, step);  // the label stops where the balance does
        if (self) self->ShowCount(*shown);
      });
}

// Moves labels only: the caller has already credited the coins, and `from` is the balance before
// that. The half-second delay applies to the nine-token payout of AnimateCoin, not to purchases,
// which use 10 or 20 tokens.
engine::Routine ShopController::AnimateCoinRoutine(int from, int coincount, int tokens, int kind) {
  auto shown = std::make_shared<int>(from);
  ShowCount(from);
  if (kind == kCoins && tokens == 9) co_await engine::WaitForSeconds(0.5f);
  Fx("coinfirst");
  // Integer division loses the remainder: 100 coins over 9 tokens give steps of 11 and a count of
  // 99, which RefreshCoinLabels corrects to the real balance at the end.
  const int step = coincount / tokens;
  for (int i = 0; i < tokens; ++i) {
    FlyToken(i, tokens, kind, shown, step);
    co_await engine::NextFrame();
  }
  // Longer than the 0.75 s flight, so the last token has landed before the labels are refreshed; a
  // later landing would overwrite the exact balance.
  co_await engine::WaitForSeconds(1.0f);
  // The balance was stored at the start; the counters now show it exactly.
  RefreshCoinLabels();
}

void ShopController::BuyCoinSucces(int coinGroup) {
  int amount = 0;
  switch (coinGroup) {
    case 1: amount = RemoteConfigController::CoinPack1; break;
    case 2: amount = RemoteConfigController::CoinPack2; break;
    case 3: amount = RemoteConfigController::CoinPack3; break;
    case 4: amount = RemoteConfigController::CoinPack4; break;
    case 5: amount = RemoteConfigController::CoinPack5; break;
    case 6: amount = RemoteConfigController::CoinPack6; break;
    default: Log::Info("Invalid group number"); break;
  }
  if (coinGroup >= 3 && coinGroup <= 6) RemoveAdsSuccess();
  const int before = CreditCoins(amount);
  StartCoroutine(AnimateCoinRoutine(before, amount, 10, kCoins));
}

// Bundles 1 to 3 record their purchase day; bundle 4 has none and removes the ads instead.
void ShopController::BuyBundleSucces(int bundleGroup) {
  using R = RemoteConfigController;
  switch (bundleGroup) {
    case 1:
      SetPurchasedTime(1);
      BuyBundle(R::StarterKitHintCount, R::StarterKitCoinCount);
      break;
    case 2:
      SetPurchasedTime(2);
      BuyBundle(R::DailyBundleHintCount, R::DailyBundleCoinCount);
      break;
    case 3:
      SetPurchasedTime(3);
      BuyBundle(R::WeeklyBundleHintCount, R::WeeklyBundleCoinCount);
      break;
    case 4:
      RemoveAdsSuccess();
      BuyBundle(R::SuperBundleHintCount, R::SuperBundleCoinCount);
      break;
    default:
      BuyBundle(0, 0);
      break;
  }
}

engine::Event<std::string_view, int, bool&>& ShopController::FreeHintUsesBought() {
  // Never destroyed: controllers may leave it as late as the last scene goes.
  static auto* bought = new engine::Event<std::string_view, int, bool&>();
  return *bought;
}

void ShopController::BuyBundle(int hintcount, int coincount) {
  // SetAndSaveHintCosts: the same number of free uses for each hint.
  if (hintcount > 0) {
    for (const char* key : {"FreePickUpHintCount", "FreeMultiHintCount", "FreeRandomHintCount"}) {
      bool taken = false;
      // When a listener sets `taken`, the stored count is not touched here, so the listener
      // answers for keeping the uses.
      FreeHintUsesBought().Invoke(key, hintcount, taken);
      if (taken) continue;
      // Added in 64 bits and capped, so a count near the 32-bit maximum stays there instead of
      // wrapping negative.
      const long long n = static_cast<long long>(engine::PlayerPrefs::GetInt(key, 0)) + hintcount;
      engine::PlayerPrefs::SetInt(key, static_cast<int>(std::min<long long>(n, std::numeric_limits<int>::max())));
    }
  }
  // The coins are stored with the hints in one save.
  const int before = CreditCoins(coincount);
  StartCoroutine(AnimateCoinRoutine(before, coincount, 20, kBundle));
}

void ShopController::SetPurchasedTime(int BundleNo) {
  const char* key = BundleDateKey(BundleNo);
  if (!key) return;
  const int day = trustedDayOfYear ? trustedDayOfYear() : 0;
  if (day >= 1 && day <= 366) {
    engine::PlayerPrefs::SetInt(key, day);
    return;
  }
  // The trusted date is not known yet: the grant does not wait for it; the
  // day is written as soon as the date is known.
  auto owed = OwedBundles();
  // A bundle is owed at most once; buying it again while the date is unknown adds no second entry.
  if (std::find(owed.begin(), owed.end(), BundleNo) == owed.end()) owed.push_back(BundleNo);
  StoreOwedBundles(owed);
  StartCoroutine(OwedBundleDates());
}

// Asks once a second of real time until the day is known, then dates every owed bundle. If several
// copies run, the first to finish empties the list and the others find nothing to write.
engine::Routine ShopController::OwedBundleDates() {
  for (;;) {
    const int day = trustedDayOfYear ? trustedDayOfYear() : 0;
    if (day >= 1 && day <= 366) break;
    co_await engine::WaitForSecondsRealtime(1.0f);
  }
  const int day = trustedDayOfYear();
  // The list is read after the wait, so bundles bought in the meantime are dated as well.
  for (int bundle : OwedBundles()) {
    if (const char* key = BundleDateKey(bundle)) engine::PlayerPrefs::SetInt(key, day);
  }
  StoreOwedBundles({});
  // Saved at once, so the dates and the emptied list are written together.
  engine::PlayerPrefs::Save();
  if (IsShopOpen()) SetActive(StarterBundle, !engine::PlayerPrefs::HasKey(kStarterBundleDateKey));
}

void ShopController::RemoveAdsSuccess() {
  Log::Info("removeing ads");
  if (auto* data = progress::GameDataController::instance) {
    data->RemoveAds();
  } else {
    progress::StaticGameDataController::SetAdsRemovedFlag();
  }
  SetActive(Noads, false);
  // The no-ads offer has nothing left to sell.
  CloseDontLikeAdsPanel();
}

// ---- banner room -----------------------------------------------------------------------------

float ShopController::BannerHeight(float dpi) { return dpi / 160.0f * 75.0f; }

engine::Routine ShopController::ShowAndAdjustBannerFirst() {
  while (progress::StaticGameDataController::highestPuzzleIndex() == 0) co_await engine::NextFrame();
  Log::Info("banner pixel donusumu : " + std::to_string(BannerHeight(screenDpi)));
  AdjustLayoutForBanner();
}

void ShopController::AdjustLayoutForBanner() {
  if (!GamePanel) return;
  engine::RectTransform& rt = GamePanel->rect();
  // The room is measured from where the panel's bottom stood before any
  // room was made, so adjusting again never adds up, and removing ads gives
  // the room back.
  if (bannerBaseAnchor_ < 0) bannerBaseAnchor_ = rt.anchorMin.y;
  const float h = BannerHeight(screenDpi);
  const float screenHeight = engine::Engine::Get().canvasSize().y;
  // At 320 dpi the banner is 150 high, 165 with the margin; on a canvas 1650 high that is a share
  // of 0.1. With ads removed or a play pass the share is 0 and the panel returns to its base
  // anchor.
  bannerShare = (!AdsRemoved() && !PlayPass() && h > 0 && screenHeight > 0) ? h * 1.1f / screenHeight : 0.0f;
  // Keep the top edge where it is, put the bottom edge on the new anchor.
  const engine::Vec2 offsetMax{rt.anchoredPosition.x + rt.sizeDelta.x * (1 - rt.pivot.x),
                               rt.anchoredPosition.y + rt.sizeDelta.y * (1 - rt.pivot.y)};
  rt.anchorMin = {0, bannerBaseAnchor_ + bannerShare};
  // The lower left offset is now 0, so the size delta equals the upper right offset worked out
  // above, and the position follows from the pivot.
  rt.sizeDelta = offsetMax;
  rt.anchoredPosition = {rt.sizeDelta.x * rt.pivot.x, rt.sizeDelta.y * rt.pivot.y};
}

}  // namespace economy
