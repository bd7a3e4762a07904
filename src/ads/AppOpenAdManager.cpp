#include "ads/AppOpenAdManager.h"

#include <cstdio>
#include <optional>

#include "ads/AdManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AdNetworks.h"
#include "platform/sdk/WallClock.h"
#include "util/ThreadDispatcher.h"

namespace ads {

namespace fn = sdk::firstnet;
using orvel::utilities::ThreadDispatcher;

namespace {

struct State {
  AppOpenAdRules rules;
  bool initialized = false;
  std::shared_ptr<fn::AppOpenAd> appOpenAd;
  std::int64_t expireUtc = 0;  // wall-clock seconds after which the held ad is not shown
  float lastAdShownTime = 0;   // real time at which the last app-open ad closed
  float lastExitTime = 0;      // real time at which the game last went to the background
  std::function<void(bool)> showCallback;
  engine::CoroutineHandle safeExitAutoReset;
  bool isSafeExit = false;
  // The ad that is on screen (from the show until its close or failure).
  fn::AppOpenAd* showing = nullptr;
  // The number of the load this run waits for; an answer for another one
  // is dropped. Numbers come from LoadNumbers() and are never reused, not
  // even by the next run, so a late answer of the old run never matches.
  std::uint64_t loadGeneration = 0;
  // Gives up a show the network never ends.
  engine::CoroutineHandle showTimeout;
  bool loading = false;
  // The game's music is paused under the ad on screen.
  bool covering = false;
  engine::Ref<AppOpenAdManager> component;
  fn::AppStateNotifier* notifier = nullptr;
};
State& S() {
  static State s;
  return s;
}

// Outlives every run: see State::loadGeneration.
std::uint64_t NextLoadNumber() {
  static std::uint64_t last = 0;
  return ++last;
}

// A show opens within moments. One that has neither opened nor failed after
// this much real time has been lost by the network.
constexpr float kShowGiveUpSeconds = 60.0f;

const bool g_appOpenAdsReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::AppOpenAds, [] { AppOpenAdManager::Reset(); });
  return true;
}();

fn::FirstAdNetworkSdk* Sdk() { return sdk::InstalledFirstAdNetwork(); }

float RealNow() { return engine::Time::realtimeSinceStartup(); }

// The ad covers the game from its opening to its close (or failure): the
// music pauses under it and plays again after, once each way.
void Cover(State& s, bool covering) {
  if (s.covering == covering) return;
  s.covering = covering;
  if (s.rules.coverGame) s.rules.coverGame(covering);
}

void StopShowTimeout(State& s) {
  if (s.showTimeout) s.showTimeout.Stop();
  s.showTimeout = {};
}

// The ad on screen has closed or failed.
void EndShow(State& s) {
  s.showing = nullptr;
  StopShowTimeout(s);
}

const char* BoolText(bool b) { return b ? "True" : "False"; }

// The stored cold-start date: "MM/dd/yyyy HH:mm:ss", local time.
std::string FormatShownDate(const sdk::LocalDateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute, t.second);
  return buf;
}

std::optional<sdk::LocalDateTime> ParseShownDate(const std::string& text) {
  int mo = 0, d = 0, y = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // Six fields must match and nothing may follow: a trailing character fills tail, sscanf returns
  // 7 and the text is refused.
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &mo, &d, &y, &h, &mi, &s, &tail) != 6) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
    return std::nullopt;
  }
  const sdk::LocalDateTime at = sdk::WallClock::At(y, mo, d, h, mi, s);
  // A date that does not exist (February 30th) carries over; refuse it.
  if (at.month != mo || at.day != d) return std::nullopt;
  return at;
}

engine::Routine ShowGiveUpRoutine(const fn::AppOpenAd* ad) {
  co_await engine::WaitForSecondsRealtime{kShowGiveUpSeconds};
  if (S().showing == ad) AppOpenAdManager::GiveUpShow();
}

