/*
 * Runs the first network's banner, interstitial and rewarded ads for the facade. Init starts the
 * SDK and OnSdkReady makes the first loads; from then on a full-screen format goes round from
 * request to load report, show, close or failure, and the next request. SDK reports pass through
 * Report to the main thread, and a report about an ad is matched by address or request number to
 * the current one before it changes state. Rewarded ads live in one or two elements that are tried
 * in order. A show has to be ended before its reload, because requests are refused while it lasts.
 */
#include "ads/AdMobManager.h"

#include <charconv>
#include <utility>

#include "ads/AdManager.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AdNetworks.h"
#include "util/CoroutineManager.h"
#include "util/ThreadDispatcher.h"
#include "util/TimeHelper.h"

namespace ads {

using orvel::utilities::CoroutineManager;
using orvel::utilities::ThreadDispatcher;
using orvel::utilities::TimeHelper;
namespace fn = sdk::firstnet;

namespace {
constexpr float kCloseWait = 1.0f;        // real seconds a reward may lag behind the close

// Asked afresh at each use, since there are no settings before the facade's Init or after a new
// run.
const AdManagerSettings* AdMobSettings() { return AdManager::ADManagerSettings(); }

// A report handler for the SDK, which may call it on any thread: the report
// is handed to the main thread and handled there by `handler(adapter, ...)`
// while the adapter lives.
template <class F>
auto Report(AdMobManager* adapter, F handler) {
  // The outer lambda may run on an SDK thread and does nothing but copy its arguments, so
  // references passed by the SDK need not outlive the call. Whether the adapter still lives is
  // tested inside the queued action, because it can be destroyed between the report and its
  // handling.
  return [owner = engine::Ref<AdMobManager>(adapter), handler](auto... args) {
    ThreadDispatcher::AddAction([owner, handler, args...]() mutable {
      if (auto* me = owner.get()) handler(*me, std::move(args)...);
    });
  };
}

// For "Rewarded ad", 12500 and USD the text is "Rewarded ad paid 12500 USD."; the amount is logged
// in the SDK's own unit, without conversion.
std::string Paid(const char* what, const fn::AdValue& value) {
  return std::string(what) + " paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".";
}
}  // namespace

// Looked up on every call and null when no SDK is installed, so each caller here tests the result.
fn::FirstAdNetworkSdk* AdMobManager::Sdk() const { return sdk::InstalledFirstAdNetwork(); }

// Looked up at each load, so a load uses the unit that the settings name at that moment, test unit
// or real one.
std::string AdMobManager::BannerAdUnitId() const { return AdMobSettings() ? AdMobSettings()->AdMobBannerAdUnitId() : ""; }
std::string AdMobManager::InterstitialAdUnitId() const {
  return AdMobSettings() ? AdMobSettings()->AdMobInterstitialAdUnitId() : "";
}
// Read once, in OnSdkReady, and then kept by the rewarded element, unlike the banner and
// interstitial ids.
std::string AdMobManager::RewardedAdUnitId() const { return AdMobSettings() ? AdMobSettings()->AdMobRewardedAdUnitId() : ""; }
std::string AdMobManager::RewardedAdUnitIdSecond() const {
  return AdMobSettings() ? AdMobSettings()->AdMobRewardedAdUnitIdSecond() : "";
}

// An unset rule allows loading. The rules govern loads only; whether a loaded ad may be shown is
// decided by the facade.
void AdMobManager::SetLoadRules(std::function<bool()> mayLoadBanner, std::function<bool()> mayLoadInterstitial) {
  mayLoadBanner_ = std::move(mayLoadBanner);
  mayLoadInterstitial_ = std::move(mayLoadInterstitial);
}

// The mute made before a show is undone by the close report or by the failed-to-show report.
// Without a setter the game's sound is left alone.
void AdMobManager::Mute(bool mute) {
  if (muteSetter_) muteSetter_(mute);
}

void AdMobManager::Init(fn::AdPosition bannerViewPosition, bool initializeBannerView, bool initializeInterstitialAd) {
  if (_initializationState != InitState::NotInitialized) return;
  fn::FirstAdNetworkSdk* sdk = Sdk();
  // The state stays NotInitialized in this case, so later show calls are turned down and ready
  // calls say no.
  if (!sdk) {
    engine::Log::Warning(AdLogLine("AdMobManager", "Init", "No first ad network SDK is installed; its ads stay off"));
    return;
  }
  _bannerViewPosition = bannerViewPosition;
  // Set before the SDK is started, because OnSdkReady accepts the report in this state only.
  _initializationState = InitState::Initializing;
  sdk->SetRequestConfiguration(fn::RequestConfiguration{fn::ChildDirectedTreatment::Unspecified});
  sdk->Initialize(Report(this, [initializeBannerView, initializeInterstitialAd](AdMobManager& me) {
    me.OnSdkReady(initializeBannerView, initializeInterstitialAd);
  }));
}

void AdMobManager::OnSdkReady(bool initializeBannerView, bool initializeInterstitialAd) {
  // A repeated report must not get past here, or it would add the rewarded elements a second time.
  if (_initializationState != InitState::Initializing) return;
  // Has to come before the loads below: RequestInterstitial refuses in any other state.
  _initializationState = InitState::Initialized;
  if (initializeBannerView) RequestBanner();
  if (initializeInterstitialAd) RequestInterstitial();
  auto first = std::make_unique<RewardedAdElement>();
  RewardedAdElement* firstElement = first.get();
  // The vector owns the element. Its address stays the same when the vector grows, and it has to,
  // because the SDK handlers and delayed calls hold that address.
  _rewardedAdElements.push_back(std::move(first));
  firstElement->InitRewardedElement(this, RewardedAdUnitId());
  if (AdMobSettings() && AdMobSettings()->IsAdMob2NdRewardedBackFillUse()) {
    auto second = std::make_unique<RewardedAdElement>();
    RewardedAdElement* secondElement = second.get();
    _rewardedAdElements.push_back(std::move(second));
    secondElement->InitRewardedElement(this, RewardedAdUnitIdSecond());
  }
  // Raised last, so listeners find the first loads already requested and the rewarded elements in
  // place.
  Initialized.Invoke();
}

// ---- banner -----------------------------------------------------------------------
// Every report names the view that sent it: a report of a view since
// replaced changes nothing.

void AdMobManager::DropBannerView() {
  // Only the view is dropped here; the callers reset the flags that describe it. With the pointer
  // empty, reports still on their way from the old view no longer match.
  if (!_bannerView) return;
  _bannerView->Destroy();
  _bannerView.reset();
}

void AdMobManager::RequestBanner() {
  fn::FirstAdNetworkSdk* sdk = Sdk();
  // One banner load at a time: a call while the loader is busy changes nothing.
  if (!sdk || banner_.busy()) return;
  if (mayLoadBanner_ && !mayLoadBanner_()) {
    engine::Log::Info(AdLogLine("AdMobManager", "RequestBannerAd", "Banners are off; no new load"));
    return;
  }
  engine::Log::Info("Creating banner view.");
  if (_bannerView) {
    DropBannerView();
    // Both flags described the old view; its successor starts out hidden and without an ad.
    isBannerViewVisible_ = false;
    _isBannerAdLoaded = false;
  }
  auto view = sdk->CreateBannerView(BannerAdUnitId(), sdk->AnchoredAdaptiveBannerSize(), _bannerViewPosition);
  if (!view) {
    engine::Log::Error(AdLogLine("AdMobManager", "RequestBannerAd", "The SDK made no banner view"));
    return;
  }
  _bannerView = view;
  // Used for comparison only and never dereferenced. A shared pointer captured in the view's own
  // handlers would keep the view alive through itself.
  const fn::BannerView* id = view.get();
  view->OnBannerAdLoaded = Report(this, [id](AdMobManager& me) { me.OnBannerLoaded(id); });
  view->OnBannerAdLoadFailed =
      Report(this, [id](AdMobManager& me, const fn::AdError& error) { me.OnBannerLoadFailed(id, error); });
  view->OnAdClicked = Report(this, [id](AdMobManager& me) {
    if (me._bannerView.get() == id) me.BannerViewClicked.Invoke();
  });
  view->OnAdPaid = Report(this, [id](AdMobManager& me, const fn::AdValue& value) {
    if (me._bannerView.get() != id) return;
    engine::Log::Info(Paid("Banner view", value));
    me.BannerViewAdPaid.Invoke();
  });
  engine::Log::Info("Banner view created.");
  engine::Log::Info("Loading banner ad.");
  // The handlers are attached and the load is marked as started before LoadAd, so even an
  // immediate report finds the state it needs.
  banner_.Started();
  view->LoadAd();
  // Says that a view exists, not that it holds an ad; _isBannerAdLoaded tells that.
  _bannerInitializationState = InitState::Initialized;
  BannerAdInitialized.Invoke();
}

void AdMobManager::OnBannerLoaded(const fn::BannerView* view) {
  if (_bannerView.get() != view) return;
  engine::Log::Info("Banner view loaded an ad with response : " + _bannerView->GetResponseInfo());
  banner_.Succeeded();
  _isBannerAdLoaded = true;
  // A freshly loaded view would otherwise appear by itself.
  if (!isBannerViewVisible_) _bannerView->Hide();
  // Raised after the flags are set, because the facade answers this event with TryShowBannerView,
  // which refuses as long as _isBannerAdLoaded is false.
  BannerViewLoaded.Invoke();
}

void AdMobManager::OnBannerLoadFailed(const fn::BannerView* view, const fn::AdError& error) {
  if (_bannerView.get() != view) return;
  engine::Log::Info("Banner view failed to load an ad with error : " + error.message);
  banner_.Abandoned();
  _isBannerAdLoaded = false;
  // The loaded flag is already false here, so a listener that tries to show the banner is told no
  // instead of getting an empty view.
  BannerViewLoadFailed.Invoke();
  banner_.RetryLater(*this, engine::Bind(this, &AdMobManager::RetryBanner));
}

// A view destroyed meanwhile waits for the next TryShowBannerView.
void AdMobManager::RetryBanner() {
  // The failed view is not loaded again: RequestBanner destroys it, asks the load rule once more
  // and builds a new one.
  if (_bannerView) RequestBanner();
}

// True means that a loaded banner was put on screen now. A view still without its ad gives false
// and is left to its load; with no view at all, a load is started and the answer is false too. In
// both cases BannerViewLoaded later gives the facade another chance.
bool AdMobManager::TryShowBannerView() {
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info(AdLogLine("AdMobManager", "TryShowBannerView", std::string(ToString(_initializationState)) + "!"));
    return false;
  }
  if (_bannerInitializationState == InitState::Initialized && _bannerView) {
    if (!_isBannerAdLoaded) {
      engine::Log::Info("AdMobManager --> TryShowBannerView() --> Not loaded!");
      return false;
    }
    // OnBannerLoaded reads this flag: while it is true, a fresh ad in this view stays on screen
    // instead of being hidden.
    isBannerViewVisible_ = true;
    _bannerView->Show();
    BannerViewShown.Invoke();
    return true;
  }
  RequestBanner();
  return false;
}

