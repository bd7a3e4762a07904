#include "platform/sdk/DesktopNotifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

extern char** environ;

namespace sdk {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kScheduleName = "reminders.json";
constexpr const char* kShownByTimersName = "reminders-shown.txt";

// Runs a program with an argument vector (no shell) and waits for it; its
// exit code, or -1 when it could not be started.
int Run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasUserSession() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  std::error_code ec;
  return fs::exists(fs::path(runtime) / "systemd" / "private", ec);
}

json ToJson(const PendingNotification& p) {
  return {{"id", p.id},
          {"channel", p.channel},
          {"title", p.notification.title},
          {"text", p.notification.text},
          {"smallIcon", p.notification.smallIcon},
          {"largeIcon", p.notification.largeIcon},
          {"fire", p.notification.fireTime.ToIso()},
          {"repeatDays", p.notification.repeatDays},
          {"afterQuit", p.afterQuit}};
}

bool FromJson(const json& j, PendingNotification& p) {
  if (!j.is_object()) return false;
  const auto str = [&](const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  std::string fire;
  if (!j.contains("id") || !j["id"].is_number_integer() || !str("channel", p.channel) ||
      !str("title", p.notification.title) || !str("text", p.notification.text) || !str("fire", fire)) {
    return false;
  }
  str("smallIcon", p.notification.smallIcon);
  str("largeIcon", p.notification.largeIcon);
  const auto when = LocalDateTime::ParseIso(fire);
  if (!when) return false;
  p.id = j["id"].get<int>();
  p.notification.fireTime = *when;
  p.notification.repeatDays = j.value("repeatDays", 0);
  p.afterQuit = j.value("afterQuit", false);
  return p.id > 0 && p.notification.repeatDays >= 0;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

fs::path DesktopNotifications::ScheduleFile(const fs::path& dataDir) { return dataDir / kScheduleName; }

DesktopNotifications::DesktopNotifications(DesktopNotificationOptions options) : options_(std::move(options)) {
  Load();
  std::string why;
  busConnected_ = bus_.Connect(why);
  if (!busConnected_) {
    engine::Log::Warning("Reminders are off: no session bus to show notifications on (" + why + ")");
  }
  if (options_.userTimers) {
    timersOn_ = HasUserSession();
    if (!timersOn_) engine::Log::Warning("Reminders after quitting are off: there is no systemd user session");
  }
  worker_ = std::thread([this] { Worker(); });
}

DesktopNotifications::~DesktopNotifications() {
  {
    std::lock_guard lock(jobsMutex_);
    stopping_ = true;
  }
  jobsReady_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void DesktopNotifications::Load() {
  const fs::path file = ScheduleFile(options_.dataDir);
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  const json doc = json::parse(ReadFile(file), nullptr, false);
  bool damaged = doc.is_discarded() || !doc.is_object();
  if (!damaged) {
    if (doc.contains("channels") && doc["channels"].is_array()) {
      for (const auto& c : doc["channels"]) {
        if (!c.is_object() || !c.contains("id") || !c["id"].is_string()) continue;
        NotificationChannelInfo info;
        info.id = c["id"].get<std::string>();
        info.name = c.value("name", info.id);
        info.description = c.value("description", "");
        channels_[info.id] = info;
      }
    }
    if (doc.contains("pending") && doc["pending"].is_array()) {
      for (const auto& p : doc["pending"]) {
        PendingNotification n;
        if (FromJson(p, n)) {
          pending_.push_back(n);
        } else {
          engine::Log::Warning("Reminders: a scheduled notification in " + file.string() + " is damaged; dropped");
        }
      }
    }
    nextId_ = doc.value("nextId", 1);
  }
  for (const auto& p : pending_) nextId_ = std::max(nextId_, p.id + 1);
  if (damaged) {
    const fs::path aside = file.string() + ".damaged";
    fs::rename(file, aside, ec);
    engine::Log::Warning("Reminders: the schedule " + file.string() + " is damaged; set aside as " + aside.string() +
                         ", starting with none");
  }
}

void DesktopNotifications::Save() const {
  json channels = json::array();
  for (const auto& [id, c] : channels_) {
    channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}});
  }
  json pending = json::array();
  for (const auto& p : pending_) pending.push_back(ToJson(p));
  const json doc = {{"nextId", nextId_}, {"channels", channels}, {"pending", pending}};
  const fs::path file = ScheduleFile(options_.dataDir);
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << doc.dump(1) << '\n';
    out.flush();
    if (!out) {
      engine::Log::Error("Reminders: cannot write the schedule " + temp.string());
      return;
    }
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) engine::Log::Error("Reminders: cannot replace the schedule " + file.string() + ": " + ec.message());
}

