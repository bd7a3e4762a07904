/*
 * Schedules local notifications and remembers their ids, so that they can be withdrawn even after
 * a restart. Callers first give Init a getter for the on/off switch, then fill the two lists, and
 * StartAllNotifications turns the lists into scheduled notifications. Scheduling a list starts by
 * withdrawing what its channel held before, which makes repeated calls replace the old ones
 * instead of piling up. The lists live in memory for one run, while the ids are kept in the player
 * preferences under a key for each channel.
 */
#include "services/NotificationManager.h"

#include <charconv>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/sdk/LocalNotifications.h"
#include "services/PushNotificationAvailability.h"

namespace services {

using engine::Log;
using engine::PlayerPrefs;
using sdk::LocalDateTime;
using sdk::WallClock;

namespace {

struct NotificationState {
  int apiLevel = 0;
  bool apiLevelRead = false;
  std::function<bool()> isAllowed;
  std::vector<Notification> nextTime;
  std::vector<RepeatedNotification> weekly;
};
NotificationState& TheNotifications() {
  static NotificationState s;
  return s;
}

sdk::LocalNotificationService* InstalledNotifier() { return sdk::InstalledNotifications(); }

void EnsureChannel(const std::string& name) {
  auto* service = InstalledNotifier();
  // Deleting a channel's notifications deletes the channel as well, so the schedulers call this
  // after the deletion and before they send.
  if (service && !service->HasChannel(name)) {
    service->RegisterChannel({name, name, name, sdk::NotificationImportance::High});
  }
}

// Sends on a library channel and remembers the id in the channel's list.
void SendOnChannel(const std::string& channel, const std::string& title, const std::string& text,
                   const std::string& smallIcon, const std::string& largeIcon, const LocalDateTime& fire,
                   int repeatDays) {
  auto* service = InstalledNotifier();
  if (!service) return;
  // A repeat below one day becomes 0, which the next-time and custom notifications use for a
  // single firing.
  sdk::LocalNotification n{title, text, smallIcon, largeIcon, fire, repeatDays >= 1 ? repeatDays : 0};
  const int id = service->Send(n, channel);
  // An id that is not positive is taken as a failed send; recording it would later try to withdraw
  // something that was not scheduled.
  if (id <= 0) return;
  const std::string key = std::string(kNotificationIdsKeyPrefix) + channel;
  // Ids are appended with a closing comma: after 12 and 15 the list reads "12,15,".
  // DeleteNotificationChannel splits it the same way.
  PlayerPrefs::SetString(key, PlayerPrefs::GetString(key, "") + std::to_string(id) + ",");
  Log::Info("Notification added to  channel : " + channel + " and id : " + std::to_string(id));
}

void SetNotificationsNextTime(NotificationChannel channel, const std::vector<Notification>& list) {
  if (!NotificationManager::IsNotificationAllowed()) return;
  const std::string name = NotificationChannelName(channel);
  // Done before the check for an empty list, so that an emptied list still withdraws what was
  // scheduled earlier.
  NotificationManager::DeleteNotificationChannel(name);
  if (list.empty()) return;
  EnsureChannel(name);
  const LocalDateTime now = WallClock::Now();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Notification& n = list[i];
    // The day may run past the end of the month: the 30th plus 3 gives day 33, and carrying it
    // over is left to WallClock::At.
    const LocalDateTime fire = WallClock::At(now.year, now.month, now.day + n.day, n.hour, n.minute, 0);
    // A time already past is skipped, not moved to the next day: day 0 at 9:00 is dropped when it
    // is 10:00.
    if (fire.utcSeconds <= now.utcSeconds) continue;
    SendOnChannel(name, n.title, n.text, n.smallIcon, n.largeIcon, fire, 0);
    Log::Info(name + " Notification_" + std::to_string(i) + " set.");
  }
}

void SetNotificationsWeekly(NotificationChannel channel, const std::vector<RepeatedNotification>& list) {
  if (!NotificationManager::IsNotificationAllowed()) return;
  const std::string name = NotificationChannelName(channel);
  NotificationManager::DeleteNotificationChannel(name);
  if (list.empty()) return;
  EnsureChannel(name);
  const LocalDateTime now = WallClock::Now();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const RepeatedNotification& n = list[i];
    // Days until the wanted weekday, from 0 to 6. The inner part brings odd input into range first
    // (-1 becomes 6, 7 becomes 0). On a Friday (5), Monday (1) gives (1 + 7 - 5) % 7 = 3; the same
    // weekday gives 0.
    const int ahead = ((n.weekDay % 7 + 7) % 7 + 7 - now.weekday) % 7;
    LocalDateTime fire = WallClock::At(now.year, now.month, now.day + ahead, n.hour, n.minute, 0);
    // When the day is today but the time has passed, the first firing moves to next week. It is
    // built from the date again, not by adding seconds, so the wanted hour is kept when the clocks
    // change.
    if (fire.utcSeconds <= now.utcSeconds) {
      fire = WallClock::At(now.year, now.month, now.day + ahead + 7, n.hour, n.minute, 0);
    }
    SendOnChannel(name, n.title, n.text, n.smallIcon, n.largeIcon, fire, 7);
    Log::Info(name + " Notification_" + std::to_string(i) + " set.");
  }
}

}  // namespace

