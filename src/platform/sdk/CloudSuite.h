#pragma once
// The cloud suite of the desktop game: its dependency check, its analytics
// and its remote config, as the game expects them of a phone's cloud SDK.
//
// - Dependencies: the check answers "Available" unless told otherwise
//   (settings or the automation can make it answer another status).
// - Analytics: every event is one JSON line appended to "analytics.jsonl" in
//   the data folder ({"time":..., "kind":"event"|"custom", "name":..., and
//   the parameters}); nothing is written while collection is off, or when no
//   data folder is configured. A line that cannot be written throws, as a
//   phone SDK may.
// - Remote config: defaults are registered from the game, a fetch asks the
//   address set in the settings ("remoteConfigUrl") for a JSON object of
//   key/value pairs through the web client; activation makes the fetched
//   values the active ones. A 429 or 503 answer counts as throttled until the
//   time its Retry-After header names (60 s when it names none, a day at
//   most), and no fetch is sent before that time, in this start or a later
//   one (the time is kept in the preference store); no address,
//   a transport failure, any other status or a body that is not a JSON
//   object is a failure with the reason "error". The automation can make the
//   next fetch end in any outcome without a server.
//
// Every completion arrives on the main thread, in the frame's main-thread
// phase (through ThreadDispatcher), never inside the call that started it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableUpdating, UnavailableOther };
const char* DependencyStatusName(DependencyStatus s);
std::optional<DependencyStatus> DependencyStatusFromName(const std::string& name);

// How an asynchronous call of the suite ended.
enum class TaskOutcome { Completed, Faulted, Cancelled };
enum class LastFetchStatus { Success, Failure, Pending, NoFetchYet };
enum class FetchFailureReason { Unknown, Error, Throttled };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Unknown;
  std::chrono::system_clock::time_point fetchTime{};
  std::chrono::system_clock::time_point throttledEndTime{};
};

// What the next fetch is made to do (the automation's `cloud fetch ...`).
enum class ForcedFetch { None, Success, Throttled, Error, Pending, Cancelled };

class CloudSuite {
 public:
  // The data folder (analytics file) and the remote-config address; the
  // composition root sets them at start.
  static void Configure(const std::filesystem::path& dataFolder, const std::string& remoteConfigUrl);
  // Until when the server asked for quiet (seconds since 1970, as text), in
  // the preference store.
  static constexpr const char* kThrottledUntilKey = "cloud.throttledUntil";
  // Back to a fresh process: no defaults, nothing fetched, collection off,
  // no forced answers.
  static void Reset();

  // ---- dependencies ----
  static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  static void SetDependencyAnswer(DependencyStatus status);

  // ---- analytics ----
  static void SetAnalyticsCollectionEnabled(bool enabled);
  static bool AnalyticsCollectionEnabled();
  // Throws std::runtime_error when the line cannot be written.
  static void LogEvent(const std::string& name);
  // The engine's own analytics service (custom events with parameters); it
  // does not depend on the suite's dependency check.
  static void LogCustomEvent(const std::string& name, const nlohmann::json& parameters);
  static std::filesystem::path AnalyticsFile();

  // ---- remote config ----
  static void SetDefaultsAsync(std::map<std::string, nlohmann::json> defaults, std::function<void(TaskOutcome)> done);
  // Cache lifetime zero: always asks the server.
  static void FetchAsync(std::function<void(TaskOutcome)> done);
  static void ActivateAsync(std::function<void(TaskOutcome)> done);
  static ConfigInfo Info();
  // The active value of `key`, else its registered default, else nothing.
  static std::optional<nlohmann::json> GetValue(const std::string& key);
  static void ForceNextFetch(ForcedFetch outcome, nlohmann::json values = nlohmann::json::object());
};

}  // namespace sdk