void DesktopNotifications::RegisterChannel(const NotificationChannelInfo& channel) {
  channels_[channel.id] = channel;
  Save();
}

bool DesktopNotifications::HasChannel(const std::string& id) const { return channels_.count(id) > 0; }

void DesktopNotifications::DeleteChannel(const std::string& id) {
  if (channels_.erase(id)) Save();
}

int DesktopNotifications::Send(const LocalNotification& n, const std::string& channel) {
  if (!HasChannel(channel)) {
    engine::Log::Error("Reminders: no channel \"" + channel + "\"; the notification \"" + n.text + "\" is not set");
    return 0;
  }
  PendingNotification p;
  p.id = nextId_++;
  p.channel = channel;
  p.notification = n;
  if (timersOn_ && (n.repeatDays == 0 || n.repeatDays == 7)) p.afterQuit = MakeTimer(p);
  pending_.push_back(p);
  Save();
  return p.id;
}

void DesktopNotifications::Cancel(int id) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->id != id) continue;
    if (it->afterQuit) StopTimer(id);
    pending_.erase(it);
    Save();
    break;
  }
  CloseShownBy([id](int shownId) { return shownId == id; });
}

void DesktopNotifications::CancelAll() {
  for (const auto& p : pending_) {
    if (p.afterQuit) StopTimer(p.id);
  }
  const bool changed = !pending_.empty();
  pending_.clear();
  if (changed) Save();
  CloseShownBy([](int) { return true; });
}

std::vector<PendingNotification> DesktopNotifications::Pending() const { return pending_; }

bool DesktopNotifications::Available() const {
  if (!busConnected_) return false;
  // Asked on the worker's connection, after what is queued.
  bool present = false;
  auto* self = const_cast<DesktopNotifications*>(this);
  self->Post([&present](DBusNotifier& bus) { present = bus.ServicePresent(); });
  self->Flush();
  return present;
}