void AdMobManager::HideBannerView() {
  if (!_bannerView) return;
  // The view keeps its ad, so the next TryShowBannerView can show it without a new load.
  _bannerView->Hide();
  isBannerViewVisible_ = false;
}

void AdMobManager::DestroyBannerView() {
  isBannerViewVisible_ = false;
  _isBannerAdLoaded = false;
  // Without a view there is nothing to undo, and BannerAdDestroyed is not raised.
  if (!_bannerView) return;
  DropBannerView();
  // A load for the dropped view may still be running. Freeing the loader lets the next request
  // start at once, and the late report fails the view test.
  banner_.Abandoned();
  _bannerInitializationState = InitState::NotInitialized;
  BannerAdDestroyed.Invoke();
}

// ---- interstitial ---------------------------------------------------------------------

void AdMobManager::DestroyInterstitial() {
  if (!_interstitialAd) return;
  engine::Log::Info("Destroying interstitial ad.");
  _interstitialAd->Destroy();
  // Once the pointer is empty, late reports of this ad no longer match and are ignored.
  _interstitialAd.reset();
}

void AdMobManager::RequestInterstitial() {
  fn::FirstAdNetworkSdk* sdk = Sdk();
  if (!sdk || _initializationState != InitState::Initialized) return;
  // One load at a time, and an ad that is held (still good) or on screen is
  // never thrown away by a late reload.
  if (interstitial_.busy() || interstitialShow_.showing()) return;
  // A held ad that can no longer be shown, because it was used or has expired, falls through and
  // is replaced.
  if (_interstitialAd && _interstitialAd->CanShowAd()) return;
  // Asked at every load, retries and reloads included, so switching interstitials off stops the
  // circle at its next turn.
  if (mayLoadInterstitial_ && !mayLoadInterstitial_()) {
    engine::Log::Info(AdLogLine("AdMobManager", "RequestInterstitialAd", "Interstitials are off; no new load"));
    return;
  }
  DestroyInterstitial();
  engine::Log::Info("Loading interstitial ad.");
  interstitial_.Started();
  // Ties the answer to this load. Once load 4 has begun, a late answer to load 3 carries the wrong
  // number, and its ad is destroyed on arrival.
  const std::uint64_t request = ++interstitialRequest_;
  try {
    sdk->LoadInterstitialAd(
        InterstitialAdUnitId(),
        Report(this, [request](AdMobManager& me, std::shared_ptr<fn::InterstitialAd> ad,
                               std::optional<fn::AdError> error) {
          me.OnInterstitialLoaded(request, std::move(ad), std::move(error));
        }));
  } catch (const std::exception& e) {
    // After a throw no answer is awaited. Without this the loader would stay busy and refuse every
    // later request. No retry is planned here.
    interstitial_.Abandoned();
    engine::Log::Error(std::string("RequestInterstitialAd() --> ") + e.what());
  }
}

