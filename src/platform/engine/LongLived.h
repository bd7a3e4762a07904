#pragma once
// The game's long-lived state: everything that outlives a scene load and is
// kept at file or class level, listed once, in the order a new run clears it
// (Engine::Reset, which the game's restart and every test fixture call).
// Each entry names the state and the one part of the code that owns it; that
// part registers how to clear it with Engine::OnNewRun. The order matters at
// the top: threads that hand work to the main thread stop before the queue
// they post to is emptied, so nothing of the old run arrives in the new one.
// Below that, each entry clears only its own state.
namespace engine {

enum class LongLived {
  // ---- threads that post to the main thread: stopped first ----
  WebRequests,          // sdk::WebClient: the request workers and their queue
  SceneFiles,           // engine scenes: the files read ahead and their reader thread
  // ---- what they posted ----
  MainThreadQueue,      // ThreadDispatcher: its queue and its object
  // ---- platform ----
  RoutineHost,          // CoroutineManager: the object that runs free routines, the quitting flag
  WallClock,            // sdk::WallClock: the engine-time anchor of the wall clock
  // ---- services ----
  Consent,              // OrvelGdprManager and OrvelGdprUtilities
  Analytics,            // AdjustEventManager: the play time counted in this run
  Leaderboard,          // LeaderboardPanel::instance
  // ---- ads, from the game's policy down ----
  AdPolicy,             // MyAdManager: the instance, its request state, the ads-removed listener
  AdFacade,             // AdManager: the facade and its settings
  AppOpenAds,           // AppOpenAdManager: its state and the watching flag
  // ---- the game ----
  WatchOffers,          // WatchButtonController: the offer's countdown and flags
  // ---- the composition root's local stand-ins ----
  LocalAdNetwork,       // the local ad network's reports and ads, and the automation's ad counts
  LocalConsentService,  // the local consent service: reports of the old run
  Count
};

}  // namespace engine
