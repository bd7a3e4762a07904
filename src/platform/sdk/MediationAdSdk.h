#pragma once
// What the game needs of the mediation ad SDK: its key and the player's
// privacy choices, start-up, one banner, and interstitial and rewarded ads
// addressed by unit id, with their reports (including paid impressions).
// The mediation SDK delivers every report on the main thread.
#include <functional>
#include <string>

#include "platform/engine/Event.h"

namespace sdk::mediation {

enum class BannerPosition {
  TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight
};

struct Color {
  float r = 1, g = 1, b = 1, a = 0;
};

// One impression as the SDK describes it.
struct AdInfo {
  std::string adUnitId;
  std::string networkName;
  std::string adFormat;  // "BANNER", "INTER", "REWARDED"
  double revenue = 0;    // in US dollars
};
struct ErrorInfo {
  int code = 0;
  std::string message;
};
struct Reward {
  std::string label;
  int amount = 0;
};

class MediationAdSdk {
 public:
  virtual ~MediationAdSdk() = default;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual void SetDoNotSell(bool doNotSell) = 0;
  virtual void SetCreativeDebuggerEnabled(bool enabled) = 0;
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void ShowMediationDebugger() = 0;

  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
  virtual void LoadBanner(const std::string& adUnitId) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  virtual void DestroyBanner(const std::string& adUnitId) = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  // ---- reports (main thread) ----
  engine::Event<> OnSdkInitialized;

  engine::Event<const std::string&, const AdInfo&> OnBannerLoaded;
  engine::Event<const std::string&, const ErrorInfo&> OnBannerLoadFailed;
  engine::Event<const std::string&, const AdInfo&> OnBannerClicked;
  engine::Event<const std::string&, const AdInfo&> OnBannerRevenuePaid;

  engine::Event<const std::string&, const AdInfo&> OnInterstitialLoaded;
  engine::Event<const std::string&, const ErrorInfo&> OnInterstitialLoadFailed;
  engine::Event<const std::string&, const ErrorInfo&, const AdInfo&> OnInterstitialDisplayFailed;
  engine::Event<const std::string&, const AdInfo&> OnInterstitialHidden;
  engine::Event<const std::string&, const AdInfo&> OnInterstitialRevenuePaid;

  engine::Event<const std::string&, const AdInfo&> OnRewardedLoaded;
  engine::Event<const std::string&, const ErrorInfo&> OnRewardedLoadFailed;
  engine::Event<const std::string&, const ErrorInfo&, const AdInfo&> OnRewardedDisplayFailed;
  engine::Event<const std::string&, const AdInfo&> OnRewardedDisplayed;
  engine::Event<const std::string&, const AdInfo&> OnRewardedHidden;
  engine::Event<const std::string&, const Reward&, const AdInfo&> OnRewardedReceivedReward;
  engine::Event<const std::string&, const AdInfo&> OnRewardedRevenuePaid;
};

}  // namespace sdk::mediation
