/*
 * Sits between the game and the ad facade: it waits for consent, hands the facade the game's rules
 * as callbacks, and tracks the one full-screen request that may be pending. Start subscribes to
 * the purchase event and asks the consent step; its answer leads, after a delay, to StartAds,
 * which sets up the facade and, once AdMob reports ready, the app-open ads. The public operations
 * are static and forward to the facade, falling back to a plain answer when there is none. The
 * pending flag and the app-open watching flag are process-wide, are set and cleared together, and
 * must be reset for a new run.
 */
#include "ads/MyAdManager.h"

#include "ads/AdManager.h"
#include "ads/AdMobManager.h"
#include "ads/AppOpenAdManager.h"
#include "ads/ConsentStep.h"
#include "ads/MaxAdManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"
#include "util/CoroutineManager.h"

namespace ads {

MyAdManager* MyAdManager::instance = nullptr;

namespace {
using economy::FirebaseRemoteConfigController;
using economy::RemoteConfigController;
using progress::StaticGameDataController;

// Kept as one struct so that a new run can reset it whole by assigning a fresh value.
struct Counters {
  bool adsStarted = false;
  // A full-screen request of the game is waiting for its answer.
  bool requestPending = false;
};
Counters& C() {
  static Counters c;
  return c;
}
// Decides which component is the real one: Awake and OnDestroy compare themselves with it, so a
// duplicate never takes over or clears the shared state.
engine::Ref<MyAdManager> g_registered;
// The id is only meaningful for the controller it came from, so both are kept and OnDestroy
// unsubscribes from that controller, not from whichever is current by then.
std::uint64_t g_adsRemovedHandler = 0;
engine::Ref<progress::GameDataController> g_adsRemovedSource;

// The value itself carries nothing; initialising it registers the reset handler without any
// explicit call.
const bool g_adPolicyReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::AdPolicy, [] {
    MyAdManager::instance = nullptr;
    g_registered = nullptr;
    g_adsRemovedSource = nullptr;
    MyAdManager::ResetCounters();
  });
  return true;
}();

// Runs before the caller's own callback, so listeners hear of an answer before the game acts on
// it.
void Count(const std::string& key) { MyAdManager::RequestAnswered().Invoke(key); }
}  // namespace

void MyAdManager::ResetCounters() {
  // A request cut off by a restart would otherwise leave requestPending set, and every later
  // full-screen request would be refused.
  C() = Counters{};
  AppOpenAdManager::IsWatchingAds = false;
}
engine::Event<>& MyAdManager::BannerRequested() {
  static engine::Event<> event;
  return event;
}
engine::Event<const std::string&>& MyAdManager::RequestAnswered() {
  static engine::Event<const std::string&> event;
  return event;
}
bool MyAdManager::adsStarted() { return C().adsStarted; }

