/*
 * Runs banner, interstitial and rewarded ads through the mediation SDK. Init subscribes to the
 * SDK's reports and starts it; its ready report sets the formats up, and from then on each format
 * goes round from load to show to a delayed reload. Loads and shows only send requests: their
 * outcome comes back through the handlers in Subscribe, which move the FormatLoader and ShowSlot
 * of the format and answer the caller. Each format has its own initialization state beside the one
 * of the SDK, and its load does nothing until that state is Initialized.
 */
#include "ads/MaxAdManager.h"

#include "ads/AdManager.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AdNetworks.h"
#include "util/CoroutineManager.h"

namespace ads {

using engine::Bind;
using orvel::utilities::CoroutineManager;
namespace med = sdk::mediation;

namespace {
constexpr float kFormatSetupDelay = 5.0f;  // game seconds after the SDK is ready

// May be null, so each reader below checks it. The settings are read anew on every call rather
// than cached.
const AdManagerSettings* MaxSettings() { return AdManager::ADManagerSettings(); }
}  // namespace

// Looked up on each use and null when no SDK is installed. The show calls dereference it unchecked
// only after the format's ready check, which already needs it to be there.
med::MediationAdSdk* MaxAdManager::Sdk() const { return sdk::InstalledMediationAdNetwork(); }

std::string MaxAdManager::BannerAdUnitId() const { return MaxSettings() ? MaxSettings()->MaxBannerAdUnitId() : ""; }
std::string MaxAdManager::InterstitialAdUnitId() const {
  return MaxSettings() ? MaxSettings()->MaxInterstitialAdUnitId() : "";
}
std::string MaxAdManager::RewardedAdUnitId() const { return MaxSettings() ? MaxSettings()->MaxRewardedAdUnitId() : ""; }

// A name other than "banner" or "interstitial" gets the rewarded count.
int MaxAdManager::retryAttempt(const char* format) const {
  const std::string f = format;
  if (f == "banner") return banner_.retryAttempt();
  if (f == "interstitial") return interstitial_.retryAttempt();
  return rewarded_.retryAttempt();
}

// The rules are asked at each load, not once, so a changed answer takes effect at the next load.
// An empty function allows loading. Rewarded ads have no such rule.
void MaxAdManager::SetLoadRules(std::function<bool()> mayLoadBanner, std::function<bool()> mayLoadInterstitial) {
  mayLoadBanner_ = std::move(mayLoadBanner);
  mayLoadInterstitial_ = std::move(mayLoadInterstitial);
}

void MaxAdManager::Init(med::BannerPosition bannerPosition, bool initializeBannerView, bool initializeInterstitialAd,
                        std::optional<AdColor> bannerBackgroundColor, MuteSetter audioMuteStateSetter,
                        bool cmpDoNotSell, bool hasUserConsent) {
  if (_initializationState != InitState::NotInitialized) return;
  med::MediationAdSdk* sdk = Sdk();
  // The state stays NotInitialized here, so a later Init can still succeed once an SDK is
  // installed.
  if (!sdk) {
    engine::Log::Warning(AdLogLine("MaxAdManager", "Init", "No mediation SDK is installed; its ads stay off"));
    return;
  }
  _bannerPosition = bannerPosition;
  _bannerBackgroundColor = bannerBackgroundColor;
  _audioMuteStateSetter = std::move(audioMuteStateSetter);
  // Set before the SDK starts, because OnSdkInitialized drops a report that arrives in any other
  // state. The listeners are added before InitializeSdk for the same reason: a report raised
  // during that call still finds them.
  _initializationState = InitState::Initializing;
  Subscribe(*sdk);
  sdk->OnSdkInitialized.AddListener(this, [initializeBannerView, initializeInterstitialAd](MaxAdManager& me) {
    me.OnSdkInitialized(initializeBannerView, initializeInterstitialAd);
  });
  sdk->SetSdkKey(MaxSettings() ? MaxSettings()->MaxSdkKey() : "");
  // Both privacy choices are handed over before InitializeSdk, so the SDK has them when it starts.
  sdk->SetHasUserConsent(hasUserConsent);
  sdk->SetDoNotSell(cmpDoNotSell);
  sdk->SetCreativeDebuggerEnabled(false);
  sdk->InitializeSdk();
}

void MaxAdManager::SetHasUserConsent(bool consent) {
  if (med::MediationAdSdk* sdk = Sdk()) sdk->SetHasUserConsent(consent);
}

// Sets up the banner at once and the other formats after the delay: with both flags true, the
// banner loads at 0 s, interstitial and rewarded at 5 s of game time. Without the interstitial
// flag that format waits for the first ShowInterstitial. A repeated ready report is ignored, as
// the state has moved on.
void MaxAdManager::OnSdkInitialized(bool initializeBannerView, bool initializeInterstitialAd) {
  if (_initializationState != InitState::Initializing) return;
  if (initializeBannerView) SetupBanner();
  if (initializeInterstitialAd) {
    StartCoroutine(CoroutineManager::RunDelayedCoroutine(kFormatSetupDelay, Bind(this, &MaxAdManager::SetupInterstitial)));
  }
  StartCoroutine(CoroutineManager::RunDelayedCoroutine(kFormatSetupDelay, Bind(this, &MaxAdManager::SetupRewarded)));
  _initializationState = InitState::Initialized;
  // Raised after the state is set, so a listener that calls a show method is not refused as not
  // initialized.
  Initialized.Invoke();
}

// Every report handler lives as long as this adapter and first checks that
// the report is about one of its own units.
void MaxAdManager::Subscribe(med::MediationAdSdk& sdk) {
  using Me = MaxAdManager;
  // Revenue goes on without a unit check; the unit id is passed along so the listener can tell the
  // formats apart.
  const auto passOnRevenue = [](Me& me, const std::string& unit, const med::AdInfo& info) {
    me.AdRevenuePaid.Invoke(unit, info);
  };
  // ---- banner ----
  sdk.OnBannerLoaded.AddListener(this, [](Me& me, const std::string& unit, const med::AdInfo&) {
    if (unit != me.BannerAdUnitId()) return;
    me.banner_.Succeeded();
    // Set before the event, so a listener may call TryShowBanner straight away.
    me._isBannerAdLoaded = true;
    me.BannerAdLoaded.Invoke();
  });
  sdk.OnBannerLoadFailed.AddListener(this, [](Me& me, const std::string& unit, const med::ErrorInfo& error) {
    if (unit != me.BannerAdUnitId()) return;
    // The load is ended before the event and the retry queued after it, so listeners do not see a
    // load still in flight. If one of them destroys the banner, the retry later finds the format
    // not initialized and does nothing.
    me.banner_.Abandoned();
    me._isBannerAdLoaded = false;
    engine::Log::Info(AdLogLine("MaxAdManager", "OnBannerAdLoadFailed", error.message));
    me.BannerAdLoadFailed.Invoke();
    me.banner_.RetryLater(me, Bind(&me, &Me::LoadBanner));
  });
  sdk.OnBannerClicked.AddListener(this, [](Me& me, const std::string& unit, const med::AdInfo&) {
    if (unit == me.BannerAdUnitId()) me.BannerAdClicked.Invoke();
  });
  sdk.OnBannerRevenuePaid.AddListener(this, passOnRevenue);
  // ---- interstitial ----
  sdk.OnInterstitialLoaded.AddListener(this, [](Me& me, const std::string& unit, const med::AdInfo&) {
    if (unit == me.InterstitialAdUnitId()) me.interstitial_.Succeeded();
  });
  sdk.OnInterstitialLoadFailed.AddListener(this, [](Me& me, const std::string& unit, const med::ErrorInfo& error) {
    if (unit != me.InterstitialAdUnitId()) return;
    engine::Log::Info(AdLogLine("MaxAdManager", "OnInterstitialLoadFailed", error.message));
    // A failed load is never the answer to an interstitial on screen.
    me.interstitial_.Failed(me, Bind(&me, &Me::LoadInterstitial));
  });
  sdk.OnInterstitialDisplayFailed.AddListener(
      this, [](Me& me, const std::string& unit, const med::ErrorInfo& error, const med::AdInfo&) {
        // Without a show under way the report is dropped, so a late or repeated one cannot
        // schedule a second reload or lift the mute again.
        if (unit != me.InterstitialAdUnitId() || !me.interstitialShow_.showing()) return;
        engine::Log::Warning(AdLogLine("MaxAdManager", "OnInterstitialDisplayFailed", error.message));
        me.EndInterstitial(false);
      });
  sdk.OnInterstitialHidden.AddListener(this, [](Me& me, const std::string& unit, const med::AdInfo&) {
    if (unit == me.InterstitialAdUnitId() && me.interstitialShow_.showing()) me.EndInterstitial(true);
  });
  sdk.OnInterstitialRevenuePaid.AddListener(this, passOnRevenue);
  // ---- rewarded ----
  sdk.OnRewardedLoaded.AddListener(this, [](Me& me, const std::string& unit, const med::AdInfo&) {
    if (unit != me.RewardedAdUnitId()) return;
    me.rewarded_.Succeeded();
    me.RewardedAdLoaded.Invoke();
  });
  sdk.OnRewardedLoadFailed.AddListener(this, [](Me& me, const std::string& unit, const med::ErrorInfo& error) {
    if (unit != me.RewardedAdUnitId()) return;
    engine::Log::Info(AdLogLine("MaxAdManager", "OnRewardedAdLoadFailed", error.message));
    // Never the answer of a show: a show starts only with an ad loaded, and
    // the ad on screen answers from its own reports.
    me.rewarded_.Failed(me, Bind(&me, &Me::LoadRewarded));
  });
  sdk.OnRewardedDisplayFailed.AddListener(
      this, [](Me& me, const std::string& unit, const med::ErrorInfo& error, const med::AdInfo&) {
        if (unit != me.RewardedAdUnitId() || !me.rewardedShow_.showing()) return;
        engine::Log::Warning(AdLogLine("MaxAdManager", "OnRewardedAdDisplayFailed", error.message));
        me.EndRewarded();  // it may have been displayed (and muted) before failing
        me.rewardedShow_.Answer(RewardedAdResult::FailedToDisplay);
      });
  // Rewarded ads mute the game on this report, whereas ShowInterstitial mutes before it calls the
  // SDK.
  sdk.OnRewardedDisplayed.AddListener(this, [](Me& me, const std::string& unit, const med::AdInfo&) {
    if (unit == me.RewardedAdUnitId() && me.rewardedShow_.showing()) me.Mute(true);
  });
  sdk.OnRewardedReceivedReward.AddListener(
      this, [](Me& me, const std::string& unit, const med::Reward&, const med::AdInfo&) {
        if (unit != me.RewardedAdUnitId() || !me.rewardedShow_.showing()) return;
        // Answers while the ad is still on screen. The slot stays busy through showing() until the
        // ad is hidden, so no second show can start in between.
        me._isRewarded = true;
        me.rewardedShow_.Answer(RewardedAdResult::Rewarded);
      });
  sdk.OnRewardedHidden.AddListener(this, [](Me& me, const std::string& unit, const med::AdInfo&) {
    if (unit != me.RewardedAdUnitId() || !me.rewardedShow_.showing()) return;
    me.EndRewarded();
    // Reward then hidden gives Rewarded from the earlier report and nothing more here; hidden with
    // no reward before it gives Cancelled.
    if (!me._isRewarded) me.rewardedShow_.Answer(RewardedAdResult::Cancelled);
  });
  sdk.OnRewardedRevenuePaid.AddListener(this, passOnRevenue);
}

// The one way out of an interstitial show, closed or failed. The answer comes last: by then the
// slot is free and the sound is back, so the callback may ask for another show. If it starts a
// load itself, the delayed reload finds the loader busy or an ad held and returns.
void MaxAdManager::EndInterstitial(bool shown) {
  interstitialShow_.End();
  FormatLoader::ReloadAfterShow(*this, Bind(this, &MaxAdManager::LoadInterstitial));
  Mute(false);
  interstitialShow_.Answer(shown);
}

// Does not answer, unlike EndInterstitial, because the result depends on the report and may have
// been given with the reward already. Callers answer after it.
void MaxAdManager::EndRewarded() {
  rewardedShow_.End();
  FormatLoader::ReloadAfterShow(*this, Bind(this, &MaxAdManager::LoadRewarded));
  Mute(false);
}

void MaxAdManager::Mute(bool mute) {
  if (_audioMuteStateSetter) _audioMuteStateSetter(mute);
}

// ---- banner -----------------------------------------------------------------

void MaxAdManager::SetupBanner() {
  med::MediationAdSdk* sdk = Sdk();
  if (!sdk) return;
  const std::string unit = BannerAdUnitId();
  sdk->CreateBanner(unit, _bannerPosition);
  const AdColor c = _bannerBackgroundColor.value_or(AdColor{1, 1, 1, 0});
  sdk->SetBannerBackgroundColor(unit, med::Color{c.r, c.g, c.b, c.a});
  // Must precede LoadBanner, which returns at once for a format that is not initialized.
  // BannerAdInitialized is raised even when the load rule holds the load back.
  _bannerInitializationState = InitState::Initialized;
  LoadBanner();
  BannerAdInitialized.Invoke();
}

void MaxAdManager::LoadBanner() {
  med::MediationAdSdk* sdk = Sdk();
  if (!sdk || _bannerInitializationState != InitState::Initialized) return;
  if (banner_.busy()) return;
  // A refusal here queues no retry; the next load needs a new call.
  if (mayLoadBanner_ && !mayLoadBanner_()) {
    engine::Log::Info(AdLogLine("MaxAdManager", "LoadBanner", "Banners are off; no new load"));
    return;
  }
  banner_.Started();
  sdk->LoadBanner(BannerAdUnitId());
}

// Answers whether the banner was shown now. A banner that was never set up or has been destroyed
// is set up by this call, which still returns false because its load has only been requested; the
// caller has to ask again, for instance on BannerAdLoaded.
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

// The loaded mark stays, so TryShowBanner can bring the same banner back without a new load.
void MaxAdManager::HideBanner() {
  if (auto* sdk = Sdk(); sdk && _bannerInitializationState == InitState::Initialized) sdk->HideBanner(BannerAdUnitId());
  isBannerAdVisible_ = false;
}

void MaxAdManager::DestroyBanner() {
  _isBannerAdLoaded = false;
  // A retry already waiting is not cancelled. It ends in LoadBanner, which does nothing unless the
  // banner has been set up again by then.
  banner_.Forget();
  isBannerAdVisible_ = false;
  // The state is reset only after this check, which reads it to skip the SDK call for a banner
  // that was never created.
  if (auto* sdk = Sdk(); sdk && _bannerInitializationState == InitState::Initialized) {
    sdk->DestroyBanner(BannerAdUnitId());
  }
  _bannerInitializationState = InitState::NotInitialized;
  BannerAdDestroyed.Invoke();
}

// ---- interstitial ---------------------------------------------------------------

void MaxAdManager::SetupInterstitial() {
  // Reached from the delayed routine or from an early ShowInterstitial, whichever is first; the
  // second one stops here.
  if (_interstitialInitializationState == InitState::Initialized) return;
  _interstitialInitializationState = InitState::Initialized;
  LoadInterstitial();
}

void MaxAdManager::LoadInterstitial() {
  med::MediationAdSdk* sdk = Sdk();
  if (!sdk || _interstitialInitializationState != InitState::Initialized) return;
  // The loader covers a load or a waiting retry, the slot an ad on screen. Loading resumes through
  // the reload that EndInterstitial schedules.
  if (interstitial_.busy() || interstitialShow_.showing()) return;
  if (sdk->IsInterstitialReady(InterstitialAdUnitId())) return;  // one is held already
  if (mayLoadInterstitial_ && !mayLoadInterstitial_()) {
    engine::Log::Info(AdLogLine("MaxAdManager", "LoadInterstitial", "Interstitials are off; no new load"));
    return;
  }
  interstitial_.Started();
  sdk->LoadInterstitial(InterstitialAdUnitId());
}

bool MaxAdManager::IsInterstitialReady() const {
  auto* sdk = Sdk();
  return sdk && _interstitialInitializationState == InitState::Initialized && !interstitialShow_.showing() &&
         sdk->IsInterstitialReady(InterstitialAdUnitId());
}

void MaxAdManager::ShowInterstitial(std::function<void(bool)> onComplete) {
  const bool formatReady = _interstitialInitializationState == InitState::Initialized;
  // Runs when no ad is held: a format not yet set up is set up first, which also loads it.
  const auto load = [this, formatReady] {
    if (formatReady) LoadInterstitial();
    else SetupInterstitial();
  };
  if (!MayShowInterstitial("MaxAdManager", interstitialShow_, _initializationState == InitState::Initialized,
                           IsInterstitialReady(), onComplete, load)) {
    return;
  }
  // The slot is opened before the SDK call, since the report handlers ignore an ad that is not
  // marked as showing, even if they run during that call.
  interstitialShow_.Begin(std::move(onComplete));
  Mute(true);
  Sdk()->ShowInterstitial(InterstitialAdUnitId());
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
  if (rewarded_.busy() || rewardedShow_.showing()) return;
  if (sdk->IsRewardedAdReady(RewardedAdUnitId())) return;
  rewarded_.Started();
  sdk->LoadRewardedAd(RewardedAdUnitId());
}

bool MaxAdManager::IsRewardedReady() const {
  auto* sdk = Sdk();
  return sdk && _rewardedInitializationState == InitState::Initialized && !rewardedShow_.showing() &&
         sdk->IsRewardedAdReady(RewardedAdUnitId());
}

// Calls back once per request, at once with NotLoaded or NotInitialized when nothing can be shown,
// otherwise from the SDK's reports. An empty callback is replaced first, so the paths below can
// call it unchecked.
void MaxAdManager::ShowRewardedAd(std::function<void(RewardedAdResult)> rewardedAdCallback) {
  if (!rewardedAdCallback) rewardedAdCallback = [](RewardedAdResult) {};
  if (rewardedShow_.busy()) {
    engine::Log::Info(AdLogLine("MaxAdManager", "ShowRewardedAd", "A rewarded ad is already on screen"));
    rewardedAdCallback(RewardedAdResult::NotLoaded);
    return;
  }
  // Reset only once no show is under way, because the hidden report of a running show still reads
  // it.
  _isRewarded = false;
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info(std::string("ShowRewardedAd() --> ") + ToString(_initializationState) + "!");
    rewardedAdCallback(RewardedAdResult::NotInitialized);
    return;
  }
  if (_rewardedInitializationState != InitState::Initialized) {
    // Starts the format early, inside the setup delay; this request is refused all the same, as
    // its ad is not loaded yet.
    SetupRewarded();
    rewardedAdCallback(RewardedAdResult::NotInitialized);
    return;
  }
  if (IsRewardedReady()) {
    rewardedShow_.Begin(std::move(rewardedAdCallback));
    Sdk()->ShowRewardedAd(RewardedAdUnitId());
    return;
  }
  rewardedAdCallback(RewardedAdResult::NotLoaded);
  // Asked for after the answer, so the next request may find an ad. It does nothing while a load
  // or a retry is pending.
  LoadRewarded();
}

void MaxAdManager::ShowMediationDebugger() {
  if (_initializationState == InitState::Initialized) {
    if (auto* sdk = Sdk()) sdk->ShowMediationDebugger();
  }
}

}  // namespace ads
