#include "app/wiring/AdsWiring.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/AdMobManager.h"
#include "ads/AdsController.h"
#include "ads/AppOpenAdManager.h"
#include "ads/MaxAdManager.h"
#include "ads/MyAdManager.h"
#include "app/Automation.h"
#include "app/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "services/SoundManager.h"

namespace app::wiring {

namespace {

ads::AdManagerSettings AdSettingsFromFile() {
  const Settings::AdAccount a = Settings::Ads();
  ads::AdManagerSettings s;
  s._isAdMobInterstitialBackFillUse = a.interstitialBackFill;
  s._isAdMob2NdRewardedBackFillUse = a.secondRewardedBackFill;
  s._maxSdkKey = a.maxSdkKey;
  s._maxAndroidBannerAdUnitId = a.maxBanner;
  s._maxAndroidInterstitialAdUnitId = a.maxInterstitial;
  s._maxAndroidRewardedAdUnitId = a.maxRewarded;
  s._isAdMobTestModeActive = a.adMobTestMode;
  s._adMobAndroidBannerAdUnitId = a.adMobBanner;
  s._adMobAndroidInterstitialAdUnitId = a.adMobInterstitial;
  s._adMobAndroidRewardedAdUnitId = a.adMobRewarded;
  s._adMobAndroidRewardedAdUnitIdSecond = a.adMobRewardedSecond;
  s._adMobAndroidAppOpenAdUnitId = a.adMobAppOpen;
  s.AdMobBannerAdTestID = a.adMobBannerTest;
  s.AdMobInterstitialAdTestID = a.adMobInterstitialTest;
  s.AdMobRewardedAdTestID = a.adMobRewardedTest;
  s.AdMobAppOpenAdTestID = a.adMobAppOpenTest;
  return s;
}

// This build's analytics is the log: the revenue event is written there with
// its parameters in order.
void LogAnalyticsEvent(const std::string& name, const std::vector<ads::AdManager::AnalyticsParameter>& parameters) {
  std::string line = name + " eventi gonderildi";
  for (const auto& [key, value] : parameters) line += " " + key + "=" + value;
  engine::Log::Info(line);
}

nlohmann::json MaxState(const ads::MaxAdManager& max) {
  nlohmann::json j;
  j["init"] = ads::ToString(max.initializationState());
  j["banner"] = {{"state", ads::ToString(max.bannerState())},
                 {"loaded", max.isBannerLoaded()},
                 {"visible", max.IsBannerAdVisible()},
                 {"retries", max.retryAttempt("banner")}};
  j["interstitial"] = {{"state", ads::ToString(max.interstitialState())},
                       {"ready", max.IsInterstitialReady()},
                       {"retries", max.retryAttempt("interstitial")}};
  j["rewarded"] = {{"state", ads::ToString(max.rewardedState())},
                   {"ready", max.IsRewardedReady()},
                   {"retries", max.retryAttempt("rewarded")}};
  j["showing"] = max.isShowingFullScreen();
  return j;
}

nlohmann::json AdMobState(const ads::AdMobManager& first) {
  nlohmann::json j;
  j["init"] = ads::ToString(first.initializationState());
  j["banner"] = {{"state", ads::ToString(first.bannerState())},
                 {"loaded", first.isBannerLoaded()},
                 {"visible", first.IsBannerViewVisible()},
                 {"retries", first.bannerRetryAttempt()}};
  j["interstitial"] = {{"held", first.holdsInterstitial()},
                       {"ready", first.IsInterstitialReady()},
                       {"retries", first.interstitialRetryAttempt()}};
  nlohmann::json rewarded = nlohmann::json::array();
  for (const auto& e : first.rewardedElements()) {
    rewarded.push_back({{"unit", e->unitId()},
                        {"ready", e->IsRewardedAdReady()},
                        {"loading", e->isLoading()},
                        {"showing", e->isShowing()},
                        {"retries", e->retryAttempt()}});
  }
  j["rewarded"] = std::move(rewarded);
  j["showing"] = first.isShowingFullScreen();
  return j;
}

}  // namespace

void WireAds() {
  ads::AdManager::SetAnalyticsSender(LogAnalyticsEvent);
  engine::Scene& scene = engine::Engine::Get().scene();
  engine::GameObject& policy = scene.CreateRoot("MyAdManager");
  auto manager = std::make_unique<ads::MyAdManager>();
  manager->adManagerSettings = AdSettingsFromFile();
  manager->audioMuteStateSetter = [](bool mute) {
    auto* sound = services::SoundManager::instance;
    if (!sound) return;
    if (mute) sound->PauseBgMusic();
    else sound->PlayBgMusic();
  };
  policy.AttachComponent(std::move(manager));
  scene.CreateRoot("AdsController").AddComponent<ads::AdsController>();
}

void RegisterAdsAutomation() {
  DumpFields::Register("ads", []() -> nlohmann::json {
    nlohmann::json j;
    j["started"] = ads::MyAdManager::adsStarted();
    j["IsWatchingAds"] = ads::MyAdManager::IsWatchingAds();
    j["IsRewardedAdReady"] = ads::MyAdManager::IsRewardedAdReady();
    j["IsInterstitialAdReady"] = ads::MyAdManager::IsInterstitialAdReady();
    j["ShouldDisplayBannerView"] = ads::MyAdManager::ShouldDisplayBannerView();
    j["IsBannerViewVisible"] = ads::MyAdManager::IsBannerViewVisible();
    j["bannerRequests"] = ads::MyAdManager::bannerRequests();
    j["answers"] = ads::MyAdManager::answers();
    j["safeExits"] = ads::AppOpenAdManager::safeExitCalls();
    if (auto* facade = ads::AdManager::Existing()) {
      j["mediation"] = MaxState(*facade->maxAdManager());
      j["first"] = AdMobState(*facade->adMobManager());
    }
    return j;
  });
  ScriptCommands::Register("adreward", [](ScriptHost& host, const ScriptLine&) {
    std::ostream* out = &host.out();
    ads::MyAdManager::ShowRewardedAd([out](ads::RewardedAdResult result) {
      *out << "RewardedAdResult " << ads::ToString(result) << std::endl;
    });
    host.RunFrames(1);
  });
  ScriptCommands::Register("adinterstitial", [](ScriptHost& host, const ScriptLine&) {
    std::ostream* out = &host.out();
    ads::MyAdManager::ShowInterstitial([out](bool shown) {
      *out << "Interstitial " << (shown ? "true" : "false") << std::endl;
    });
    host.RunFrames(1);
  });
}

}  // namespace app::wiring
