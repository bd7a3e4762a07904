#pragma once
// App-open ads: the first ad network's full-screen ad shown once at a cold
// start (when the first ad has loaded) and when the player brings the game
// back to the foreground. Rules keep it from appearing at the wrong moment:
// not while a full-screen ad of the game runs, not after the player left
// through one of the game's own buttons (a link, a mail, a store page, a
// purchase: the "safe exit"), not when the player comes back within a few
// seconds, not within a cooldown after the last app-open ad, and at a cold
// start not again within a number of hours. Every rule is a getter handed
// over by the ad policy, so remote tuning can change it while the game runs.
//
// Everything here is static; the one scene object "AppOpenAdManager" exists
// to receive the network's app-state reports and to run the safe exit's
// timed reset. The network may report on any thread: every report is moved
// to the main thread through ThreadDispatcher before it touches anything.
//
// Beyond the plain rules: a show asked for while an app-open ad is already
// up answers false at once (the first answer is kept); a failed load is
// tried again at the next return when no ad is held or loading; a stored
// cold-start date later than now counts as unreadable; while another
// full-screen ad is still on screen (after its answer) no app-open ad is
// tried, on return as at the start, so the held ad is not spent on a show
// the network refuses.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/sdk/FirstAdNetworkSdk.h"

namespace ads {

struct AppOpenAdRules {
  std::function<bool()> mayShowAtAll;           // none: allowed
  std::function<bool()> mayShowOnColdStart;     // none: not allowed
  std::function<bool()> mayShowOnResume;        // none: allowed
  std::function<int()> coldStartIntervalHours;  // none: no interval
  std::function<int()> resumeIntervalSeconds;   // none: no cooldown
  std::function<int()> safeExitIntervalSeconds; // none: no quick-return rule
  // An interstitial or rewarded ad of either network is on screen. The
  // watching flag alone does not cover it: a rewarded video is answered when
  // its reward is earned, and may stay on screen until the player closes it.
  std::function<bool()> fullScreenAdOnScreen;   // none: never
  std::function<void(const std::string&)> sendAnalyticsEvent;
  // The ad covers the game (true: pause the music) or has gone (false), as
  // for the game's interstitial and rewarded ads.
  std::function<void(bool)> coverGame;          // none: nothing to pause
};

class AppOpenAdManager : public engine::Component {
 public:
  static constexpr const char* SHOW_ONSTART_EVENT_NAME = "c_ad_openads_onstart_total";
  static constexpr const char* SHOW_ONRESUME_EVENT_NAME = "c_ad_openads_onresume_total";
  static constexpr const char* AD_IMPRESSION_EVENT_NAME = "c_ad_openads_impression_total";
  static constexpr const char* AD_CLICK_EVENT_NAME = "c_ad_openads_click_total";
  static constexpr const char* LAST_SHOWN_DATE_KEY = "com.orvel.appOpenAd.lastShownDate";
  // An ad is not shown later than this after its load.
  static constexpr int kAdLifetimeSeconds = 4 * 60 * 60;

  // True while an interstitial or rewarded ad asked for through MyAdManager
  // is in progress.
  static inline bool IsWatchingAds = false;
  static void SetWatchingAdsStatus(bool status) { IsWatchingAds = status; }

  // Once, when the first ad network is ready: makes the scene object, keeps
  // the rules and loads the first ad (with the cold-start attempt).
  static void Init(AppOpenAdRules rules);
  static bool IsInitialized();
  static bool initialized() { return IsInitialized(); }
  static const AppOpenAdRules& rules();

  // Marks the next return to the foreground as one the player chose (no ad).
  // With `autoResetDelay` > 0 the mark clears itself after that many seconds
  // of real time. Called with 0 just before every hand-off to another app.
  static void SetSafeExit(float autoResetDelay);
  static bool IsSafeExit();
  // Setting the flag either way stops a pending automatic reset.
  static void SetIsSafeExit(bool value);
  // Raised by every SetSafeExit (the automation counts them).
  static engine::Event<>& SafeExitSet();

  static bool ShouldShowAppOpenAd();
  // An ad is held, it is not older than four hours, and ads are allowed.
  static bool CanShowAd();
  static std::string AppOpenAdUnitId();
  // An app-open ad is on screen now.
  static bool IsShowing();
  // A load is on its way.
  static bool IsLoading();

  // Destroys the ad held, then loads a new one; `onAdLoaded` runs when it has
  // loaded (not on a failure).
  static void LoadAd(std::function<void()> onAdLoaded = {});
  // `callback(shown)` once: true when the ad opened, false when it could not
  // be shown or failed to open.
  static void ShowAd(std::function<void(bool)> callback);
  static void DestroyAd();

  // The app-state report of the network, on the main thread (tests call it
  // directly).
  static void OnAppStateChanged(sdk::firstnet::AppState state);

  // A new run of the program.
  static void Reset();
  // A show that neither opened nor failed within a minute ends as failed.
  static void GiveUpShow();

  const char* TypeName() const override { return "AppOpenAdManager"; }
  void Awake() override;
  void OnDestroy() override;

 private:
  static void ColdStartAttempt();
  // Watching ads: the flag, or another full-screen ad still on screen.
  static bool WatchingAds();
  static void AttachReports(const std::shared_ptr<sdk::firstnet::AppOpenAd>& ad);
  static void SendEvent(const std::string& name);
};

}  // namespace ads
