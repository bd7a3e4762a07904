#pragma once
// The settings file: what the build leaves to the installation (service
// addresses, unit ids, SDK keys of later features) and a few desktop
// choices. JSON, read from "settings.json" in the data folder or from the
// file given with --settings. A missing file means every default; a file that
// cannot be parsed, is larger than 1 MB, or holds a value of the wrong type
// or range, is reported in the log and the default is used; the file itself
// is never rewritten.
//
// Keys known now, with their defaults:
//   "windowWidth"   -     the first window's width in screen points
//   "windowHeight"  -     and height (100..16384); kept when the window fits
//                         the screen with its frame; unset (or too large),
//                         the window takes the largest portrait size that fits
//   "logInfo"       false echo information lines to standard error (they
//                         always go to the log file)
//   "demoScene"     false start the small desktop demo scene instead of the game
//   "ads.*"         the ad networks' account values, see AdAccount() below
//   "adNetworks"    how the local ad network behaves (src/platform/sdk/LocalAdNetwork.h)
//   "remoteConfigUrl"       ""  where the remote config is fetched (none: the
//                               fetch fails and the built-in values stay)
//   "cloudDependencyStatus" "Available"  what the cloud suite's dependency
//                               check answers (another status keeps analytics
//                               and the remote config off for the run)
//   "storeInitialization"   "ok"  or the reason the test store fails to start
//   "bannerDpi"             160  the screen density the banner room is made for
//   "trustedTime"           true  the daily gift's date from a web server's
//                               "Date" header (one HEAD request at start);
//                               false: from the system clock
//   "trustedTimeUrl"        "https://www.debian.org/" in the window, none
//                               headless: the server asked for that date
// Keys of later features are read through the same accessors with the
// default written next to the code that uses them. A dotted key may also be
// written nested: {"consent": {"regulatedRegion": true}} is
// "consent.regulatedRegion" (a key given both ways keeps the dotted value).
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace app {

class Settings {
 public:
  // Loads `file`; returns false (and keeps every default) when the file
  // exists but is not a JSON object. A missing file is not an error.
  static bool Load(const std::filesystem::path& file);
  static void Clear();
  static const std::filesystem::path& FilePath();

  static std::string GetString(const std::string& key, const std::string& defaultValue);
  static double GetNumber(const std::string& key, double defaultValue);
  // A whole number from `min` to `max`; a value of another type, with a
  // fraction or outside the range (a window 1e300 points wide) is reported
  // in the log and the default used.
  static int GetInt(const std::string& key, int defaultValue, int min, int max);
  static bool GetBool(const std::string& key, bool defaultValue);
  static const nlohmann::json& Raw();

  // The ad accounts: unit ids of both networks, the mediation SDK key, the
  // first network's test mode and its test units, and the back-fill
  // switches. Keys "ads.maxSdkKey", "ads.maxBannerAdUnitId",
  // "ads.maxInterstitialAdUnitId", "ads.maxRewardedAdUnitId",
  // "ads.adMobTestMode", "ads.adMobBannerAdUnitId",
  // "ads.adMobInterstitialAdUnitId", "ads.adMobRewardedAdUnitId",
  // "ads.adMobRewardedAdUnitIdSecond", "ads.adMobAppOpenAdUnitId", the four
  // "ads.adMob...TestId" and "ads.interstitialBackFill" (true),
  // "ads.secondRewardedBackFill" (false). The defaults are the local ad
  // network's own units.
  struct AdAccount {
    std::string maxSdkKey, maxBanner, maxInterstitial, maxRewarded;
    bool adMobTestMode = false;
    std::string adMobBanner, adMobInterstitial, adMobRewarded, adMobRewardedSecond, adMobAppOpen;
    std::string adMobBannerTest, adMobInterstitialTest, adMobRewardedTest, adMobAppOpenTest;
    bool interstitialBackFill = true;
    bool secondRewardedBackFill = false;
  };
  static AdAccount Ads();
};

}  // namespace app
