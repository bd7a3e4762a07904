/*
 * Keeps the reminders in memory and in a JSON file, and shows each by one of two routes. Send
 * tries to make a systemd timer, which later starts the program to run SendFromSchedule in a
 * process of its own; reminders without a timer are shown by Update, which has to be called
 * regularly. D-Bus work is queued with Post and done in order by one worker thread, the sole user
 * of bus_ once the constructor has connected it. jobsMutex_ guards the queue and shownMutex_ the
 * list of shown notifications; the schedule itself has no lock, so its methods belong on one
 * thread.
 */
#include "platform/sdk/DesktopNotifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"

extern char** environ;

namespace sdk {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kScheduleName = "reminders.json";
constexpr const char* kShownByTimersName = "reminders-shown.txt";
// A schedule holds a handful of reminders; the list of what the timers showed
// a line per reminder.
constexpr std::uintmax_t kMaxScheduleBytes = 256u << 10;
constexpr std::uintmax_t kMaxShownBytes = 64u << 10;

// Runs a program with an argument vector (no shell) and waits for it; its
// exit code, or -1 when it could not be started.
int Run(std::vector<std::string> args) {
  // The pointers refer to the strings in args, which is taken by value and so stays alive and
  // writable until the child has ended. The closing null marks the end of the vector.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal has no exit code and also gives -1, so callers can treat every value
  // but 0 as failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasUserSession() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  std::error_code ec;
  // The systemd user manager keeps its private socket here while it runs.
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

// One scheduled reminder; false (after a warning naming the key) when a
// value it needs is missing or of the wrong type or range.
bool FromJson(const json& j, PendingNotification& p, const std::string& file) {
  const engine::DataFields f(j, file);
  if (!j.is_object()) {
    f.Warn("a scheduled reminder that is no object");
    return false;
  }
  const auto id = f.Integer("id", 1, INT_MAX);
  const auto channel = f.Text("channel");
  const auto title = f.Text("title");
  const auto text = f.Text("text");
  const auto fire = f.Text("fire");
  const auto when = fire ? LocalDateTime::ParseIso(*fire) : std::nullopt;
  // An absent key takes its default, but one that is present with a bad value leaves the optional
  // empty and the whole reminder is refused. So no "repeatDays" means 0, while 4000 is out of
  // range and drops the entry.
  const auto repeat = f.Has("repeatDays") ? f.Integer("repeatDays", 0, 3650) : std::optional<long long>(0);
  const auto afterQuit = f.Has("afterQuit") ? f.Flag("afterQuit") : std::optional<bool>(false);
  if (fire && !when) f.Warn("\"fire\" is no time");
  if (!id || !channel || !title || !text || !when || !repeat || !afterQuit) {
    f.Warn("a scheduled reminder (id " + (id ? std::to_string(*id) : std::string("unknown")) + ")");
    return false;
  }
  // The cast cannot overflow, as the id was limited to 1 to INT_MAX. p is written only from here
  // on, so a refused entry leaves it as it was.
  p.id = static_cast<int>(*id);
  p.channel = *channel;
  p.notification.title = *title;
  p.notification.text = *text;
  p.notification.smallIcon = f.Text("smallIcon").value_or("");
  p.notification.largeIcon = f.Text("largeIcon").value_or("");
  p.notification.fireTime = *when;
  p.notification.repeatDays = static_cast<int>(*repeat);
  p.afterQuit = *afterQuit;
  return true;
}

// Indexed by LocalDateTime::weekday with Sunday as 0. systemd calendar expressions take these
// English names whatever the locale.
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
  // Started last, when the schedule is loaded and the bus is connected, so neither needs a lock.
  // It runs even without a bus.
  worker_ = std::thread([this] { Worker(); });
}

DesktopNotifications::~DesktopNotifications() {
  {
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep. The join then keeps the members alive until the last job has ended.
    std::lock_guard lock(jobsMutex_);
    stopping_ = true;
  }
  jobsReady_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void DesktopNotifications::Load() {
  const fs::path file = ScheduleFile(options_.dataDir);
  const std::optional<json> doc = engine::DataFile::ReadJson(file, kMaxScheduleBytes, "Reminders: the schedule");
  if (!doc) return;
  if (!doc->is_object()) {
    engine::DataFile::SetAsideWithWarning(file, "Reminders: the schedule", "holds no object; starting with none");
    return;
  }
  const engine::DataFields top(*doc, "Reminders: " + file.string());
  if (const json* channels = top.Array("channels")) {
    for (const auto& c : *channels) {
      const engine::DataFields f(c, top.file());
      const auto id = c.is_object() ? f.Text("id") : std::nullopt;
      if (!id) {
        f.Warn("a channel without an id");
        continue;
      }
      NotificationChannelInfo info;
      info.id = *id;
      info.name = f.Text("name").value_or(info.id);
      info.description = f.Text("description").value_or("");
      channels_[info.id] = info;
    }
  }
  if (const json* pending = top.Array("pending")) {
    for (const auto& p : *pending) {
      PendingNotification n;
      if (FromJson(p, n, top.file())) pending_.push_back(n);
    }
  }
  // A missing or bad value may fall back to 1, because NewId moves past the ids of the pending
  // reminders anyway.
  nextId_ = static_cast<int>(top.Integer("nextId", 1, INT_MAX).value_or(1));
}

int DesktopNotifications::NewId() {
  // Counts up from the stored next id; at the top of the range it starts
  // again from the lowest id no scheduled reminder holds.
  auto used = [this](long long id) {
    return std::any_of(pending_.begin(), pending_.end(), [&](const PendingNotification& p) { return p.id == id; });
  };
  // Held in long long so that one past INT_MAX does not overflow. With nextId_ 5 and pending ids 3
  // and 9 the result is 10 and nextId_ becomes 11; with pending ids 1, 2 and INT_MAX the search
  // restarts at 1 and finds 3.
  long long id = nextId_;
  for (const auto& p : pending_) id = std::max<long long>(id, static_cast<long long>(p.id) + 1);
  if (id > INT_MAX) {
    id = 1;
    while (used(id)) ++id;
  }
  nextId_ = id >= INT_MAX ? 1 : static_cast<int>(id + 1);
  return static_cast<int>(id);
}

void DesktopNotifications::Save() const {
  json channels = json::array();
  for (const auto& [id, c] : channels_) {
    channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}});
  }
  json pending = json::array();
  for (const auto& p : pending_) pending.push_back(ToJson(p));
  const json doc = {{"nextId", nextId_}, {"channels", channels}, {"pending", pending}};
  const std::string error = engine::DataFile::WriteAtomically(ScheduleFile(options_.dataDir), doc.dump(1) + "\n");
  if (!error.empty()) engine::Log::Error("Reminders: the schedule is not saved: " + error);
}

