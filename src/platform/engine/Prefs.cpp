#include "platform/engine/Prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct PrefsState {
  fs::path file;
  std::map<std::string, PlayerPrefs::Value> values;
  // Entries of the file this build cannot read (a type from a newer build, a
  // damaged entry): kept as they stand and written back unchanged, so that
  // one odd entry costs nothing else and is not lost either. Setting or
  // deleting the key drops the kept entry.
  std::map<std::string, Json> kept;
  std::atomic<int> saveCount{0};
  bool readOnly = false;
  // Inside an engine frame a save only marks the store as changed; the frame's
  // end hands one snapshot to the writer thread.
  bool inFrame = false;
  bool dirty = false;
};

// One file write: the bytes of a snapshot and the file they go to.
struct WriteJob {
  fs::path file;
  std::string data;
};

// The writer thread: takes the newest snapshot, writes it under a temporary
// name, syncs and renames it, one after another in the order handed over. A
// snapshot handed over while an older one still waits replaces it (only the
// newest state matters). Errors are kept for the main thread to log, so that
// log sinks only ever run on the main thread.
class Writer {
 public:
  ~Writer() { Stop(); }

  void Hand(WriteJob job) {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
      stopping_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    pending_ = std::move(job);
    wake_.notify_all();
  }

  // Blocks until every snapshot handed over is on disk (or failed).
  void Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
  }

  std::vector<std::string> TakeErrors() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
  }

  void Stop() {
    {
      std::unique_lock lock(mutex_);
      if (!thread_.joinable()) return;
      idle_.wait(lock, [this] { return !pending_ && !busy_; });
      stopping_ = true;
      wake_.notify_all();
    }
    thread_.join();
  }

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<WriteJob> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  std::vector<std::string> errors_;
  std::thread thread_;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

PrefsState& ThePrefs() {
  static PrefsState state;
  return state;
}

// The file holds {"version": 1, "values": {"key": {"i": 5} | {"f": 0.5} | {"s": "text"}}}.
Json ToJson(const std::map<std::string, PlayerPrefs::Value>& values, const std::map<std::string, Json>& kept) {
  Json out = Json::object();
  for (const auto& [key, entry] : kept) out[key] = entry;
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

// Why one entry cannot be read, or "" when `out` holds its value.
std::string ReadEntry(const Json& entry, PlayerPrefs::Value& out) {
  if (!entry.is_object() || entry.size() != 1) return "is not one typed value";
  // The one member, read through an iterator that lives as long as the
  // names do (a binding to items() would outlive its proxy).
  const auto member = entry.begin();
  const std::string& type = member.key();
  const Json& v = member.value();
  if (type == "i") {
    if (!v.is_number_integer()) return "holds no whole number";
    if (v.is_number_unsigned() ? v.get<unsigned long long>() > INT32_MAX
                               : (v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)) {
      return "is beyond the 32-bit range";
    }
    out = static_cast<int>(v.get<long long>());
  } else if (type == "f") {
    if (!v.is_number()) return "holds no number";
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return "is beyond the float range";
    out = static_cast<float>(d);
  } else if (type == "s") {
    if (!v.is_string()) return "holds no text";
    if (v.get_ref<const std::string&>().size() > PlayerPrefs::kMaxValueBytes) {
      return "is longer than " + std::to_string(PlayerPrefs::kMaxValueBytes) + " bytes";
    }
    out = v.get<std::string>();
  } else {
    return "has the unknown type \"" + type + "\"";
  }
  return "";
}

// Reads every entry it can. False (with `why`) only when the file as a whole
// is no store; a single entry that cannot be read is skipped with a warning
// and kept aside in `kept`.
bool FromJson(const Json& doc, std::map<std::string, PlayerPrefs::Value>& values, std::map<std::string, Json>& kept,
              const fs::path& file, std::string& why) {
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
    why = "no \"values\" object";
    return false;
  }
  for (const auto& [key, entry] : doc["values"].items()) {
    PlayerPrefs::Value value;
    const std::string problem = ReadEntry(entry, value);
    if (problem.empty()) {
      values[key] = std::move(value);
      continue;
    }
    // A key is shown only in part: a stored value's key may be long.
    Log::Warning("Preference file " + file.string() + ": entry \"" + DataFile::Printable(key, 80) + "\" " + problem +
                 "; skipped (kept in the file as it is), every other entry is read");
    kept[key] = entry;
  }
  return true;
}

