#pragma once
// The notification library's scene component: when it starts, the library's
// switch reads the player's "AllowNotification" choice (on when absent) and
// the library's lists are scheduled; it forwards the library's operations
// and runs the permission request as a routine on itself. Its object stays
// across scene loads.
#include <string>

#include "platform/engine/Object.h"
#include "services/NotificationManager.h"

namespace services {

inline constexpr const char* kAllowNotificationKey = "AllowNotification";

class OrvelNotificationController : public engine::Component {
 public:
  static OrvelNotificationController* Instance;

  const char* TypeName() const override { return "OrvelNotificationController"; }
  void Awake() override;
  void Start() override;
  // Lets the platform's service show what is due (also in the background).
  void Update() override;
  void OnDestroy() override;

  void AddNextTimeNotification(const std::string& title, const std::string& text, const std::string& smallIcon,
                               const std::string& largeIcon, int day, int hour, int minute);
  void AddWeeklyNotification(const std::string& title, const std::string& text, const std::string& smallIcon,
                             const std::string& largeIcon, int dayOfWeek, int hour, int minute);
  void SetCustomNotification(NotificationChannel channel, bool clearOtherNotificationsAtThisChannel,
                             const std::string& title, const std::string& text, const std::string& smallIcon,
                             const std::string& largeIcon, const sdk::LocalDateTime& fireTime);
  void OnNotificationStatusUpdated();
  void ClearNotificationByChannel(NotificationChannel channel);

  // Starts the permission request on the registered component (logged and
  // skipped when there is none). The level screen calls it once.
  static void RequestNotificationPermission();
  // How many times the permission request was started in this process.
  static int permissionRequests();

  // Whether the player's switch is on ("AllowNotification" = 1, or absent).
  static bool AllowNotification();
};

}  // namespace services