// These names are also part of the stored id lists' keys. Renaming one would leave earlier ids
// under the old key, where they are no longer found for withdrawal.
const char* NotificationChannelName(NotificationChannel channel) {
  switch (channel) {
    case NotificationChannel::NextTime: return "NextTime";
    case NotificationChannel::Weekly: return "Weekly";
    case NotificationChannel::CustomNextTime: return "CustomNextTime";
    case NotificationChannel::CustomWeekly: return "CustomWeekly";
    case NotificationChannel::Custom1: return "Custom1";
    case NotificationChannel::Custom2: return "Custom2";
    case NotificationChannel::Custom3: return "Custom3";
  }
  return "Custom1";
}

int NotificationManager::ApiLevel() {
  NotificationState& s = TheNotifications();
  if (!s.apiLevelRead) {
    // Marked as read even without a service, so that 0 stays until Reset although a service may be
    // installed later.
    s.apiLevelRead = true;
    auto* service = InstalledNotifier();
    s.apiLevel = service ? service->ApiLevel() : 0;
  }
  return s.apiLevel;
}

void NotificationManager::Init(std::function<bool()> isNotificationAllowedGetter) {
  TheNotifications().isAllowed = std::move(isNotificationAllowedGetter);
}

// Before Init has given a getter, notifications count as not allowed. The getter is asked on each
// call, so a changed switch takes effect without another Init.
bool NotificationManager::IsNotificationAllowed() { return TheNotifications().isAllowed && TheNotifications().isAllowed(); }

engine::Routine NotificationManager::RequestNotificationPermission(bool shouldOpenSettings) {
  const int level = ApiLevel();
  Log::Info("ApiLevel : " + std::to_string(level));
  if (level <= 32) co_return;
  auto* service = InstalledNotifier();
  if (!service) co_return;
  service->RequestPermission();
  // Unscaled time keeps the measure right while the game's time scale is 0.
  const double asked = engine::Time::unscaledTimeExact();
  // The installed service is compared before it is used: if it was replaced or removed during the
  // wait, the old pointer is not called again.
  while (InstalledNotifier() == service && service->Permission() == sdk::NotificationPermission::Pending) {
    co_await engine::NextFrame();
  }
  if (shouldOpenSettings && engine::Time::unscaledTimeExact() - asked < 0.5) {
    PushNotificationAvailability::OpenNotificationSettings();
  }
}

