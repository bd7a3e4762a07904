#pragma once
// What the game needs of the first ad network's own SDK: start-up, an
// adaptive banner view, interstitial, rewarded and app-open ads, and the
// notifier that tells when the app comes to the foreground or goes to the
// background.
//
// Threads: this SDK may deliver every report (the callbacks below) on a
// thread other than the main thread. Whoever listens wraps its work into an
// action for ThreadDispatcher and touches game state only there. Calls into
// the SDK are made on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sdk::firstnet {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdError {
  int code = 0;
  std::string message;
};
// Revenue of one impression, in micros of the currency as the network counts.
struct AdValue {
  long long valueMicros = 0;
  std::string currencyCode = "USD";
};
struct Reward {
  double amount = 0;
  std::string type;
};
// The banner size: the network's anchored adaptive size at full width.
struct AdSize {
  int width = 0;
  int height = 0;
};

// Reports of a banner view. Set them before LoadAd.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual std::string GetResponseInfo() const = 0;

  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;
  std::function<void()> OnAdClicked;
  std::function<void(const AdValue&)> OnAdPaid;
};

// One loaded full-screen ad; after a show or a failed show it is spent.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void Destroy() = 0;
  virtual std::string GetResponseInfo() const = 0;

  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
  std::function<void(const AdValue&)> OnAdPaid;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void Show() = 0;
};
class RewardedAd : public FullScreenAd {
 public:
  // `onUserEarnedReward` is reported when the player has watched enough.
  virtual void Show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
};
class AppOpenAd : public FullScreenAd {
 public:
  virtual void Show() = 0;

  std::function<void()> OnAdClicked;
  std::function<void()> OnAdImpressionRecorded;
};

template <class Ad>
using LoadCompletion = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

enum class AppState { Foreground, Background };

// Tells when the app changes state. Reports may come from any thread.
class AppStateNotifier {
 public:
  virtual ~AppStateNotifier() = default;
  // Replaces the listener (none: nullptr).
  virtual void SetAppStateChanged(std::function<void(AppState)> listener) = 0;
};

enum class ChildDirectedTreatment { Unspecified, Yes, No };
struct RequestConfiguration {
  ChildDirectedTreatment tagForChildDirectedTreatment = ChildDirectedTreatment::Unspecified;
};

class FirstAdNetworkSdk {
 public:
  virtual ~FirstAdNetworkSdk() = default;
  virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
  // `onComplete` is reported once the SDK is ready.
  virtual void Initialize(std::function<void()> onComplete) = 0;
  virtual AdSize AnchoredAdaptiveBannerSize() const = 0;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) = 0;
  // Each load reports once: an ad, or an error (or, as a real SDK may, neither).
  virtual void LoadInterstitialAd(const std::string& adUnitId, LoadCompletion<InterstitialAd> completion) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId, LoadCompletion<RewardedAd> completion) = 0;
  virtual void LoadAppOpenAd(const std::string& adUnitId, LoadCompletion<AppOpenAd> completion) = 0;
  virtual AppStateNotifier& appStateNotifier() = 0;
};

}  // namespace sdk::firstnet
