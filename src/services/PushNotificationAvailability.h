#pragma once
// Whether the system shows the game's notifications, and the way to its
// notification settings.
namespace services {

class PushNotificationAvailability {
 public:
  // True when the system would show them (on a desktop: a notification
  // service is on the session bus); false when the question fails.
  static bool ArePushNotificationsAvailable();
  // Opens the system's notification settings of the game where the system
  // has such a page; a desktop has none, which is logged.
  static void OpenNotificationSettings();
};

}  // namespace services
