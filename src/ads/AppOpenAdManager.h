#pragma once
// What the ad policy tells the app-open ads: whether a full-screen ad that
// the game asked for is running (no app-open ad may show over or right after
// it), the short "safe exit" window before the player leaves for another app,
// and the rules handed over when the first ad network is ready.
//
// For now the app-open ads themselves do not exist: Init only keeps the rules
// and SetSafeExit only writes a log line. Both are the places where app-open
// ads hook in.
#include <functional>
#include <string>

namespace ads {

struct AppOpenAdRules {
  std::function<bool()> mayShowAtAll;
  std::function<bool()> mayShowOnColdStart;
  std::function<bool()> mayShowOnResume;
  std::function<int()> coldStartIntervalHours;
  std::function<int()> resumeIntervalSeconds;
  std::function<int()> safeExitIntervalSeconds;
  std::function<void(const std::string&)> sendAnalyticsEvent;
};

class AppOpenAdManager {
 public:
  // True while an interstitial or rewarded ad asked for through MyAdManager
  // is in progress.
  static inline bool IsWatchingAds = false;

  static void Init(AppOpenAdRules rules);
  static bool initialized();
  static const AppOpenAdRules& rules();
  // Called before the player leaves for another app (a banner click, a store
  // page, a mail): coming back within `seconds` shows no app-open ad.
  static void SetSafeExit(float seconds);
  static int safeExitCalls();

  // A new run of the program.
  static void Reset();
};

}  // namespace ads
