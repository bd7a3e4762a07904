/*
 * Connects the shop in the scene with the store, the remote settings and the rewarded videos.
 * WireEconomy starts the outside services, fills in a shop that must already exist, attaches the
 * store's components and then hooks up the buttons. A purchase runs from a shop button through the
 * loading overlay to the IAP manager; when the local store asks for confirmation, the card's Buy
 * or Cancel sends the answer back. The script commands work on the same shop, store and static
 * video hooks, so what they replace is what the game's own buttons then use.
 */
#include "app/wiring/EconomyWiring.h"

#include <charconv>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "ads/MyAdManager.h"
#include "app/Automation.h"
#include "app/Settings.h"
#include "economy/IAPManager.h"
#include "economy/ShopController.h"
#include "flow/PopUpPanel.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "platform/sdk/CloudSuite.h"
#include "platform/sdk/LocalStore.h"
#include "platform/sdk/RemoteSettings.h"
#include "progress/StaticGameDataController.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"
#include "words/LocalizationController.h"

namespace app::wiring {

using engine::GameObject;
using json = nlohmann::json;

namespace {

// Each path is built from the one before, which works because statics of one source file are
// initialised in order of definition. All three end in a slash so that child names can be
// appended.
const std::string kEconomyPanels = "Canvas/Panels/EconomyPanels/";
const std::string kShop = kEconomyPanels + "ShopPanel/BG/";
const std::string kItems = kShop + "ShopList/Viewport/Content/";


// Fetched anew at each use instead of being kept, because the instance can be missing or belong to
// a newer run. Callers test for null.
economy::ShopController* Shop() { return economy::ShopController::instance; }
economy::IAPManager* Iap() { return economy::IAPManager::instance; }
void OpenOverlay() {
  if (auto* o = economy::IAPLoadingPanel::instance) o->Open();
}

// The test store's confirmation card.
struct ConfirmCard {
  engine::Ref<GameObject> panel;
  engine::Ref<engine::Text> product, price;
  // The store's callback for the purchase being asked about; empty while nothing waits for an
  // answer.
  std::function<void(bool)> answer;
  bool open() const { return panel && panel->activeSelf(); }
  void Answer(bool buy) {
    // A second tap, or the back key after a button, finds no callback and does nothing, so one
    // question gets one answer.
    if (!answer) return;
    // The callback is moved out, the field cleared and the card hidden before the call. If the
    // callback opens the card for another purchase, the new question is then neither wiped nor
    // hidden. The explicit null is needed because a moved-from function has an unspecified state.
    auto a = std::move(answer);
    answer = nullptr;
    if (panel) panel->SetActive(false);
    a(buy);
  }
};
std::shared_ptr<ConfirmCard> g_card;
// Declared ahead because the store card's wiring clears the pointer long before the type is
// defined; a shared_ptr may point to an incomplete type. Null means the ad policy's videos are in
// use.
struct ScriptedVideos;
std::shared_ptr<ScriptedVideos> g_videos;

// What the card calls a product: the shop's own words for it in the
// player's language (the catalogue's titles are the store's, in English).
std::string ProductLabel(const sdk::Product& p) {
  using L = words::LocalizationController;
  using I = economy::IAPManager;
  using R = economy::RemoteConfigController;
  const std::string& id = p.definition.id;
  // The amounts are read when the card opens, so a pack is labelled with the coins it holds now. A
  // pack of 500 reads as the formatted 500, a space and the local word for coins.
  const std::pair<const char*, int> packs[] = {{I::COIN_PACK1, R::CoinPack1}, {I::COIN_PACK2, R::CoinPack2},
                                               {I::COIN_PACK3, R::CoinPack3}, {I::COIN_PACK4, R::CoinPack4},
                                               {I::COIN_PACK5, R::CoinPack5}, {I::COIN_PACK6, R::CoinPack6}};
  for (const auto& [pack, coins] : packs) {
    if (id == pack) return L::FormatN0(coins) + " " + L::GetLocalizedValue("coins");
  }
  // The text keys do not follow the product constants: SUPER_BUNDLE is shown as "daily_bundle" and
  // MEGA_BUNDLE as "super_bundle". Go by this table, not by the names, when adding a product.
  const std::pair<const char*, const char*> named[] = {{I::NO_ADS, "remove_ads"},
                                                       {I::STARTER_BUNDLE, "starter_bundle"},
                                                       {I::SUPER_BUNDLE, "daily_bundle"},
                                                       {I::HUGE_BUNDLE, "weekly_bundle"},
                                                       {I::MEGA_BUNDLE, "super_bundle"}};
  for (const auto& [product, key] : named) {
    if (id == product) {
      const std::string text = L::GetLocalizedValue(key);
      // An empty translation falls through to the store's title, and an empty title to the product
      // id, so the card has a name to show.
      if (!text.empty()) return text;
    }
  }
  return p.title.empty() ? id : p.title;
}

// The outside services, each a fresh process's: cloud suite, remote
// settings and the local store.
void StartOutsideServices(const std::filesystem::path& dataFolder) {
  // Reset comes before Configure so that nothing from an earlier run in this process mixes with
  // the new settings. The local store below follows the same order.
  sdk::CloudSuite::Reset();
  sdk::CloudSuite::Configure(dataFolder, Settings::GetString("remoteConfigUrl", ""));
  // A name that cannot be read is logged and no answer is set, so a typing error in the settings
  // does not stop the game.
  if (const auto s = sdk::DependencyStatusFromName(Settings::GetString("cloudDependencyStatus", "Available"))) {
    sdk::CloudSuite::SetDependencyAnswer(*s);
  } else {
    engine::Log::Warning("Settings: \"cloudDependencyStatus\" is not a dependency status; Available is used");
  }
  sdk::RemoteSettings::Start(dataFolder / sdk::RemoteSettings::kFileName);
  sdk::LocalStore::Reset();
  sdk::LocalStore::Configure(dataFolder);
  const std::string init = Settings::GetString("storeInitialization", "ok");
  // "ok" forces nothing. Any other text has to name a failure reason, which then becomes the
  // store's start-up result.
  if (init != "ok") {
    if (const auto reason = sdk::InitializationFailureReasonFromName(init)) {
      sdk::LocalStore::ForceInitialization(*reason);
    } else {
      engine::Log::Warning("Settings: \"storeInitialization\" is neither \"ok\" nor a failure reason; ignored");
    }
  }
}

// The shop's scene objects (the shop itself is made with the level screen).
void FindShopObjects(SceneWiring& w, economy::ShopController& shop) {
  // Lookups that fail are noted in the wiring and the function carries on. The caller finds out
  // through w.ok(), so the shop must not be used before that check.
  economy::ShopController* s = &shop;
  s->ShopPanel = w.Object(kEconomyPanels + "ShopPanel");
  s->VideoPanel = w.Object(kEconomyPanels + "WatchPanel");
  s->WatchButton = w.Get<engine::Button>(kEconomyPanels + "WatchPanel/BG/WatchButton", "Button");
  s->WatchButtonText = w.Get<engine::Text>(kEconomyPanels + "WatchPanel/BG/WatchButton/Label", "Text");
  s->VideoPanelText = w.Get<engine::Text>(kEconomyPanels + "WatchPanel/BG/VideoText", "Text");
  s->DontLikeAdsPanel = w.Object(kEconomyPanels + "DontLikeAdsPanel");
  s->ShopButtonMainMenu = w.Object("Canvas/GameplayScreen/TopBar/ShopButton");
  s->coinposofshopMainMenu = w.Object("Canvas/GameplayScreen/TopBar/ShopButton/coinposofshop");
  s->ShopButtonShopPanel = w.Object(kShop + "ShopButtonShopPanel");
  s->coinposofshopShopPanel = w.Object(kShop + "ShopButtonShopPanel/coinposofshopShopPanel");
  s->CoinCountText = w.Get<engine::Text>(kShop + "ShopButtonShopPanel/CoinCountText", "Text");
  s->ShopScroll = w.Get<engine::ScrollRect>(kShop + "ShopList", "ScrollRect");
  s->ShopCard = w.Object(kEconomyPanels + "ShopPanel/BG");
  // Drops the trailing slash of the prefix, because here the list's content object itself is
  // wanted and not a child of it.
  s->ShopContent = w.Object(kItems.substr(0, kItems.size() - 1));
  s->Noads = w.Object(kItems + "Noads");
  // Indexed from 1 to 6 to match the objects' names and the number passed to BuyCoin; element 0 is
  // not set here.
  for (int k = 1; k <= 6; ++k) s->Pack[k] = w.Object(kItems + "Pack" + std::to_string(k));
  s->StarterBundle = w.Object(kItems + "StarterBundle");
  s->DailyBundle = w.Object(kItems + "DailyBundle");
  s->WeeklyBundle = w.Object(kItems + "WeeklyBundle");
  s->SuperBundle = w.Object(kItems + "SuperBundle");
  s->RestoreButton = w.Object(kShop + "RestoreButton");
  s->CoinImageWidth = w.Object("Canvas/Templates/LevelTemplates/CoinTemplate");
  s->RandomHint = "Sprites/hint_random";
  s->MultiHint = "Sprites/hint_multi";
  s->PickUpHint = "Sprites/hint_pickup";
  s->GamePanel = w.Object("Canvas/GameplayScreen");
  s->FlightCanvas = w.Object("Canvas");
  // The three places that show the coin balance: the game's top bar, the welcome screen and the
  // shop. The last reuses CoinCountText, so that field has to be set first.
  s->CoinLabels = {w.Get<engine::Text>("Canvas/GameplayScreen/TopBar/ShopButton/CoinText", "Text"),
                      w.Get<engine::Text>("Canvas/Panels/WellcomeScreenUI/ShopButtonInWelcomeScreen/CoinText", "Text"),
                      s->CoinCountText};
  s->screenDpi = static_cast<float>(Settings::GetNumber("bannerDpi", 160));
}

// The ad policy's rewarded videos; only the result Rewarded pays.
void UseTheAdPolicysVideos() {
  // The hooks are static and outlive a scene. Setting them on each wiring also puts the real
  // videos back after a run that used scripted ones.
  economy::ShopController::rewardedVideos.isReady = [] { return ads::MyAdManager::IsRewardedAdReady(); };
  economy::ShopController::rewardedVideos.show = [](std::function<void(bool)> done) {
    // The callback moves into the answer because the video ends after show has returned. The shop
    // is told of other endings too, as false, so it is not left waiting.
    ads::MyAdManager::ShowRewardedAd([done = std::move(done)](ads::RewardedAdResult result) {
      engine::Log::Info(std::string("ShopController: rewarded video ended with ") + ads::ToString(result));
      if (done) done(result == ads::RewardedAdResult::Rewarded);
    });
  };
  // No trusted date yet in this build: bundle days wait for it.
  economy::ShopController::trustedDayOfYear = [] { return 0; };
}

// The store's components on the systems object and the test store's
// Buy / Cancel card.
bool WireStoreCard(SceneWiring& w) {
  GameObject* overlay = w.Object(kEconomyPanels + "IAPLoadingOverlay");
  GameObject* spinner = w.Object(kEconomyPanels + "IAPLoadingOverlay/Spinner");
  auto card = std::make_shared<ConfirmCard>();
  card->panel = w.Object(kEconomyPanels + "StoreConfirmPanel");
  card->product = w.Get<engine::Text>(kEconomyPanels + "StoreConfirmPanel/BG/ProductName", "Text");
  card->price = w.Get<engine::Text>(kEconomyPanels + "StoreConfirmPanel/BG/ProductPrice", "Text");
  GameObject* systems = w.Object("Canvas/Systems");
  // Also catches what FindShopObjects could not find, since both use the same wiring. It comes
  // before the first attachment, so a failure leaves the systems object without the store's
  // components.
  if (!w.ok()) return false;
  (void)overlay;

  systems->AttachComponent(std::make_unique<economy::RemoteConfigController>());
  systems->AttachComponent(std::make_unique<economy::FirebaseRemoteConfigController>());
  auto loading = std::make_unique<economy::IAPLoadingPanel>();
  // Set while the panel is still held here; the move on the next line empties this pointer.
  loading->spinner = spinner;
  systems->AttachComponent(std::move(loading));
  systems->AttachComponent(std::make_unique<economy::IAPManager>());

  // The dump reads the card through this global, while the lambdas below hold shares of their own.
  // Replacing it in a new run therefore does not pull the card from under an old callback.
  g_card = card;
  g_videos = nullptr;  // a new run starts with the ad policy's videos
  sdk::LocalStore::SetConfirmer([card](const sdk::Product& p, std::function<void(bool)> answer) {
    // If the card's object is gone, the purchase is answered as cancelled. Without an answer it
    // would stay open with nothing on screen to end it.
    if (!card->panel) {
      answer(false);
      return;
    }
    card->answer = std::move(answer);
    if (card->product) card->product->text = ProductLabel(p);
    if (card->price) card->price->text = p.localizedPriceString;
    // Shown last, with the callback and both texts in place, so the card does not appear with the
    // previous product's name.
    card->panel->SetActive(true);
  });
  OnClick(w, kEconomyPanels + "StoreConfirmPanel/BG/StoreBuyButton", [card] { card->Answer(true); });
  OnClick(w, kEconomyPanels + "StoreConfirmPanel/BG/StoreCancelButton", [card] { card->Answer(false); });
  // The back key on the card is its Cancel; while a purchase is being made
  // the shop under the spinner stays.
  economy::ShopController::interceptBack = [card] {
    // True tells the shop that the back key is used up. With the card open the key cancels it;
    // with only the overlay open it is swallowed without effect; otherwise the shop gets it.
    if (card->open()) {
      card->Answer(false);
      return true;
    }
    return economy::IAPLoadingPanel::instance && economy::IAPLoadingPanel::instance->IsOpen();
  };
  return w.ok();
}

// The handlers look up the shop and the store when tapped instead of capturing them, so a missing
// instance is skipped and not followed through a stale pointer.
void WireShopButtons(SceneWiring& w) {
  OnClick(w, kShop + "CloseShopButton", [] {
    if (auto* s = Shop()) s->CloseShopPanel();
  });
  OnClick(w, kShop + "RestoreButton", [] {
    if (auto* s = Shop()) s->RestorePurchase();
  });
  OnClick(w, kItems + "Noads", [] {
    // The overlay opens before the request. The other way round, a purchase that ended within the
    // call would be followed by an overlay with nothing left to wait for.
    OpenOverlay();
    if (auto* i = Iap()) i->RemoveAds();
  });
  for (int k = 1; k <= 6; ++k) {
    // k is captured by value, so each button keeps its own number; a reference would point to a
    // loop variable that no longer exists.
    OnClick(w, kItems + "Pack" + std::to_string(k), [k] {
      OpenOverlay();
      if (auto* i = Iap()) i->BuyCoin(k);
    });
  }
  const char* bundles[] = {"StarterBundle", "DailyBundle", "WeeklyBundle", "SuperBundle"};
  // Bundle numbers start at 1 and the name array at 0: n = 2 takes bundles[1], "DailyBundle", and
  // buys bundle 2. Changing the order of the names changes what each button buys.
  for (int n = 1; n <= 4; ++n) {
    OnClick(w, kItems + bundles[n - 1], [n] {
      OpenOverlay();
      if (auto* i = Iap()) i->BuyBundle(n);
    });
  }
  OnClick(w, kEconomyPanels + "WatchPanel/BG/WatchButton", [] {
    if (auto* s = Shop()) s->OnWatchButtonOnWatchClicked();
  });
  OnClick(w, kEconomyPanels + "WatchPanel/BG/CloseVideoButton", [] {
    if (auto* s = Shop()) s->CloseVideoPanel();
  });
  OnClick(w, kEconomyPanels + "DontLikeAdsPanel/BG/CloseDontLikeAdsButton", [] {
    if (auto* s = Shop()) s->CloseDontLikeAdsPanel();
  });
  OnClick(w, kEconomyPanels + "DontLikeAdsPanel/BG/NoAdsBuyButton", [] {
    OpenOverlay();
    if (auto* i = Iap()) i->RemoveAds();
  });
}

}  // namespace

bool WireEconomy(SceneWiring& w) {
  // The services keep their files beside the player's preferences, so a run with its own data
  // folder has its own store and cloud state too.
  StartOutsideServices(engine::PlayerPrefs::FilePath().parent_path());
  economy::ShopController* shop = Shop();
  // The shop is made with the level screen, so that has to be built first. The explicit Fail gives
  // the caller a readable reason beside the false.
  if (!shop) {
    w.Fail("Main scene: the shop was not made before the economy wiring");
    return false;
  }
  FindShopObjects(w, *shop);
  UseTheAdPolicysVideos();
  if (!WireStoreCard(w)) return false;
  WireShopButtons(w);
  return w.ok();
}

namespace {

void CmdStore(ScriptHost&, const ScriptLine& line) {
  const auto& a = line.args;
  // Counts the words after the command, the subcommand included. "store next fail" has two, so
  // need(3) stops it with "expected store next fail ..." before a[2] is read.
  auto need = [&](std::size_t n) {
    if (a.size() < n) throw ScriptError("store: expected " + line.command + " " + line.rest + " ...");
  };
  need(1);
  if (a[0] == "init") {
    need(2);
    if (a[1] == "ok") {
      // An empty optional means that no failure is forced, so this takes back an earlier "store
      // init REASON".
      sdk::LocalStore::ForceInitialization(std::nullopt);
    } else if (const auto r = sdk::InitializationFailureReasonFromName(a[1])) {
      sdk::LocalStore::ForceInitialization(*r);
    } else {
      throw ScriptError("store init: \"" + a[1] + "\" is neither ok nor a failure reason");
    }
  } else if (a[0] == "next") {
    need(2);
    using N = sdk::LocalStore::NextPurchase;
    if (a[1] == "buy") {
      sdk::LocalStore::SetNextPurchase(N::Buy);
    } else if (a[1] == "cancel") {
      sdk::LocalStore::SetNextPurchase(N::Cancel);
    } else if (a[1] == "ask") {
      sdk::LocalStore::SetNextPurchase(N::Ask);
    } else if (a[1] == "fail") {
      need(3);
      const auto r = sdk::PurchaseFailureReasonFromName(a[2]);
      if (!r) throw ScriptError("store next fail: \"" + a[2] + "\" is not a purchase failure reason");
      sdk::LocalStore::SetNextPurchase(N::Fail, *r);
    } else {
      throw ScriptError("store next: expected buy, cancel, ask or fail REASON");
    }
  } else if (a[0] == "deliver") {
    need(2);
    // False means that the ready store does not know the product. The script stops here instead of
    // waiting for a delivery that will not come.
    if (!sdk::LocalStore::Deliver(a[1])) {
      throw ScriptError("store deliver: \"" + a[1] + "\" is not a product of the ready store");
    }
  } else if (a[0] == "restore") {
    // What the shop's restore control does (hidden on this desktop build's
    // shop, as on stores without restore; the settings screen also asks).
    auto* shop = Shop();
    if (!shop) throw ScriptError("store restore: there is no shop");
    shop->RestorePurchase();
  } else {
    throw ScriptError("store: expected init, next, deliver or restore");
  }
}

void CmdCloud(ScriptHost&, const ScriptLine& line) {
  const auto& a = line.args;
  if (a.size() >= 2 && a[0] == "dependency") {
    const auto s = sdk::DependencyStatusFromName(a[1]);
    if (!s) throw ScriptError("cloud dependency: \"" + a[1] + "\" is not a dependency status");
    sdk::CloudSuite::SetDependencyAnswer(*s);
    return;
  }
  if (a.size() >= 2 && a[0] == "nextfetch") {
    using F = sdk::ForcedFetch;
    const std::string& o = a[1];
    if (o == "success") {
      // The JSON is cut from the raw line because the arguments are split at spaces. 7 is the
      // length of "success": from `nextfetch success {"a": 1}` the rest is ` {"a": 1}`, and the
      // parser skips the leading space.
      const std::string body = line.rest.substr(line.rest.find("success") + 7);
      // The false turns exceptions off: bad or empty text gives a discarded value, which the next
      // check reports as a script error. Valid JSON that is not an object, such as [1], is refused
      // there too.
      json values = json::parse(body, nullptr, false);
      if (values.is_discarded() || !values.is_object()) {
        throw ScriptError("cloud nextfetch success: expected a JSON object of values");
      }
      sdk::CloudSuite::ForceNextFetch(F::Success, values);
    } else if (o == "throttled") {
      sdk::CloudSuite::ForceNextFetch(F::Throttled);
    } else if (o == "error") {
      sdk::CloudSuite::ForceNextFetch(F::Error);
    } else if (o == "pending") {
      sdk::CloudSuite::ForceNextFetch(F::Pending);
    } else if (o == "cancelled") {
      sdk::CloudSuite::ForceNextFetch(F::Cancelled);
    } else {
      throw ScriptError("cloud nextfetch: expected success {...}, throttled, error, pending or cancelled");
    }
    return;
  }
  if (a.size() == 1 && a[0] == "fetch") {
    auto* f = economy::FirebaseRemoteConfigController::instance;
    // Both are needed: the controller exists as soon as the scene is wired, while the flag tells
    // whether the cloud suite has come up.
    if (!f || !economy::RemoteConfigController::isFirebaseInitialized) {
      throw ScriptError("cloud fetch: the cloud suite is not ready");
    }
    f->FetchDataAsync();
    return;
  }
  // Reached by unknown words and also by known ones with a missing argument, such as "cloud
  // dependency" alone.
  throw ScriptError("cloud: expected dependency STATUS, nextfetch OUTCOME or fetch");
}

// The test stand-in for the ad policy's rewarded videos (`videos scripted`):
// always ready unless told otherwise, and every show answers the result set
// by `videos next` (Rewarded until then) half a second of game time later,
// as a video that plays and is closed.
struct ScriptedVideos {
  bool ready = true;
  ads::RewardedAdResult next = ads::RewardedAdResult::Rewarded;
  float seconds = 0.5f;
};

// Tries each enumerator from 0 up to FailedToLoad and compares exact text. The loop needs gapless
// values with FailedToLoad last; a result added after it would not be found by name.
std::optional<ads::RewardedAdResult> RewardedResultFromName(const std::string& name) {
  for (int i = 0; i <= static_cast<int>(ads::RewardedAdResult::FailedToLoad); ++i) {
    const auto r = static_cast<ads::RewardedAdResult>(i);
    if (name == ads::ToString(r)) return r;
  }
  return std::nullopt;
}

// The same walk with None as its end, so None has to stay the last source. It is itself a valid
// name here.
std::optional<economy::RewardedVideoSource> SourceFromName(const std::string& name) {
  for (int i = 0; i <= static_cast<int>(economy::RewardedVideoSource::None); ++i) {
    const auto s = static_cast<economy::RewardedVideoSource>(i);
    if (name == economy::RewardedVideoSourceName(s)) return s;
  }
  return std::nullopt;
}

void CmdVideos(ScriptHost&, const ScriptLine& line) {
  const auto& a = line.args;
  if (a.size() == 1 && a[0] == "scripted") {
    // Running "videos scripted" again starts from the defaults: ready, Rewarded, half a second.
    auto v = std::make_shared<ScriptedVideos>();
    g_videos = v;
    // The hooks share ownership of the state, so they keep working on it even after g_videos is
    // cleared or points to a newer one.
    economy::ShopController::rewardedVideos.isReady = [v] { return v->ready; };
    economy::ShopController::rewardedVideos.show = [v](std::function<void(bool)> done) {
      // Taken when the video starts. A `videos next` given during the half second therefore
      // changes the following video, not the one already playing.
      const ads::RewardedAdResult result = v->next;
      auto answer = [result, done = std::move(done)] {
        engine::Log::Info(std::string("Scripted video: ") + ads::ToString(result));
        if (done) done(result == ads::RewardedAdResult::Rewarded);
      };
      // The delay is tied to the shop's object. Without a shop there is nothing to tie it to, and
      // the answer comes at once.
      if (auto* shop = Shop()) {
        engine::Tween::DelayedCall(&shop->gameObject(), v->seconds, std::move(answer));
      } else {
        answer();
      }
    };
    return;
  }
  // The remaining subcommands change the scripted state, so they are refused while the ad policy's
  // videos are in use.
  if (!g_videos) throw ScriptError("videos: run \"videos scripted\" first");
  if (a.size() == 1 && (a[0] == "ready" || a[0] == "notready")) {
    g_videos->ready = a[0] == "ready";
  } else if (a.size() == 2 && a[0] == "next") {
    const auto r = RewardedResultFromName(a[1]);
    if (!r) throw ScriptError("videos next: \"" + a[1] + "\" is not a rewarded ad result");
    g_videos->next = *r;
  } else {
    throw ScriptError("videos: expected scripted, ready, notready or next RESULT");
  }
}

// `watch SOURCE [COINS]`: what a rewarded-video button of that source does
// (COINS: the daily gift's amount, which its double pays twice); the answer
// is printed as "watch SOURCE rewarded|not rewarded".
void CmdWatch(ScriptHost& host, const ScriptLine& line) {
  if (line.args.empty() || line.args.size() > 2) {
    throw ScriptError("watch: expected a rewarded video source and, for DailyGift2X, the gift's coins");
  }
  const auto source = SourceFromName(line.args[0]);
  if (!source) throw ScriptError("watch: \"" + line.args[0] + "\" is not a rewarded video source");
  auto* shop = Shop();
  if (!shop) throw ScriptError("watch: there is no shop");
  std::ostream* out = &host.out();
  const std::string name = line.args[0];
  if (line.args.size() == 2) {
    const std::string& coins = line.args[1];
    int amount = 0;
    // The whole word has to be a number: "25" gives 25, while "25x" stops at the x and is refused.
    // A value too large for int comes back as an error code, and "-5" parses but fails the sign
    // check.
    const auto [end, ec] = std::from_chars(coins.data(), coins.data() + coins.size(), amount);
    if (ec != std::errc() || end != coins.data() + coins.size() || amount < 0) {
      throw ScriptError("watch: \"" + coins + "\" is not a coin amount");
    }
    shop->dailyGiftCoinAmount = amount;
  }
  // WatchRevardedVideo takes just the callback and not the source, so the source, and the gift's
  // amount above, have to be in the shop's fields before the call.
  shop->rewardedVideoSource = *source;
  // The name is captured by copy because the answer can come after the script line is gone. The
  // output stream is held by pointer and has to live until then.
  shop->WatchRevardedVideo([out, name](bool rewarded) {
    *out << "watch " << name << (rewarded ? " rewarded" : " not rewarded") << std::endl;
  });
}

// Without a shop or a store the flags read false and the source "None", so a script can dump this
// field at any time. Only "items" then stays empty.
json ShopJson() {
  json j = json::object();
  auto* shop = Shop();
  auto* iap = Iap();
  j["open"] = shop && shop->IsShopOpen();
  j["videoPanel"] = shop && shop->VideoPanel && shop->VideoPanel->activeSelf();
  j["noAdsPanel"] = shop && shop->DontLikeAdsPanel && shop->DontLikeAdsPanel->activeSelf();
  j["loading"] = economy::IAPLoadingPanel::instance && economy::IAPLoadingPanel::instance->IsOpen();
  j["confirmCard"] = g_card && g_card->open();
  j["rewardedVideoSource"] = shop ? economy::RewardedVideoSourceName(shop->rewardedVideoSource) : "None";
  j["bannerShare"] = shop ? shop->bannerShare : 0.0f;
  j["storeInitialized"] = iap && iap->IsInitialized();
  j["pendingDeliveries"] = sdk::LocalStore::PendingProducts();
  j["owned"] = sdk::LocalStore::OwnedProducts();
  j["playPass"] = progress::StaticGameDataController::IsPlayPassActive;
  json items = json::object();
  if (shop) {
    // A missing item is left out of the dump, whereas a hidden one is listed with "shown" false.
    auto describe = [&](const char* name, GameObject* item) {
      if (!item) return;
      json o = json::object();
      o["shown"] = item->activeSelf();
      for (const char* child : {"PriceBg/PriceText", "CoinCount", "InfoText"}) {
        if (GameObject* c = item->Find(child)) {
          // Comparing with a std::string compares the text; two char pointers would compare
          // addresses. "PriceBg/PriceText" is stored as "price", while "CoinCount" and "InfoText"
          // keep their names. A child that is missing or has no Text adds no key.
          if (auto* t = c->GetComponent<engine::Text>()) o[child == std::string("PriceBg/PriceText") ? "price" : child] = t->text;
        }
      }
      items[name] = o;
    };
    describe("Noads", shop->Noads);
    // The temporary string lives until the end of the full expression, so its c_str() is valid for
    // the whole call.
    for (int k = 1; k <= 6; ++k) describe(("Pack" + std::to_string(k)).c_str(), shop->Pack[k]);
    describe("StarterBundle", shop->StarterBundle);
    describe("DailyBundle", shop->DailyBundle);
    describe("WeeklyBundle", shop->WeeklyBundle);
    describe("SuperBundle", shop->SuperBundle);
  }
  j["items"] = items;
  return j;
}

// `shop noads`: the one-time no-ads offer, as the level end opens it when
// its level is reached.
void CmdShop(ScriptHost&, const ScriptLine& line) {
  auto* shop = Shop();
  if (!shop) throw ScriptError("shop: there is no shop");
  if (line.args.size() == 1 && line.args[0] == "noads") {
    shop->OpenDontLikeAdsPanel();
    return;
  }
  throw ScriptError("shop: expected noads");
}

}  // namespace

// The command and field names are what scripts type, so renaming one breaks existing scripts. The
// handlers look up the shop when they run, which lets this registration come before the scene is
// wired.
void RegisterEconomyAutomation() {
  ScriptCommands::Register("shop", CmdShop);
  ScriptCommands::Register("store", CmdStore);
  ScriptCommands::Register("cloud", CmdCloud);
  ScriptCommands::Register("videos", CmdVideos);
  ScriptCommands::Register("watch", CmdWatch);
  DumpFields::Register("shop", ShopJson);
  // The declared return type turns the plain bool into the JSON value a dump field returns. This
  // field and the next read static state and work without a shop.
  DumpFields::Register("adsRemoved", []() -> json { return progress::StaticGameDataController::IsAdsRemoved(); });
  DumpFields::Register("analyticsReady", []() -> json { return economy::RemoteConfigController::isFirebaseInitialized; });
}

}  // namespace app::wiring