void AdMobManager::OnInterstitialLoaded(std::uint64_t request, std::shared_ptr<fn::InterstitialAd> ad,
                                        std::optional<fn::AdError> error) {
  if (request != interstitialRequest_ || !interstitial_.loading()) {
    if (ad) ad->Destroy();  // an answer to a load nobody waits for
    return;
  }
  // Only an ad without an error counts as a success. An ad that comes together with an error is
  // destroyed below and handled as a failed load.
  if (ad && !error) {
    engine::Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo());
    interstitial_.Succeeded();
    _interstitialAd = ad;
    AttachInterstitialReports(ad);
    return;
  }
  if (!ad && !error) engine::Log::Error("Unexpected error: Interstitial load event fired with null ad and null error.");
  else engine::Log::Info("Interstitial ad failed to load an ad with error : " + (error ? error->message : ""));
  if (ad) ad->Destroy();
  // The retry goes through RequestInterstitial, so the load rule and the test for a held ad apply
  // to it again.
  interstitial_.Failed(*this, engine::Bind(this, &AdMobManager::RequestInterstitial));
}

// Each report is matched to the ad that sent it and to a show under way.
void AdMobManager::AttachInterstitialReports(const std::shared_ptr<fn::InterstitialAd>& ad) {
  const fn::InterstitialAd* id = ad.get();
  // Nothing is left to do on opening: ShowInterstitial has already begun the show and muted the
  // game.
  ad->OnAdFullScreenContentOpened = [] {};
  ad->OnAdFullScreenContentClosed = Report(this, [id](AdMobManager& me) {
    // The show test makes the first closing report the only one that counts. A close after a
    // failure, or a second close, finds no show and cannot answer the game again.
    if (me._interstitialAd.get() != id || !me.interstitialShow_.showing()) return;
    engine::Log::Info("Interstitial ad full screen content closed.");
    me.EndInterstitial(id, true);
  });
  ad->OnAdFullScreenContentFailed = Report(this, [id](AdMobManager& me, const fn::AdError& e) {
    if (me._interstitialAd.get() != id || !me.interstitialShow_.showing()) return;
    engine::Log::Error("Interstitial ad failed to open full screen content with error : " + e.message);
    me.EndInterstitial(id, false);
  });
  ad->OnAdPaid = Report(this, [id](AdMobManager& me, const fn::AdValue& value) {
    // Matched to the ad but not to a show, so a payment reported after the close is still passed
    // on while the ad is held.
    if (me._interstitialAd.get() != id) return;
    engine::Log::Info(Paid("Interstitial ad", value));
    me.InterstitialAdPaid.Invoke();
  });
}

