/*
 * Going to the background, or quitting from the front, saves the preferences and schedules two
 * notifications; a start or a return to the front withdraws them. Both reminders take the same
 * path: work out the fire time, choose a text list by the state of the game and by chance, fill in
 * the placeholder and hand the result to the installed notification service. The two scheduling
 * steps withdraw nothing themselves, so they rely on the withdrawal that comes between one
 * departure and the next.
 */
#include "services/ReturnReminders.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameRandom.h"
#include "tuning/RemoteConfigController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/LocalNotifications.h"
#include "progress/GameDataController.h"
#include "services/NotificationManager.h"
#include "services/OrvelNotificationController.h"
#include "services/ReminderTimes.h"
#include "puzzle/Utf16.h"
#include "words/LocalizationController.h"

namespace services {

using engine::Log;
using sdk::LocalDateTime;

ReturnReminders* ReturnReminders::instance = nullptr;

namespace {
constexpr std::int64_t kDaySeconds = 24 * 3600;
}

// The first component to wake keeps the role and a later one removes itself. The pause and quit
// handlers compare themselves with instance, so a duplicate that still receives those events
// neither schedules a second set nor withdraws the first one's.
void ReturnReminders::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
}

void ReturnReminders::Start() {
  if (auto* service = sdk::InstalledNotifications()) {
    service->RegisterChannel(
        {kGameChannelId, "Default Channel", "For Generic Notifications", sdk::NotificationImportance::High});
    // A start is a return, a restart of the scene too: whatever was left
    // scheduled when the last run quit is withdrawn.
    if (!service->Pending().empty()) {
      Log::Info("Reminders: the game has started again; the reminders left scheduled are withdrawn");
      service->CancelAll();
    }
  }
}

void ReturnReminders::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ReturnReminders::OnApplicationPause(bool paused) {
  if (instance != this) return;
  if (paused) {
    engine::PlayerPrefs::Save();
    SetNotification();
  } else {
    CancelAllNotifications();
  }
}

void ReturnReminders::OnApplicationQuit() {
  if (instance != this) return;
  // Quitting from the front is going away too: the reminders are scheduled
  // as when the game goes to the background. (Quitting from the background
  // scheduled them already, when it went away.)
  if (engine::Engine::Get().paused()) return;
  engine::PlayerPrefs::Save();
  SetNotification();
}

// The player's switch is checked here and not inside the two steps below, so code that calls
// either of them directly goes past the switch.
void ReturnReminders::SetNotification() {
  if (!OrvelNotificationController::AllowNotification()) return;
  SetRepeatNotification();
  SetNextDayNotification();
  NotificationManager::StartAllNotifications();
}

LocalDateTime ReturnReminders::GetClosestSaturday() const { return services::GetClosestSaturday(sdk::WallClock::Now()); }

LocalDateTime ReturnReminders::GetNextNotificationTime() const {
  return services::GetNextNotificationTime(sdk::WallClock::Now(),
                                           economy::RemoteConfigController::next_notification_day_count);
}

// A saved level is returned as it stands; only the fallback index is clamped. With 120 levels, no
// current level (-1) and a highest index of 120, the result is 119. The count is raised to at
// least 1 because std::clamp needs an upper bound that is not below the lower one; an empty level
// list thus gives 0.
int ReturnReminders::NextLevelIndex() {
  auto* data = progress::GameDataController::instance;
  if (!data) return 0;
  if (const auto saved = data->SavedLevelProgress()) return saved->first;
  const int count = std::max(1, data->LevelCount());
  const int index = data->currentPuzzleIndex() >= 0 ? data->currentPuzzleIndex() : data->highestPuzzleIndex();
  return std::clamp(index, 0, count - 1);
}