// Renames a damaged file out of the way, never overwriting an earlier one.
void SetAside(const fs::path& file, const std::string& why) {
  std::string error;
  if (const auto target = DataFile::SetAside(file, error)) {
    Log::Warning("Preference file " + file.string() + " is damaged (" + why + "); kept as " + target->string() +
                 " and starting from defaults");
  } else {
    Log::Error("Preference file " + file.string() + " is damaged (" + why + ") and could not be set aside: " + error);
  }
}

// How deep `v` nests (1 for a plain value), counted no further than `limit`.
int Depth(const Json& v, int limit) {
  if (limit <= 0 || !v.is_structured()) return 1;
  int deepest = 0;
  for (const Json& child : v) deepest = std::max(deepest, Depth(child, limit - 1));
  return deepest + 1;
}

void Load(PrefsState& s) {
  s.values.clear();
  s.kept.clear();
  const DataFileRead file = DataFile::Read(s.file, PlayerPrefs::kMaxFileBytes);
  if (file.status == DataFileRead::Status::Missing) return;
  if (file.status == DataFileRead::Status::Refused) {
    SetAside(s.file, "the file " + file.why);
    return;
  }
  std::string why;
  bool cut = false;
  std::optional<Json> doc = DataFile::ParseJson(file.text, why, DataFile::kMaxJsonDepth, &cut);
  std::map<std::string, PlayerPrefs::Value> values;
  std::map<std::string, Json> kept;
  if (!doc || !FromJson(*doc, values, kept, s.file, why)) {
    SetAside(s.file, doc ? why : "it " + why);
    return;
  }
  if (cut) {
    // An entry nested beyond the limit was read without its deepest part: it
    // is dropped rather than written back changed (it held no value anyway).
    std::erase_if(kept, [&](const auto& entry) {
      if (Depth(entry.second, DataFile::kMaxJsonDepth) < DataFile::kMaxJsonDepth - 3) return false;
      Log::Warning("Preference file " + s.file.string() + ": entry \"" + DataFile::Printable(entry.first, 80) +
                   "\" is nested deeper than " + std::to_string(DataFile::kMaxJsonDepth) + " levels; dropped");
      return true;
    });
  }
  s.values = std::move(values);
  s.kept = std::move(kept);
}

// Temporary files of saves that a killed game left behind: "prefs.json.tmp-"
// followed by the id of a process that no longer runs.
void RemoveStaleTemporaries(const fs::path& file) {
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string prefix = file.filename().string() + ".tmp-";
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      fs::remove(entry.path(), ec);
    }
  }
}

}  // namespace

namespace {

// Writes `data` to `file` atomically (two processes on one folder never
// write into each other's half-made file; the old file stays whole on a
// failure). Answers "" or why it failed.
std::string WriteFileAtomically(const fs::path& file, const std::string& data) {
  const std::string error = DataFile::WriteAtomically(file, data);
  return error.empty() ? error : "Could not write preferences (" + error + ")";
}

void Writer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping with nothing left to write
    WriteJob job = std::move(*pending_);
    pending_.reset();
    busy_ = true;
    lock.unlock();
    const std::string error = WriteFileAtomically(job.file, job.data);
    if (error.empty()) ++ThePrefs().saveCount;
    lock.lock();
    if (!error.empty()) errors_.push_back(error);
    busy_ = false;
    if (!pending_) idle_.notify_all();
  }
}

// Logs what the writer could not write; true when everything went to disk.
bool LogWriterErrors() {
  const std::vector<std::string> errors = TheWriter().TakeErrors();
  for (const std::string& error : errors) Log::Error(error);
  return errors.empty();
}

}  // namespace