// The show ends first, because RequestInterstitial refuses while one is under way. The game is
// answered last, so its callback finds the show over, the sound back and the reload arranged.
void AdMobManager::EndInterstitial(const fn::InterstitialAd*, bool shown) {
  interstitialShow_.End();
  Mute(false);
  FormatLoader::ReloadAfterShow(*this, engine::Bind(this, &AdMobManager::RequestInterstitial));
  interstitialShow_.Answer(shown);
}

// The ad being shown is still held in _interstitialAd, so the show test is needed to keep it from
// being offered again.
bool AdMobManager::IsInterstitialReady() const {
  return _initializationState == InitState::Initialized && !interstitialShow_.showing() && _interstitialAd &&
         _interstitialAd->CanShowAd();
}

bool AdMobManager::isShowingFullScreen() const {
  if (interstitialShow_.showing()) return true;
  for (const auto& e : _rewardedAdElements) {
    if (e->isShowing()) return true;
  }
  return false;
}

void AdMobManager::ShowInterstitial(std::function<void(bool)> onComplete) {
  // A request while a load is in flight asks for nothing more.
  if (!MayShowInterstitial("AdMobManager", interstitialShow_, _initializationState == InitState::Initialized,
                           _interstitialAd && _interstitialAd->CanShowAd(), onComplete,
                           [this] { RequestInterstitial(); })) {
    return;
  }
  // Begin and Mute come before Show. A close or failure report that found no show under way would
  // be ignored, leaving the game muted and the caller without an answer.
  interstitialShow_.Begin(std::move(onComplete));
  Mute(true);
  _interstitialAd->Show();
}