void MyAdManager::Awake() {
  // A second component removes its whole game object and returns before it touches instance or the
  // registration.
  if (g_registered.get() && g_registered.get() != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  g_registered = engine::Ref<MyAdManager>(this);
  gameObject().DontDestroyOnLoad();
}

void MyAdManager::OnDestroy() {
  // A destroyed duplicate stops here; going on would unregister the component still in use.
  if (g_registered.get() != this) return;
  if (auto* data = g_adsRemovedSource.get()) data->AdsRemoved.RemoveListener(g_adsRemovedHandler);
  g_adsRemovedSource = nullptr;
  instance = nullptr;
  g_registered = nullptr;
}

void MyAdManager::Start() {
  engine::Log::Info("MyAdManager Started...");
  // Removing ads by purchase takes the banner away at once.
  if (auto* data = progress::GameDataController::instance) {
    g_adsRemovedSource = engine::Ref<progress::GameDataController>(data);
    g_adsRemovedHandler = data->AdsRemoved.AddListener([] { MyAdManager::HideBanner(); });
  }
  InstalledConsentStep().Init(engine::Bind(this, [](MyAdManager& me) {
    if (C().adsStarted) return;  // the consent step calls back at most once
    me.StartCoroutine(orvel::utilities::CoroutineManager::RunDelayedCoroutine(
        me.startDelaySeconds, engine::Bind(&me, &MyAdManager::StartAds)));
  }));
}

void MyAdManager::StartAds() {
  // Checked again because the flag is set only here, after the delay: two consent answers within
  // that delay would both pass the check in Start.
  if (C().adsStarted) return;
  C().adsStarted = true;
  const ConsentStep& consent = InstalledConsentStep();
  AdManager* facade = AdManager::Instance();
  if (!facade) {
    engine::Log::Error("MyAdManager --> StartAds() --> no scene to hold the ads");
    return;
  }
  // A copy, so the callbacks below don't reach back into this component; a setter assigned later
  // is not picked up by them.
  auto mute = audioMuteStateSetter;
  // The rules go in as functions, not as results, so a purchase or a newly reached level counts
  // the next time one is called.
  facade->Init(adManagerSettings, BannerPosition::BottomCenter, AdColor{1, 1, 1, 0}, &BannerRule, &BannerRule,
               &InterstitialRule, &InterstitialRule, &GetInterstitialCap,
               [mute](bool muted) {
                 if (mute) mute(muted);
               },
               consent.IsDoNotSell(), consent.HasUserConsent());
  // App-open ads are set up from this event, so their Init does not run before AdMob has reported
  // itself initialized.
  facade->AdMobInitialized.AddListener([mute] {
    AppOpenAdRules rules;
    rules.mayShowAtAll = [] {
      return FirebaseRemoteConfigController::app_open_ads_enabled && !StaticGameDataController::IsAdsRemoved();
    };
    rules.mayShowOnColdStart = [] {
      // A player whose highest index is still 0 gets no ad on a cold start, whatever the remote
      // switch says.
      return StaticGameDataController::highestPuzzleIndex() != 0 &&
             FirebaseRemoteConfigController::app_open_ad_on_start_enabled;
    };
    rules.mayShowOnResume = [] { return FirebaseRemoteConfigController::app_open_ad_on_resume_enabled; };
    rules.coldStartIntervalHours = [] { return FirebaseRemoteConfigController::app_open_ad_on_start_show_interval_in_hours; };
    rules.resumeIntervalSeconds = [] {
      return FirebaseRemoteConfigController::app_open_ad_on_resume_show_interval_in_seconds;
    };
    rules.safeExitIntervalSeconds = [] { return FirebaseRemoteConfigController::app_open_ad_safe_exit_interval_in_seconds; };
    // Either network may be absent, so each pointer is tested; without a facade nothing can be
    // covering the screen.
    rules.fullScreenAdOnScreen = [] {
      const AdManager* ads = AdManager::Existing();
      if (!ads) return false;
      const MaxAdManager* mediation = ads->maxAdManager();
      const AdMobManager* first = ads->adMobManager();
      return (mediation && mediation->isShowingFullScreen()) || (first && first->isShowingFullScreen());
    };
    rules.sendAnalyticsEvent = [](const std::string& name) { RemoteConfigController::SendFirebaseData(name); };
    rules.coverGame = [mute](bool covered) {
      if (mute) mute(covered);
    };
    AppOpenAdManager::Init(std::move(rules));
  });
  // Coming back from a banner's click-through shows no app-open ad.
  facade->BannerAdClicked.AddListener([] { AppOpenAdManager::SetSafeExit(0.1f); });
}

// ---- rules ------------------------------------------------------------------------------

bool MyAdManager::BannerRule() {
  // The threshold itself is excluded: with banner_ads_begin at 5, index 5 gives no banner and
  // index 6 does.
  return !StaticGameDataController::IsAdsRemoved() && !StaticGameDataController::IsPlayPassActive &&
         StaticGameDataController::highestPuzzleIndex() > RemoteConfigController::banner_ads_begin;
}

bool MyAdManager::InterstitialRule() {
  // Here the threshold is included, unlike in BannerRule: with a start level of 5, index 5 already
  // allows interstitials.
  return !StaticGameDataController::IsAdsRemoved() && !StaticGameDataController::IsPlayPassActive &&
         StaticGameDataController::highestPuzzleIndex() >= FirebaseRemoteConfigController::InterstitialStartLevel();
}

int MyAdManager::GetInterstitialCap() { return FirebaseRemoteConfigController::InterstitialCapInSeconds(); }

// ---- operations ---------------------------------------------------------------------------

void MyAdManager::ShowBanner() {
  // Raised before the facade is looked up, so it counts requests, not banners that really appear.
  BannerRequested().Invoke();
  if (auto* facade = AdManager::Instance()) facade->ShowBanner();
}

void MyAdManager::HideBanner() {
  if (auto* facade = AdManager::Existing()) facade->HideBanner();
}

void MyAdManager::DestroyBanner() {
  if (auto* facade = AdManager::Existing()) facade->DestroyBanner();
}

bool MyAdManager::IsRewardedAdReady() {
  auto* facade = AdManager::Existing();
  return facade && facade->IsRewardedAdReady();
}

bool MyAdManager::IsInterstitialAdReady() {
  auto* facade = AdManager::Existing();
  return facade && facade->IsInterstitialAdReady();
}

bool MyAdManager::IsBannerViewVisible() {
  auto* facade = AdManager::Existing();
  return facade && facade->IsBannerViewVisible();
}

bool MyAdManager::ShouldDisplayBannerView() {
  auto* facade = AdManager::Existing();
  return facade && facade->ShouldDisplayBannerView();
}

bool MyAdManager::IsWatchingAds() { return AppOpenAdManager::IsWatchingAds; }

void MyAdManager::ShowInterstitial(const std::function<void(bool)>& onComplete) {
  if (C().requestPending) {
    // A second request while one is on its way: answered at once, and the
    // running ad keeps its watching flag.
    Count("interstitial:false");
    if (onComplete) onComplete(false);
    return;
  }
  AdManager* facade = AdManager::Existing();
  if (!facade) {
    Count("interstitial:false");
    if (onComplete) onComplete(false);
    return;
  }
  // Both flags are set before the facade is called, since an answer given within that call would
  // otherwise be overwritten and leave them set.
  C().requestPending = true;
  AppOpenAdManager::IsWatchingAds = true;
  facade->ShowInterstitial([onComplete](bool shown) {
    // The flags are cleared before onComplete runs, so the callback may itself request the next ad
    // without being refused as a second request.
    AppOpenAdManager::IsWatchingAds = false;
    C().requestPending = false;
    Count(shown ? "interstitial:true" : "interstitial:false");
    if (onComplete) onComplete(shown);
  });
}

void MyAdManager::ShowRewardedAd(std::function<void(RewardedAdResult)> onComplete) {
  // The flag is shared by both formats: while an interstitial is pending, a rewarded request gets
  // NotLoaded at once, and the running ad's flags stay untouched.
  if (C().requestPending) {
    Count(std::string("rewarded:") + ToString(RewardedAdResult::NotLoaded));
    if (onComplete) onComplete(RewardedAdResult::NotLoaded);
    return;
  }
  AdManager* facade = AdManager::Existing();
  // Stricter than the interstitial path: a facade that exists but is not initialized is answered
  // here too, with its own result.
  if (!facade || !facade->initialized()) {
    Count(std::string("rewarded:") + ToString(RewardedAdResult::NotInitialized));
    if (onComplete) onComplete(RewardedAdResult::NotInitialized);
    return;
  }
  C().requestPending = true;
  AppOpenAdManager::IsWatchingAds = true;
  facade->ShowRewardedAd([onComplete = std::move(onComplete)](RewardedAdResult result) {
    AppOpenAdManager::IsWatchingAds = false;
    C().requestPending = false;
    Count(std::string("rewarded:") + ToString(result));
    if (onComplete) onComplete(result);
  });
}

// The policy's own request (watching flag, answer count) is awaited the way
// the facade's awaitable form awaits the facade.
engine::Routine MyAdManager::ShowInterstitialAsync(std::function<void(bool)> onComplete,
                                                   std::shared_ptr<AdAnswer<bool>> answer) {
  // Goes through the static ShowInterstitial rather than straight to the facade, so a refused
  // request also ends the wait, with false.
  return AwaitAdAnswer<bool>([](std::function<void(bool)> done) { ShowInterstitial(done); }, std::move(answer),
                             std::move(onComplete));
}

engine::Routine MyAdManager::ShowRewardedAdAsync(std::function<void(RewardedAdResult)> onComplete,
                                                 std::shared_ptr<AdAnswer<RewardedAdResult>> answer) {
  return AwaitAdAnswer<RewardedAdResult>(
      [](std::function<void(RewardedAdResult)> done) { ShowRewardedAd(std::move(done)); }, std::move(answer),
      std::move(onComplete));
}

engine::Event<>::Id MyAdManager::AddRewardedAdLoadedHandler(std::function<void()> handler) {
  AdManager* facade = AdManager::Instance();
  // Returns 0 when there is no facade, in which case the handler was not added anywhere.
  return facade ? facade->RewardedAdLoaded.AddListener(std::move(handler)) : 0;
}

void MyAdManager::RemoveRewardedAdLoadedHandler(engine::Event<>::Id id) {
  if (auto* facade = AdManager::Existing()) facade->RewardedAdLoaded.RemoveListener(id);
}

}  // namespace ads
