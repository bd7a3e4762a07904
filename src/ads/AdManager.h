#pragma once
// The single entry of the ads library for banner, interstitial and rewarded
// ads. It sits between the game's ad policy (MyAdManager) and the two network
// adapters: the mediation network (MaxAdManager) is always asked first, the
// first network (AdMobManager) fills in when the mediation network has
// nothing. It applies the game's rules and the minimum interval between
// interstitials, decides whose banner is on screen, and reports every paid
// impression of the mediation network to analytics as "ad_impression".
//
// The facade lives on a scene object "AdManager" that survives scene loads;
// the two adapters are components on the same object.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdAnswer.h"
#include "ads/AdManagerSettings.h"
#include "ads/AdTypes.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/FirstAdNetworkSdk.h"
#include "platform/sdk/MediationAdSdk.h"

namespace ads {

class AdMobManager;
class MaxAdManager;

class AdManager : public engine::Component {
 public:
  using BoolGetter = std::function<bool()>;
  using IntGetter = std::function<int()>;
  using MuteSetter = std::function<void(bool mute)>;
  // Where the analytics event goes: name and its parameters in order.
  using AnalyticsParameter = std::pair<std::string, std::string>;
  using AnalyticsSender = std::function<void(const std::string& name, const std::vector<AnalyticsParameter>&)>;

  // The facade; made (with its object and both adapters) on first use. Never
  // nullptr while a scene is loaded.
  static AdManager* Instance();
  // The facade if it exists, without making one.
  static AdManager* Existing();

  // The settings given to Init; nullptr before.
  static const AdManagerSettings* ADManagerSettings();

  // Where "ad_impression" goes (the game's analytics); settable before Init.
  static void SetAnalyticsSender(AnalyticsSender sender);

  void Awake() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "AdManager"; }

  // Starts both networks. `cmpHasUserConsent` is what the consent step said;
  // the mediation network is told the player consented only when it is true.
  void Init(const AdManagerSettings& adManagerSettings, BannerPosition bannerPosition,
            std::optional<AdColor> bannerBackgroundColor = std::nullopt, BoolGetter shouldLoadBannerViewGetter = {},
            BoolGetter shouldShowBannerViewGetter = {}, BoolGetter shouldLoadInterstitialGetter = {},
            BoolGetter shouldShowInterstitialGetter = {}, IntGetter interstitialShowIntervalGetter = {},
            MuteSetter audioMuteStateSetter = {}, bool cmpDoNotSell = false, bool cmpHasUserConsent = false);
  bool initialized() const { return initCalled_; }

  void ShowBanner();
  void HideBanner();
  void DestroyBanner();

  bool ShouldShowInterstitial() const;
  bool IsInterstitialAdReady() const;
  bool IsRewardedAdReady() const;

  // Answers exactly once: true when an interstitial was shown and closed.
  // While another full-screen ad is pending the answer is false at once.
  void ShowInterstitial(std::function<void(bool)> interstitialCallback = {});
  // Answers exactly once with one result; while another full-screen ad is
  // pending the answer is NotLoaded at once.
  void ShowRewardedAd(std::function<void(RewardedAdResult)> onComplete);
  // The awaitable forms: a routine that asks, waits for the answer and
  // leaves it in `answer`.
  engine::Routine ShowInterstitialAsync(std::shared_ptr<AdAnswer<bool>> answer);
  engine::Routine ShowRewardedAdAsync(std::shared_ptr<AdAnswer<RewardedAdResult>> answer);

  bool IsBannerViewVisible() const { return isBannerViewVisible_; }
  bool ShouldDisplayBannerView() const { return shouldDisplayBannerView_; }
  // A full-screen request is waiting for its answer, or its ad is still on
  // screen after the answer.
  bool fullScreenPending() const;

  MaxAdManager* maxAdManager() const { return _maxAdManager; }
  AdMobManager* adMobManager() const { return _adMobManager; }

  // The rule of ShouldShowInterstitial as a plain function: whether an
  // interstitial may show now, `now` and `lastShown` in real seconds since
  // start (0: none yet).
  static bool IntervalAllows(int intervalSeconds, float lastShown, float now);

  // Position maps of the two networks.
  static sdk::mediation::BannerPosition MaxPosition(BannerPosition position);
  static sdk::firstnet::AdPosition AdMobPosition(BannerPosition position);

  engine::Event<> MaxAdInitialized;
  engine::Event<> AdMobInitialized;
  engine::Event<> BannerAdShown;
  engine::Event<> BannerAdHidden;
  engine::Event<> BannerAdClicked;
  engine::Event<> AnyBannerAdLoadFailed;
  engine::Event<> AdMobBannerAdLoadFailed;
  engine::Event<> MaxBannerAdLoadFailed;
  engine::Event<> InterstitialAdClosed;
  engine::Event<> RewardedAdLoaded;

  float lastInterstitialShownTime() const { return _lastInterstitialShownTime; }

 private:
  void OnMaxAdRevenuePaid(const std::string& adUnitId, const sdk::mediation::AdInfo& adInfo);
  void OnMaxBannerLoaded();
  void OnAdMobBannerLoaded();
  void NoteInterstitialShown();
  bool AdOnScreen() const;
  bool RefuseFullScreen(const char* what) const;
  void OnMediationInterstitialAnswer(bool shown);
  void OnMediationRewardedAnswer(RewardedAdResult result);
  void AnswerInterstitial(bool shown);
  void AnswerRewarded(RewardedAdResult result);

  BoolGetter _shouldLoadBannerViewGetter;
  BoolGetter _shouldShowBannerViewGetter;
  BoolGetter _shouldLoadInterstitialGetter;
  BoolGetter _shouldShowInterstitialGetter;
  IntGetter _interstitialShowIntervalGetter;
  float _lastInterstitialShownTime = 0;
  bool isBannerViewVisible_ = false;
  bool shouldDisplayBannerView_ = false;
  bool fullScreenPending_ = false;
  // The game's callback of the full-screen request in progress.
  std::function<void(bool)> interstitialAnswer_;
  std::function<void(RewardedAdResult)> rewardedAnswer_;
  bool initCalled_ = false;
  bool bannerWantedBeforeInit_ = false;
  MaxAdManager* _maxAdManager = nullptr;
  AdMobManager* _adMobManager = nullptr;
};

}  // namespace ads
