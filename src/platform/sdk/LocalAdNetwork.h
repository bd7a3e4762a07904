#pragma once
// The local ad network: a stand-in, on this computer, for both ad networks
// the game talks to (the first network's own SDK and the mediation SDK).
// There is no ad network here, and the game must still run every path a
// phone runs, so this plays one: it starts up after a delay, loads ads with a
// delay, fills or fails with an error text, shows one full-screen ad at a
// time (the app draws it as a card over the game) with a countdown, a point
// where the reward is earned and a close control, shows a banner, and reports
// paid impressions. It never reaches any network: every "ad" is a house
// advertisement of the game itself.
//
// How each network and format behaves is set from the settings file
// ("adNetworks", see Configure) and from the automation (Set).
//
// Threads: calls come from the main thread, and Tick runs there once per
// frame. The first network reports from a worker thread, as its real SDK
// may: Tick hands every due report of that network to the worker and waits
// until the worker has delivered it, so the order of reports stays fixed and
// a scripted run plays the same every time. The mediation network reports on
// the main thread, inside Tick.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/sdk/FirstAdNetworkSdk.h"
#include "platform/sdk/MediationAdSdk.h"

namespace sdk::localads {

enum class Network { First = 0, Mediation = 1 };
enum class Format { Banner = 0, Interstitial = 1, Rewarded = 2, AppOpen = 3 };
constexpr int kFormatCount = 4;

const char* ToString(Network network);
const char* ToString(Format format);
std::optional<Network> ParseNetwork(const std::string& name);
std::optional<Format> ParseFormat(const std::string& name);

// How one format of one network behaves. Times are seconds of real time.
struct FormatBehaviour {
  bool fill = true;                       // a load brings an ad (false: it fails with `error`)
  std::string error = "No fill";          // the error text of a failed load
  float loadSeconds = 1.5f;               // from the load request to its answer
  bool failToDisplay = false;             // a show fails instead of closing normally
  float failAfterSeconds = 0;             // a failing show: seconds on screen first (0: never shown)
  float lengthSeconds = 5;                // how long the ad runs (the countdown)
  float closableAfterSeconds = 5;         // when the close control appears
  std::optional<float> rewardAtSeconds;   // rewarded: when the reward is earned (none: never)
  float rewardLagSeconds = 0;             // how long the reward report lags behind the moment it is earned
  double revenue = 0.001;                 // US dollars per impression
};

struct NetworkBehaviour {
  float initSeconds = 1.0f;  // from the start call to "ready"
  std::array<FormatBehaviour, kFormatCount> formats;
  FormatBehaviour& operator[](Format f) { return formats[static_cast<int>(f)]; }
  const FormatBehaviour& operator[](Format f) const { return formats[static_cast<int>(f)]; }
};

// The behaviour the desktop game starts with: both networks fill every
// format. `quiet` (headless runs): nothing fills, so a script sees no ad
// unless it asks the networks to fill.
NetworkBehaviour DefaultBehaviour(Network network, bool quiet);

// The full-screen ad on screen now.
struct Screenful {
  Network network = Network::Mediation;
  Format format = Format::Interstitial;
  std::string adUnitId;
  float elapsed = 0;      // seconds on screen
  float length = 0;       // how long the ad runs
  float closableAt = 0;   // when the close control appears (seconds on screen)
  bool closable = false;  // the close control is shown
  std::optional<float> rewardAt;
  bool rewardEarned = false;
};

class LocalAdNetwork {
 public:
  explicit LocalAdNetwork(bool quiet = false);
  ~LocalAdNetwork();
  LocalAdNetwork(const LocalAdNetwork&) = delete;
  LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

  firstnet::FirstAdNetworkSdk& first();
  mediation::MediationAdSdk& mediation();

  NetworkBehaviour& behaviour(Network network);
  // Reads the settings file's "adNetworks" object:
  //   {"first": {"initSeconds": 1, "banner": {...}, "interstitial": {...},
  //              "rewarded": {...}, "appOpen": {...}},
  //    "mediation": {...}}
  // with the keys of Set below in each format object. A key it does not know
  // or a value of the wrong type is named in `problems` and skipped.
  void Configure(const nlohmann::json& adNetworks, std::vector<std::string>& problems);
  // One value: `key` is "initSeconds" (format none) or, per format, "fill"
  // (true/false), "error" (text), "loadSeconds", "show" ("closed"/"failed"),
  // "failAfterSeconds", "lengthSeconds", "closableAfterSeconds",
  // "rewardAtSeconds" (seconds or "never"), "rewardLagSeconds", "revenue".
  // False with `error` when the key or the value does not fit.
  bool Set(Network network, std::optional<Format> format, const std::string& key, const std::string& value,
           std::string& error);

  // Main thread, once per frame: delivers every report that is due.
  void Tick();
  // A new run of the app: pending reports, loaded ads, the banner and the ad
  // on screen are dropped (the behaviour stays).
  void Reset();

  // ---- what the player sees and does ----
  std::optional<Screenful> onScreen() const;
  // The player closes the ad on screen (false: none is up).
  bool CloseOnScreen();
  // The player clicks the full-screen ad on screen; the ad stays up (false:
  // none is up). Only an app-open ad reports the click to the game: the
  // networks' other full-screen ads carry no click report.
  bool ClickOnScreen();
  // Which network's banner is on screen, if any.
  std::optional<Network> bannerOnScreen() const;
  // The player clicks the banner (false: none is up).
  bool ClickBanner();
  // The app goes to the background or comes back (app-state notifier).
  void NotifyAppState(firstnet::AppState state);

  // ---- counts, for the automation ----
  int loadRequests(Network network, Format format) const;
  int impressions(Network network, Format format) const;
  // What the mediation network was last told of the player's consent.
  bool mediationHasUserConsent() const;

  // Engine-independent clock for tests of this class alone; by default the
  // engine's real time since start.
  void SetClock(std::function<double()> now);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sdk::localads
