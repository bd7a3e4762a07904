#pragma once
// Process-wide tuning values of advertising and rating, with their built-in
// defaults and the keys under which the cloud suite's remote config holds
// them. Once the cloud suite is ready, the component registers the current
// values as the remote config's defaults, fetches, and applies what the fetch
// brought (only the keys it holds; numbers that make no sense for the game are
// refused with a warning).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/sdk/CloudSuite.h"
#include "tuning/RemoteConfigController.h"

namespace economy {

class FirebaseRemoteConfigController : public engine::Component {
 public:
  static FirebaseRemoteConfigController* instance;
  const char* TypeName() const override { return "FirebaseRemoteConfigController"; }
  void Awake() override;
  void OnDestroy() override;

  // True once the defaults are registered with the remote config.
  bool IsFirebaseInitialized() const { return isFirebaseInitialized_; }
  // Registers the defaults and, without waiting for that, fetches.
  void InitializeFirebase();
  void FetchDataAsync();
  void FetchComplete(sdk::TaskOutcome outcome);
  // Reads the eight remote-config values that the remote config holds.
  void SetData();

  static constexpr const char* AndroidInterstitialStartLevelKey = "and_interstitial_startlevel";
  static constexpr const char* AndroidRateUsLevelsKey = "and_showlevel_rateus";
  static constexpr const char* IOSInterstitialStartLevelKey = "ios_interstitial_startlevel";
  static constexpr const char* IOSRateUsLevelsKey = "ios_showlevel_rateus";
  static constexpr const char* CrossPromoEndEnabledKey = "show_crosspromo_levelend";
  static constexpr const char* ShuffleButtonCenteredKey = "shuffle_centered";
  static constexpr const char* interstitial_cap_in_seconds_android_key = "interstitial_cap_in_seconds_android";
  static constexpr const char* interstitial_cap_in_seconds_ios_key = "interstitial_cap_in_seconds_ios";
  // Declared for the app-open values, which keep their built-in values.
  static constexpr const char* AppOpenAdsEnabledKey = "rc_app_open_ads_enabled";
  static constexpr const char* AppOpenAdOnStartEnabledKey = "rc_app_open_ad_on_start_enabled";
  static constexpr const char* AppOpenAdOnResumeEnabledKey = "rc_app_open_ad_on_resume_enabled";
  static constexpr const char* AppOpenAdOnResumeShowIntervalInSecondsKey =
      "rc_app_open_ad_on_resume_show_interval_in_seconds";
  static constexpr const char* AppOpenAdSafeExitIntervalInSecondsKey = "rc_app_open_ad_safe_exit_interval_in_seconds";
  static constexpr const char* AppOpenAdOnStartShowIntervalInHoursKey =
      "rc_app_open_ad_on_start_show_interval_in_hours";

  // ---- applied from the cloud suite's remote config ----
  static int _androidInterstitialStartLevel;
  static std::string _androidRateUsLevels;
  static int _iosInterstitialStartLevel;
  static std::string _iosRateUsLevels;
  static bool _isCrossPromoEndEnabled;
  static bool _isShuffleButtonCentered;
  static int _interstitial_cap_in_seconds_android;
  static int _interstitial_cap_in_seconds_ios;

  // ---- built in only ----
  static bool app_open_ads_enabled;
  static bool app_open_ad_on_start_enabled;
  static bool app_open_ad_on_resume_enabled;
  static int app_open_ad_on_resume_show_interval_in_seconds;
  static int app_open_ad_safe_exit_interval_in_seconds;
  static int app_open_ad_on_start_show_interval_in_hours;

  // Read-only accessors (the Android values are the ones the game reads).
  static int InterstitialStartLevel() { return _androidInterstitialStartLevel; }
  // A new list on every call, parsed from the current rate-level text.
  static std::optional<std::vector<int>> RateUsLevels() { return ParseStringToIntList(_androidRateUsLevels); }
  static bool IsCrossPromoEndEnabled() { return _isCrossPromoEndEnabled; }
  static bool IsShuffleButtonCentered() { return _isShuffleButtonCentered; }
  static int InterstitialCapInSeconds() { return _interstitial_cap_in_seconds_android; }
  static bool AppOpenAdsEnabled() { return app_open_ads_enabled; }
  static bool AppOpenAdsOnStartEnabled() { return app_open_ad_on_start_enabled; }
  static bool AppOpenAdsOnResumeEnabled() { return app_open_ad_on_resume_enabled; }
  static int AppOpenAdsOnResumeShowIntervalInSeconds() { return app_open_ad_on_resume_show_interval_in_seconds; }
  static int AppOpenAdsSafeExitIntervalInSeconds() { return app_open_ad_safe_exit_interval_in_seconds; }
  static int AppOpenAdsOnStartShowIntervalInHours() { return app_open_ad_on_start_show_interval_in_hours; }

  // Splits at every comma and parses each item as a decimal integer. An item
  // that is not one (an empty item between two commas included) is left out
  // with a warning; a text without any integer gives an empty list.
  static std::optional<std::vector<int>> ParseStringToIntList(const std::optional<std::string>& text);

  // The eight remote-config values in the order they are registered and read.
  static const std::vector<TuningValue>& RemoteConfigValues();
  // Every value of this class (remote ones first).
  static const std::vector<TuningValue>& AllValues();
  static void ResetToDefaults();

 private:
  bool isFirebaseInitialized_ = false;
};

}  // namespace economy
