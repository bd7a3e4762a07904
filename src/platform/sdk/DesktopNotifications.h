#pragma once
// Local notifications on a Linux desktop.
//
// - The schedule is kept in a file in the data folder ("reminders.json"):
//   channels, the notifications waiting for their time, the next id. It is
//   rewritten (to a temporary file, then renamed) at every change, so a
//   killed game leaves a whole file; a damaged one is set aside with a
//   warning and the schedule starts empty.
// - While the game runs (also in the background) a notification that is due
//   is shown through the freedesktop notification service over D-Bus; a
//   repeating one then waits for its next time.
// - Where the user has a systemd user session (and `userTimers` is on), each
//   notification is also made a transient user timer that runs
//   "glyphtrek --send-reminder ID --data-dir DIR" at its time, so a reminder
//   still comes after the game has quit; such a notification is left to its
//   timer. Cancelling stops the timer again.
// - Without a session bus the game logs that reminders are off and goes on;
//   without a user session, that reminders after quitting are off.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/AppIdentity.h"
#include "platform/sdk/DBusNotifier.h"
#include "platform/sdk/LocalNotifications.h"

namespace sdk {

struct DesktopNotificationOptions {
  std::filesystem::path dataDir;
  // Make user timers where a systemd user session exists (the window's
  // choice; headless runs never touch the user's timers).
  bool userTimers = false;
  // The program the timers run (the game itself).
  std::filesystem::path program;
  std::string appName = "GlyphTrek";
  // The icon a notification shows: a phone's resource names ("icon_small")
  // mean nothing to a desktop, so every reminder shows the game's own icon.
  std::string icon = kIconName;
};

class DesktopNotifications : public LocalNotificationService {
 public:
  explicit DesktopNotifications(DesktopNotificationOptions options);
  ~DesktopNotifications() override;

  void RegisterChannel(const NotificationChannelInfo& channel) override;
  bool HasChannel(const std::string& id) const override;
  void DeleteChannel(const std::string& id) override;
  int Send(const LocalNotification& n, const std::string& channel) override;
  void Cancel(int id) override;
  void CancelAll() override;
  std::vector<PendingNotification> Pending() const override;
  void RequestPermission() override {}
  // A desktop needs no permission to post.
  NotificationPermission Permission() const override { return NotificationPermission::Allowed; }
  // A desktop has no phone API level.
  int ApiLevel() const override { return 0; }
  bool Available() const override;
  void Update() override;

  // Waits until every D-Bus call handed to the worker has been made.
  void Flush();
  bool busConnected() const { return busConnected_; }
  bool userTimersOn() const { return timersOn_; }
  static std::filesystem::path ScheduleFile(const std::filesystem::path& dataDir);

  // What a user timer runs: shows the notification `id` of the schedule in
  // `dataDir` now. 0 when shown, 1 when it is no longer scheduled, 2 when it
  // could not be shown.
  static int SendFromSchedule(const std::filesystem::path& dataDir, int id, const std::string& appName,
                              const std::string& icon = kIconName);

 private:
  struct Shown {
    int id;
    std::uint32_t busId;
  };
  void Load();
  // The id of a new reminder: never one in use, never past the int range.
  int NewId();
  void Save() const;
  void ShowNow(const PendingNotification& p);
  void Post(std::function<void(DBusNotifier&)> job);
  void Worker();
  std::string TimerUnit(int id) const;
  bool MakeTimer(const PendingNotification& p);
  void StopTimer(int id);
  void CloseShownBy(const std::function<bool(int)>& which);

  DesktopNotificationOptions options_;
  std::map<std::string, NotificationChannelInfo> channels_;
  std::vector<PendingNotification> pending_;
  int nextId_ = 1;
  bool busConnected_ = false;
  bool timersOn_ = false;
  // Filled from the worker.
  mutable std::mutex shownMutex_;
  std::vector<Shown> shown_;

  DBusNotifier bus_;
  std::mutex jobsMutex_;
  std::condition_variable jobsReady_;
  std::condition_variable jobsDone_;
  std::deque<std::function<void(DBusNotifier&)>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace sdk
