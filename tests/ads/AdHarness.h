// The ad facade and both adapters in this process, over the local ad network:
// a fresh engine and scene per test, the network installed behind both SDK
// interfaces, and a component that lets it deliver its reports every frame,
// as the app's card does. Frames are 1/60 s of virtual time.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/AdMobManager.h"
#include "ads/MaxAdManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AdNetworks.h"
#include "platform/sdk/LocalAdNetwork.h"

namespace ads_test {

namespace local = sdk::localads;

class NetworkTicker : public engine::Component {
 public:
  local::LocalAdNetwork* network = nullptr;
  void Update() override {
    if (network) network->Tick();
  }
  const char* TypeName() const override { return "NetworkTicker"; }
};

class AdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    prefsFile_ = std::filesystem::temp_directory_path() /
                 ("gt-ads-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".prefs");
    std::filesystem::remove(prefsFile_);
    engine::PlayerPrefs::Open(prefsFile_);
    engine::Engine::Get().SetScene(std::make_unique<engine::Scene>("Main"));
    // Nothing fills until a test says so.
    network_ = std::make_unique<local::LocalAdNetwork>(true);
    sdk::InstallAdNetworks(&network_->first(), &network_->mediation());
    auto& ticker = engine::Engine::Get().scene().CreateRoot("Ticker").AddComponent<NetworkTicker>();
    ticker.network = network_.get();
    settings_._maxSdkKey = "test-key";
    settings_._maxAndroidBannerAdUnitId = "m-banner";
    settings_._maxAndroidInterstitialAdUnitId = "m-inter";
    settings_._maxAndroidRewardedAdUnitId = "m-rewarded";
    settings_._adMobAndroidBannerAdUnitId = "f-banner";
    settings_._adMobAndroidInterstitialAdUnitId = "f-inter";
    settings_._adMobAndroidRewardedAdUnitId = "f-rewarded";
    settings_._adMobAndroidRewardedAdUnitIdSecond = "f-rewarded-2";
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    sdk::InstallAdNetworks(nullptr, nullptr);
    network_.reset();
    engine::PlayerPrefs::Close();
    std::filesystem::remove(prefsFile_);
  }

  local::LocalAdNetwork& net() { return *network_; }
  local::FormatBehaviour& Behaviour(local::Network n, local::Format f) { return net().behaviour(n)[f]; }
  // Every format of `n` fills (or not).
  void Fill(local::Network n, bool fill) {
    for (auto& f : net().behaviour(n).formats) f.fill = fill;
  }

  // The facade with the game's kind of rules: banners and interstitials as
  // `adsAllowed` says, the interval from `interval`, the mute calls noted.
  ads::AdManager& StartAds(bool hasConsent = false) {
    ads::AdManager& facade = *ads::AdManager::Instance();
    facade.Init(
        settings_, ads::BannerPosition::BottomCenter, ads::AdColor{1, 1, 1, 0}, [this] { return adsAllowed; },
        [this] { return adsAllowed; }, [this] { return adsAllowed; }, [this] { return adsAllowed; },
        [this] { return interval; }, [this](bool mute) { mutes.push_back(mute); }, false, hasConsent);
    return facade;
  }

  static void Seconds(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  static double Now() { return engine::Time::unscaledTimeExact(); }

  ads::AdManagerSettings settings_;
  bool adsAllowed = true;
  int interval = 60;
  std::vector<bool> mutes;

 private:
  std::filesystem::path prefsFile_;
  std::unique_ptr<local::LocalAdNetwork> network_;
};

}  // namespace ads_test
