/*
 * Answers the game's dependency check, analytics and remote-config calls from one process-wide
 * state. Asynchronous calls queue their work on the dispatcher or hand it to the web client, and
 * their callbacks run after the state has been updated. Remote values pass through three stages: a
 * fetch fills a waiting set, activation copies it over the active one, and lookups read the active
 * set before the registered defaults. A throttle time, mirrored in the preference store, stands
 * between a fetch and the network. Analytics go straight to a file within the call.
 */
#include "platform/sdk/CloudSuite.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/WebClient.h"
#include "util/ThreadDispatcher.h"

namespace sdk {

namespace {

// The member initialisers double as the state of a fresh process: Reset assigns a new SuiteState,
// so a field added here needs an initialiser that is right for that too.
struct SuiteState {
  std::filesystem::path dataFolder;
  std::string url;
  DependencyStatus dependencyAnswer = DependencyStatus::Available;
  bool collection = false;
  std::map<std::string, nlohmann::json> defaults;
  nlohmann::json fetched = nlohmann::json::object();  // last successful fetch, not yet active
  nlohmann::json active = nlohmann::json::object();
  bool hasFetched = false;
  bool throttleLoaded = false;  // the stored throttle read in this start
  ConfigInfo info;
  ForcedFetch forced = ForcedFetch::None;
  nlohmann::json forcedValues = nlohmann::json::object();
  WebRequest request;
};

SuiteState& TheSuite() {
  static SuiteState s;
  return s;
}

void Later(std::function<void()> action) { orvel::utilities::ThreadDispatcher::AddAction(std::move(action)); }

// Turns the error text of the file layer, empty on success, into an exception that passes through
// LogEvent and LogCustomEvent to their caller.
void AppendLine(const nlohmann::json& line) {
  const std::filesystem::path file = CloudSuite::AnalyticsFile();
  if (file.empty()) return;  // no data folder configured (tools, unit tests): the log only
  // Not synced line by line: an event lost to a kill is only a count.
  const std::string error = engine::DataFile::AppendLine(file, line.dump(), false);
  if (!error.empty()) throw std::runtime_error(error);
}

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Writes the outcome into the info before calling `done`, so the callback can read it through
// Info(). fetchTime moves on success alone; after a failure it still tells when the last good
// fetch ended.
void EndFetch(LastFetchStatus status, FetchFailureReason reason, TaskOutcome outcome,
              const std::function<void(TaskOutcome)>& done) {
  SuiteState& s = TheSuite();
  s.info.lastFetchStatus = status;
  s.info.lastFetchFailureReason = reason;
  if (status == LastFetchStatus::Success) s.info.fetchTime = std::chrono::system_clock::now();
  if (done) done(outcome);
}

// The longest wait a server's Retry-After is taken for.
constexpr long long kMaxThrottleSeconds = 24 * 60 * 60;

long long UnixSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The throttle is kept in the preference store, so that a new start sends
// nothing before the server's time either.
void Throttle(long long seconds) {
  // The upper bound matches the limit LoadStoredThrottle accepts, so a time written here is not
  // rejected at the next start. A wait of 200000 s becomes 86400.
  seconds = std::clamp<long long>(seconds, 1, kMaxThrottleSeconds);
  const auto until = std::chrono::system_clock::now() + std::chrono::seconds(seconds);
  TheSuite().info.throttledEndTime = until;
  engine::PlayerPrefs::SetString(CloudSuite::kThrottledUntilKey, std::to_string(UnixSeconds(until)));
  engine::PlayerPrefs::Save();
}

// A throttle stored by an earlier start, once per start.
void LoadStoredThrottle() {
  SuiteState& s = TheSuite();
  if (s.throttleLoaded) return;
  // Set before the text is parsed, so an absent or malformed entry is not read again at each
  // fetch.
  s.throttleLoaded = true;
  const std::string stored = engine::PlayerPrefs::GetString(CloudSuite::kThrottledUntilKey, "");
  char* end = nullptr;
  const long long until = std::strtoll(stored.c_str(), &end, 10);
  // An empty text also leaves `end` on a terminator, hence its own test; "123abc" stops at the 'a'
  // and is ignored.
  if (stored.empty() || *end != '\0') return;
  const long long now = UnixSeconds(std::chrono::system_clock::now());
  // A time further off than any wait the game accepts is no throttle of ours.
  if (until > now && until - now <= kMaxThrottleSeconds) {
    // With now = 1000000, a stored 1003600 is 3600 s ahead and is taken; 1090000 is 90000 s ahead,
    // over 86400, and is dropped.
    s.info.throttledEndTime = std::chrono::system_clock::time_point(std::chrono::seconds(until));
  }
}

}  // namespace

const char* DependencyStatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

// Searches the names DependencyStatusName gives, so the two cannot drift apart, but a new status
// must be added to this list as well. The match is exact: "available" yields nothing.
std::optional<DependencyStatus> DependencyStatusFromName(const std::string& name) {
  for (auto s : {DependencyStatus::Available, DependencyStatus::UnavailableDisabled, DependencyStatus::UnavailableInvalid,
                 DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableUpdating,
                 DependencyStatus::UnavailableOther}) {
    if (name == DependencyStatusName(s)) return s;
  }
  return std::nullopt;
}

void CloudSuite::Configure(const std::filesystem::path& dataFolder, const std::string& remoteConfigUrl) {
  TheSuite().dataFolder = dataFolder;
  TheSuite().url = remoteConfigUrl;
}

void CloudSuite::Reset() {
  SuiteState& s = TheSuite();
  // Aborted while the handle is still held, since the assignment below replaces it. The stored
  // throttle stays in the preferences, and the cleared throttleLoaded makes the next unforced
  // fetch with an address read it again.
  s.request.Abort();
  const auto folder = s.dataFolder;
  const auto url = s.url;
  s = SuiteState{};
  s.dataFolder = folder;
  s.url = url;
}

void CloudSuite::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // Read at the time of the call: a SetDependencyAnswer made before the callback runs does not
  // alter this answer.
  const DependencyStatus answer = TheSuite().dependencyAnswer;
  Later([done = std::move(done), answer] {
    if (done) done(answer);
  });
}

