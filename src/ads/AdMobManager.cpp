/*
 * Turns each ad request of the game into SDK calls and brings the results back through the main
 * thread. Init starts the SDK, OnSdkReady starts the first loads, and from then on each format
 * runs its own cycle of load, show and later reload, or of failed load, wait and retry. Flags for
 * loading, waiting for a retry and showing keep these cycles from overlapping. Handlers capture a
 * Ref to the manager and check it before use, because a report or a delayed action can arrive
 * after the manager is gone. Show callbacks are moved out of their field before they run, which
 * keeps one show from answering twice.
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
constexpr float kReloadAfterShow = 3.0f;  // game seconds after a show ends
constexpr float kCloseWait = 1.0f;        // real seconds a reward may lag behind the close

// May be null, so callers test it first. Without settings the unit ids below come back empty and
// the second rewarded unit counts as switched off.
const AdManagerSettings* Settings() { return AdManager::ADManagerSettings(); }

// Hands a report of the SDK (any thread) to the main thread.
void OnMainThread(std::function<void()> action) { ThreadDispatcher::AddAction(std::move(action)); }

// The amount is logged in the SDK's micro units without conversion: 12000 with the code USD gives
// "Banner view paid 12000 USD.", which stands for 0.012 USD.
std::string Paid(const char* what, const fn::AdValue& value) {
  return std::string(what) + " paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".";
}
}  // namespace

// Looked up anew on each call and null when no SDK is installed, so each request checks the result
// before using it.
fn::FirstAdNetworkSdk* AdMobManager::Sdk() const { return sdk::InstalledFirstAdNetwork(); }

std::string AdMobManager::BannerAdUnitId() const { return Settings() ? Settings()->AdMobBannerAdUnitId() : ""; }
std::string AdMobManager::InterstitialAdUnitId() const {
  return Settings() ? Settings()->AdMobInterstitialAdUnitId() : "";
}
std::string AdMobManager::RewardedAdUnitId() const { return Settings() ? Settings()->AdMobRewardedAdUnitId() : ""; }
// In test mode the settings return the same test unit here as for the first rewarded unit, so both
// elements then load from one id.
std::string AdMobManager::RewardedAdUnitIdSecond() const {
  return Settings() ? Settings()->AdMobRewardedAdUnitIdSecond() : "";
}

// An empty rule means loading is allowed. The rules are asked just before a new load, so an ad
// that is already held can still be shown after a rule turns false.
void AdMobManager::SetLoadRules(std::function<bool()> mayLoadBanner, std::function<bool()> mayLoadInterstitial) {
  mayLoadBanner_ = std::move(mayLoadBanner);
  mayLoadInterstitial_ = std::move(mayLoadInterstitial);
}

void AdMobManager::Mute(bool mute) {
  if (muteSetter_) muteSetter_(mute);
}

void AdMobManager::OnDestroy() {
  // The SDK may still report about these ads; the reports find no adapter.
  if (_bannerView) {
    _bannerView->OnBannerAdLoaded = nullptr;
    _bannerView->OnBannerAdLoadFailed = nullptr;
    _bannerView->OnAdClicked = nullptr;
    _bannerView->OnAdPaid = nullptr;
  }
}

// Unscaled time keeps the retry running while the game's time scale is zero. The callers pass
// their counter already raised, so the first failure waits RetryDelaySeconds(1); a successful load
// sets the counter back to zero.
void AdMobManager::RetryAfter(int failures, std::function<void()> again) {
  StartCoroutine(CoroutineManager::RunDelayedCoroutine(RetryDelaySeconds(failures), std::move(again), {},
                                                       TimeHelper::UnscaledDeltaTimeFunc()));
}

void AdMobManager::Init(fn::AdPosition bannerViewPosition, bool initializeBannerView, bool initializeInterstitialAd) {
  // The state leaves NotInitialized only after an SDK has been found. A call made while none is
  // installed therefore changes nothing, and a later call can still start the ads.
  if (_initializationState != InitState::NotInitialized) return;
  fn::FirstAdNetworkSdk* sdk = Sdk();
  if (!sdk) {
    engine::Log::Warning(AdLogLine("AdMobManager", "Init", "No first ad network SDK is installed; its ads stay off"));
    return;
  }
  _bannerViewPosition = bannerViewPosition;
  // Set before Initialize, because OnSdkReady accepts the ready report only in this state and a
  // second Init must already be turned away while the SDK starts.
  _initializationState = InitState::Initializing;
  sdk->SetRequestConfiguration(fn::RequestConfiguration{fn::ChildDirectedTreatment::Unspecified});
  auto me = self();
  sdk->Initialize([me, initializeBannerView, initializeInterstitialAd] {
    OnMainThread([me, initializeBannerView, initializeInterstitialAd] {
      if (auto* m = me.get()) m->OnSdkReady(initializeBannerView, initializeInterstitialAd);
    });
  });
}

void AdMobManager::OnSdkReady(bool initializeBannerView, bool initializeInterstitialAd) {
  // A repeated ready report stops here; otherwise it would add further rewarded elements and start
  // their loads.
  if (_initializationState != InitState::Initializing) return;
  // Must come before the requests below: RequestInterstitial returns at once unless the state is
  // Initialized.
  _initializationState = InitState::Initialized;
  if (initializeBannerView) RequestBanner();
  if (initializeInterstitialAd) RequestInterstitial();
  auto first = std::make_unique<RewardedAdElement>();
  RewardedAdElement* firstElement = first.get();
  // The vector holds pointers, so adding the second element does not move the first one. That
  // matters because the load started by InitRewardedElement keeps the element's raw address.
  _rewardedAdElements.push_back(std::move(first));
  firstElement->InitRewardedElement(this, RewardedAdUnitId());
  // The second element is created only here. If the switch is turned on later, no second element
  // appears, which is why readers of index 1 also check the size.
  if (Settings() && Settings()->IsAdMob2NdRewardedBackFillUse()) {
    auto second = std::make_unique<RewardedAdElement>();
    RewardedAdElement* secondElement = second.get();
    _rewardedAdElements.push_back(std::move(second));
    secondElement->InitRewardedElement(this, RewardedAdUnitIdSecond());
  }
  Initialized.Invoke();
}

// ---- banner -----------------------------------------------------------------------

void AdMobManager::RequestBanner() {
  fn::FirstAdNetworkSdk* sdk = Sdk();
  // A load in flight or a waiting retry will already bring the next ad, so a second request must
  // not replace the view under it.
  if (!sdk || bannerLoading_ || bannerRetryPending_) return;
  if (mayLoadBanner_ && !mayLoadBanner_()) {
    engine::Log::Info(AdLogLine("AdMobManager", "RequestBannerAd", "Banners are off; no new load"));
    return;
  }
  engine::Log::Info("Creating banner view.");
  // The handlers are cleared before Destroy so the old view cannot report into the new cycle.
  // Reports already queued for the main thread are stopped by the id comparison in each handler.
  if (_bannerView) {
    _bannerView->OnBannerAdLoaded = nullptr;
    _bannerView->OnBannerAdLoadFailed = nullptr;
    _bannerView->OnAdClicked = nullptr;
    _bannerView->OnAdPaid = nullptr;
    _bannerView->Destroy();
    _bannerView.reset();
    isBannerViewVisible_ = false;
    _isBannerAdLoaded = false;
  }
  auto view = sdk->CreateBannerView(BannerAdUnitId(), sdk->AnchoredAdaptiveBannerSize(), _bannerViewPosition);
  if (!view) {
    engine::Log::Error(AdLogLine("AdMobManager", "RequestBannerAd", "The SDK made no banner view"));
    return;
  }
  _bannerView = view;
  auto me = self();
  // The raw address serves only for comparison and is never dereferenced. Capturing the shared
  // pointer in the view's own handlers would make the view keep itself alive.
  const fn::BannerView* id = view.get();
  view->OnBannerAdLoaded = [me, id] {
    OnMainThread([me, id] {
      auto* m = me.get();
      if (!m || m->_bannerView.get() != id) return;
      engine::Log::Info("Banner view loaded an ad with response : " + m->_bannerView->GetResponseInfo());
      m->bannerLoading_ = false;
      m->_isBannerAdLoaded = true;
      m->_retryAttemptBannerView = 0;
      // A freshly loaded view would otherwise appear by itself.
      if (!m->isBannerViewVisible_) m->_bannerView->Hide();
      m->BannerViewLoaded.Invoke();
    });
  };
  view->OnBannerAdLoadFailed = [me, id](const fn::AdError& error) {
    OnMainThread([me, id, error] {
      auto* m = me.get();
      if (!m || m->_bannerView.get() != id) return;
      engine::Log::Info("Banner view failed to load an ad with error : " + error.message);
      m->bannerLoading_ = false;
      m->_isBannerAdLoaded = false;
      m->BannerViewLoadFailed.Invoke();
      // A further failure report during the wait must not start a second retry or raise the
      // counter again.
      if (m->bannerRetryPending_) return;
      m->bannerRetryPending_ = true;
      m->RetryAfter(++m->_retryAttemptBannerView, [me] {
        if (auto* again = me.get()) {
          // Cleared before the new request, since RequestBanner returns while this flag is set.
          again->bannerRetryPending_ = false;
          // A view destroyed meanwhile waits for the next TryShowBannerView.
          if (again->_bannerView) again->RequestBanner();
        }
      });
    });
  };
  view->OnAdClicked = [me, id] {
    OnMainThread([me, id] {
      auto* m = me.get();
      if (m && m->_bannerView.get() == id) m->BannerViewClicked.Invoke();
    });
  };
  view->OnAdPaid = [me, id](const fn::AdValue& value) {
    OnMainThread([me, id, value] {
      auto* m = me.get();
      if (!m || m->_bannerView.get() != id) return;
      engine::Log::Info(Paid("Banner view", value));
      m->BannerViewAdPaid.Invoke();
    });
  };
  engine::Log::Info("Banner view created.");
  engine::Log::Info("Loading banner ad.");
  // Set before LoadAd so that no report can clear the flag before it has been raised.
  bannerLoading_ = true;
  view->LoadAd();
  // Initialized here means that a view exists and was told to load. Whether it has an ad to show
  // is kept separately in _isBannerAdLoaded.
  _bannerInitializationState = InitState::Initialized;
  BannerAdInitialized.Invoke();
}

bool AdMobManager::TryShowBannerView() {
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info(AdLogLine("AdMobManager", "TryShowBannerView", std::string(ToString(_initializationState)) + "!"));
    return false;
  }
  // Both conditions are needed: when RequestBanner drops the old view and the SDK makes no new
  // one, the state can still say Initialized while the pointer is null. Such a call goes on to
  // RequestBanner below.
  if (_bannerInitializationState == InitState::Initialized && _bannerView) {
    if (!_isBannerAdLoaded) {
      engine::Log::Info("AdMobManager --> TryShowBannerView() --> Not loaded!");
      return false;
    }
    isBannerViewVisible_ = true;
    _bannerView->Show();
    BannerViewShown.Invoke();
    return true;
  }
  // The call that creates the view still returns false. The banner stays hidden when its ad
  // arrives, so the caller has to ask again, for example on BannerViewLoaded.
  RequestBanner();
  return false;
}

// Keeps the view and its loaded ad, so TryShowBannerView can bring it back without a new load.
void AdMobManager::HideBannerView() {
  if (!_bannerView) return;
  _bannerView->Hide();
  isBannerViewVisible_ = false;
}

void AdMobManager::DestroyBannerView() {
  isBannerViewVisible_ = false;
  _isBannerAdLoaded = false;
  // Without a view the flags are still reset, but BannerAdDestroyed is not raised.
  if (!_bannerView) return;
  _bannerView->OnBannerAdLoaded = nullptr;
  _bannerView->OnBannerAdLoadFailed = nullptr;
  _bannerView->OnAdClicked = nullptr;
  _bannerView->OnAdPaid = nullptr;
  _bannerView->Destroy();
  _bannerView.reset();
  // The cleared handlers can no longer report the end of a running load. If this flag stayed set,
  // RequestBanner would refuse to make a view from then on.
  bannerLoading_ = false;
  _bannerInitializationState = InitState::NotInitialized;
  BannerAdDestroyed.Invoke();
}

// ---- interstitial ---------------------------------------------------------------------

void AdMobManager::DestroyInterstitial() {
  if (!_interstitialAd) return;
  engine::Log::Info("Destroying interstitial ad.");
  _interstitialAd->OnAdFullScreenContentOpened = nullptr;
  _interstitialAd->OnAdFullScreenContentClosed = nullptr;
  _interstitialAd->OnAdFullScreenContentFailed = nullptr;
  _interstitialAd->OnAdPaid = nullptr;
  _interstitialAd->Destroy();
  _interstitialAd.reset();
}

void AdMobManager::RequestInterstitial() {
  fn::FirstAdNetworkSdk* sdk = Sdk();
  if (!sdk || _initializationState != InitState::Initialized) return;
  // One load at a time, and an ad that is held (still good) or on screen is
  // never thrown away by a late reload.
  if (_isInterstitialAdLoading || interstitialRetryPending_ || interstitialShowing_) return;
  // An ad that is held but can no longer be shown falls through and is destroyed before the new
  // load starts.
  if (_interstitialAd && _interstitialAd->CanShowAd()) return;
  if (mayLoadInterstitial_ && !mayLoadInterstitial_()) {
    engine::Log::Info(AdLogLine("AdMobManager", "RequestInterstitialAd", "Interstitials are off; no new load"));
    return;
  }
  DestroyInterstitial();
  engine::Log::Info("Loading interstitial ad.");
  _isInterstitialAdLoading = true;
  // Numbers the load so its answer can be recognised. If load 1 threw and load 2 is now running, a
  // late answer carrying 1 does not match and its ad is destroyed.
  const std::uint64_t request = ++interstitialRequest_;
  auto me = self();
  try {
    sdk->LoadInterstitialAd(InterstitialAdUnitId(),
                            [me, request](std::shared_ptr<fn::InterstitialAd> ad, std::optional<fn::AdError> error) {
                              OnMainThread([me, request, ad = std::move(ad), error = std::move(error)]() mutable {
                                if (auto* m = me.get()) m->OnInterstitialLoaded(request, std::move(ad), std::move(error));
                              });
                            });
  } catch (const std::exception& e) {
    // No answer is expected after an exception. Left set, the flag would block each later request.
    _isInterstitialAdLoading = false;
    engine::Log::Error(std::string("RequestInterstitialAd() --> ") + e.what());
  }
}

void AdMobManager::OnInterstitialLoaded(std::uint64_t request, std::shared_ptr<fn::InterstitialAd> ad,
                                        std::optional<fn::AdError> error) {
  if (request != interstitialRequest_ || !_isInterstitialAdLoading) {
    if (ad) ad->Destroy();  // an answer to a load nobody waits for
    return;
  }
  _isInterstitialAdLoading = false;
  // An ad that arrives together with an error counts as a failed load; it is destroyed below and a
  // retry is scheduled.
  if (ad && !error) {
    engine::Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo());
    _interstitialAd = ad;
    _retryAttemptInterstitialAd = 0;
    auto me = self();
    const fn::InterstitialAd* id = ad.get();
    ad->OnAdFullScreenContentOpened = [] {};
    ad->OnAdFullScreenContentClosed = [me, id] {
      OnMainThread([me, id] {
        if (auto* m = me.get()) {
          // The showing flag lets only the first closing or failure report end the show.
          // EndInterstitial clears it, so a second report cannot unmute, reload or answer again.
          if (m->_interstitialAd.get() != id || !m->interstitialShowing_) return;
          engine::Log::Info("Interstitial ad full screen content closed.");
          m->EndInterstitial(id, true);
        }
      });
    };
    ad->OnAdFullScreenContentFailed = [me, id](const fn::AdError& e) {
      OnMainThread([me, id, e] {
        if (auto* m = me.get()) {
          if (m->_interstitialAd.get() != id || !m->interstitialShowing_) return;
          engine::Log::Error("Interstitial ad failed to open full screen content with error : " + e.message);
          m->EndInterstitial(id, false);
        }
      });
    };
    ad->OnAdPaid = [me, id](const fn::AdValue& value) {
      OnMainThread([me, id, value] {
        if (auto* m = me.get(); m && m->_interstitialAd.get() == id) {
          engine::Log::Info(Paid("Interstitial ad", value));
          m->InterstitialAdPaid.Invoke();
        }
      });
    };
    return;
  }
  if (!ad && !error) engine::Log::Error("Unexpected error: Interstitial load event fired with null ad and null error.");
  else engine::Log::Info("Interstitial ad failed to load an ad with error : " + (error ? error->message : ""));
  if (ad) ad->Destroy();
  if (interstitialRetryPending_) return;
  interstitialRetryPending_ = true;
  auto me = self();
  RetryAfter(++_retryAttemptInterstitialAd, [me] {
    if (auto* m = me.get()) {
      // Must be cleared first, because RequestInterstitial returns while a retry is marked as
      // pending.
      m->interstitialRetryPending_ = false;
      m->RequestInterstitial();
    }
  });
}

void AdMobManager::EndInterstitial(const fn::InterstitialAd*, bool shown) {
  interstitialShowing_ = false;
  Mute(false);
  auto me = self();
  StartCoroutine(CoroutineManager::RunDelayedCoroutine(kReloadAfterShow, [me] {
    if (auto* m = me.get()) m->RequestInterstitial();
  }));
  // Runs last, with the showing flag and the stored callback already cleared, so the callback may
  // itself call ShowInterstitial without being told that one is on screen.
  if (auto done = std::exchange(_interstitialAdCallback, nullptr)) done(shown);
}

bool AdMobManager::IsInterstitialReady() const {
  return _initializationState == InitState::Initialized && !interstitialShowing_ && _interstitialAd &&
         _interstitialAd->CanShowAd();
}

bool AdMobManager::isShowingFullScreen() const {
  if (interstitialShowing_) return true;
  for (const auto& e : _rewardedAdElements) {
    if (e->isShowing()) return true;
  }
  return false;
}

void AdMobManager::ShowInterstitial(std::function<void(bool)> onComplete) {
  // Refers to the parameter, so it is valid only during this call and only until onComplete is
  // moved away. The path that moves it returns without using answer.
  auto answer = [&onComplete](bool shown) {
    if (onComplete) onComplete(shown);
  };
  if (_interstitialAdCallback || interstitialShowing_) {
    engine::Log::Info(AdLogLine("AdMobManager", "ShowInterstitial", "An interstitial is already on screen"));
    answer(false);
    return;
  }
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info("ShowInterstitial() --> Not initialized!");
    answer(false);
    return;
  }
  if (_interstitialAd && _interstitialAd->CanShowAd()) {
    // A caller without a callback gets an empty one, so the stored function is set throughout each
    // show and serves as a busy mark beside interstitialShowing_.
    _interstitialAdCallback = onComplete ? std::move(onComplete) : [](bool) {};
    // Set before Show, since the close and failure handlers ignore reports that come while this
    // flag is false.
    interstitialShowing_ = true;
    Mute(true);
    _interstitialAd->Show();
    return;
  }
  // Prepares an ad for a later attempt; this caller gets false at once and is not kept waiting for
  // the load.
  RequestInterstitial();  // does nothing while a load is in flight
  answer(false);
}

// ---- rewarded ---------------------------------------------------------------------------

bool AdMobManager::IsRewardedAdReady() const {
  if (_initializationState != InitState::Initialized) return false;
  if (!_rewardedAdElements.empty() && _rewardedAdElements[0]->IsRewardedAdReady()) return true;
  return Settings() && Settings()->IsAdMob2NdRewardedBackFillUse() && _rewardedAdElements.size() > 1 &&
         _rewardedAdElements[1]->IsRewardedAdReady();
}

void AdMobManager::ShowRewardedAd(std::function<void(RewardedAdResult)> callback) {
  if (!callback) callback = [](RewardedAdResult) {};
  if (_initializationState != InitState::Initialized) {
    engine::Log::Info(std::string("ShowRewardedAd() --> ") + ToString(_initializationState) + "!");
    callback(RewardedAdResult::NotInitialized);
    return;
  }
  // One rewarded ad on screen blocks both units, so the second cannot open over the first. The
  // caller gets NotLoaded in this case too.
  for (const auto& e : _rewardedAdElements) {
    if (e->isShowing()) {
      engine::Log::Info(AdLogLine("AdMobManager", "ShowRewardedAd", "A rewarded ad is already on screen"));
      callback(RewardedAdResult::NotLoaded);
      return;
    }
  }
  // The callback is passed as a copy, and an element that returns false has not stored it. It
  // therefore stays usable for the second unit and for the NotLoaded answer at the end.
  if (!_rewardedAdElements.empty() && _rewardedAdElements[0]->ShowRewardedAd(callback)) return;
  if (Settings() && Settings()->IsAdMob2NdRewardedBackFillUse() && _rewardedAdElements.size() > 1 &&
      _rewardedAdElements[1]->ShowRewardedAd(callback)) {
    return;
  }
  callback(RewardedAdResult::NotLoaded);
}

// ---- one rewarded unit ------------------------------------------------------------------

bool AdMobManager::RewardedAdElement::IsRewardedAdReady() const {
  return _rewardedAd && !showing_ && _rewardedAd->CanShowAd();
}

void AdMobManager::RewardedAdElement::InitRewardedElement(AdMobManager* parent, std::string rewardedAdUnitId) {
  // Needed before the request: without a parent, RequestRewardedAd finds no SDK and returns.
  _parent = parent;
  _rewardedAdUnitId = std::move(rewardedAdUnitId);
  RequestRewardedAd();
}

void AdMobManager::RewardedAdElement::DestroyRewardedAd() {
  if (!_rewardedAd) return;
  engine::Log::Info("Destroying rewarded ad.");
  _isRewardedAdLoading = false;
  _rewardedAd->OnAdFullScreenContentOpened = nullptr;
  _rewardedAd->OnAdFullScreenContentClosed = nullptr;
  _rewardedAd->OnAdFullScreenContentFailed = nullptr;
  _rewardedAd->OnAdPaid = nullptr;
  _rewardedAd->Destroy();
  _rewardedAd.reset();
}

void AdMobManager::RewardedAdElement::RequestRewardedAd() {
  fn::FirstAdNetworkSdk* sdk = _parent ? _parent->Sdk() : nullptr;
  if (!sdk) return;
  if (_isRewardedAdLoading || retryPending_ || showing_) return;
  if (_rewardedAd && _rewardedAd->CanShowAd()) return;
  DestroyRewardedAd();
  engine::Log::Info("Loading rewarded ad.");
  _isRewardedAdLoading = true;
  const std::uint64_t request = ++request_;
  auto parent = _parent->self();
  // The parent owns this element, so the raw pointer is good only while the parent lives. Each
  // handler and delayed action checks the parent before touching the element.
  RewardedAdElement* element = this;
  try {
    sdk->LoadRewardedAd(_rewardedAdUnitId, [parent, element, request](std::shared_ptr<fn::RewardedAd> ad,
                                                                      std::optional<fn::AdError> error) {
      OnMainThread([parent, element, request, ad = std::move(ad), error = std::move(error)]() mutable {
        if (parent.get()) element->OnLoaded(request, std::move(ad), std::move(error));
      });
    });
  } catch (const std::exception& e) {
    _isRewardedAdLoading = false;
    engine::Log::Error(std::string("RequestRewardedAd() --> ") + e.what());
  }
}

void AdMobManager::RewardedAdElement::OnLoaded(std::uint64_t request, std::shared_ptr<fn::RewardedAd> ad,
                                               std::optional<fn::AdError> error) {
  // Drops an answer with an old request number, and also a second answer to the same request,
  // because the first one cleared the loading flag.
  if (request != request_ || !_isRewardedAdLoading) {
    if (ad) ad->Destroy();
    return;
  }
  _isRewardedAdLoading = false;
  if (ad && !error) {
    engine::Log::Info("Rewarded ad loaded with response : " + ad->GetResponseInfo());
    _rewardedAd = ad;
    Register(ad);
    _retryAttemptRewardedAd = 0;
    _parent->RewardedAdLoaded.Invoke();
    return;
  }
  if (!ad && !error) engine::Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
  else engine::Log::Info("Rewarded ad failed to load an ad with error : " + (error ? error->message : ""));
  if (ad) ad->Destroy();
  if (!retryPending_) {
    retryPending_ = true;
    RewardedAdElement* element = this;
    auto parent = _parent->self();
    _parent->RetryAfter(++_retryAttemptRewardedAd, [parent, element] {
      if (!parent.get()) return;
      // RequestRewardedAd refuses to run while this is set, so it is cleared first.
      element->retryPending_ = false;
      element->RequestRewardedAd();
    });
  }
  // A kept callback belongs to an ad on screen, which answers from its own
  // reports; a failed load of another ad is never its answer.
}

void AdMobManager::RewardedAdElement::Register(const std::shared_ptr<fn::RewardedAd>& ad) {
  auto parent = _parent->self();
  RewardedAdElement* element = this;
  const fn::RewardedAd* id = ad.get();
  ad->OnAdFullScreenContentOpened = [] {};
  ad->OnAdFullScreenContentClosed = [parent, element, id] {
    OnMainThread([parent, element, id] {
      if (parent.get()) element->OnClosed(id);
    });
  };
  ad->OnAdFullScreenContentFailed = [parent, element, id](const fn::AdError& error) {
    OnMainThread([parent, element, id, error] {
      if (parent.get()) element->OnFailedToShow(id, error);
    });
  };
  ad->OnAdPaid = [parent, element, id](const fn::AdValue& value) {
    OnMainThread([parent, element, id, value] {
      if (!parent.get() || element->_rewardedAd.get() != id) return;
      engine::Log::Info(Paid("Rewarded ad", value));
      element->_parent->RewardedAdPaid.Invoke();
    });
  };
}

bool AdMobManager::RewardedAdElement::ShowRewardedAd(std::function<void(RewardedAdResult)> callback) {
  if (showing_) return false;
  // Forgets the reward of the previous show. A stale true would make OnClosed skip the Cancelled
  // answer of this one.
  _isRewardedAdRewardEarned = false;
  if (!_rewardedAd) return false;
  if (!_rewardedAd->CanShowAd()) {
    RequestRewardedAd();
    return false;
  }
  // Stored only once the ad is sure to be tried; the earlier exits return false and leave the
  // answer to the manager.
  _rewardedAdCallback = std::move(callback);
  showing_ = true;
  _parent->Mute(true);
  auto parent = _parent->self();
  RewardedAdElement* element = this;
  const fn::RewardedAd* id = _rewardedAd.get();
  _rewardedAd->Show([parent, element, id](const fn::Reward& reward) {
    OnMainThread([parent, element, id, reward] {
      if (parent.get()) element->OnReward(id, reward);
    });
  });
  return true;
}

void AdMobManager::RewardedAdElement::OnReward(const fn::RewardedAd* ad, const fn::Reward& reward) {
  // showing_ stays true through the wait after a close, so a slightly late reward still passes
  // here. One that arrives after the wait is ignored, as its show has already been answered with
  // Cancelled.
  if (_rewardedAd.get() != ad || !showing_) {
    engine::Log::Warning(AdLogLine("AdMobManager", "HandleUserEarnedReward",
                                   "A reward came after its ad was over; it is ignored"));
    return;
  }
  char amount[32];
  const auto written = std::to_chars(amount, amount + sizeof amount, reward.amount);
  // to_chars writes no terminating zero, so the text is built from the start and end of the
  // written range.
  engine::Log::Info("Rewarded ad granted a reward: " + std::string(amount, written.ptr) + " " + reward.type);
  _isRewardedAdRewardEarned = true;
  // The player's reward is answered at once, possibly with the ad still on screen. showing_ is
  // left alone, and the close or failure report ends the show.
  if (auto cb = std::exchange(_rewardedAdCallback, nullptr)) cb(RewardedAdResult::Rewarded);
}

void AdMobManager::RewardedAdElement::OnClosed(const fn::RewardedAd* ad) {
  if (_rewardedAd.get() != ad || !showing_) return;
  engine::Log::Info("HandleRewardedAdClosed() called");
  engine::Log::Info("Rewarded Close 1 saniye bekleyecek...");
  // Sound returns with the close report itself; only the result and the reload wait for the delay.
  _parent->Mute(false);
  // The reward report may come just after the close report: wait a second of
  // real time before calling the show cancelled.
  auto parent = _parent->self();
  RewardedAdElement* element = this;
  // For example, with a close at 0 s and a reward at 0.4 s, OnReward answers Rewarded, and the
  // action at 1 s finds the reward earned and sends no Cancelled. With no reward by then, it
  // answers Cancelled. Until that moment the element reports itself as showing and refuses a new
  // show.
  _parent->StartCoroutine(CoroutineManager::RunDelayedCoroutine(
      kCloseWait,
      [parent, element] {
        if (!parent.get()) return;
        engine::Log::Info(std::string("Rewarded ad full screen content closed. : ") +
                          (element->_isRewardedAdRewardEarned ? "True" : "False"));
        // Has to be false before the reload runs, because RequestRewardedAd returns while an ad is
        // showing.
        element->showing_ = false;
        element->ReloadLater();
        if (!element->_isRewardedAdRewardEarned) {
          if (auto cb = std::exchange(element->_rewardedAdCallback, nullptr)) cb(RewardedAdResult::Cancelled);
        }
      },
      {}, TimeHelper::UnscaledDeltaTimeFunc()));
}

void AdMobManager::RewardedAdElement::OnFailedToShow(const fn::RewardedAd* ad, const fn::AdError& error) {
  if (_rewardedAd.get() != ad || !showing_) return;
  engine::Log::Error("Rewarded ad failed to open full screen content with error : " + error.message);
  showing_ = false;
  _parent->Mute(false);
  ReloadLater();
  // The callback is already empty if a reward was reported before the failure; the earlier
  // Rewarded answer then stands.
  if (auto cb = std::exchange(_rewardedAdCallback, nullptr)) cb(RewardedAdResult::FailedToDisplay);
}

// After a normal close this starts at the end of the one-second wait, so the new load begins about
// four seconds after the close when game time runs at normal speed. After a failed show it is
// about three.
void AdMobManager::RewardedAdElement::ReloadLater() {
  auto parent = _parent->self();
  RewardedAdElement* element = this;
  orvel::utilities::StartCoroutine(CoroutineManager::RunDelayedCoroutine(kReloadAfterShow, [parent, element] {
    if (parent.get()) element->RequestRewardedAd();
  }));
}

}  // namespace ads