// ---- rewarded ---------------------------------------------------------------------------

bool AdMobManager::IsRewardedAdReady() const {
  if (_initializationState != InitState::Initialized) return false;
  if (!_rewardedAdElements.empty() && _rewardedAdElements[0]->IsRewardedAdReady()) return true;
  // The size test guards the index: there are no elements before OnSdkReady, and a second one only
  // if the switch was on at that moment.
  return AdMobSettings() && AdMobSettings()->IsAdMob2NdRewardedBackFillUse() && _rewardedAdElements.size() > 1 &&
         _rewardedAdElements[1]->IsRewardedAdReady();
}

void AdMobManager::ShowRewardedAd(std::function<void(RewardedAdResult)> callback) {
  if (!callback) callback = [](RewardedAdResult) {};
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info(std::string("ShowRewardedAd() --> ") + ToString(_initializationState) + "!");
    callback(RewardedAdResult::NotInitialized);
    return;
  }
  // One element on screen blocks both, so the second unit's ad is never laid over the first one's.
  for (const auto& e : _rewardedAdElements) {
    if (e->isShowing()) {
      engine::Log::Info(AdLogLine("AdMobManager", "ShowRewardedAd", "A rewarded ad is already on screen"));
      callback(RewardedAdResult::NotLoaded);
      return;
    }
  }
  // The callback is passed as a copy. An element that returns false has not answered it, and the
  // same callback is needed for the next attempt.
  if (!_rewardedAdElements.empty() && _rewardedAdElements[0]->ShowRewardedAd(callback)) return;
  if (AdMobSettings() && AdMobSettings()->IsAdMob2NdRewardedBackFillUse() && _rewardedAdElements.size() > 1 &&
      _rewardedAdElements[1]->ShowRewardedAd(callback)) {
    return;
  }
  // No element took the request. One that held an ad which can no longer be shown has asked for a
  // new load on the way here.
  callback(RewardedAdResult::NotLoaded);
}

// ---- one rewarded unit ------------------------------------------------------------------
// An element belongs to its adapter and lives as long as it: every report
// and delay is guarded by the adapter.

bool AdMobManager::RewardedAdElement::IsRewardedAdReady() const {
  // During a show the ad is still held, so it must not be counted as ready for another one.
  return _rewardedAd && !show_.showing() && _rewardedAd->CanShowAd();
}

