#pragma once
// A thin scene-level wrapper over the ad policy's operations. The daily gift
// waits until it exists before offering its gift.
#include <functional>

#include "platform/engine/Object.h"

namespace ads {

class AdsController : public engine::Component {
 public:
  static AdsController* instance;

  void Awake() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "AdsController"; }

  static bool AvailableRewardedAd();
  static void ShowBanner();
  static void HideBanner();
  static void ShowInterstitialAds(const std::function<void(bool)>& interstitialCallback);
};

}  // namespace ads