void PlayerPrefs::Open(const fs::path& file) {
  PrefsState& s = ThePrefs();
  if (!s.file.empty()) Close();  // also ends the writer of the store before
  s.file = file;
  s.saveCount = 0;
  s.readOnly = false;
  Load(s);
  RemoveStaleTemporaries(file);
}

void PlayerPrefs::Close() {
  PrefsState& s = ThePrefs();
  if (!s.file.empty()) {
    s.dirty = true;  // closing writes what is in memory, as a save would
    Flush();
  }
  // The writer thread ends with the store (it starts again with the first
  // frame of a new one).
  TheWriter().Stop();
  LogWriterErrors();
  s.file.clear();
  s.values.clear();
  s.kept.clear();
  s.saveCount = 0;
  s.readOnly = false;
  s.dirty = false;
}

void PlayerPrefs::SetReadOnly(bool readOnly) { ThePrefs().readOnly = readOnly; }
bool PlayerPrefs::IsReadOnly() { return ThePrefs().readOnly; }

const fs::path& PlayerPrefs::FilePath() { return ThePrefs().file; }

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  auto& v = ThePrefs().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  if (const int* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  auto& v = ThePrefs().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  if (const float* f = std::get_if<float>(&it->second)) return *f;
  return defaultValue;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto& v = ThePrefs().values;
  auto it = v.find(key);
  if (it == v.end()) return defaultValue;
  if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
  return defaultValue;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  ThePrefs().kept.erase(key);
  ThePrefs().values[key] = value;
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  ThePrefs().kept.erase(key);
  ThePrefs().values[key] = value;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  ThePrefs().kept.erase(key);
  ThePrefs().values[key] = value;
}
bool PlayerPrefs::HasKey(const std::string& key) { return ThePrefs().values.count(key) > 0; }
void PlayerPrefs::DeleteKey(const std::string& key) {
  ThePrefs().kept.erase(key);
  ThePrefs().values.erase(key);
}
void PlayerPrefs::DeleteAll() {
  ThePrefs().kept.clear();
  ThePrefs().values.clear();
}
int PlayerPrefs::SaveCount() {
  TheWriter().Wait();  // a write in flight is counted once it is done
  return ThePrefs().saveCount;
}
std::map<std::string, PlayerPrefs::Value> PlayerPrefs::Snapshot() { return ThePrefs().values; }

bool PlayerPrefs::Save() {
  PrefsState& s = ThePrefs();
  if (s.file.empty()) return true;  // in-memory store (tests without a data folder)
  if (s.readOnly) {
    Log::Info("Preferences not written to " + s.file.string() + ": the store is read-only in this run");
    return false;
  }
  if (s.inFrame) {
    // Coalesced: written once at the end of this frame, off the main thread.
    s.dirty = true;
    return true;
  }
  s.dirty = true;  // outside a frame every save writes, at once
  return Flush();
}

bool PlayerPrefs::Flush() {
  PrefsState& s = ThePrefs();
  TheWriter().Wait();
  const bool earlierWritten = LogWriterErrors();
  if (s.file.empty()) return true;
  if (!s.dirty) return earlierWritten;
  s.dirty = false;
  if (s.readOnly) return false;
  const std::string error = WriteFileAtomically(s.file, ToJson(s.values, s.kept).dump(1));
  if (!error.empty()) {
    Log::Error(error);
    return false;
  }
  ++s.saveCount;
  return true;
}

void PlayerPrefs::WaitForWriter() {
  TheWriter().Wait();
  LogWriterErrors();
}

void PlayerPrefs::BeginFrame() {
  // Everything stored in earlier frames is on disk before this frame's game
  // logic runs: a kill from here on loses nothing older than this frame. In
  // the window the writer has the previous frame's drawing and the wait for
  // the display to finish, so this wait is normally already over.
  TheWriter().Wait();
  LogWriterErrors();
  ThePrefs().inFrame = true;
}

void PlayerPrefs::EndFrame() {
  PrefsState& s = ThePrefs();
  s.inFrame = false;
  if (!s.dirty) return;
  s.dirty = false;
  if (s.file.empty() || s.readOnly) return;
  TheWriter().Hand({s.file, ToJson(s.values, s.kept).dump(1)});
}

}  // namespace engine