void AdMobManager::RewardedAdElement::InitRewardedElement(AdMobManager* parent, std::string rewardedAdUnitId) {
  // Set before the first request, which gets the SDK through the parent.
  _parent = parent;
  _rewardedAdUnitId = std::move(rewardedAdUnitId);
  RequestRewardedAd();
}

void AdMobManager::RewardedAdElement::DestroyRewardedAd() {
  if (!_rewardedAd) return;
  engine::Log::Info("Destroying rewarded ad.");
  loader_.Abandoned();
  _rewardedAd->Destroy();
  _rewardedAd.reset();
}

void AdMobManager::RewardedAdElement::RequestRewardedAd() {
  fn::FirstAdNetworkSdk* sdk = _parent ? _parent->Sdk() : nullptr;
  if (!sdk) return;
  // During a show the held ad must stay where it is: its reward and close reports are matched
  // against _rewardedAd, and replacing it would make both go unheard.
  if (loader_.busy() || show_.showing()) return;
  if (_rewardedAd && _rewardedAd->CanShowAd()) return;
  // Has to come before Started, because dropping an old ad also resets the loader and would cancel
  // the mark of the new load.
  DestroyRewardedAd();
  engine::Log::Info("Loading rewarded ad.");
  loader_.Started();
  // Works like the interstitial's number, but is counted per element, so the loads of the two
  // units do not disturb each other.
  const std::uint64_t request = ++request_;
  try {
    sdk->LoadRewardedAd(_rewardedAdUnitId, Report(_parent, [this, request](AdMobManager&,
                                                                            std::shared_ptr<fn::RewardedAd> ad,
                                                                            std::optional<fn::AdError> error) {
                          OnLoaded(request, std::move(ad), std::move(error));
                        }));
  } catch (const std::exception& e) {
    // Frees the loader after a throw, so that a later request can try again.
    loader_.Abandoned();
    engine::Log::Error(std::string("RequestRewardedAd() --> ") + e.what());
  }
}

void AdMobManager::RewardedAdElement::OnLoaded(std::uint64_t request, std::shared_ptr<fn::RewardedAd> ad,
                                               std::optional<fn::AdError> error) {
  // An ad that arrives for an outdated request is destroyed at once, since no member will ever
  // hold it.
  if (request != request_ || !loader_.loading()) {
    if (ad) ad->Destroy();
    return;
  }
  if (ad && !error) {
    engine::Log::Info("Rewarded ad loaded with response : " + ad->GetResponseInfo());
    loader_.Succeeded();
    _rewardedAd = ad;
    Register(ad);
    // Raised after the ad is stored and its handlers are attached, so a listener may ask for
    // readiness or show the ad straight away.
    _parent->RewardedAdLoaded.Invoke();
    return;
  }
  if (!ad && !error) engine::Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
  else engine::Log::Info("Rewarded ad failed to load an ad with error : " + (error ? error->message : ""));
  if (ad) ad->Destroy();
  // A kept callback belongs to an ad on screen, which answers from its own
  // reports; a failed load of another ad is never its answer.
  loader_.Failed(*_parent, [this] { RequestRewardedAd(); });
}

void AdMobManager::RewardedAdElement::Register(const std::shared_ptr<fn::RewardedAd>& ad) {
  const fn::RewardedAd* id = ad.get();
  ad->OnAdFullScreenContentOpened = [] {};
  ad->OnAdFullScreenContentClosed = Report(_parent, [this, id](AdMobManager&) { OnClosed(id); });
  ad->OnAdFullScreenContentFailed =
      Report(_parent, [this, id](AdMobManager&, const fn::AdError& error) { OnFailedToShow(id, error); });
  ad->OnAdPaid = Report(_parent, [this, id](AdMobManager& parent, const fn::AdValue& value) {
    if (_rewardedAd.get() != id) return;
    engine::Log::Info(Paid("Rewarded ad", value));
    parent.RewardedAdPaid.Invoke();
  });
}

