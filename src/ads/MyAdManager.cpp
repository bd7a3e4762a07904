#include "ads/MyAdManager.h"

namespace ads {

namespace {
int gBannerRequests = 0;
}

void MyAdManager::ShowBanner() { ++gBannerRequests; }
void MyAdManager::HideBanner() {}
void MyAdManager::ShowInterstitial(const std::function<void(bool)>& completion) {
  if (completion) completion(false);
}
bool MyAdManager::IsRewardedAdReady() { return false; }
int MyAdManager::bannerRequests() { return gBannerRequests; }

}  // namespace ads
