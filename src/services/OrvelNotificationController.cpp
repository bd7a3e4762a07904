/*
 * Keeps one registered component in the static Instance and passes notification calls on to
 * NotificationManager. Start initializes the library and then schedules its lists, while Update
 * drives the installed platform service. Permission requests are static and run as a coroutine on
 * the registered component.
 */
#include "services/OrvelNotificationController.h"

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/LocalNotifications.h"

namespace services {

// A plain pointer that does not notice destruction, so OnDestroy has to clear it.
OrvelNotificationController* OrvelNotificationController::Instance = nullptr;

namespace {
int gRequests = 0;
}

void OrvelNotificationController::Awake() {
  // The first component wins; a later one destroys itself without touching Instance.
  if (Instance && Instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  Instance = this;
  gameObject().DontDestroyOnLoad();
}

void OrvelNotificationController::Start() {
  // Keeps an unregistered duplicate from initializing the library and scheduling everything twice.
  if (Instance != this) return;
  // Passes a function rather than a value, so the stored choice is read whenever the library calls
  // it. Init comes before the scheduling that follows.
  NotificationManager::Init([] { return AllowNotification(); });
  NotificationManager::StartAllNotifications();
}

void OrvelNotificationController::Update() {
  if (Instance != this) return;
  // Does nothing on a platform with no notification service installed.
  if (auto* service = sdk::InstalledNotifications()) service->Update();
}

void OrvelNotificationController::OnDestroy() {
  // A duplicate being destroyed must not clear the registered pointer.
  if (Instance == this) Instance = nullptr;
}

bool OrvelNotificationController::AllowNotification() {
  // Only 1 means on, so a stored 0 or 2 both read as off.
  return engine::PlayerPrefs::GetInt(kAllowNotificationKey, 1) == 1;
}

void OrvelNotificationController::AddNextTimeNotification(const std::string& title, const std::string& text,
                                                          const std::string& smallIcon, const std::string& largeIcon,
                                                          int day, int hour, int minute) {
  NotificationManager::AddNextTimeNotification(title, text, smallIcon, largeIcon, day, hour, minute);
}

void OrvelNotificationController::AddWeeklyNotification(const std::string& title, const std::string& text,
                                                        const std::string& smallIcon, const std::string& largeIcon,
                                                        int dayOfWeek, int hour, int minute) {
  NotificationManager::AddWeeklyNotification(title, text, smallIcon, largeIcon, dayOfWeek, hour, minute);
}

void OrvelNotificationController::SetCustomNotification(NotificationChannel channel,
                                                        bool clearOtherNotificationsAtThisChannel,
                                                        const std::string& title, const std::string& text,
                                                        const std::string& smallIcon, const std::string& largeIcon,
                                                        const sdk::LocalDateTime& fireTime) {
  NotificationManager::SetCustomNotification(channel, clearOtherNotificationsAtThisChannel, title, text, smallIcon,
                                             largeIcon, fireTime);
}

void OrvelNotificationController::OnNotificationStatusUpdated() { NotificationManager::OnNotificationStatusUpdated(); }

void OrvelNotificationController::ClearNotificationByChannel(NotificationChannel channel) {
  // The library deletes channels by name, so the enum value is translated first.
  NotificationManager::DeleteNotificationChannel(NotificationChannelName(channel));
}

void OrvelNotificationController::RequestNotificationPermission() {
  // Counted before the check below, so a request skipped for want of a component is included.
  ++gRequests;
  if (!Instance) {
    engine::Log::Warning("OrvelNotificationController: no component to ask for the notification permission");
    return;
  }
  // The coroutine belongs to Instance, not to the caller.
  Instance->StartCoroutine(NotificationManager::RequestNotificationPermission(false));
}

int OrvelNotificationController::permissionRequests() { return gRequests; }

}  // namespace services
