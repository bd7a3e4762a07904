#pragma once
// The rules of the return reminders, as plain functions of the wall-clock
// time and the level: when they fire and what they say.
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/WallClock.h"
#include "puzzle/Puzzle.h"

namespace services {

// The weekly reminder's time: Saturday at 18:55. From 19:00 on the search
// starts tomorrow; today counts if it is a Saturday. A Saturday between 18:55
// and 18:59 would give a time already past: it moves on to the next Saturday.
sdk::LocalDateTime GetClosestSaturday(const sdk::LocalDateTime& now);

// The one-off reminder's time: `dayCount` days from today (one more when
// today is a Thursday, so that it does not fall on the weekly reminder's
// Saturday) at 18:55. A time not later than now (a day count of 0 or less)
// moves on a day at a time until it is.
sdk::LocalDateTime GetNextNotificationTime(const sdk::LocalDateTime& now, int dayCount);

// The alternatives of a localized reminder text: the pieces between "-",
// empty ones dropped.
std::vector<std::string> ReminderTextPieces(const std::string& value);

// Every "***" in `text` replaced by `with`.
std::string FillPlaceholder(std::string text, const std::string& with);

// The first of the shortest words of `puzzle` whose index is not in `found`
// (in the order of PuzzleWords); nothing when every word is found.
std::optional<std::u16string> ShortestMissingWord(const wordplay::PuzzleUncrossed& puzzle,
                                                  const std::vector<int>& found);

}  // namespace services
