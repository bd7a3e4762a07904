#include "ads/MaxAdManager.h"

#include "ads/AdManager.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AdNetworks.h"
#include "util/CoroutineManager.h"
#include "util/TimeHelper.h"

namespace ads {

using orvel::utilities::CoroutineManager;
using orvel::utilities::TimeHelper;
namespace med = sdk::mediation;

namespace {
constexpr float kFormatSetupDelay = 5.0f;  // game seconds after the SDK is ready
constexpr float kReloadAfterShow = 3.0f;   // game seconds after a show ends

const AdManagerSettings* Settings() { return AdManager::ADManagerSettings(); }
}  // namespace

med::MediationAdSdk* MaxAdManager::Sdk() const { return sdk::InstalledMediationAdNetwork(); }

std::string MaxAdManager::BannerAdUnitId() const { return Settings() ? Settings()->MaxBannerAdUnitId() : ""; }
std::string MaxAdManager::InterstitialAdUnitId() const {
  return Settings() ? Settings()->MaxInterstitialAdUnitId() : "";
}
std::string MaxAdManager::RewardedAdUnitId() const { return Settings() ? Settings()->MaxRewardedAdUnitId() : ""; }

int MaxAdManager::retryAttempt(const char* format) const {
  const std::string f = format;
  if (f == "banner") return banner_.retryAttempt;
  if (f == "interstitial") return interstitial_.retryAttempt;
  return rewarded_.retryAttempt;
}

void MaxAdManager::SetLoadRules(std::function<bool()> mayLoadBanner, std::function<bool()> mayLoadInterstitial) {
  mayLoadBanner_ = std::move(mayLoadBanner);
  mayLoadInterstitial_ = std::move(mayLoadInterstitial);
}

void MaxAdManager::Init(med::BannerPosition bannerPosition, bool initializeBannerView, bool initializeInterstitialAd,
                        std::optional<AdColor> bannerBackgroundColor, MuteSetter audioMuteStateSetter,
                        bool cmpDoNotSell, bool hasUserConsent) {
  if (_initializationState != InitState::NotInitialized) return;
  med::MediationAdSdk* sdk = Sdk();
  if (!sdk) {
    engine::Log::Warning(AdLogLine("MaxAdManager", "Init", "No mediation SDK is installed; its ads stay off"));
    return;
  }
  _bannerPosition = bannerPosition;
  _bannerBackgroundColor = bannerBackgroundColor;
  _audioMuteStateSetter = std::move(audioMuteStateSetter);
  _initializationState = InitState::Initializing;
  Subscribe();
  const engine::Ref<MaxAdManager> self(this);
  unsubscribe_.push_back([sdk, id = sdk->OnSdkInitialized.AddListener(
                                    [self, initializeBannerView, initializeInterstitialAd] {
                                      if (auto* me = self.get()) {
                                        if (me->_initializationState != InitState::Initializing) return;
                                        if (initializeBannerView) me->SetupBanner();
                                        if (initializeInterstitialAd) {
                                          me->StartCoroutine(CoroutineManager::RunDelayedCoroutine(
                                              kFormatSetupDelay, [self] {
                                                if (auto* m = self.get()) m->SetupInterstitial();
                                              }));
                                        }
                                        me->StartCoroutine(CoroutineManager::RunDelayedCoroutine(
                                            kFormatSetupDelay, [self] {
                                              if (auto* m = self.get()) m->SetupRewarded();
                                            }));
                                        me->_initializationState = InitState::Initialized;
                                        me->Initialized.Invoke();
                                      }
                                    })] { sdk->OnSdkInitialized.RemoveListener(id); });
  sdk->SetSdkKey(Settings() ? Settings()->MaxSdkKey() : "");
  sdk->SetHasUserConsent(hasUserConsent);
  sdk->SetDoNotSell(cmpDoNotSell);
  sdk->SetCreativeDebuggerEnabled(false);
  sdk->InitializeSdk();
}

void MaxAdManager::SetHasUserConsent(bool consent) {
  if (med::MediationAdSdk* sdk = Sdk()) sdk->SetHasUserConsent(consent);
}

void MaxAdManager::OnDestroy() { Unsubscribe(); }

void MaxAdManager::Unsubscribe() {
  for (auto& off : unsubscribe_) off();
  unsubscribe_.clear();
}

// Every report handler checks that this adapter still lives and that the
// report is about one of its own units.
void MaxAdManager::Subscribe() {
  med::MediationAdSdk* sdk = Sdk();
  const engine::Ref<MaxAdManager> self(this);
  auto add = [&](auto& event, auto handler) {
    const auto id = event.AddListener(std::move(handler));
    unsubscribe_.push_back([&event, id] { event.RemoveListener(id); });
  };
  // ---- banner ----
  add(sdk->OnBannerLoaded, [self](const std::string& unit, const med::AdInfo&) {
    auto* me = self.get();
    if (!me || unit != me->BannerAdUnitId()) return;
    me->banner_.loading = false;
    me->_isBannerAdLoaded = true;
    me->banner_.retryAttempt = 0;
    me->BannerAdLoaded.Invoke();
  });
  add(sdk->OnBannerLoadFailed, [self](const std::string& unit, const med::ErrorInfo& error) {
    auto* me = self.get();
    if (!me || unit != me->BannerAdUnitId()) return;
    me->banner_.loading = false;
    me->_isBannerAdLoaded = false;
    engine::Log::Info(AdLogLine("MaxAdManager", "OnBannerAdLoadFailed", error.message));
    me->BannerAdLoadFailed.Invoke();
    me->RetryLater(me->banner_, &MaxAdManager::LoadBanner, "banner");
  });
  add(sdk->OnBannerClicked, [self](const std::string& unit, const med::AdInfo&) {
    auto* me = self.get();
    if (me && unit == me->BannerAdUnitId()) me->BannerAdClicked.Invoke();
  });
  add(sdk->OnBannerRevenuePaid, [self](const std::string& unit, const med::AdInfo& info) {
    if (auto* me = self.get()) me->AdRevenuePaid.Invoke(unit, info);
  });
  // ---- interstitial ----
  add(sdk->OnInterstitialLoaded, [self](const std::string& unit, const med::AdInfo&) {
    auto* me = self.get();
    if (!me || unit != me->InterstitialAdUnitId()) return;
    me->interstitial_.loading = false;
    me->interstitial_.retryAttempt = 0;
  });
  add(sdk->OnInterstitialLoadFailed, [self](const std::string& unit, const med::ErrorInfo& error) {
    auto* me = self.get();
    if (!me || unit != me->InterstitialAdUnitId()) return;
    me->interstitial_.loading = false;
    engine::Log::Info(AdLogLine("MaxAdManager", "OnInterstitialLoadFailed", error.message));
    // A failed load is never the answer to an interstitial on screen.
    me->RetryLater(me->interstitial_, &MaxAdManager::LoadInterstitial, "interstitial");
  });
  auto endInterstitial = [self](bool shown) {
    auto* me = self.get();
    if (!me || !me->interstitialShowing_) return;  // not about the show we started
    me->interstitialShowing_ = false;
    me->ReloadAfterShow(&MaxAdManager::LoadInterstitial);
    me->Mute(false);
    if (auto done = std::exchange(me->_interstitialShown, nullptr)) done(shown);
  };
  add(sdk->OnInterstitialDisplayFailed,
      [self, endInterstitial](const std::string& unit, const med::ErrorInfo& error, const med::AdInfo&) {
        auto* me = self.get();
        if (!me || unit != me->InterstitialAdUnitId()) return;
        engine::Log::Warning(AdLogLine("MaxAdManager", "OnInterstitialDisplayFailed", error.message));
        endInterstitial(false);
      });
  add(sdk->OnInterstitialHidden, [self, endInterstitial](const std::string& unit, const med::AdInfo&) {
    auto* me = self.get();
    if (me && unit == me->InterstitialAdUnitId()) endInterstitial(true);
  });
  add(sdk->OnInterstitialRevenuePaid, [self](const std::string& unit, const med::AdInfo& info) {
    if (auto* me = self.get()) me->AdRevenuePaid.Invoke(unit, info);
  });
  // ---- rewarded ----
  add(sdk->OnRewardedLoaded, [self](const std::string& unit, const med::AdInfo&) {
    auto* me = self.get();
    if (!me || unit != me->RewardedAdUnitId()) return;
    me->rewarded_.loading = false;
    me->rewarded_.retryAttempt = 0;
    me->RewardedAdLoaded.Invoke();
  });
  add(sdk->OnRewardedLoadFailed, [self](const std::string& unit, const med::ErrorInfo& error) {
    auto* me = self.get();
    if (!me || unit != me->RewardedAdUnitId()) return;
    me->rewarded_.loading = false;
    engine::Log::Info(AdLogLine("MaxAdManager", "OnRewardedAdLoadFailed", error.message));
    // Never the answer of a show: a show starts only with an ad loaded, and
    // the ad on screen answers from its own reports.
    me->RetryLater(me->rewarded_, &MaxAdManager::LoadRewarded, "rewarded");
  });
  add(sdk->OnRewardedDisplayFailed, [self](const std::string& unit, const med::ErrorInfo& error, const med::AdInfo&) {
    auto* me = self.get();
    if (!me || unit != me->RewardedAdUnitId() || !me->rewardedShowing_) return;
    engine::Log::Warning(AdLogLine("MaxAdManager", "OnRewardedAdDisplayFailed", error.message));
    me->rewardedShowing_ = false;
    me->ReloadAfterShow(&MaxAdManager::LoadRewarded);
    me->Mute(false);  // it may have been displayed (and muted) before failing
    if (auto cb = std::exchange(me->_rewardedAdCallback, nullptr)) cb(RewardedAdResult::FailedToDisplay);
  });
  add(sdk->OnRewardedDisplayed, [self](const std::string& unit, const med::AdInfo&) {
    auto* me = self.get();
    if (me && unit == me->RewardedAdUnitId() && me->rewardedShowing_) me->Mute(true);
  });
  add(sdk->OnRewardedReceivedReward, [self](const std::string& unit, const med::Reward&, const med::AdInfo&) {
    auto* me = self.get();
    if (!me || unit != me->RewardedAdUnitId() || !me->rewardedShowing_) return;
    me->_isRewarded = true;
    if (auto cb = std::exchange(me->_rewardedAdCallback, nullptr)) cb(RewardedAdResult::Rewarded);
  });
  add(sdk->OnRewardedHidden, [self](const std::string& unit, const med::AdInfo&) {
    auto* me = self.get();
    if (!me || unit != me->RewardedAdUnitId() || !me->rewardedShowing_) return;
    me->rewardedShowing_ = false;
    me->ReloadAfterShow(&MaxAdManager::LoadRewarded);
    me->Mute(false);
    if (!me->_isRewarded) {
      if (auto cb = std::exchange(me->_rewardedAdCallback, nullptr)) cb(RewardedAdResult::Cancelled);
    }
  });
  add(sdk->OnRewardedRevenuePaid, [self](const std::string& unit, const med::AdInfo& info) {
    if (auto* me = self.get()) me->AdRevenuePaid.Invoke(unit, info);
  });
}

void MaxAdManager::Mute(bool mute) {
  if (_audioMuteStateSetter) _audioMuteStateSetter(mute);
}

void MaxAdManager::RetryLater(Loader& loader, void (MaxAdManager::*load)(), const char* format) {
  if (loader.retryPending) return;
  ++loader.retryAttempt;
  loader.retryPending = true;
  const float delay = RetryDelaySeconds(loader.retryAttempt);
  engine::Log::Info(AdLogLine("MaxAdManager", "RetryLater",
                              std::string(format) + " load again in " + std::to_string(static_cast<int>(delay)) + " s"));
  const engine::Ref<MaxAdManager> self(this);
  Loader* which = &loader;
  StartCoroutine(CoroutineManager::RunDelayedCoroutine(
      delay,
      [self, which, load] {
        auto* me = self.get();
        if (!me) return;
        which->retryPending = false;
        (me->*load)();
      },
      {}, TimeHelper::UnscaledDeltaTimeFunc()));
}

void MaxAdManager::ReloadAfterShow(void (MaxAdManager::*load)()) {
  const engine::Ref<MaxAdManager> self(this);
  StartCoroutine(CoroutineManager::RunDelayedCoroutine(kReloadAfterShow, [self, load] {
    if (auto* me = self.get()) (me->*load)();
  }));
}

// ---- banner -----------------------------------------------------------------

void MaxAdManager::SetupBanner() {
  med::MediationAdSdk* sdk = Sdk();
  if (!sdk) return;
  const std::string unit = BannerAdUnitId();
  sdk->CreateBanner(unit, _bannerPosition);
  const AdColor c = _bannerBackgroundColor.value_or(AdColor{1, 1, 1, 0});
  sdk->SetBannerBackgroundColor(unit, med::Color{c.r, c.g, c.b, c.a});
  _bannerInitializationState = InitState::Initialized;
  LoadBanner();
  BannerAdInitialized.Invoke();
}

void MaxAdManager::LoadBanner() {
  med::MediationAdSdk* sdk = Sdk();
  if (!sdk || _bannerInitializationState != InitState::Initialized) return;
  if (banner_.loading || banner_.retryPending) return;
  if (mayLoadBanner_ && !mayLoadBanner_()) {
    engine::Log::Info(AdLogLine("MaxAdManager", "LoadBanner", "Banners are off; no new load"));
    return;
  }
  banner_.loading = true;
  sdk->LoadBanner(BannerAdUnitId());
}

bool MaxAdManager::TryShowBanner() {
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info(AdLogLine("MaxAdManager", "TryShowBanner", std::string(ToString(_initializationState)) + "!"));
    return false;
  }
  if (_bannerInitializationState != InitState::Initialized) {
    SetupBanner();
    return false;
  }
  if (!_isBannerAdLoaded) {
    engine::Log::Info("MaxAdManager --> TryShowBanner() --> Not loaded!");
    return false;
  }
  isBannerAdVisible_ = true;
  if (auto* sdk = Sdk()) sdk->ShowBanner(BannerAdUnitId());
  BannerAdShown.Invoke();
  return true;
}