std::optional<std::string> ReturnReminders::PickText(const std::string& key, const std::string& fill) {
  const std::vector<std::string> pieces = ReminderTextPieces(words::LocalizationController::GetLocalizedValue(key));
  if (pieces.empty()) {
    Log::Warning("Reminders: \"" + key + "\" has no text to pick; that reminder is skipped");
    return std::nullopt;
  }
  // The upper bound of Range is exclusive: three pieces give index 0, 1 or 2. An empty list has to
  // be turned away before this line, as it has no piece to index.
  const std::string& piece = pieces[static_cast<std::size_t>(engine::GameRandom::Range(0, static_cast<int>(pieces.size())))];
  return FillPlaceholder(piece, fill);
}

std::string ReturnReminders::CityText() {
  auto* data = progress::GameDataController::instance;
  return data ? data->GetCityNameViaLanguage(NextLevelIndex()) : std::string();
}

// repeatDays is 7 for the weekly reminder and 0 for the one that fires once. Without a service the
// text is only logged, and a result of 0 or less from the service leaves no "set" line in the log.
void ReturnReminders::Send(const std::string& text, const LocalDateTime& fire, int repeatDays) {
  auto* service = sdk::InstalledNotifications();
  if (!service) {
    Log::Info("Reminders: no notification service; \"" + text + "\" is not scheduled");
    return;
  }
  sdk::LocalNotification n;
  n.title = words::LocalizationController::GetLocalizedValue("game_name");
  n.text = text;
  n.smallIcon = "icon_small";
  n.largeIcon = "icon_large";
  n.fireTime = fire;
  n.repeatDays = repeatDays;
  if (service->Send(n, kGameChannelId) > 0) Log::Info("Reminder for " + fire.ToIso() + " set: " + text);
}

void ReturnReminders::SetRepeatNotification() {
  const LocalDateTime now = sdk::WallClock::Now();
  const LocalDateTime fire = GetClosestSaturday();
  const std::int64_t gap = fire.utcSeconds - now.utcSeconds;
  std::optional<std::string> text;
  // Set as soon as a missing word is found, even if PickText then returns nothing. An empty
  // "noti_type_2" list therefore skips the weekly reminder instead of falling back to the other
  // two lists.
  bool decided = false;
  if (auto* data = progress::GameDataController::instance) {
    // The level left half-played, read through the saved level's own checks
    // and built as the level screen builds it.
    if (const auto saved = data->SavedLevelProgress(); saved && !saved->second.empty()) {
      // Building the level can throw. It is caught here so that the weekly reminder still gets one
      // of the general texts and the one-off reminder is still scheduled after it.
      try {
        const wordplay::PuzzleUncrossed puzzle = data->MakePuzzle(saved->first);
        if (const auto word = ShortestMissingWord(puzzle, saved->second)) {
          text = PickText("noti_type_2", "\"" + wordplay::ToUtf8(*word) + "\"");
          decided = true;
        }
      } catch (const std::exception& e) {
        Log::Warning(std::string("Reminders: the saved level cannot be built (") + e.what() + ")");
      }
    }
  }
  if (!decided) {
    const int r = engine::GameRandom::Range(0, 2);
    // "noti_type_3" needs both a draw of 0 and at least a full day until the reminder fires. With
    // 6 hours to go the gap is 21600 s, below 86400, so the city text is taken whatever was drawn.
    text = (r == 0 && gap >= kDaySeconds) ? PickText("noti_type_3", "") : PickText("noti_type_1", CityText());
  }
  if (text) Send(*text, fire, 7);
}

// Unlike the weekly reminder this one does not look at the half-played level for a missing word;
// it chooses between the city text and "noti_type_3" by the same draw and one-day rule.
void ReturnReminders::SetNextDayNotification() {
  const LocalDateTime now = sdk::WallClock::Now();
  const LocalDateTime fire = GetNextNotificationTime();
  const std::int64_t gap = fire.utcSeconds - now.utcSeconds;
  const int r = engine::GameRandom::Range(0, 2);
  const std::optional<std::string> text =
      (r == 0 && gap >= kDaySeconds) ? PickText("noti_type_3", "") : PickText("noti_type_1", CityText());
  if (text) Send(*text, fire, 0);
}

void ReturnReminders::CancelAllNotifications() {
  if (auto* service = sdk::InstalledNotifications()) service->CancelAll();
}

}  // namespace services