void CloudSuite::SetDependencyAnswer(DependencyStatus status) { TheSuite().dependencyAnswer = status; }

void CloudSuite::SetAnalyticsCollectionEnabled(bool enabled) { TheSuite().collection = enabled; }
bool CloudSuite::AnalyticsCollectionEnabled() { return TheSuite().collection; }

std::filesystem::path CloudSuite::AnalyticsFile() {
  const auto& folder = TheSuite().dataFolder;
  // An empty path tells AppendLine to skip the file; joining an empty folder would instead name a
  // file in the working directory.
  return folder.empty() ? std::filesystem::path{} : folder / "analytics.jsonl";
}

void CloudSuite::LogEvent(const std::string& name) {
  if (!TheSuite().collection) return;
  AppendLine({{"time", NowSeconds()}, {"kind", "event"}, {"name", name}});
}

void CloudSuite::LogCustomEvent(const std::string& name, const nlohmann::json& parameters) {
  AppendLine({{"time", NowSeconds()}, {"kind", "custom"}, {"name", name}, {"parameters", parameters}});
  engine::Log::Info("Analytics: custom event " + name + " " + parameters.dump());
}

void CloudSuite::SetDefaultsAsync(std::map<std::string, nlohmann::json> defaults, std::function<void(TaskOutcome)> done) {
  Later([defaults = std::move(defaults), done = std::move(done)] {
    // Merges key by key: {a:1, b:2} followed by {b:3} leaves {a:1, b:3}. Until this queued step
    // runs, GetValue does not see the new defaults.
    for (const auto& [k, v] : defaults) TheSuite().defaults[k] = v;
    if (done) done(TaskOutcome::Completed);
  });
}