void MaxAdManager::HideBanner() {
  if (auto* sdk = Sdk(); sdk && _bannerInitializationState == InitState::Initialized) sdk->HideBanner(BannerAdUnitId());
  isBannerAdVisible_ = false;
}

void MaxAdManager::DestroyBanner() {
  _isBannerAdLoaded = false;
  banner_.retryAttempt = 0;
  banner_.loading = false;
  isBannerAdVisible_ = false;
  if (auto* sdk = Sdk(); sdk && _bannerInitializationState == InitState::Initialized) {
    sdk->DestroyBanner(BannerAdUnitId());
  }
  _bannerInitializationState = InitState::NotInitialized;
  BannerAdDestroyed.Invoke();
}

// ---- interstitial ---------------------------------------------------------------

void MaxAdManager::SetupInterstitial() {
  if (_interstitialInitializationState == InitState::Initialized) return;
  _interstitialInitializationState = InitState::Initialized;
  LoadInterstitial();
}

void MaxAdManager::LoadInterstitial() {
  med::MediationAdSdk* sdk = Sdk();
  if (!sdk || _interstitialInitializationState != InitState::Initialized) return;
  if (interstitial_.loading || interstitial_.retryPending || interstitialShowing_) return;
  if (sdk->IsInterstitialReady(InterstitialAdUnitId())) return;  // one is held already
  if (mayLoadInterstitial_ && !mayLoadInterstitial_()) {
    engine::Log::Info(AdLogLine("MaxAdManager", "LoadInterstitial", "Interstitials are off; no new load"));
    return;
  }
  interstitial_.loading = true;
  sdk->LoadInterstitial(InterstitialAdUnitId());
}