void NotificationManager::AddNextTimeNotification(const std::string& title, const std::string& text,
                                                  const std::string& smallIcon, const std::string& largeIcon,
                                                  int day, int hour, int minute) {
  // While the switch is off the entry is dropped, not kept for later; the caller has to add it
  // again once notifications are allowed.
  if (!IsNotificationAllowed()) return;
  TheNotifications().nextTime.push_back({title, text, smallIcon, largeIcon, day, hour, minute});
}

void NotificationManager::AddWeeklyNotification(const std::string& title, const std::string& text,
                                                const std::string& smallIcon, const std::string& largeIcon,
                                                int dayOfWeek, int hour, int minute) {
  if (!IsNotificationAllowed()) return;
  // The weekday goes last here although it comes first in the parameters: the order follows the
  // fields of RepeatedNotification.
  TheNotifications().weekly.push_back({title, text, smallIcon, largeIcon, hour, minute, dayOfWeek});
}

void NotificationManager::StartAllNotifications() {
  if (!IsNotificationAllowed()) return;
  SetNotificationsNextTime(NotificationChannel::CustomNextTime, TheNotifications().nextTime);
  SetNotificationsWeekly(NotificationChannel::CustomWeekly, TheNotifications().weekly);
}

void NotificationManager::SetCustomNotification(NotificationChannel channel, bool clearOtherNotificationsAtThisChannel,
                                                const std::string& title, const std::string& text,
                                                const std::string& smallIcon, const std::string& largeIcon,
                                                const LocalDateTime& fireTime) {
  const bool allowed = IsNotificationAllowed();
  Log::Info(std::string("_isNotificationAllowed : ") + (allowed ? "True" : "False"));
  if (!allowed) return;
  const std::string name = NotificationChannelName(channel);
  // Without clearing, the new id joins those already stored. The fire time is passed on as given,
  // with no check for a past time.
  if (clearOtherNotificationsAtThisChannel) DeleteNotificationChannel(name);
  EnsureChannel(name);
  SendOnChannel(name, title, text, smallIcon, largeIcon, fireTime, 0);
}

void NotificationManager::OnNotificationStatusUpdated() {
  if (IsNotificationAllowed()) {
    // Only the two lists are scheduled again; notifications set through SetCustomNotification are
    // not kept in memory and have to be set anew by their caller.
    StartAllNotifications();
  } else if (auto* service = InstalledNotifier()) {
    service->CancelAll();
  }
}

void NotificationManager::DeleteNotificationChannel(const std::string& channelId) {
  const std::string key = std::string(kNotificationIdsKeyPrefix) + channelId;
  if (!PlayerPrefs::HasKey(key)) return;
  const std::string list = PlayerPrefs::GetString(key, "");
  std::size_t start = 0;
  // Runs one step past the end so that a last id without a comma is handled too. "12,15," gives
  // the pieces "12", "15" and an empty one, which is skipped.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i != list.size() && list[i] != ',') continue;
    const std::string piece = list.substr(start, i - start);
    start = i + 1;
    if (piece.empty()) continue;
    int id = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
    // The whole piece must be a number: "12x" is refused, so that notification 12 is not cancelled
    // by mistake.
    if (ec != std::errc() || end != piece.data() + piece.size()) {
      // A damaged piece is skipped: the others are still withdrawn, and the
      // list is cleared below so the piece is not met again.
      Log::Error("Error to convert " + piece);
      continue;
    }
    DeleteNotification(id);
  }
  PlayerPrefs::SetString(key, "");
  if (auto* service = InstalledNotifier()) service->DeleteChannel(channelId);
}

void NotificationManager::DeleteNotification(int notificationId) {
  if (auto* service = InstalledNotifier()) service->Cancel(notificationId);
}

// The id lists in the preferences stay, so the new run can still withdraw earlier notifications.
void NotificationManager::Reset() { TheNotifications() = NotificationState{}; }

const std::vector<Notification>& NotificationManager::NextTimeNotifications() { return TheNotifications().nextTime; }
const std::vector<RepeatedNotification>& NotificationManager::WeeklyNotifications() { return TheNotifications().weekly; }

}  // namespace services