// Decides in a fixed order: a forced outcome, then a missing address, then a running throttle, and
// last a real request. Forced outcomes therefore work without an address and during a throttle.
void CloudSuite::FetchAsync(std::function<void(TaskOutcome)> done) {
  SuiteState& s = TheSuite();
  // Taken out of the state here, so it applies to a single fetch and the next one behaves
  // normally.
  const ForcedFetch forced = std::exchange(s.forced, ForcedFetch::None);
  if (forced != ForcedFetch::None) {
    nlohmann::json values = std::exchange(s.forcedValues, nlohmann::json::object());
    Later([forced, values = std::move(values), done = std::move(done)] {
      switch (forced) {
        case ForcedFetch::Success:
          TheSuite().fetched = values;
          TheSuite().hasFetched = true;
          EndFetch(LastFetchStatus::Success, FetchFailureReason::Unknown, TaskOutcome::Completed, done);
          break;
        case ForcedFetch::Throttled:
          // Sets a real throttle, stored like a server's, so an unforced fetch in the following
          // minute is held back too.
          Throttle(60);
          EndFetch(LastFetchStatus::Failure, FetchFailureReason::Throttled, TaskOutcome::Faulted, done);
          break;
        case ForcedFetch::Error:
          EndFetch(LastFetchStatus::Failure, FetchFailureReason::Error, TaskOutcome::Faulted, done);
          break;
        case ForcedFetch::Pending:
          // The task counts as completed while the info says Pending, so a caller has to look at
          // Info() as well as the outcome.
          EndFetch(LastFetchStatus::Pending, FetchFailureReason::Unknown, TaskOutcome::Completed, done);
          break;
        case ForcedFetch::Cancelled:
          // Skips EndFetch: the info keeps what the previous fetch left.
          if (done) done(TaskOutcome::Cancelled);
          break;
        case ForcedFetch::None: break;
      }
    });
    return;
  }
  if (s.url.empty()) {
    Later([done = std::move(done)] {
      engine::Log::Warning("Remote config: no \"remoteConfigUrl\" in the settings; nothing to fetch");
      EndFetch(LastFetchStatus::Failure, FetchFailureReason::Error, TaskOutcome::Faulted, done);
    });
    return;
  }
  LoadStoredThrottle();
  // Without a throttle the end time is the clock's epoch, which lies in the past, and the fetch
  // goes on.
  if (std::chrono::system_clock::now() < s.info.throttledEndTime) {
    // The server asked for quiet until then: nothing is sent before it.
    Later([done = std::move(done)] {
      engine::Log::Info("Remote config: the server asked to wait; no fetch is sent before that time");
      EndFetch(LastFetchStatus::Failure, FetchFailureReason::Throttled, TaskOutcome::Faulted, done);
    });
    return;
  }
  WebRequestOptions options;
  options.timeoutSeconds = 15;
  options.maxBodyBytes = 256 * 1024;
  s.request = WebClient::Get(s.url, options, [done = std::move(done)](const WebResponse& r) {
    // Tested before ok(), so that these two statuses are reported as Throttled and start a wait
    // instead of ending as a plain Error.
    if (r.completed() && (r.status == 429 || r.status == 503)) {
      long long seconds = 60;
      if (auto after = r.Header("retry-after")) {
        char* end = nullptr;
        const long long n = std::strtoll(after->c_str(), &end, 10);
        // Only a whole positive number of seconds replaces the 60: "120" gives 120, while "0" or a
        // Retry-After in date form keeps 60. Throttle caps large numbers.
        if (!after->empty() && *end == '\0' && n > 0) seconds = n;
      }
      Throttle(seconds);
      EndFetch(LastFetchStatus::Failure, FetchFailureReason::Throttled, TaskOutcome::Faulted, done);
      return;
    }
    if (!r.ok()) {
      engine::Log::Warning("Remote config: the fetch failed (" +
                           (r.completed() ? "status " + std::to_string(r.status) : std::string(WebErrorName(r.error)) + ": " + r.errorText) +
                           ")");
      EndFetch(LastFetchStatus::Failure, FetchFailureReason::Error, TaskOutcome::Faulted, done);
      return;
    }
    std::string why;
    std::optional<nlohmann::json> parsed = engine::DataFile::ParseJson(r.body, why);
    // A body that does not parse becomes a null value, so the object test below catches it
    // together with arrays and plain numbers.
    nlohmann::json doc = parsed ? std::move(*parsed) : nlohmann::json();
    if (!doc.is_object()) {
      engine::Log::Warning("Remote config: the answer is not a JSON object of values");
      EndFetch(LastFetchStatus::Failure, FetchFailureReason::Error, TaskOutcome::Faulted, done);
      return;
    }
    TheSuite().fetched = std::move(doc);
    TheSuite().hasFetched = true;
    EndFetch(LastFetchStatus::Success, FetchFailureReason::Unknown, TaskOutcome::Completed, done);
  });
}

void CloudSuite::ActivateAsync(std::function<void(TaskOutcome)> done) {
  Later([done = std::move(done)] {
    SuiteState& s = TheSuite();
    // Replaces the active set as a whole: a key absent from the latest fetch falls back to its
    // default. With nothing fetched the active values stay, and the task still completes.
    if (s.hasFetched) s.active = s.fetched;
    if (done) done(TaskOutcome::Completed);
  });
}

ConfigInfo CloudSuite::Info() { return TheSuite().info; }

std::optional<nlohmann::json> CloudSuite::GetValue(const std::string& key) {
  SuiteState& s = TheSuite();
  // An active value wins even when it is JSON null; the default serves only keys that are absent
  // here.
  if (auto it = s.active.find(key); it != s.active.end()) return *it;
  if (auto it = s.defaults.find(key); it != s.defaults.end()) return it->second;
  return std::nullopt;
}

// A second call before the next fetch replaces the first, and ForcedFetch::None withdraws it. The
// values matter for Success alone.
void CloudSuite::ForceNextFetch(ForcedFetch outcome, nlohmann::json values) {
  TheSuite().forced = outcome;
  TheSuite().forcedValues = std::move(values);
}

}  // namespace sdk
