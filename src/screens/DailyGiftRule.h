#pragma once
// The daily gift's rule as a plain function of the stored values and the
// trusted moment: whether today's start brings a gift, the streak of days in
// a row, and what is stored.
//
// One gift a day, whatever the device's zone says: the stored day is kept
// with the UTC offset of the zone it was counted in ("DR_LastOffset"), and a
// new start counts its day in that same zone. Only a day later than the
// stored one brings a gift; an earlier one (a server or a zone that went
// back) brings nothing and stores nothing, so the streak is not reset by it.
// A player who travels gets the next gift at midnight of the zone of the
// last gift, and the new zone from then on. Moments before the build's date,
// or more than ten years beyond the later of it and the stored day, are not
// believed: no gift, nothing stored.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/sdk/WallClock.h"

namespace screens {

// What the store holds of the last check.
struct StoredGiftDay {
  std::optional<int> year;              // "DR_LastYear" (absent in stores written before it was kept)
  int doy = 0;                          // "DR_LastDOY", 1 to 366; 0 = never checked
  std::optional<int> utcOffsetSeconds;  // "DR_LastOffset" (absent: the zone of now)
  int streak = 0;                       // "DR_LastRewardDay"
};

struct DailyGiftVerdict {
  bool gift = false;     // a gift is due today
  bool refused = false;  // the moment is not believable: nothing is stored
  std::string refusal;   // why, for the log
  bool store = false;    // write the three values below
  int streak = 0;        // the streak to store (unchanged when no gift)
  int storeYear = 0;     // "DR_LastYear"
  int storeDoy = 0;      // "DR_LastDOY"
  int storeOffset = 0;   // "DR_LastOffset"
};

bool IsLeapYear(int year);
int DaysInYear(int year);
// Day of the year (1 to 366) of a moment's local date.
int DayOfYear(const sdk::LocalDateTime& moment);

// The build's date as a day number (days since 1970-01-01): the earliest
// day a time server is believed.
std::int64_t BuildDayNumber();

DailyGiftVerdict JudgeDailyGift(const StoredGiftDay& last, const sdk::LocalDateTime& now,
                                std::int64_t earliestDay = BuildDayNumber());

// The UTC moment from which the next gift is due: midnight after the stored
// day in its zone (never checked: the next midnight of `now`'s zone).
std::int64_t NextGiftUtc(const StoredGiftDay& last, const sdk::LocalDateTime& now);

}  // namespace screens
