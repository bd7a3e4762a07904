#pragma once
// The game's only entry to advertising. Until the ad policy and the networks
// exist, a banner request is only counted, no interstitial is ever shown
// (its completion answers false at once) and no rewarded video is ready.
#include <functional>

namespace ads {

class MyAdManager {
 public:
  static void ShowBanner();
  static void HideBanner();
  // Always answers the completion exactly once; `shown` is false for now.
  static void ShowInterstitial(const std::function<void(bool shown)>& completion);
  static bool IsRewardedAdReady();
  static int bannerRequests();
};

}  // namespace ads
