/*
 * Asks the installed notification service whether it is available, a missing service counting as
 * no, and answers a request for the settings page with nothing but a log line.
 */
#include "services/PushNotificationAvailability.h"

#include "platform/engine/Log.h"
#include "platform/sdk/LocalNotifications.h"

namespace services {

bool PushNotificationAvailability::ArePushNotificationsAvailable() {
  auto* service = sdk::InstalledNotifications();
  return service && service->Available();
}

void PushNotificationAvailability::OpenNotificationSettings() {
  engine::Log::Info(
      "PushNotificationAvailability --> OpenNotificationSettings() --> this desktop has no notification settings page "
      "for one game; its notification settings are the desktop's own");
}

}  // namespace services