void DesktopNotifications::RegisterChannel(const NotificationChannelInfo& channel) {
  channels_[channel.id] = channel;
  Save();
}

bool DesktopNotifications::HasChannel(const std::string& id) const { return channels_.count(id) > 0; }

void DesktopNotifications::DeleteChannel(const std::string& id) {
  // Reminders already set on the channel stay scheduled.
  if (channels_.erase(id)) Save();
}

int DesktopNotifications::Send(const LocalNotification& n, const std::string& channel) {
  if (!HasChannel(channel)) {
    engine::Log::Error("Reminders: no channel \"" + channel + "\"; the notification \"" + n.text + "\" is not set");
    return 0;
  }
  PendingNotification p;
  p.id = NewId();
  p.channel = channel;
  p.notification = n;
  // MakeTimer can express only a single time or a weekly one, so a repeat of, say, 3 days is left
  // to Update. If the timer cannot be made, afterQuit is false and Update takes this reminder too.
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
  // Done even when the id is no longer pending: a single reminder leaves pending_ when Update
  // shows it, but may still be on the screen.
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
  // The job writes to a local variable by reference, which is valid only because Flush does not
  // return before the job has run.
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
    // p refers into pending_, so this has to come before the erase below.
    ShowNow(p);
    changed = true;
    if (p.notification.repeatDays > 0) {
      LocalDateTime next = p.notification.fireTime;
      // Times missed while the game was away are skipped, not shown one by one. A daily reminder
      // due Monday 09:00 and first seen Thursday 10:00 is shown once and then waits for Friday
      // 09:00.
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
  // Copies for the job, which runs later on the worker, when the reminder may be gone from
  // pending_. Capturing this is fine because the destructor joins the worker.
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

// Collects the bus ids of the matching reminders from shown_ and from the file the timers append
// to, removing them from both, then closes them in one job. The lock covers only the scan of
// shown_, so the worker is not held up by file work.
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
  const engine::DataFileRead shown = engine::DataFile::Read(byTimers, kMaxShownBytes);
  if (shown.status == engine::DataFileRead::Status::Refused) {
    engine::DataFile::SetAsideWithWarning(byTimers, "Reminders: the list of reminders shown", shown.why);
  } else if (shown.status == engine::DataFileRead::Status::Read) {
    std::istringstream lines(shown.text);
    std::string keep;
    for (std::string line; std::getline(lines, line);) {
      int id = 0;
      unsigned long busId = 0;
      // A line is a reminder id and a bus id, such as "12 345". Lines of another form are dropped
      // when the file is rewritten.
      if (std::sscanf(line.c_str(), "%d %lu", &id, &busId) != 2) continue;
      if (which(id)) {
        close.push_back(static_cast<std::uint32_t>(busId));
      } else {
        keep += line + "\n";
      }
    }
    const std::string error = engine::DataFile::WriteAtomically(byTimers, keep);
    if (!error.empty()) engine::Log::Error("Reminders: " + error);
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
  // An empty queue is not enough, since the worker takes a job out before running it; busy_ covers
  // that last one. For the same reason a job must not call Flush: it would wait for itself
  // forever.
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
    // The lock is released while the job runs, so Post does not wait behind a slow D-Bus call.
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

// Monday at 09:05 with a repeat of 7 gives "Mon *-*-* 09:05:00", which comes round weekly; any
// other repeat is written with its full date and so fires once. No zone is given, so systemd reads
// it as local time.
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
  // --collect unloads the unit even after a failure, which frees its name. Timers may otherwise
  // fire up to a minute late, hence AccuracySec. The data folder is made absolute because the
  // timer's process does not start in the game's working directory.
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
  // The exit code is ignored: a timer that has already fired may be gone, and then there is
  // nothing to stop.
  Run({"systemctl", "--user", "--quiet", "stop", TimerUnit(id) + ".timer"});
}

// Runs in the timer's own process, possibly beside a running game, so it reads the schedule but
// does not write it; only the list of shown reminders is added to.
int DesktopNotifications::SendFromSchedule(const fs::path& dataDir, int id, const std::string& appName,
                                           const std::string& icon) {
  const fs::path file = ScheduleFile(dataDir);
  const engine::DataFileRead read = engine::DataFile::Read(file, kMaxScheduleBytes);
  if (read.status != engine::DataFileRead::Status::Read) {
    if (read.status == engine::DataFileRead::Status::Refused) engine::Log::Warning("Reminders: " + file.string() + " " + read.why);
    return 1;
  }
  std::string why;
  const std::optional<json> doc = engine::DataFile::ParseJson(read.text, why);
  if (!doc) engine::Log::Warning("Reminders: " + file.string() + " " + why);
  // The key must be known to exist before [] is used, as on a const json a missing key is
  // undefined behaviour.
  if (!doc || !doc->is_object() || !doc->contains("pending") || !(*doc)["pending"].is_array()) return 1;
  for (const auto& j : (*doc)["pending"]) {
    PendingNotification p;
    if (!FromJson(j, p, file.string()) || p.id != id) continue;
    DBusNotifier bus;
    if (!bus.Connect(why)) return 2;
    const auto busId = bus.Notify(appName, icon, p.notification.title, p.notification.text, why);
    if (!busId) return 2;
    // CloseShownBy reads this line later to take the notification down. A failed write is only
    // logged, since the reminder has been shown.
    const std::string error =
        engine::DataFile::AppendLine(dataDir / kShownByTimersName, std::to_string(id) + " " + std::to_string(*busId));
    if (!error.empty()) engine::Log::Warning("Reminders: " + error);
    return 0;
  }
  return 1;
}

}  // namespace sdk