void DesktopNotifications::Update() {
  if (pending_.empty()) return;
  const LocalDateTime now = WallClock::Now();
  bool changed = false;
  for (std::size_t i = 0; i < pending_.size();) {
    PendingNotification& p = pending_[i];
    if (p.afterQuit || p.notification.fireTime.utcSeconds > now.utcSeconds) {
      ++i;
      continue;
    }
    ShowNow(p);
    changed = true;
    if (p.notification.repeatDays > 0) {
      LocalDateTime next = p.notification.fireTime;
      while (next.utcSeconds <= now.utcSeconds) {
        next = WallClock::DaysLater(next, p.notification.repeatDays, next.hour, next.minute, next.second);
      }
      p.notification.fireTime = next;
      ++i;
    } else {
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (changed) Save();
}

void DesktopNotifications::ShowNow(const PendingNotification& p) {
  if (!busConnected_) {
    engine::Log::Info("Reminders: \"" + p.notification.text + "\" is due, but there is no session bus");
    return;
  }
  const int id = p.id;
  const std::string app = options_.appName, icon = options_.icon, title = p.notification.title,
                    text = p.notification.text;
  Post([this, id, app, icon, title, text](DBusNotifier& bus) {
    std::string why;
    const auto busId = bus.Notify(app, icon, title, text, why);
    if (!busId) {
      engine::Log::Warning("Reminders: the notification service did not show \"" + text + "\": " + why);
      return;
    }
    engine::Log::Info("Reminders: shown \"" + text + "\" (" + std::to_string(*busId) + ")");
    std::lock_guard lock(shownMutex_);
    shown_.push_back({id, *busId});
  });
}

void DesktopNotifications::CloseShownBy(const std::function<bool(int)>& which) {
  std::vector<std::uint32_t> close;
  {
    std::lock_guard lock(shownMutex_);
    for (auto it = shown_.begin(); it != shown_.end();) {
      if (which(it->id)) {
        close.push_back(it->busId);
        it = shown_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // What the user timers showed while the game was away.
  const fs::path byTimers = options_.dataDir / kShownByTimersName;
  std::error_code ec;
  if (fs::exists(byTimers, ec)) {
    std::istringstream lines(ReadFile(byTimers));
    std::vector<std::string> keep;
    for (std::string line; std::getline(lines, line);) {
      int id = 0;
      unsigned long busId = 0;
      if (std::sscanf(line.c_str(), "%d %lu", &id, &busId) != 2) continue;
      if (which(id)) {
        close.push_back(static_cast<std::uint32_t>(busId));
      } else {
        keep.push_back(line);
      }
    }
    std::ofstream out(byTimers, std::ios::trunc);
    for (const auto& l : keep) out << l << '\n';
  }
  if (close.empty() || !busConnected_) return;
  Post([close](DBusNotifier& bus) {
    for (std::uint32_t id : close) bus.Close(id);
  });
}

void DesktopNotifications::Post(std::function<void(DBusNotifier&)> job) {
  {
    std::lock_guard lock(jobsMutex_);
    jobs_.push_back(std::move(job));
  }
  jobsReady_.notify_one();
}

void DesktopNotifications::Flush() {
  std::unique_lock lock(jobsMutex_);
  jobsDone_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void DesktopNotifications::Worker() {
  std::unique_lock lock(jobsMutex_);
  for (;;) {
    jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Queued work is done before stopping, so a reminder due at quit is shown.
    if (jobs_.empty()) break;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    job(bus_);
    lock.lock();
    busy_ = false;
    jobsDone_.notify_all();
  }
  jobsDone_.notify_all();
}

std::string DesktopNotifications::TimerUnit(int id) const {
  // One data folder's ids do not meet another's.
  const std::size_t h = std::hash<std::string>{}(fs::absolute(options_.dataDir).string());
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "glyphtrek-reminder-%08zx-%d", h & 0xffffffffu, id);
  return buffer;
}

bool DesktopNotifications::MakeTimer(const PendingNotification& p) {
  const LocalDateTime& t = p.notification.fireTime;
  char calendar[64];
  if (p.notification.repeatDays == 7) {
    std::snprintf(calendar, sizeof calendar, "%s *-*-* %02d:%02d:%02d", kWeekdays[t.weekday], t.hour, t.minute,
                  t.second);
  } else {
    std::snprintf(calendar, sizeof calendar, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
  }
  const int code = Run({"systemd-run", "--user", "--quiet", "--collect", "--unit=" + TimerUnit(p.id),
                        "--description=GlyphTrek reminder", std::string("--on-calendar=") + calendar,
                        "--timer-property=AccuracySec=1s", options_.program.string(), "--send-reminder",
                        std::to_string(p.id), "--data-dir", fs::absolute(options_.dataDir).string()});
  if (code != 0) {
    engine::Log::Warning("Reminders: no user timer for reminder " + std::to_string(p.id) +
                         " (systemd-run answered " + std::to_string(code) + "); it shows only while the game runs");
    return false;
  }
  return true;
}

void DesktopNotifications::StopTimer(int id) {
  Run({"systemctl", "--user", "--quiet", "stop", TimerUnit(id) + ".timer"});
}

int DesktopNotifications::SendFromSchedule(const fs::path& dataDir, int id, const std::string& appName,
                                           const std::string& icon) {
  const json doc = json::parse(ReadFile(ScheduleFile(dataDir)), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("pending") || !doc["pending"].is_array()) return 1;
  for (const auto& j : doc["pending"]) {
    PendingNotification p;
    if (!FromJson(j, p) || p.id != id) continue;
    DBusNotifier bus;
    std::string why;
    if (!bus.Connect(why)) return 2;
    const auto busId = bus.Notify(appName, icon, p.notification.title, p.notification.text, why);
    if (!busId) return 2;
    std::ofstream(dataDir / kShownByTimersName, std::ios::app) << id << ' ' << *busId << '\n';
    return 0;
  }
  return 1;
}

}  // namespace sdk
