/*
 * Routes the game's banner, interstitial and rewarded requests to two network adapters and brings
 * their answers back as one answer per request. Awake puts the adapters on the facade's object;
 * Init stores the rules, listens to the adapters and then starts them. A full-screen request sets
 * a shared pending flag and parks the caller's callback in a member until an adapter answers, with
 * the first network asked after the mediation network. A banner works by a standing wish instead:
 * if nothing is loaded when it is asked for, the adapters' later load reports put it on screen.
 */
#include "ads/AdManager.h"

#include <charconv>
#include <utility>

#include "ads/AdMobManager.h"
#include "ads/MaxAdManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

namespace ads {

namespace {
// Filled by Awake and not by Instance, so a facade component added to an object in some other way
// takes this place as well.
engine::Ref<AdManager> g_instance;
// Outlives the facade object: OnDestroy leaves it alone, and only Init or a new run changes it.
std::optional<AdManagerSettings> g_settings;
// Kept outside the facade so that it can be set before one exists. The new-run hook below leaves
// it in place.
AdManager::AnalyticsSender g_analytics;

// A restarted engine starts without a facade and without settings.
const bool g_adFacadeReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::AdFacade, [] {
    g_instance = nullptr;
    g_settings.reset();
  });
  return true;
}();

// Real time, so the interval between interstitials also runs while the game's own time is paused
// or scaled.
float Now() { return engine::Time::realtimeSinceStartup(); }
}  // namespace

AdManager* AdManager::Existing() { return g_instance.get(); }

// The result is read back from g_instance, which Awake fills, so this relies on Awake having run
// by the time AddComponent returns.
AdManager* AdManager::Instance() {
  if (auto* existing = g_instance.get()) return existing;
  engine::GameObject& holder = engine::Engine::Get().scene().CreateRoot("AdManager");
  holder.AddComponent<AdManager>();
  return g_instance.get();
}

// The pointer aims into g_settings, so it must not be held across a new run, which empties it.
const AdManagerSettings* AdManager::ADManagerSettings() { return g_settings ? &*g_settings : nullptr; }

void AdManager::SetAnalyticsSender(AnalyticsSender sender) { g_analytics = std::move(sender); }

