#pragma once
// The notification library: an on/off switch read through a getter, lists of
// next-time and weekly notifications on the library's own channels, the
// run-time permission request of recent Android versions, and the stored id
// lists that let a later run withdraw what an earlier one scheduled. It sends
// through the platform's local-notification service (sdk::Installed-
// Notifications); without one every operation only logs.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/sdk/WallClock.h"

namespace services {

enum class NotificationChannel { NextTime = 0, Weekly, CustomNextTime, CustomWeekly, Custom1, Custom2, Custom3 };
// "NextTime", "Weekly", "CustomNextTime", ... (id, name and description of the
// library's channel).
const char* NotificationChannelName(NotificationChannel channel);

struct Notification {
  std::string title, text, smallIcon, largeIcon;
  int day = 0, hour = 0, minute = 0;  // days from today, time of day
};

struct RepeatedNotification {
  std::string title, text, smallIcon, largeIcon;
  int hour = 0, minute = 0;
  int weekDay = 0;  // 0 = Sunday ... 6 = Saturday
};

// Key of a channel's stored id list: this prefix and the channel's name.
inline constexpr const char* kNotificationIdsKeyPrefix = "OrvelNotificationIds";

class NotificationManager {
 public:
  // The system's API level, asked once (0 when it cannot be read).
  static int ApiLevel();
  static void Init(std::function<bool()> isNotificationAllowedGetter);
  static bool IsNotificationAllowed();
  // Asks for the permission to post where the system has one (API level
  // 33 and up); waits frame by frame for the answer. With
  // `shouldOpenSettings`, an answer within 0.5 s (the system did not ask)
  // opens the notification settings.
  static engine::Routine RequestNotificationPermission(bool shouldOpenSettings);
  static void AddNextTimeNotification(const std::string& title, const std::string& text, const std::string& smallIcon,
                                      const std::string& largeIcon, int day, int hour, int minute);
  static void AddWeeklyNotification(const std::string& title, const std::string& text, const std::string& smallIcon,
                                    const std::string& largeIcon, int dayOfWeek, int hour, int minute);
  // Schedules both lists anew (their channels' old notifications first go).
  static void StartAllNotifications();
  static void SetCustomNotification(NotificationChannel channel, bool clearOtherNotificationsAtThisChannel,
                                    const std::string& title, const std::string& text, const std::string& smallIcon,
                                    const std::string& largeIcon, const sdk::LocalDateTime& fireTime);
  static void OnNotificationStatusUpdated();
  // Withdraws what the channel's stored id list names, clears the list and
  // deletes the channel.
  static void DeleteNotificationChannel(const std::string& channelId);
  static void DeleteNotification(int notificationId);
  // A new run: the lists, the getter and the cached API level are forgotten.
  static void Reset();

  // The two lists (for tests and the dump).
  static const std::vector<Notification>& NextTimeNotifications();
  static const std::vector<RepeatedNotification>& WeeklyNotifications();
};

}  // namespace services
