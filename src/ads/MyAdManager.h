#pragma once
// The game's side of advertising and the only way game code reaches ads. It
// starts the ad system once the consent step allows it, feeds the facade the
// game's rules (level thresholds, the interstitial interval from remote
// tuning, ads removed, play pass) and tells the app-open ads when a
// full-screen ad of the game is running.
//
// Every request is answered exactly once. A request made while another
// full-screen ad of the game is still pending is answered at once (false /
// NotLoaded), so a double tap gives one ad and one answer per tap.
#include <functional>
#include <map>
#include <string>

#include "ads/AdManager.h"
#include "ads/AdManagerSettings.h"
#include "ads/AdTypes.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace ads {

class MyAdManager : public engine::Component {
 public:
  static MyAdManager* instance;

  // Set by the composition root before the component starts.
  AdManagerSettings adManagerSettings;
  // true: an ad covers the game (pause the music); false: play it again.
  std::function<void(bool)> audioMuteStateSetter;
  // Seconds of game time between the consent step's answer and the start of
  // the ad networks.
  float startDelaySeconds = 3.0f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "MyAdManager"; }

  // ---- the game's operations ----
  static void ShowBanner();
  static void HideBanner();
  static void DestroyBanner();
  static bool IsRewardedAdReady();
  static bool IsInterstitialAdReady();
  static bool IsBannerViewVisible();
  static bool ShouldDisplayBannerView();
  // `onComplete(shown)` exactly once (may be empty).
  static void ShowInterstitial(const std::function<void(bool shown)>& onComplete);
  // `onComplete(result)` exactly once; only Rewarded entitles a reward.
  static void ShowRewardedAd(std::function<void(RewardedAdResult)> onComplete);
  // The awaitable forms: await the facade's, call `onComplete` with its
  // answer, and end (with the answer left in `answer` when one is given).
  static engine::Routine ShowInterstitialAsync(std::function<void(bool)> onComplete,
                                               std::shared_ptr<AdAnswer<bool>> answer = nullptr);
  static engine::Routine ShowRewardedAdAsync(std::function<void(RewardedAdResult)> onComplete,
                                             std::shared_ptr<AdAnswer<RewardedAdResult>> answer = nullptr);
  static bool IsWatchingAds();
  static int GetInterstitialCap();
  // Adds or removes a handler of the facade's RewardedAdLoaded.
  static engine::Event<>::Id AddRewardedAdLoadedHandler(std::function<void()> handler);
  static void RemoveRewardedAdLoadedHandler(engine::Event<>::Id id);

  // ---- the game's rules ----
  // Banner: ads not removed, no play pass, highest index > banner_ads_begin.
  static bool BannerRule();
  // Interstitial: ads not removed, no play pass, highest index >=
  // androidInterstitialStartLevel.
  static bool InterstitialRule();

  // ---- what happens (the automation counts it) ----
  // Raised by every ShowBanner.
  static engine::Event<>& BannerRequested();
  // Raised with every answer given, by kind ("interstitial:true",
  // "rewarded:Cancelled", ...).
  static engine::Event<const std::string&>& RequestAnswered();
  static bool adsStarted();
  // A new run of the program.
  static void ResetCounters();

 private:
  void StartAds();
};

}  // namespace ads
