#pragma once
// Drives the mediation network, the one the facade always asks first: one
// banner, one interstitial and one rewarded unit. It starts the SDK with the
// game's key and the player's privacy choices, sets the banner up at once
// (when wanted) and the two full-screen formats five seconds after the SDK is
// ready, keeps each loaded with a growing retry delay, mutes the game's music
// while a full-screen ad covers it, and passes every paid impression on.
// The mediation SDK reports on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdTypes.h"
#include "ads/FormatLoader.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/sdk/MediationAdSdk.h"

namespace ads {

class MaxAdManager : public engine::Component {
 public:
  using MuteSetter = std::function<void(bool)>;

  const char* TypeName() const override { return "MaxAdManager"; }

  // Once; later calls do nothing. `hasUserConsent` comes from the consent step.
  // The player changed their consent (the privacy-options form): later ad
  // requests carry the new answer.
  void SetHasUserConsent(bool consent);
  void Init(sdk::mediation::BannerPosition bannerPosition, bool initializeBannerView, bool initializeInterstitialAd,
            std::optional<AdColor> bannerBackgroundColor = std::nullopt, MuteSetter audioMuteStateSetter = {},
            bool cmpDoNotSell = false, bool hasUserConsent = false);
  // The game's rules for loading banners and interstitials: while one says
  // no (ads removed, play pass), that format's retries and reloads stop.
  void SetLoadRules(std::function<bool()> mayLoadBanner, std::function<bool()> mayLoadInterstitial);

  bool TryShowBanner();
  void HideBanner();
  void DestroyBanner();
  bool IsBannerAdVisible() const { return isBannerAdVisible_; }

  bool IsInterstitialReady() const;
  // Answers exactly once; true when the interstitial was shown and dismissed.
  void ShowInterstitial(std::function<void(bool)> onComplete);

  bool IsRewardedReady() const;
  // Answers exactly once with one result.
  void ShowRewardedAd(std::function<void(RewardedAdResult)> rewardedAdCallback);

  void ShowMediationDebugger();

  std::string BannerAdUnitId() const;
  std::string InterstitialAdUnitId() const;
  std::string RewardedAdUnitId() const;

  InitState initializationState() const { return _initializationState; }
  InitState bannerState() const { return _bannerInitializationState; }
  InitState interstitialState() const { return _interstitialInitializationState; }
  InitState rewardedState() const { return _rewardedInitializationState; }
  bool isBannerLoaded() const { return _isBannerAdLoaded; }
  bool isShowingFullScreen() const { return interstitialShow_.showing() || rewardedShow_.showing(); }
  int retryAttempt(const char* format) const;

  engine::Event<> Initialized;
  engine::Event<> BannerAdInitialized;
  engine::Event<> BannerAdLoaded;
  engine::Event<> BannerAdLoadFailed;
  engine::Event<> BannerAdShown;
  engine::Event<> BannerAdDestroyed;
  engine::Event<> BannerAdClicked;
  engine::Event<> RewardedAdLoaded;
  engine::Event<const std::string&, const sdk::mediation::AdInfo&> AdRevenuePaid;

 private:
  sdk::mediation::MediationAdSdk* Sdk() const;
  void OnSdkInitialized(bool initializeBannerView, bool initializeInterstitialAd);
  void SetupBanner();
  void SetupInterstitial();
  void SetupRewarded();
  void LoadBanner();
  void LoadInterstitial();
  void LoadRewarded();
  void EndInterstitial(bool shown);
  void EndRewarded();
  void Mute(bool mute);
  void Subscribe(sdk::mediation::MediationAdSdk& sdk);

  InitState _initializationState = InitState::NotInitialized;
  InitState _bannerInitializationState = InitState::NotInitialized;
  InitState _interstitialInitializationState = InitState::NotInitialized;
  InitState _rewardedInitializationState = InitState::NotInitialized;
  bool isBannerAdVisible_ = false;
  bool _isBannerAdLoaded = false;
  sdk::mediation::BannerPosition _bannerPosition = sdk::mediation::BannerPosition::BottomCenter;
  std::optional<AdColor> _bannerBackgroundColor;
  MuteSetter _audioMuteStateSetter;
  ShowSlot<bool> interstitialShow_;
  ShowSlot<RewardedAdResult> rewardedShow_;
  bool _isRewarded = false;
  FormatLoader banner_{"banner"}, interstitial_{"interstitial"}, rewarded_{"rewarded"};
  std::function<bool()> mayLoadBanner_, mayLoadInterstitial_;
};

}  // namespace ads