void AdManager::Awake() {
  // The first facade wins: a second one leaves before it adds adapters, so its adapter pointers
  // stay null.
  if (g_instance.get() && g_instance.get() != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  // Published before the adapters are added, so that code in their start-up which asks for the
  // facade finds this one instead of making another.
  g_instance = engine::Ref<AdManager>(this);
  gameObject().DontDestroyOnLoad();
  // Both adapters are components of this same object; the facade only borrows the pointers and
  // never deletes them.
  _maxAdManager = &gameObject().AddComponent<MaxAdManager>();
  _adMobManager = &gameObject().AddComponent<AdMobManager>();
}

void AdManager::OnDestroy() {
  // The test keeps a duplicate that is being destroyed from clearing the reference to the live
  // facade.
  if (g_instance.get() == this) g_instance = nullptr;
  // The adapters go with this object and will not report again: a request
  // still waiting is answered on the next frame (an engine reset drops that
  // answer with the rest of the old run).
  auto interstitial = std::exchange(interstitialAnswer_, nullptr);
  auto rewarded = std::exchange(rewardedAnswer_, nullptr);
  if (interstitial || rewarded) {
    // The lambda owns the callbacks and does not capture `this`, so it can run after the object is
    // gone.
    engine::Engine::Get().Post([interstitial, rewarded] {
      if (interstitial) interstitial(false);
      if (rewarded) rewarded(RewardedAdResult::FailedToDisplay);
    });
  }
}

bool AdManager::fullScreenPending() const { return fullScreenPending_ || AdOnScreen(); }

// The null tests cover a facade whose Awake added no adapters.
bool AdManager::AdOnScreen() const {
  return (_maxAdManager && _maxAdManager->isShowingFullScreen()) ||
         (_adMobManager && _adMobManager->isShowingFullScreen());
}

// The order matters. The interval is stamped and InterstitialAdClosed raised while the request
// still counts as pending; then the flag is cleared, and the callback is taken out of the member
// before it runs. So the callback may start the next ad at once: its request is not refused by the
// old flag, and its own callback is not overwritten.
void AdManager::AnswerInterstitial(bool shown) {
  if (shown) NoteInterstitialShown();
  fullScreenPending_ = false;
  if (auto answer = std::exchange(interstitialAnswer_, nullptr)) answer(shown);
}

// The same order as for an interstitial, but no time is stamped: a rewarded ad does not delay the
// next interstitial.
void AdManager::AnswerRewarded(RewardedAdResult result) {
  fullScreenPending_ = false;
  if (auto answer = std::exchange(rewardedAnswer_, nullptr)) answer(result);
}

sdk::mediation::BannerPosition AdManager::MaxPosition(BannerPosition position) {
  using M = sdk::mediation::BannerPosition;
  static const std::map<BannerPosition, M> _maxBannerPositions = {
      {BannerPosition::TopLeft, M::TopLeft},         {BannerPosition::TopCenter, M::TopCenter},
      {BannerPosition::TopRight, M::TopRight},       {BannerPosition::Centered, M::Centered},
      {BannerPosition::CenterLeft, M::CenterLeft},   {BannerPosition::CenterRight, M::CenterRight},
      {BannerPosition::BottomLeft, M::BottomLeft},   {BannerPosition::BottomCenter, M::BottomCenter},
      {BannerPosition::BottomRight, M::BottomRight}};
  auto it = _maxBannerPositions.find(position);
  // A position that is not in the map falls back to bottom centre, as it does for the other
  // network.
  return it == _maxBannerPositions.end() ? M::BottomCenter : it->second;
}

sdk::firstnet::AdPosition AdManager::AdMobPosition(BannerPosition position) {
  using A = sdk::firstnet::AdPosition;
  // The first network has no left or right centre: both use its centre.
  static const std::map<BannerPosition, A> _adMobBannerPosition = {
      {BannerPosition::TopLeft, A::TopLeft},       {BannerPosition::TopCenter, A::Top},
      {BannerPosition::TopRight, A::TopRight},     {BannerPosition::Centered, A::Center},
      {BannerPosition::CenterLeft, A::Center},     {BannerPosition::CenterRight, A::Center},
      {BannerPosition::BottomLeft, A::BottomLeft}, {BannerPosition::BottomCenter, A::Bottom},
      {BannerPosition::BottomRight, A::BottomRight}};
  auto it = _adMobBannerPosition.find(position);
  return it == _adMobBannerPosition.end() ? A::Bottom : it->second;
}

// The steps depend on their order: the rules are stored before they are first asked, the listeners
// are attached before either network starts so that no report is missed, and a banner wish from
// before Init is replayed last.
void AdManager::Init(const AdManagerSettings& adManagerSettings, BannerPosition bannerPosition,
                     std::optional<AdColor> bannerBackgroundColor, BoolGetter shouldLoadBannerViewGetter,
                     BoolGetter shouldShowBannerViewGetter, BoolGetter shouldLoadInterstitialGetter,
                     BoolGetter shouldShowInterstitialGetter, IntGetter interstitialShowIntervalGetter,
                     MuteSetter audioMuteStateSetter, bool cmpDoNotSell, bool cmpHasUserConsent) {
  if (initCalled_) {
    engine::Log::Warning(AdLogLine("AdManager", "Init", "Already initialised; the second call is ignored"));
    return;
  }
  // Set before the game's getters run, so that an Init call made from inside one of them is
  // refused.
  initCalled_ = true;
  // 1. Settings and the game's rules.
  g_settings = adManagerSettings;
  _shouldLoadBannerViewGetter = std::move(shouldLoadBannerViewGetter);
  _shouldShowBannerViewGetter = std::move(shouldShowBannerViewGetter);
  _shouldLoadInterstitialGetter = std::move(shouldLoadInterstitialGetter);
  _shouldShowInterstitialGetter = std::move(shouldShowInterstitialGetter);
  _interstitialShowIntervalGetter = std::move(interstitialShowIntervalGetter);
  // 2. What to load at once.
  const bool loadBanner = _shouldLoadBannerViewGetter ? _shouldLoadBannerViewGetter() : true;
  // These two answers decide the first loads only, and a missing getter counts as yes. Later loads
  // ask the getters again through the load rules below.
  const bool loadInterstitial = _shouldLoadInterstitialGetter ? _shouldLoadInterstitialGetter() : true;

  // 3. The adapters' reports; every listener goes with this facade.
  using Me = AdManager;
  // Init dereferences both adapters, so Awake must have completed on this facade first.
  MaxAdManager& max = *_maxAdManager;
  AdMobManager& adMob = *_adMobManager;
  // Turns a pointer to one of the facade's events into a listener that raises it, for adapter
  // events that are passed on as they are.
  const auto raise = [](engine::Event<> Me::*event) { return [event](Me& me) { (me.*event).Invoke(); }; };
  max.Initialized.AddListener(this, raise(&Me::MaxAdInitialized));
  adMob.Initialized.AddListener(this, raise(&Me::AdMobInitialized));
  max.AdRevenuePaid.AddListener(this, &Me::OnMaxAdRevenuePaid);
  max.BannerAdLoaded.AddListener(this, &Me::OnMaxBannerLoaded);
  adMob.BannerViewLoaded.AddListener(this, &Me::OnAdMobBannerLoaded);
  max.BannerAdLoadFailed.AddListener(this, [](Me& me) {
    me.AnyBannerAdLoadFailed.Invoke();
    me.MaxBannerAdLoadFailed.Invoke();
  });
  adMob.BannerViewLoadFailed.AddListener(this, [](Me& me) {
    me.AnyBannerAdLoadFailed.Invoke();
    me.AdMobBannerAdLoadFailed.Invoke();
  });
  // Two banners must not lie over each other: the first network's view is hidden before the game
  // hears that the mediation banner is up.
  max.BannerAdShown.AddListener(this, [](Me& me) {
    if (me._adMobManager->HasBannerView()) me._adMobManager->HideBannerView();
    me.BannerAdShown.Invoke();
  });
  adMob.BannerViewShown.AddListener(this, raise(&Me::BannerAdShown));
  max.BannerAdClicked.AddListener(this, raise(&Me::BannerAdClicked));
  adMob.BannerViewClicked.AddListener(this, raise(&Me::BannerAdClicked));
  max.RewardedAdLoaded.AddListener(this, raise(&Me::RewardedAdLoaded));
  adMob.RewardedAdLoaded.AddListener(this, raise(&Me::RewardedAdLoaded));

  // Retries and reloads of banners and interstitials follow the game's load
  // rules, so they stop when ads are removed; rewarded ads always go on.
  auto mayLoadBanner = engine::BindOr(
      this, [](Me& me) { return !me._shouldLoadBannerViewGetter || me._shouldLoadBannerViewGetter(); }, true);
  auto mayLoadInterstitial = engine::BindOr(
      this, [](Me& me) { return !me._shouldLoadInterstitialGetter || me._shouldLoadInterstitialGetter(); }, true);
  // Handed over before the adapters are started, because their first loads may already ask these
  // rules.
  max.SetLoadRules(mayLoadBanner, mayLoadInterstitial);
  adMob.SetLoadRules(mayLoadBanner, mayLoadInterstitial);
  // Given as a copy, since the same setter is moved into the mediation adapter further down.
  adMob.SetMuteSetter(audioMuteStateSetter);

  // 4. and 5. Start both networks.
  const bool backFill = adManagerSettings.IsAdMobInterstitialBackFillUse();
  // The first network loads an interstitial in advance only when it may be used: with
  // loadInterstitial true and back-fill off, it is told false.
  adMob.Init(AdMobPosition(bannerPosition), loadBanner, loadInterstitial && backFill);
  max.Init(MaxPosition(bannerPosition), loadBanner, loadInterstitial, bannerBackgroundColor,
           std::move(audioMuteStateSetter), cmpDoNotSell, cmpHasUserConsent);
  // The wish is cleared before it is replayed. If neither network has a banner yet, ShowBanner
  // leaves the display flag set and the first suitable load report shows one.
  if (std::exchange(bannerWantedBeforeInit_, false)) ShowBanner();
}

// With an interval of 30 and a last show at 100, a call at 129.5 is refused (29.5 have passed) and
// one at 130 is allowed. An interval of 0 switches the limit off.
bool AdManager::IntervalAllows(int intervalSeconds, float lastShown, float now) {
  if (intervalSeconds == 0 || lastShown == 0) return true;
  return now - lastShown >= static_cast<float>(intervalSeconds);
}

bool AdManager::ShouldShowInterstitial() const {
  // The load rule is asked as well as the show rule, so an interstitial loaded before ads were
  // switched off is not shown afterwards.
  if (_shouldLoadInterstitialGetter && !_shouldLoadInterstitialGetter()) return false;
  if (_shouldShowInterstitialGetter && !_shouldShowInterstitialGetter()) return false;
  if (!_interstitialShowIntervalGetter) return true;
  return IntervalAllows(_interstitialShowIntervalGetter(), _lastInterstitialShownTime, Now());
}

// Covers settings, rules and stock, but not the pending flag: ShowInterstitial can still answer
// false after a true from here, for instance while a rewarded request is waiting.
bool AdManager::IsInterstitialAdReady() const {
  const AdManagerSettings* settings = ADManagerSettings();
  if (!settings || !ShouldShowInterstitial()) return false;
  if (_maxAdManager->IsInterstitialReady()) return true;
  return settings->IsAdMobInterstitialBackFillUse() && _adMobManager->IsInterstitialReady();
}

// Neither the game's load and show rules nor the interval apply to rewarded ads.
bool AdManager::IsRewardedAdReady() const {
  if (!ADManagerSettings()) return false;
  return _maxAdManager->IsRewardedReady() || _adMobManager->IsRewardedAdReady();
}

// Called when the closing answer arrives, so the interval runs from the end of one interstitial
// and not from its start.
void AdManager::NoteInterstitialShown() {
  // Every interstitial that was on screen starts the interval, the first
  // network's back-fill ones too.
  _lastInterstitialShownTime = Now();
  if (_lastInterstitialShownTime == 0) _lastInterstitialShownTime = 1e-6f;  // 0 means "none yet"
  InterstitialAdClosed.Invoke();
}

// A full-screen ad counts as pending from the request until it has closed:
// a rewarded ad answers when the reward is earned and may stay on screen
// after that, and no other ad may be shown over it.
bool AdManager::RefuseFullScreen(const char* what) const {
  if (!fullScreenPending()) return false;
  engine::Log::Info(AdLogLine("AdManager", what, "Another full-screen ad is pending"));
  return true;
}

void AdManager::ShowInterstitial(std::function<void(bool)> interstitialCallback) {
  if (!interstitialCallback) interstitialCallback = [](bool) {};
  // A refused request is answered through its own argument. It must not touch interstitialAnswer_,
  // which may hold the callback of a request still in progress.
  if (RefuseFullScreen("ShowInterstitial") || !ADManagerSettings() || !ShouldShowInterstitial()) {
    interstitialCallback(false);
    return;
  }
  // Flag and callback are in place before the adapter is called, so an answer given inside that
  // call finds both.
  fullScreenPending_ = true;
  interstitialAnswer_ = std::move(interstitialCallback);
  _maxAdManager->ShowInterstitial(engine::Bind(this, &AdManager::OnMediationInterstitialAnswer));
}

// The mediation network's answer; the first network fills in when it had
// nothing and back-fill is on.
void AdManager::OnMediationInterstitialAnswer(bool shown) {
  const AdManagerSettings* settings = ADManagerSettings();
  if (shown || !settings || !settings->IsAdMobInterstitialBackFillUse()) {
    AnswerInterstitial(shown);
    return;
  }
  // The request stays pending through this second attempt, with flag and callback untouched;
  // whatever the first network answers is final.
  _adMobManager->ShowInterstitial(engine::Bind(this, &AdManager::AnswerInterstitial));
}

void AdManager::ShowRewardedAd(std::function<void(RewardedAdResult)> onComplete) {
  if (!onComplete) onComplete = [](RewardedAdResult) {};
  if (RefuseFullScreen("ShowRewardedAd")) {
    onComplete(RewardedAdResult::NotLoaded);
    return;
  }
  // Asked after the pending test, so a caller can tell "try again later" (NotLoaded) from "no
  // settings yet" (NotInitialized).
  if (!ADManagerSettings()) {
    onComplete(RewardedAdResult::NotInitialized);
    return;
  }
  fullScreenPending_ = true;
  rewardedAnswer_ = std::move(onComplete);
  _maxAdManager->ShowRewardedAd(engine::Bind(this, &AdManager::OnMediationRewardedAnswer));
}

// A rewarded ad the mediation network played (to its reward or not) is the
// answer; for anything else the first network is asked.
void AdManager::OnMediationRewardedAnswer(RewardedAdResult result) {
  if (result == RewardedAdResult::Rewarded || result == RewardedAdResult::Cancelled) {
    AnswerRewarded(result);
    return;
  }
  // NotLoaded or FailedToDisplay, for example, ends up here. Cancelled does not, so a player who
  // closed one ad early is not given a second one.
  _adMobManager->ShowRewardedAd(engine::Bind(this, &AdManager::AnswerRewarded));
}

// A null `answer` is accepted, as AwaitAdAnswer then makes its own. The request goes through
// `this`, so the facade must be alive when it is made; if it is destroyed during the wait, the
// answer posted by OnDestroy ends the routine.
engine::Routine AdManager::ShowInterstitialAsync(std::shared_ptr<AdAnswer<bool>> answer) {
  return AwaitAdAnswer<bool>([this](std::function<void(bool)> done) { ShowInterstitial(std::move(done)); },
                             std::move(answer));
}

engine::Routine AdManager::ShowRewardedAdAsync(std::shared_ptr<AdAnswer<RewardedAdResult>> answer) {
  return AwaitAdAnswer<RewardedAdResult>(
      [this](std::function<void(RewardedAdResult)> done) { ShowRewardedAd(std::move(done)); }, std::move(answer));
}

// ---- banners ------------------------------------------------------------------------

void AdManager::ShowBanner() {
  if (!initCalled_) {
    // The level screen may ask before the ads have started: the wish is kept
    // and weighed against the game's rules once they are known.
    bannerWantedBeforeInit_ = true;
    return;
  }
  // A wish the rules refuse is not remembered; the game has to ask again once they allow it.
  if (_shouldLoadBannerViewGetter && !_shouldLoadBannerViewGetter()) return;
  if (_shouldShowBannerViewGetter && !_shouldShowBannerViewGetter()) return;
  if (isBannerViewVisible_ || shouldDisplayBannerView_) return;
  // Stays true even when both attempts below fail. That is what lets OnMaxBannerLoaded or
  // OnAdMobBannerLoaded show the banner when one arrives.
  shouldDisplayBannerView_ = true;
  isBannerViewVisible_ = _maxAdManager->TryShowBanner();
  if (!isBannerViewVisible_) isBannerViewVisible_ = _adMobManager->TryShowBannerView();
}

// Lets the mediation banner take over from a first-network banner that was filling in. Without a
// standing wish, the loaded banner just stays in stock.
void AdManager::OnMaxBannerLoaded() {
  if (!shouldDisplayBannerView_) return;
  if (!_maxAdManager->IsBannerAdVisible()) isBannerViewVisible_ = _maxAdManager->TryShowBanner() || isBannerViewVisible_;
  if (_adMobManager->IsBannerViewVisible()) _adMobManager->HideBannerView();
}

void AdManager::OnAdMobBannerLoaded() {
  if (!shouldDisplayBannerView_) return;
  // The first network only fills an empty place and never displaces a banner that is already
  // visible.
  if (_maxAdManager->IsBannerAdVisible() || _adMobManager->IsBannerViewVisible()) return;
  isBannerViewVisible_ = _adMobManager->TryShowBannerView() || isBannerViewVisible_;
}

// Also withdraws a wish made before Init. Clearing the display flag keeps a banner that finishes
// loading later from appearing.
void AdManager::HideBanner() {
  bannerWantedBeforeInit_ = false;
  _maxAdManager->HideBanner();
  if (_adMobManager->HasBannerView()) _adMobManager->HideBannerView();
  isBannerViewVisible_ = false;
  shouldDisplayBannerView_ = false;
  BannerAdHidden.Invoke();
}

// Unlike HideBanner, this gives up the loaded banners and raises no BannerAdHidden, so the next
// show has to wait for a new load.
void AdManager::DestroyBanner() {
  _maxAdManager->DestroyBanner();
  _adMobManager->DestroyBannerView();
  isBannerViewVisible_ = false;
  shouldDisplayBannerView_ = false;
}

// ---- revenue ------------------------------------------------------------------------------

void AdManager::OnMaxAdRevenuePaid(const std::string&, const sdk::mediation::AdInfo& adInfo) {
  // A failure while the event is built or sent is logged here and does not travel back into the
  // adapter that raised the report.
  try {
    // The shortest text that reads back as the same double.
    char digits[64];
    // A revenue of 0.0125 becomes "0.0125", with a point as decimal mark whatever the locale. The
    // shortest form of a double needs at most 24 characters, so the buffer cannot overflow.
    const auto written = std::to_chars(digits, digits + sizeof digits, adInfo.revenue);
    const std::string value(digits, written.ptr);
    const std::vector<AnalyticsParameter> parameters = {
        {"ad_platform", "AppLovin"},         {"ad_source", adInfo.networkName}, {"ad_unit_name", adInfo.adUnitId},
        {"ad_format", adInfo.adFormat},      {"value", value},            {"currency", "USD"}};
    if (g_analytics) g_analytics("ad_impression", parameters);
  } catch (const std::exception& e) {
    engine::Log::Error(AdLogLine("AdManager", "OnMaxAdRevenuePaid", e.what()));
  }
}

}  // namespace ads