bool MaxAdManager::IsInterstitialReady() const {
  auto* sdk = Sdk();
  return sdk && _interstitialInitializationState == InitState::Initialized && !interstitialShowing_ &&
         sdk->IsInterstitialReady(InterstitialAdUnitId());
}

void MaxAdManager::ShowInterstitial(std::function<void(bool)> onComplete) {
  auto answer = [&onComplete](bool shown) {
    if (onComplete) onComplete(shown);
  };
  if (_interstitialShown || interstitialShowing_) {
    engine::Log::Info(AdLogLine("MaxAdManager", "ShowInterstitial", "An interstitial is already on screen"));
    answer(false);
    return;
  }
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info("ShowInterstitial() --> Not initialized!");
    answer(false);
    return;
  }
  if (_interstitialInitializationState != InitState::Initialized) {
    SetupInterstitial();
    answer(false);
    return;
  }
  if (IsInterstitialReady()) {
    _interstitialShown = std::move(onComplete);
    if (!_interstitialShown) _interstitialShown = [](bool) {};
    interstitialShowing_ = true;
    Mute(true);
    Sdk()->ShowInterstitial(InterstitialAdUnitId());
    return;
  }
  LoadInterstitial();
  answer(false);
}

// ---- rewarded -----------------------------------------------------------------------

