/*
 * Keeps one scene component as the current instance and forwards static ad calls to MyAdManager,
 * which need no instance.
 */
#include "ads/AdsController.h"

#include "ads/MyAdManager.h"

namespace ads {

AdsController* AdsController::instance = nullptr;

void AdsController::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void AdsController::OnDestroy() {
  // A duplicate destroyed by Awake is not the current instance, so its end leaves the pointer
  // alone.
  if (instance == this) instance = nullptr;
}

bool AdsController::AvailableRewardedAd() { return MyAdManager::IsRewardedAdReady(); }
void AdsController::ShowBanner() { MyAdManager::ShowBanner(); }
void AdsController::HideBanner() { MyAdManager::HideBanner(); }
void AdsController::ShowInterstitialAds(const std::function<void(bool)>& interstitialCallback) {
  MyAdManager::ShowInterstitial(interstitialCallback);
}

}  // namespace ads
