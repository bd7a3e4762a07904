#pragma once
// The platform's local-notification service as the game's reminders use it:
// channels, sending a notification for a time (once or repeating every so
// many days), cancelling one or all, the run-time permission to post and the
// system's API level. The desktop's implementation is DesktopNotifications;
// a phone SDK could stand in its place behind the same interface.
#include <string>
#include <vector>

#include "platform/sdk/WallClock.h"

namespace sdk {

enum class NotificationImportance { Low, Default, High };

struct NotificationChannelInfo {
  std::string id;
  std::string name;
  std::string description;
  NotificationImportance importance = NotificationImportance::High;
};

struct LocalNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  LocalDateTime fireTime;
  int repeatDays = 0;  // 0: once
};

// A notification waiting for its time, as the service keeps it.
struct PendingNotification {
  int id = 0;
  std::string channel;
  LocalNotification notification;
  bool afterQuit = false;  // a user timer will show it even if the game has quit
};

enum class NotificationPermission { Pending, Allowed, Denied };

class LocalNotificationService {
 public:
  virtual ~LocalNotificationService() = default;
  virtual void RegisterChannel(const NotificationChannelInfo& channel) = 0;
  virtual bool HasChannel(const std::string& id) const = 0;
  virtual void DeleteChannel(const std::string& id) = 0;
  // Schedules `n` on `channel`; answers the notification's id (> 0), or 0
  // when nothing was scheduled (unknown channel).
  virtual int Send(const LocalNotification& n, const std::string& channel) = 0;
  // Withdraws one notification, scheduled or shown.
  virtual void Cancel(int id) = 0;
  // Withdraws every scheduled and every shown notification of the game.
  virtual void CancelAll() = 0;
  virtual std::vector<PendingNotification> Pending() const = 0;
  // Asks for the permission to post; the answer is read from Permission().
  virtual void RequestPermission() = 0;
  virtual NotificationPermission Permission() const = 0;
  // The system's API level; 0 when it cannot be read (no run-time
  // permission exists then).
  virtual int ApiLevel() const = 0;
  // Whether the system would show the game's notifications at all.
  virtual bool Available() const = 0;
  // Once per frame: shows what is due.
  virtual void Update() {}
};

// The service the game uses; nullptr when none is installed (reminders off).
LocalNotificationService* InstalledNotifications();
void InstallNotifications(LocalNotificationService* service);

}  // namespace sdk