void MaxAdManager::SetupRewarded() {
  if (_rewardedInitializationState == InitState::Initialized) return;
  _rewardedInitializationState = InitState::Initialized;
  LoadRewarded();
}

void MaxAdManager::LoadRewarded() {
  med::MediationAdSdk* sdk = Sdk();
  if (!sdk || _rewardedInitializationState != InitState::Initialized) return;
  if (rewarded_.loading || rewarded_.retryPending || rewardedShowing_) return;
  if (sdk->IsRewardedAdReady(RewardedAdUnitId())) return;
  rewarded_.loading = true;
  sdk->LoadRewardedAd(RewardedAdUnitId());
}

bool MaxAdManager::IsRewardedReady() const {
  auto* sdk = Sdk();
  return sdk && _rewardedInitializationState == InitState::Initialized && !rewardedShowing_ &&
         sdk->IsRewardedAdReady(RewardedAdUnitId());
}

void MaxAdManager::ShowRewardedAd(std::function<void(RewardedAdResult)> rewardedAdCallback) {
  if (!rewardedAdCallback) rewardedAdCallback = [](RewardedAdResult) {};
  if (_rewardedAdCallback || rewardedShowing_) {
    engine::Log::Info(AdLogLine("MaxAdManager", "ShowRewardedAd", "A rewarded ad is already on screen"));
    rewardedAdCallback(RewardedAdResult::NotLoaded);
    return;
  }
  _isRewarded = false;
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info(std::string("ShowRewardedAd() --> ") + ToString(_initializationState) + "!");
    rewardedAdCallback(RewardedAdResult::NotInitialized);
    return;
  }
  if (_rewardedInitializationState != InitState::Initialized) {
    SetupRewarded();
    rewardedAdCallback(RewardedAdResult::NotInitialized);
    return;
  }
  if (IsRewardedReady()) {
    _rewardedAdCallback = std::move(rewardedAdCallback);
    rewardedShowing_ = true;
    Sdk()->ShowRewardedAd(RewardedAdUnitId());
    return;
  }
  rewardedAdCallback(RewardedAdResult::NotLoaded);
  LoadRewarded();
}

void MaxAdManager::ShowMediationDebugger() {
  if (_initializationState == InitState::Initialized) {
    if (auto* sdk = Sdk()) sdk->ShowMediationDebugger();
  }
}

}  // namespace ads