engine::Routine SafeExitAutoResetRoutine(float seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  // The flag is written directly because SetIsSafeExit would call Stop on the handle of this very
  // routine while it runs.
  S().isSafeExit = false;
  S().safeExitAutoReset = {};
  engine::Log::Info("SafeExitAutoResetRoutine was called.");
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------------

void AppOpenAdManager::Init(AppOpenAdRules rules) {
  State& s = S();
  if (s.initialized) {
    engine::Log::Error("AppOpenAdManager --> already initialized!");
    return;
  }
  engine::GameObject& holder = engine::Engine::Get().scene().CreateRoot("AppOpenAdManager");
  holder.AttachComponent(std::make_unique<AppOpenAdManager>());
  // Rules and initialized must both be set before LoadAd, which asks the rules, and whose answer
  // is dropped while initialized is false.
  s.rules = std::move(rules);
  s.initialized = true;
  LoadAd(&AppOpenAdManager::ColdStartAttempt);
}

bool AppOpenAdManager::IsInitialized() { return S().initialized; }
const AppOpenAdRules& AppOpenAdManager::rules() { return S().rules; }

void AppOpenAdManager::Awake() {
  State& s = S();
  if (s.component.get() && s.component.get() != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  s.component = engine::Ref<AppOpenAdManager>(this);
  gameObject().DontDestroyOnLoad();
  if (auto* network = Sdk()) {
    s.notifier = &network->appStateNotifier();
    // The callback captures no component, only the state value, and the report waits in the
    // dispatcher for the main thread.
    s.notifier->SetAppStateChanged([](fn::AppState state) {
      ThreadDispatcher::AddAction([state] { AppOpenAdManager::OnAppStateChanged(state); });
    });
  } else {
    engine::Log::Warning("AppOpenAdManager --> no first ad network installed: no app-state reports");
  }
}

void AppOpenAdManager::OnDestroy() {
  State& s = S();
  // A duplicate being destroyed stops here; otherwise it would cut the surviving component off
  // from app-state reports.
  if (s.component.get() != this) return;
  if (s.notifier) s.notifier->SetAppStateChanged(nullptr);
  s.notifier = nullptr;
  s.component = nullptr;
  s.safeExitAutoReset = {};
}

void AppOpenAdManager::Reset() {
  State& s = S();
  // The callback and the ad are released while State still holds them; the assignment then forgets
  // both. IsWatchingAds lives outside State and is cleared by itself.
  if (s.notifier) s.notifier->SetAppStateChanged(nullptr);
  if (s.appOpenAd) s.appOpenAd->Destroy();
  s = State{};
  IsWatchingAds = false;
}

// ---- derived values ----------------------------------------------------------------------

bool AppOpenAdManager::ShouldShowAppOpenAd() {
  // Asked afresh at each call, so a changed setting counts from the next load, show or return.
  const auto& getter = S().rules.mayShowAtAll;
  return !getter || getter();
}

bool AppOpenAdManager::CanShowAd() {
  const State& s = S();
  return s.appOpenAd && sdk::WallClock::Now().utcSeconds < s.expireUtc && ShouldShowAppOpenAd();
}

std::string AppOpenAdManager::AppOpenAdUnitId() {
  const AdManagerSettings* settings = AdManager::ADManagerSettings();
  return settings ? settings->AdMobAppOpenAdUnitId() : std::string();
}

bool AppOpenAdManager::IsShowing() { return S().showing != nullptr; }
bool AppOpenAdManager::IsLoading() { return S().loading; }

// ---- safe exit -----------------------------------------------------------------------------

bool AppOpenAdManager::IsSafeExit() { return S().isSafeExit; }

void AppOpenAdManager::SetIsSafeExit(bool value) {
  State& s = S();
  // Stopping first keeps an older timer from clearing a flag set later.
  if (s.safeExitAutoReset) {
    s.safeExitAutoReset.Stop();
    s.safeExitAutoReset = {};
  }
  s.isSafeExit = value;
  engine::Log::Info(std::string("IsSafeExit: ") + BoolText(value));
}

void AppOpenAdManager::SetSafeExit(float autoResetDelay) {
  State& s = S();
  SafeExitSet().Invoke();
  SetIsSafeExit(true);
  if (autoResetDelay > 0) {
    if (auto* component = s.component.get()) {
      s.safeExitAutoReset = component->StartCoroutine(SafeExitAutoResetRoutine(autoResetDelay));
    }
  }
}

engine::Event<>& AppOpenAdManager::SafeExitSet() {
  static engine::Event<> event;
  return event;
}

// ---- loading and showing --------------------------------------------------------------------

void AppOpenAdManager::DestroyAd() {
  State& s = S();
  if (!s.appOpenAd) return;
  engine::Log::Info("Destroying app open ad.");
  s.appOpenAd->Destroy();
  s.appOpenAd.reset();
}

void AppOpenAdManager::LoadAd(std::function<void()> onAdLoaded) {
  State& s = S();
  DestroyAd();
  if (!ShouldShowAppOpenAd()) return;
  fn::FirstAdNetworkSdk* network = Sdk();
  if (!network) {
    engine::Log::Error("Failed to load the ad. (reason: no first ad network)");
    return;
  }
  const std::uint64_t generation = s.loadGeneration = NextLoadNumber();
  s.loading = true;
  network->LoadAppOpenAd(
      AppOpenAdUnitId(), [generation, onAdLoaded = std::move(onAdLoaded)](std::shared_ptr<fn::AppOpenAd> ad,
                                                                         std::optional<fn::AdError> error) mutable {
        ThreadDispatcher::AddAction([generation, onAdLoaded = std::move(onAdLoaded), ad = std::move(ad),
                                     error = std::move(error)] {
          State& st = S();
          if (generation != st.loadGeneration || !st.initialized) {
            // A newer load replaced this one (or the run ended).
            if (ad) ad->Destroy();
            return;
          }
          st.loading = false;
          if (error || !ad) {
            engine::Log::Error("Failed to load the ad. (reason: " +
                               (error ? error->message : std::string("no ad in the answer")) + ")");
            if (ad) ad->Destroy();
            return;
          }
          engine::Log::Info("App open ad loaded with response : " + ad->GetResponseInfo());
          st.appOpenAd = ad;
          st.expireUtc = sdk::WallClock::Now().utcSeconds + kAdLifetimeSeconds;
          AttachReports(ad);
          if (onAdLoaded) onAdLoaded();
        });
      });
}

void AppOpenAdManager::ShowAd(std::function<void(bool)> callback) {
  State& s = S();
  if (s.showing) {
    // One is on screen already: this request is answered at once and the
    // first one keeps its answer.
    engine::Log::Error("App open ad is already on screen!");
    if (callback) callback(false);
    return;
  }
  if (!CanShowAd()) {
    engine::Log::Error("App open ad cannot be shown!");
    if (callback) callback(false);
    return;
  }
  engine::Log::Info("Showing app open ad.");
  s.showCallback = std::move(callback);
  s.showing = s.appOpenAd.get();
  if (auto* component = s.component.get()) {
    s.showTimeout = component->StartCoroutine(ShowGiveUpRoutine(s.showing));
  }
  s.appOpenAd->Show();
}

// Ends a show the network never opened nor failed, as a failure: the music
// plays again, a waiting caller hears false, and a new ad is loaded (the old
// one's late reports no longer match it).
void AppOpenAdManager::GiveUpShow() {
  State& s = S();
  engine::Log::Warning("App open ad neither opened nor failed; the show is given up.");
  Cover(s, false);
  s.showing = nullptr;
  s.showTimeout = {};
  auto callback = std::move(s.showCallback);
  s.showCallback = nullptr;
  if (callback) callback(false);
  LoadAd();
}

void AppOpenAdManager::AttachReports(const std::shared_ptr<fn::AppOpenAd>& ad) {
  fn::AppOpenAd* sender = ad.get();
  // Each report is matched to the ad that sent it: a report of an ad that
  // was since replaced changes nothing.
  auto onMain = [sender](std::function<void(State&)> action) {
    ThreadDispatcher::AddAction([sender, action = std::move(action)] {
      State& s = S();
      if (!s.initialized || (s.appOpenAd.get() != sender && s.showing != sender)) return;
      action(s);
    });
  };
  ad->OnAdFullScreenContentOpened = [onMain] {
    onMain([](State& s) {
      engine::Log::Info("App open ad full screen content opened.");
      // On screen now: the player may keep it up (and leave the game) for
      // as long as they like; only its close or failure ends it.
      StopShowTimeout(s);
      Cover(s, true);
      auto callback = std::move(s.showCallback);
      s.showCallback = nullptr;
      if (callback) callback(true);
    });
  };
  ad->OnAdFullScreenContentClosed = [onMain] {
    onMain([](State& s) {
      engine::Log::Info("App open ad full screen content closed.");
      Cover(s, false);
      EndShow(s);
      s.lastAdShownTime = RealNow();
      SendEvent(AD_IMPRESSION_EVENT_NAME);
      LoadAd();
    });
  };
  ad->OnAdFullScreenContentFailed = [onMain](const fn::AdError& error) {
    const std::string message = error.message;
    onMain([message](State& s) {
      engine::Log::Error("App open ad failed to open full screen content with error : " + message);
      Cover(s, false);
      EndShow(s);
      auto callback = std::move(s.showCallback);
      s.showCallback = nullptr;
      if (callback) callback(false);
      LoadAd();
    });
  };
  ad->OnAdClicked = [onMain] {
    onMain([](State&) {
      engine::Log::Info("App open ad was clicked.");
      SendEvent(AD_CLICK_EVENT_NAME);
    });
  };
  ad->OnAdImpressionRecorded = [onMain] {
    onMain([](State&) { engine::Log::Info("App open ad recorded an impression."); });
  };
  ad->OnAdPaid = [onMain](const fn::AdValue& value) {
    const long long micros = value.valueMicros;
    const std::string currency = value.currencyCode;
    onMain([micros, currency](State&) {
      engine::Log::Info("App open ad paid " + std::to_string(micros) + " " + currency + ".");
    });
  };
}

void AppOpenAdManager::SendEvent(const std::string& name) {
  if (const auto& send = S().rules.sendAnalyticsEvent) send(name);
}

// ---- when it is shown ---------------------------------------------------------------------

bool AppOpenAdManager::WatchingAds() {
  const auto& onScreen = S().rules.fullScreenAdOnScreen;
  return IsWatchingAds || (onScreen && onScreen());
}

// Passed to the load started by Init. If that load fails, the retries carry no callback, so they
// lead to no cold-start attempt.
void AppOpenAdManager::ColdStartAttempt() {
  const State& s = S();
  if (!ShouldShowAppOpenAd()) return;
  if (!s.rules.mayShowOnColdStart || !s.rules.mayShowOnColdStart()) return;
  if (WatchingAds()) {
    engine::Log::Info("Player is already watching ads, do not show the app open ad.");
    return;
  }
  const sdk::LocalDateTime now = sdk::WallClock::Now();
  if (s.rules.coldStartIntervalHours && engine::PlayerPrefs::HasKey(LAST_SHOWN_DATE_KEY)) {
    const std::string stored = engine::PlayerPrefs::GetString(LAST_SHOWN_DATE_KEY);
    const auto shown = ParseShownDate(stored);
    if (!shown) {
      engine::Log::Warning("AppOpenAdManager --> the last start ad's date \"" + stored + "\" cannot be read");
    } else if (shown->utcSeconds > now.utcSeconds) {
      // A date ahead of the clock would keep the start ad away for as long
      // as the clock was wrong: it is not taken.
      engine::Log::Warning("AppOpenAdManager --> the last start ad's date \"" + stored + "\" is in the future");
    } else if (now.utcSeconds < shown->utcSeconds + static_cast<std::int64_t>(s.rules.coldStartIntervalHours()) * 3600) {
      // With an interval of 4 hours the limit is 14400 s: an ad shown 3 hours (10800 s) ago ends
      // the attempt here. Unreadable and future dates fall through to the show.
      return;
    }
  }
  // The date is stored only after the ad opened, so a failed show does not use up the interval.
  ShowAd([](bool shown) {
    if (!shown) return;
    SendEvent(SHOW_ONSTART_EVENT_NAME);
    engine::PlayerPrefs::SetString(LAST_SHOWN_DATE_KEY, FormatShownDate(sdk::WallClock::Now()));
    engine::PlayerPrefs::Save();
  });
}

void AppOpenAdManager::OnAppStateChanged(fn::AppState state) {
  State& s = S();
  if (!s.initialized) {
    engine::Log::Error("AppOpenAdManager --> not initialized yet!");
    return;
  }
  if (!ShouldShowAppOpenAd()) return;
  if (s.rules.mayShowOnResume && !s.rules.mayShowOnResume()) return;
  const bool foreground = state == fn::AppState::Foreground;
  engine::Log::Info(std::string("App State changed to : ") + (foreground ? "Foreground" : "Background"));
  if (!foreground) {
    s.lastExitTime = RealNow();
    return;
  }
  // A load that failed earlier is tried again now, for a later return, and
  // an ad held past its lifetime (the player was away for hours) is
  // replaced: it would never be shown.
  const bool expired = s.appOpenAd && sdk::WallClock::Now().utcSeconds >= s.expireUtc;
  if ((!s.appOpenAd || expired) && !s.loading && !s.showing) LoadAd();
  if (WatchingAds()) {
    engine::Log::Info("Player is already watching ads, do not show the app open ad.");
    return;
  }
  if (s.isSafeExit) {
    engine::Log::Info("Player previously exited safely, do not show the app open ad.");
    SetIsSafeExit(false);
    return;
  }
  const float now = RealNow();
  if (s.rules.safeExitIntervalSeconds && static_cast<float>(s.rules.safeExitIntervalSeconds()) > now - s.lastExitTime) {
    engine::Log::Info("Player returned very fast, do not show the app open ad.");
    return;
  }
  if (s.rules.resumeIntervalSeconds && static_cast<float>(s.rules.resumeIntervalSeconds()) > now - s.lastAdShownTime) {
    engine::Log::Info("Still in cooldown, do not show the app open ad.");
    return;
  }
  ShowAd([](bool shown) {
    if (shown) SendEvent(SHOW_ONRESUME_EVENT_NAME);
  });
}

}  // namespace ads