// True means that this element has taken the callback and answers it from the ad's reports. False
// means that the callback was not used and the caller must find another answer.
bool AdMobManager::RewardedAdElement::ShowRewardedAd(std::function<void(RewardedAdResult)> callback) {
  if (show_.showing()) return false;
  // Clears the mark left by the previous show. It stands after the showing test, so that a refused
  // call cannot wipe out a reward earned in the running show.
  _isRewardedAdRewardEarned = false;
  if (!_rewardedAd) return false;
  if (!_rewardedAd->CanShowAd()) {
    // The held ad has gone stale. A replacement is requested for later, and this call is still
    // refused.
    RequestRewardedAd();
    return false;
  }
  // The show is begun before the ad starts, since the reward, close and failure handlers all
  // ignore reports without one.
  show_.Begin(std::move(callback));
  _parent->Mute(true);
  const fn::RewardedAd* id = _rewardedAd.get();
  _rewardedAd->Show(Report(_parent, [this, id](AdMobManager&, const fn::Reward& reward) { OnReward(id, reward); }));
  return true;
}

// Answers as soon as the reward is earned, while the ad may still be on screen. The show itself is
// left running until the close report and its wait have passed, so the element keeps counting as
// showing.
void AdMobManager::RewardedAdElement::OnReward(const fn::RewardedAd* ad, const fn::Reward& reward) {
  if (_rewardedAd.get() != ad || !show_.showing()) {
    engine::Log::Warning(AdLogLine("AdMobManager", "HandleUserEarnedReward",
                                   "A reward came after its ad was over; it is ignored"));
    return;
  }
  char amount[32];
  const auto written = std::to_chars(amount, amount + sizeof amount, reward.amount);
  engine::Log::Info("Rewarded ad granted a reward: " + std::string(amount, written.ptr) + " " + reward.type);
  _isRewardedAdRewardEarned = true;
  show_.Answer(RewardedAdResult::Rewarded);
}

void AdMobManager::RewardedAdElement::OnClosed(const fn::RewardedAd* ad) {
  if (_rewardedAd.get() != ad || !show_.showing()) return;
  engine::Log::Info("HandleRewardedAdClosed() called");
  engine::Log::Info("Rewarded Close 1 saniye bekleyecek...");
  // The sound comes back with the close itself and does not wait for a late reward.
  _parent->Mute(false);
  // The reward report may come just after the close report: wait a second of
  // real time before calling the show cancelled.
  _parent->StartCoroutine(CoroutineManager::RunDelayedCoroutine(
      kCloseWait, [this] { OnClosedAndWaited(); }, {}, TimeHelper::UnscaledDeltaTimeFunc()));
}

// Runs about a second after the close. With a close at 10.0, a reward at 10.6 still finds the show
// under way and answers Rewarded, and this step then only ends the show. With no reward by about
// 11.0 the answer is Cancelled, and a reward at 11.5 is ignored.
void AdMobManager::RewardedAdElement::OnClosedAndWaited() {
  engine::Log::Info(std::string("Rewarded ad full screen content closed. : ") +
                    (_isRewardedAdRewardEarned ? "True" : "False"));
  // Up to this point the element refuses new loads and shows. Ending the show first clears the way
  // for the reload arranged next.
  show_.End();
  ReloadLater();
  // After a reward the game already has its answer from OnReward, so only an unrewarded show is
  // answered here.
  if (!_isRewardedAdRewardEarned) show_.Answer(RewardedAdResult::Cancelled);
}

// An ad that failed to open has no reward to wait for, so the show ends at once. As on a normal
// close, the sound and the reload are settled before the game is answered, because its callback
// may ask for another ad.
void AdMobManager::RewardedAdElement::OnFailedToShow(const fn::RewardedAd* ad, const fn::AdError& error) {
  if (_rewardedAd.get() != ad || !show_.showing()) return;
  engine::Log::Error("Rewarded ad failed to open full screen content with error : " + error.message);
  show_.End();
  _parent->Mute(false);
  ReloadLater();
  show_.Answer(RewardedAdResult::FailedToDisplay);
}

// The routines run on the adapter, which owns this element: both go together.
void AdMobManager::RewardedAdElement::ReloadLater() {
  FormatLoader::ReloadAfterShow(*_parent, [this] { RequestRewardedAd(); });
}

}  // namespace ads
