/*
 * Computes reminder times and texts from the arguments alone, the current time included. Both time
 * functions choose a number of days, let WallClock set 18:55 on that day, and compare UTC seconds
 * to move a time already past further on. The text functions split, fill in and pick the word for
 * the message.
 */
#include "services/ReminderTimes.h"

#include <algorithm>

namespace services {

using sdk::LocalDateTime;
using sdk::WallClock;

namespace {
constexpr int kHour = 18, kMinute = 55;
constexpr int kSaturday = 6, kThursday = 4;
}  // namespace

LocalDateTime GetClosestSaturday(const LocalDateTime& now) {
  int days = now.hour > 18 ? 1 : 0;
  // Weekdays count from Sunday as 0. Friday (5) at 19:30 gives 1 + 0, tomorrow; Saturday (6) at
  // 20:00 starts from Sunday and gives 1 + 6, a week on.
  days += ((kSaturday - (now.weekday + days) % 7) + 7) % 7;
  LocalDateTime fire = WallClock::DaysLater(now, days, kHour, kMinute, 0);
  if (fire.utcSeconds <= now.utcSeconds) fire = WallClock::DaysLater(now, days + 7, kHour, kMinute, 0);
  return fire;
}

LocalDateTime GetNextNotificationTime(const LocalDateTime& now, int dayCount) {
  int days = dayCount + (now.weekday == kThursday ? 1 : 0);
  LocalDateTime fire = WallClock::DaysLater(now, days, kHour, kMinute, 0);
  while (fire.utcSeconds <= now.utcSeconds) fire = WallClock::DaysLater(now, ++days, kHour, kMinute, 0);
  return fire;
}

std::vector<std::string> ReminderTextPieces(const std::string& value) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == '-') {
      if (i > start) pieces.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

std::string FillPlaceholder(std::string text, const std::string& with) {
  const std::string mark = "***";
  // The search goes on behind the inserted text, so asterisks in `with` are not replaced again.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
    text.replace(at, mark.size(), with);
  }
  return text;
}

std::optional<std::u16string> ShortestMissingWord(const wordplay::PuzzleUncrossed& puzzle,
                                                  const std::vector<int>& found) {
  const std::u16string* best = nullptr;
  for (std::size_t i = 0; i < puzzle.PuzzleWords.size(); ++i) {
    if (std::find(found.begin(), found.end(), static_cast<int>(i)) != found.end()) continue;
    const std::u16string& word = puzzle.PuzzleWords[i].word;
    if (!best || word.size() < best->size()) best = &word;
  }
  if (!best) return std::nullopt;
  return *best;
}

}  // namespace services
