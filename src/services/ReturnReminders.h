#pragma once
// The game's return reminders: when the game goes to the background a weekly
// reminder (Saturday evening) and a one-off one a few days ahead are
// scheduled on "channel_id_001"; when it comes back, or when the player
// switches reminders off, every notification of the game is withdrawn. The
// texts are picked at random from the localized lists "noti_type_1" (the
// city of the level that opens next), "noti_type_2" (the shortest word still
// missing in the level left half-played) and "noti_type_3".
//
// These are the progress store's reminder operations; they live on a
// component of their own beside it, on the progress store's object.
#include <optional>
#include <string>

#include "platform/engine/Object.h"
#include "platform/sdk/WallClock.h"

namespace services {

inline constexpr const char* kGameChannelId = "channel_id_001";

class ReturnReminders : public engine::Component {
 public:
  static ReturnReminders* instance;

  const char* TypeName() const override { return "ReturnReminders"; }
  void Awake() override;
  // Registers the game's channel and withdraws what an earlier run left
  // scheduled: a start counts as a return.
  void Start() override;
  void OnDestroy() override;
  // Background: the store is saved, then SetNotification. Foreground:
  // CancelAllNotifications.
  void OnApplicationPause(bool paused) override;
  // Quitting while in front schedules the reminders as going away does.
  void OnApplicationQuit() override;

  // Both reminders, if the player's switch is on, then the library's lists.
  void SetNotification();
  void SetRepeatNotification();
  void SetNextDayNotification();
  sdk::LocalDateTime GetClosestSaturday() const;
  sdk::LocalDateTime GetNextNotificationTime() const;
  // Withdraws every scheduled and every shown notification of the game.
  static void CancelAllNotifications();

  // The index of the level that opens next from the welcome screen: the
  // saved level in progress, else the current level, else the highest one
  // reached.
  static int NextLevelIndex();

 private:
  // A random piece of the localized list `key` with "***" replaced by
  // `fill`; nothing (logged) when the list has no piece.
  static std::optional<std::string> PickText(const std::string& key, const std::string& fill);
  static std::string CityText();
  static void Send(const std::string& text, const sdk::LocalDateTime& fire, int repeatDays);
};

}  // namespace services
