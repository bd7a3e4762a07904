#pragma once
// The daily gift's rule as a plain function of the stored values and the
// trusted date: whether today's start brings a gift, the streak of days in a
// row, and what is stored. Days are compared as (year, day of the year), so a
// return exactly one year later is a new day and 31 December to 1 January is
// a day in a row, in leap and common years alike.
#include <optional>

namespace screens {

struct DailyGiftVerdict {
  bool gift = false;   // a gift is due today
  int streak = 0;      // the streak to store (unchanged when no gift)
  int storeYear = 0;   // "DR_LastYear"
  int storeDoy = 0;    // "DR_LastDOY"
};

bool IsLeapYear(int year);
int DaysInYear(int year);

// `lastDoy` 0: never checked. `lastYear` absent (stores written before the
// year was kept): the year of today.
DailyGiftVerdict JudgeDailyGift(std::optional<int> lastYear, int lastDoy, int streak, int year, int doy);

}  // namespace screens
