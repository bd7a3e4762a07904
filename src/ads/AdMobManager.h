#pragma once
// Drives the first ad network's own SDK: one adaptive banner, one
// interstitial used as back-fill behind the mediation network, and one or two
// rewarded units (each a RewardedAdElement). It loads each format when the
// SDK is ready, keeps one ad of each loaded, retries failed loads with a
// growing delay and reloads after every show.
//
// This SDK may report on any thread: every report handler only wraps its
// work into an action for ThreadDispatcher, and all state changes, events and
// callbacks happen on the main thread. Each report is matched to the ad object
// (or load request) that sent it, so a late report of an old ad changes
// nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "ads/FormatLoader.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/sdk/FirstAdNetworkSdk.h"

namespace ads {

class AdMobManager : public engine::Component {
 public:
  using MuteSetter = std::function<void(bool)>;

  class RewardedAdElement {
   public:
    bool IsRewardedAdReady() const;
    void InitRewardedElement(AdMobManager* parent, std::string rewardedAdUnitId);
    void RequestRewardedAd();
    void DestroyRewardedAd();
    // True when the ad is being shown; its result comes later, exactly once.
    bool ShowRewardedAd(std::function<void(RewardedAdResult)> callback);

    const std::string& unitId() const { return _rewardedAdUnitId; }
    bool isLoading() const { return loader_.loading(); }
    bool isShowing() const { return show_.showing(); }
    bool holdsAd() const { return _rewardedAd != nullptr; }
    int retryAttempt() const { return loader_.retryAttempt(); }

   private:
    void OnLoaded(std::uint64_t request, std::shared_ptr<sdk::firstnet::RewardedAd> ad,
                  std::optional<sdk::firstnet::AdError> error);
    void OnReward(const sdk::firstnet::RewardedAd* ad, const sdk::firstnet::Reward& reward);
    void OnClosed(const sdk::firstnet::RewardedAd* ad);
    void OnClosedAndWaited();
    void OnFailedToShow(const sdk::firstnet::RewardedAd* ad, const sdk::firstnet::AdError& error);
    void Register(const std::shared_ptr<sdk::firstnet::RewardedAd>& ad);
    void ReloadLater();

    AdMobManager* _parent = nullptr;
    std::string _rewardedAdUnitId;
    std::shared_ptr<sdk::firstnet::RewardedAd> _rewardedAd;
    ShowSlot<RewardedAdResult> show_;
    FormatLoader loader_{"rewarded"};
    bool _isRewardedAdRewardEarned = false;
    std::uint64_t request_ = 0;
  };

  const char* TypeName() const override { return "AdMobManager"; }

  // Once; later calls do nothing.
  void Init(sdk::firstnet::AdPosition bannerViewPosition, bool initializeBannerView, bool initializeInterstitialAd);
  // The game's rules for loading banners and interstitials (see MaxAdManager).
  void SetLoadRules(std::function<bool()> mayLoadBanner, std::function<bool()> mayLoadInterstitial);
  // The desktop's ad covers the running game: the music pauses while a
  // full-screen ad of this network is up.
  void SetMuteSetter(MuteSetter setter) { muteSetter_ = std::move(setter); }

  bool TryShowBannerView();
  void HideBannerView();
  void DestroyBannerView();
  bool IsBannerViewVisible() const { return isBannerViewVisible_; }
  bool HasBannerView() const { return _bannerView != nullptr; }

  bool IsInterstitialReady() const;
  // Answers exactly once; true when the interstitial was shown and closed.
  void ShowInterstitial(std::function<void(bool)> onComplete);

  bool IsRewardedAdReady() const;
  // Answers exactly once with one result.
  void ShowRewardedAd(std::function<void(RewardedAdResult)> callback);

  std::string BannerAdUnitId() const;
  std::string InterstitialAdUnitId() const;
  std::string RewardedAdUnitId() const;
  std::string RewardedAdUnitIdSecond() const;

  InitState initializationState() const { return _initializationState; }
  InitState bannerState() const { return _bannerInitializationState; }
  bool isBannerLoaded() const { return _isBannerAdLoaded; }
  bool holdsInterstitial() const { return _interstitialAd != nullptr; }
  bool isShowingFullScreen() const;
  int bannerRetryAttempt() const { return banner_.retryAttempt(); }
  int interstitialRetryAttempt() const { return interstitial_.retryAttempt(); }
  const std::vector<std::unique_ptr<RewardedAdElement>>& rewardedElements() const { return _rewardedAdElements; }

  engine::Event<> Initialized;
  engine::Event<> BannerAdInitialized;
  engine::Event<> BannerViewLoaded;
  engine::Event<> BannerViewLoadFailed;
  engine::Event<> BannerViewShown;
  engine::Event<> BannerViewClicked;
  engine::Event<> BannerAdDestroyed;
  engine::Event<> BannerViewAdPaid;
  engine::Event<> InterstitialAdPaid;
  engine::Event<> RewardedAdLoaded;
  engine::Event<> RewardedAdPaid;

 private:
  friend class RewardedAdElement;
  sdk::firstnet::FirstAdNetworkSdk* Sdk() const;
  void OnSdkReady(bool initializeBannerView, bool initializeInterstitialAd);
  void RequestBanner();
  void RequestInterstitial();
  void OnInterstitialLoaded(std::uint64_t request, std::shared_ptr<sdk::firstnet::InterstitialAd> ad,
                            std::optional<sdk::firstnet::AdError> error);
  void OnBannerLoaded(const sdk::firstnet::BannerView* view);
  void OnBannerLoadFailed(const sdk::firstnet::BannerView* view, const sdk::firstnet::AdError& error);
  void RetryBanner();
  void DropBannerView();
  void AttachInterstitialReports(const std::shared_ptr<sdk::firstnet::InterstitialAd>& ad);
  void EndInterstitial(const sdk::firstnet::InterstitialAd* ad, bool shown);
  void DestroyInterstitial();
  void Mute(bool mute);

  InitState _initializationState = InitState::NotInitialized;
  InitState _bannerInitializationState = InitState::NotInitialized;
  std::shared_ptr<sdk::firstnet::BannerView> _bannerView;
  sdk::firstnet::AdPosition _bannerViewPosition = sdk::firstnet::AdPosition::Bottom;
  bool _isBannerAdLoaded = false;
  bool isBannerViewVisible_ = false;
  FormatLoader banner_{"banner"};

  std::shared_ptr<sdk::firstnet::InterstitialAd> _interstitialAd;
  FormatLoader interstitial_{"interstitial"};
  ShowSlot<bool> interstitialShow_;
  std::uint64_t interstitialRequest_ = 0;

  std::vector<std::unique_ptr<RewardedAdElement>> _rewardedAdElements;
  std::function<bool()> mayLoadBanner_, mayLoadInterstitial_;
  MuteSetter muteSetter_;
};

}  // namespace ads
