#include "app/wiring/EconomyWiring.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "ads/MyAdManager.h"
#include "app/Automation.h"
#include "app/Settings.h"
#include "economy/FirebaseRemoteConfigController.h"
#include "economy/IAPManager.h"
#include "economy/RemoteConfigController.h"
#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/UI.h"
#include "platform/sdk/CloudSuite.h"
#include "platform/sdk/LocalStore.h"
#include "platform/sdk/RemoteSettings.h"
#include "progress/StaticGameDataController.h"
#include "screens/PopUpPanel.h"
#include "words/LocalizationController.h"

namespace app::wiring {

using engine::GameObject;
using json = nlohmann::json;

namespace {

const std::string kPanels = "Canvas/Panels/EconomyPanels/";
const std::string kShop = kPanels + "ShopPanel/BG/";
const std::string kItems = kShop + "ShopList/Viewport/Content/";

void OnClick(SceneWiring& w, const std::string& path, std::function<void()> action) {
  if (auto* button = w.Get<engine::Button>(path, "Button")) button->onClick.AddListener(std::move(action));
}

economy::ShopController* Shop() { return economy::ShopController::instance; }
economy::IAPManager* Iap() { return economy::IAPManager::instance; }
void OpenOverlay() {
  if (auto* o = economy::IAPLoadingPanel::instance) o->Open();
}

// The test store's confirmation card.
struct ConfirmCard {
  engine::Ref<GameObject> panel;
  engine::Ref<engine::Text> product, price;
  std::function<void(bool)> answer;
  bool open() const { return panel && panel->activeSelf(); }
  void Answer(bool buy) {
    if (!answer) return;
    auto a = std::move(answer);
    answer = nullptr;
    if (panel) panel->SetActive(false);
    a(buy);
  }
};
std::shared_ptr<ConfirmCard> g_card;

}  // namespace

bool WireEconomy(SceneWiring& w) {
  const std::filesystem::path dataFolder = engine::PlayerPrefs::FilePath().parent_path();

  // ---- the outside services, each a fresh process's ----
  sdk::CloudSuite::Reset();
  sdk::CloudSuite::Configure(dataFolder, Settings::GetString("remoteConfigUrl", ""));
  if (const auto s = sdk::DependencyStatusFromName(Settings::GetString("cloudDependencyStatus", "Available"))) {
    sdk::CloudSuite::SetDependencyAnswer(*s);
  } else {
    engine::Log::Warning("Settings: \"cloudDependencyStatus\" is not a dependency status; Available is used");
  }
  sdk::RemoteSettings::Start(dataFolder / sdk::RemoteSettings::kFileName);
  sdk::LocalStore::Reset();
  sdk::LocalStore::Configure(dataFolder);
  const std::string init = Settings::GetString("storeInitialization", "ok");
  if (init != "ok") {
    if (const auto reason = sdk::InitializationFailureReasonFromName(init)) {
      sdk::LocalStore::ForceInitialization(*reason);
    } else {
      engine::Log::Warning("Settings: \"storeInitialization\" is neither \"ok\" nor a failure reason; ignored");
    }
  }

  // ---- the shop (made with the level screen) ----
  economy::ShopController* shop = Shop();
  if (!shop) {
    w.Fail("Main scene: the shop was not made before the economy wiring");
    return false;
  }
  shop->ShopPanel = w.Object(kPanels + "ShopPanel");
  shop->VideoPanel = w.Object(kPanels + "WatchPanel");
  shop->WatchButton = w.Get<engine::Button>(kPanels + "WatchPanel/BG/WatchButton", "Button");
  shop->WatchButtonText = w.Get<engine::Text>(kPanels + "WatchPanel/BG/WatchButton/Label", "Text");
  shop->VideoPanelText = w.Get<engine::Text>(kPanels + "WatchPanel/BG/VideoText", "Text");
  shop->DontLikeAdsPanel = w.Object(kPanels + "DontLikeAdsPanel");
  shop->ShopButtonMainMenu = w.Object("Canvas/GameplayScreen/TopBar/ShopButton");
  shop->coinposofshopMainMenu = w.Object("Canvas/GameplayScreen/TopBar/ShopButton/coinposofshop");
  shop->ShopButtonShopPanel = w.Object(kShop + "ShopButtonShopPanel");
  shop->coinposofshopShopPanel = w.Object(kShop + "ShopButtonShopPanel/coinposofshopShopPanel");
  shop->CoinCountText = w.Get<engine::Text>(kShop + "ShopButtonShopPanel/CoinCountText", "Text");
  shop->ShopScroll = w.Get<engine::ScrollRect>(kShop + "ShopList", "ScrollRect");
  shop->Noads = w.Object(kItems + "Noads");
  for (int k = 1; k <= 6; ++k) shop->Pack[k] = w.Object(kItems + "Pack" + std::to_string(k));
  shop->StarterBundle = w.Object(kItems + "StarterBundle");
  shop->DailyBundle = w.Object(kItems + "DailyBundle");
  shop->WeeklyBundle = w.Object(kItems + "WeeklyBundle");
  shop->SuperBundle = w.Object(kItems + "SuperBundle");
  shop->RestoreButton = w.Object(kShop + "RestoreButton");
  shop->CoinImageWidth = w.Object("Canvas/Templates/LevelTemplates/CoinTemplate");
  shop->RandomHint = "Sprites/hint_random";
  shop->MultiHint = "Sprites/hint_multi";
  shop->PickUpHint = "Sprites/hint_pickup";
  shop->GamePanel = w.Object("Canvas/GameplayScreen");
  shop->FlightCanvas = w.Object("Canvas");
  shop->CoinLabels = {w.Get<engine::Text>("Canvas/GameplayScreen/TopBar/ShopButton/CoinText", "Text"),
                      w.Get<engine::Text>("Canvas/Panels/WellcomeScreenUI/ShopButtonInWelcomeScreen/CoinText", "Text"),
                      shop->CoinCountText};
  shop->screenDpi = static_cast<float>(Settings::GetNumber("bannerDpi", 160));
  // The ad policy's rewarded videos. Until the ad policy can show one, no
  // video is ever ready, so every request answers "not rewarded" at once.
  economy::ShopController::rewardedVideos.isReady = [] { return ads::MyAdManager::IsRewardedAdReady(); };
  economy::ShopController::rewardedVideos.show = nullptr;
  // No trusted date yet in this build: bundle days wait for it.
  economy::ShopController::trustedDayOfYear = [] { return 0; };

  GameObject* overlay = w.Object(kPanels + "IAPLoadingOverlay");
  GameObject* spinner = w.Object(kPanels + "IAPLoadingOverlay/Spinner");
  auto card = std::make_shared<ConfirmCard>();
  card->panel = w.Object(kPanels + "StoreConfirmPanel");
  card->product = w.Get<engine::Text>(kPanels + "StoreConfirmPanel/BG/ProductName", "Text");
  card->price = w.Get<engine::Text>(kPanels + "StoreConfirmPanel/BG/ProductPrice", "Text");
  GameObject* systems = w.Object("Canvas/Systems");
  if (!w.ok()) return false;
  (void)overlay;

  // ---- components ----
  systems->AttachComponent(std::make_unique<economy::RemoteConfigController>());
  systems->AttachComponent(std::make_unique<economy::FirebaseRemoteConfigController>());
  auto loading = std::make_unique<economy::IAPLoadingPanel>();
  loading->spinner = spinner;
  systems->AttachComponent(std::move(loading));
  systems->AttachComponent(std::make_unique<economy::IAPManager>());

  g_card = card;
  sdk::LocalStore::SetConfirmer([card](const sdk::Product& p, std::function<void(bool)> answer) {
    if (!card->panel) {
      answer(false);
      return;
    }
    card->answer = std::move(answer);
    if (card->product) card->product->text = p.title;
    if (card->price) card->price->text = p.localizedPriceString;
    card->panel->SetActive(true);
  });
  OnClick(w, kPanels + "StoreConfirmPanel/BG/StoreBuyButton", [card] { card->Answer(true); });
  OnClick(w, kPanels + "StoreConfirmPanel/BG/StoreCancelButton", [card] { card->Answer(false); });
  // The back key on the card is its Cancel; while a purchase is being made
  // the shop under the spinner stays.
  economy::ShopController::interceptBack = [card] {
    if (card->open()) {
      card->Answer(false);
      return true;
    }
    return economy::IAPLoadingPanel::instance && economy::IAPLoadingPanel::instance->IsOpen();
  };

  // ---- buttons ----
  OnClick(w, kShop + "CloseShopButton", [] {
    if (auto* s = Shop()) s->CloseShopPanel();
  });
  OnClick(w, kShop + "RestoreButton", [] {
    if (auto* s = Shop()) s->RestorePurchase();
  });
  OnClick(w, kItems + "Noads", [] {
    OpenOverlay();
    if (auto* i = Iap()) i->RemoveAds();
  });
  for (int k = 1; k <= 6; ++k) {
    OnClick(w, kItems + "Pack" + std::to_string(k), [k] {
      OpenOverlay();
      if (auto* i = Iap()) i->BuyCoin(k);
    });
  }
  const char* bundles[] = {"StarterBundle", "DailyBundle", "WeeklyBundle", "SuperBundle"};
  for (int n = 1; n <= 4; ++n) {
    OnClick(w, kItems + bundles[n - 1], [n] {
      OpenOverlay();
      if (auto* i = Iap()) i->BuyBundle(n);
    });
  }
  OnClick(w, kPanels + "WatchPanel/BG/WatchButton", [] {
    if (auto* s = Shop()) s->OnWatchButtonOnWatchClicked();
  });
  OnClick(w, kPanels + "WatchPanel/BG/CloseVideoButton", [] {
    if (auto* s = Shop()) s->CloseVideoPanel();
  });
  OnClick(w, kPanels + "DontLikeAdsPanel/BG/CloseDontLikeAdsButton", [] {
    if (auto* s = Shop()) s->CloseDontLikeAdsPanel();
  });
  OnClick(w, kPanels + "DontLikeAdsPanel/BG/NoAdsBuyButton", [] {
    OpenOverlay();
    if (auto* i = Iap()) i->RemoveAds();
  });
  return w.ok();
}

namespace {

void CmdStore(ScriptHost&, const ScriptLine& line) {
  const auto& a = line.args;
  auto need = [&](std::size_t n) {
    if (a.size() < n) throw ScriptError("store: expected " + line.command + " " + line.rest + " ...");
  };
  need(1);
  if (a[0] == "init") {
    need(2);
    if (a[1] == "ok") {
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
    if (!sdk::LocalStore::Deliver(a[1])) {
      throw ScriptError("store deliver: \"" + a[1] + "\" is not a product of the ready store");
    }
  } else {
    throw ScriptError("store: expected init, next or deliver");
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
      const std::string body = line.rest.substr(line.rest.find("success") + 7);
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
    if (!f || !economy::RemoteConfigController::isFirebaseInitialized) {
      throw ScriptError("cloud fetch: the cloud suite is not ready");
    }
    f->FetchDataAsync();
    return;
  }
  throw ScriptError("cloud: expected dependency STATUS, nextfetch OUTCOME or fetch");
}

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
  json items = json::object();
  if (shop) {
    auto describe = [&](const char* name, GameObject* item) {
      if (!item) return;
      json o = json::object();
      o["shown"] = item->activeSelf();
      for (const char* child : {"PriceBg/PriceText", "CoinCount", "InfoText"}) {
        if (GameObject* c = item->Find(child)) {
          if (auto* t = c->GetComponent<engine::Text>()) o[child == std::string("PriceBg/PriceText") ? "price" : child] = t->text;
        }
      }
      items[name] = o;
    };
    describe("Noads", shop->Noads);
    for (int k = 1; k <= 6; ++k) describe(("Pack" + std::to_string(k)).c_str(), shop->Pack[k]);
    describe("StarterBundle", shop->StarterBundle);
    describe("DailyBundle", shop->DailyBundle);
    describe("WeeklyBundle", shop->WeeklyBundle);
    describe("SuperBundle", shop->SuperBundle);
  }
  j["items"] = items;
  return j;
}

}  // namespace

void RegisterEconomyAutomation() {
  ScriptCommands::Register("store", CmdStore);
  ScriptCommands::Register("cloud", CmdCloud);
  DumpFields::Register("shop", ShopJson);
  DumpFields::Register("adsRemoved", []() -> json { return progress::StaticGameDataController::IsAdsRemoved(); });
  DumpFields::Register("analyticsReady", []() -> json { return economy::RemoteConfigController::isFirebaseInitialized; });
}

}  // namespace app::wiring
