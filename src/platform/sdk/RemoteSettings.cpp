/*
 * Keeps a set of tuning values in memory, read from one JSON object file and reread when that file
 * changes on disk. Start names the file and reads it at once; Poll or CheckNow then looks again,
 * and a successful read replaces the whole set and fires the update event. The typed getters
 * return the caller's fallback for a missing key, a wrong type or a number out of range. All of it
 * shares one static state without a lock.
 */
#include "platform/sdk/RemoteSettings.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"

namespace sdk {

namespace {

struct ServiceState {
  std::filesystem::path file;
  nlohmann::json values = nlohmann::json::object();
  std::filesystem::file_time_type seenTime{};
  std::uintmax_t seenSize = 0;
  bool seenExists = false;
  // Far enough in the past that the first Poll after a start looks at the file at once.
  double lastPoll = -1e9;
  engine::Event<> updated;
};

ServiceState& TheSettings() {
  static ServiceState s;
  return s;
}

// A few dozen tuning values.
constexpr std::uintmax_t kMaxRemoteSettingsBytes = 256u << 10;

// Reads the file when its size or time moved since the last look.
bool ReadIfChanged() {
  ServiceState& s = TheSettings();
  if (s.file.empty()) return false;
  std::error_code ec;
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(s.file, ec));
  const auto time = exists ? std::filesystem::last_write_time(s.file, ec) : std::filesystem::file_time_type{};
  const auto size = exists ? std::filesystem::file_size(s.file, ec) : 0;
  if (exists == s.seenExists && time == s.seenTime && size == s.seenSize) return false;
  // Recorded before the read, so a file that fails to parse is reported once and not tried again
  // until its time or size changes.
  s.seenExists = exists;
  s.seenTime = time;
  s.seenSize = size;
  if (!exists) return false;  // a removed file keeps the values read last
  const engine::DataFileRead read = engine::DataFile::Read(s.file, kMaxRemoteSettingsBytes);
  if (read.status != engine::DataFileRead::Status::Read) {
    if (read.status == engine::DataFileRead::Status::Refused) {
      engine::DataFile::SetAsideWithWarning(s.file, "Remote settings:", read.why + "; the values stay as they were");
    }
    return false;
  }
  std::string why;
  std::optional<nlohmann::json> parsed = engine::DataFile::ParseJson(read.text, why);
  if (parsed && !parsed->is_object()) why = "is not a JSON object";
  if (!parsed || !parsed->is_object()) {
    engine::Log::Warning("Remote settings: " + s.file.string() + " " + why + "; the values stay as they were");
    return false;
  }
  nlohmann::json doc = std::move(*parsed);
  // Replaces rather than merges: a key absent from the new file is gone, and its getters return
  // their fallbacks again. The swap comes before the event so that handlers see the new values.
  s.values = std::move(doc);
  engine::Log::Info("Remote settings: read " + std::to_string(s.values.size()) + " values from " + s.file.string());
  s.updated.Invoke();
  return true;
}

}  // namespace

void RemoteSettings::Start(const std::filesystem::path& file) {
  ServiceState& s = TheSettings();
  s.file = file;
  s.values = nlohmann::json::object();
  s.seenExists = false;
  s.seenSize = 0;
  s.seenTime = {};
  s.lastPoll = -1e9;
  ReadIfChanged();
}

void RemoteSettings::Stop() {
  ServiceState& s = TheSettings();
  // With an empty path later polls do nothing. Subscribers to the update event stay attached.
  s.file.clear();
  s.values = nlohmann::json::object();
  s.seenExists = false;
}

void RemoteSettings::Poll(double nowSeconds) {
  ServiceState& s = TheSettings();
  // Looks at most once a second: after a look at 10.0, a call at 10.5 returns and one at 11.0
  // looks again.
  if (nowSeconds - s.lastPoll < 1.0) return;
  s.lastPoll = nowSeconds;
  ReadIfChanged();
}

bool RemoteSettings::CheckNow() { return ReadIfChanged(); }

std::optional<nlohmann::json> RemoteSettings::Get(const std::string& key) {
  const nlohmann::json& v = TheSettings().values;
  auto it = v.find(key);
  if (it == v.end()) return std::nullopt;
  return *it;
}

bool RemoteSettings::HasAnyValue() { return !TheSettings().values.empty(); }

bool RemoteSettings::HasKey(const std::string& key) { return TheSettings().values.contains(key); }

int RemoteSettings::GetInt(const std::string& key, int fallback) {
  const auto v = Get(key);
  if (!v || !v->is_number_integer()) return fallback;
  // Tested first because a huge unsigned value read as signed could wrap into range. 3000000000
  // exceeds the int maximum of 2147483647 and gives the fallback.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? fallback : static_cast<int>(u);
  }
  const auto i = v->get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return fallback;
  return static_cast<int>(i);
}

float RemoteSettings::GetFloat(const std::string& key, float fallback) {
  const auto v = Get(key);
  if (!v || !v->is_number()) return fallback;
  const double d = v->get<double>();
  // Whole numbers are accepted too, but 1e39 is beyond the float range and gives the fallback.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return fallback;
  return static_cast<float>(d);
}

bool RemoteSettings::GetBool(const std::string& key, bool fallback) {
  const auto v = Get(key);
  if (!v || !v->is_boolean()) return fallback;
  return v->get<bool>();
}

engine::Event<>& RemoteSettings::Updated() { return TheSettings().updated; }

}  // namespace sdk
