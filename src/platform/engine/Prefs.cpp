#include "platform/engine/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct PrefsState {
  fs::path file;
  std::map<std::string, PlayerPrefs::Value> values;
  int saveCount = 0;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

// The file holds {"version": 1, "values": {"key": {"i": 5} | {"f": 0.5} | {"s": "text"}}}.
Json ToJson(const std::map<std::string, PlayerPrefs::Value>& values) {
  Json out = Json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      out[key] = Json{{"i", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      out[key] = Json{{"f", *f}};
    } else {
      out[key] = Json{{"s", std::get<std::string>(value)}};
    }
  }
  return Json{{"version", 1}, {"values", out}};
}

bool FromJson(const Json& doc, std::map<std::string, PlayerPrefs::Value>& values, std::string& why) {
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
    why = "no \"values\" object";
    return false;
  }
  for (const auto& [key, entry] : doc["values"].items()) {
    if (!entry.is_object() || entry.size() != 1) {
      why = "entry \"" + key + "\" is not a typed value";
      return false;
    }
    if (entry.contains("i") && entry["i"].is_number_integer()) {
      const auto v = entry["i"].get<long long>();
      if (v < INT32_MIN || v > INT32_MAX) {
        why = "entry \"" + key + "\" is out of range";
        return false;
      }
      values[key] = static_cast<int>(v);
    } else if (entry.contains("f") && entry["f"].is_number()) {
      values[key] = entry["f"].get<float>();
    } else if (entry.contains("s") && entry["s"].is_string()) {
      values[key] = entry["s"].get<std::string>();
    } else {
      why = "entry \"" + key + "\" has an unknown type";
      return false;
    }
  }
  return true;
}

// Renames a damaged file out of the way, never overwriting an earlier one.
void SetAside(const fs::path& file, const std::string& why) {
  std::error_code ec;
  for (int n = 1; n < 10000; ++n) {
    fs::path target = file;
    target += ".damaged-" + std::to_string(n);
    if (fs::exists(target, ec)) continue;
    fs::rename(file, target, ec);
    if (ec) {
      Log::Error("Preference file " + file.string() + " is damaged (" + why +
                 ") and could not be set aside: " + ec.message());
    } else {
      Log::Warning("Preference file " + file.string() + " is damaged (" + why + "); kept as " +
                   target.string() + " and starting from defaults");
    }
    return;
  }
}

void Load(PrefsState& s) {
  s.values.clear();
  std::error_code ec;
  if (!fs::exists(s.file, ec)) return;
  std::ifstream in(s.file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in.good() && !in.eof()) {
    SetAside(s.file, "unreadable");
    return;
  }
  Json doc = Json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
  std::map<std::string, PlayerPrefs::Value> values;
  std::string why = "not valid JSON";
  if (doc.is_discarded() || !FromJson(doc, values, why)) {
    SetAside(s.file, why);
    return;
  }
  s.values = std::move(values);
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void PlayerPrefs::Open(const fs::path& file) {
  PrefsState& s = State();
  if (!s.file.empty()) Close();
  s.file = file;
  s.saveCount = 0;
  Load(s);
}

void PlayerPrefs::Close() {
  PrefsState& s = State();
  if (!s.file.empty()) Save();
  s.file.clear();
  s.values.clear();
  s.saveCount = 0;
}

const fs::path& PlayerPrefs::FilePath() { return State().file; }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  auto& v = State().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  auto& v = State().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  return defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto& v = State().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
  return defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) { State().values[key] = value; }
void PlayerPrefs::SetFloat(const std::string& key, float value) { State().values[key] = value; }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  State().values[key] = value;
}
bool PlayerPrefs::HasKey(const std::string& key) { return State().values.count(key) > 0; }
void PlayerPrefs::DeleteKey(const std::string& key) { State().values.erase(key); }
void PlayerPrefs::DeleteAll() { State().values.clear(); }
int PlayerPrefs::SaveCount() { return State().saveCount; }
std::map<std::string, PlayerPrefs::Value> PlayerPrefs::Snapshot() { return State().values; }

bool PlayerPrefs::Save() {
  PrefsState& s = State();
  if (s.file.empty()) return true;  // in-memory store (tests without a data folder)
  const std::string data = ToJson(s.values).dump(1);
  std::error_code ec;
  if (s.file.has_parent_path()) fs::create_directories(s.file.parent_path(), ec);
  fs::path temp = s.file;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("Could not write preferences to " + temp.string() + ": " + std::strerror(errno));
    return false;
  }
  const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!written) {
    Log::Error("Could not write preferences to " + temp.string() + ": " + std::strerror(err));
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, s.file, ec);
  if (ec) {
    Log::Error("Could not replace " + s.file.string() + ": " + ec.message());
    fs::remove(temp, ec);
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(s.file.parent_path().empty() ? "." : s.file.parent_path().c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  ++s.saveCount;
  return true;
}

}  // namespace engine
