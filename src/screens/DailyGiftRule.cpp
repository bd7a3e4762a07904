#include "screens/DailyGiftRule.h"

namespace screens {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

DailyGiftVerdict JudgeDailyGift(std::optional<int> lastYear, int lastDoy, int streak, int year, int doy) {
  DailyGiftVerdict v;
  v.storeYear = year;
  v.storeDoy = doy;
  v.streak = streak;
  const int ly = lastYear.value_or(year);
  // The first check ever, or a second start on the same day: no gift.
  if (lastDoy <= 0 || (ly == year && lastDoy == doy)) return v;
  const bool nextDay = (ly == year && doy == lastDoy + 1) ||
                       (ly + 1 == year && doy == 1 && lastDoy == DaysInYear(ly));
  v.gift = true;
  v.streak = nextDay ? streak + 1 : 1;
  return v;
}

}  // namespace screens
