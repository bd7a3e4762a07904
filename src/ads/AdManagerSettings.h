#pragma once
// The ads library's settings: unit ids of both networks, the mediation SDK
// key, the back-fill switches and the first network's test mode. The values
// belong to the game's ad accounts; the composition root fills them from the
// settings file, so no id is written into game code.
#include <string>

namespace ads {

struct AdManagerSettings {
  bool _isAdMobInterstitialBackFillUse = true;
  bool _isAdMob2NdRewardedBackFillUse = false;

  std::string _maxSdkKey;
  std::string _maxAndroidBannerAdUnitId;
  std::string _maxAndroidInterstitialAdUnitId;
  std::string _maxAndroidRewardedAdUnitId;

  bool _isAdMobTestModeActive = false;
  std::string _adMobAndroidBannerAdUnitId;
  std::string _adMobAndroidInterstitialAdUnitId;
  std::string _adMobAndroidRewardedAdUnitId;
  std::string _adMobAndroidRewardedAdUnitIdSecond;
  std::string _adMobAndroidAppOpenAdUnitId;

  // The first network's published test units, served in test mode.
  std::string AdMobBannerAdTestID;
  std::string AdMobInterstitialAdTestID;
  std::string AdMobRewardedAdTestID;
  std::string AdMobAppOpenAdTestID;

  bool IsAdMobInterstitialBackFillUse() const { return _isAdMobInterstitialBackFillUse; }
  bool IsAdMob2NdRewardedBackFillUse() const { return _isAdMob2NdRewardedBackFillUse; }

  const std::string& MaxSdkKey() const { return _maxSdkKey; }
  const std::string& MaxBannerAdUnitId() const { return _maxAndroidBannerAdUnitId; }
  const std::string& MaxInterstitialAdUnitId() const { return _maxAndroidInterstitialAdUnitId; }
  const std::string& MaxRewardedAdUnitId() const { return _maxAndroidRewardedAdUnitId; }

  const std::string& AdMobBannerAdUnitId() const {
    return _isAdMobTestModeActive ? AdMobBannerAdTestID : _adMobAndroidBannerAdUnitId;
  }
  const std::string& AdMobInterstitialAdUnitId() const {
    return _isAdMobTestModeActive ? AdMobInterstitialAdTestID : _adMobAndroidInterstitialAdUnitId;
  }
  const std::string& AdMobRewardedAdUnitId() const {
    return _isAdMobTestModeActive ? AdMobRewardedAdTestID : _adMobAndroidRewardedAdUnitId;
  }
  const std::string& AdMobRewardedAdUnitIdSecond() const {
    return _isAdMobTestModeActive ? AdMobRewardedAdTestID : _adMobAndroidRewardedAdUnitIdSecond;
  }
  const std::string& AdMobAppOpenAdUnitId() const {
    return _isAdMobTestModeActive ? AdMobAppOpenAdTestID : _adMobAndroidAppOpenAdUnitId;
  }
};

}  // namespace ads
