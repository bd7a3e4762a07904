#include "screens/DailyGiftRule.h"

#include <algorithm>

#include "screens/BuildDate.h"

namespace screens {

namespace {

constexpr std::int64_t kBelievableDays = 3653;  // ten years

std::int64_t DayNumberOf(int year, int doy) {
  return sdk::LocalDateTime::FromLocal(year, 1, 1, 12, 0, 0, 0).localDayNumber() + doy - 1;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

int DayOfYear(const sdk::LocalDateTime& d) {
  const auto first = sdk::LocalDateTime::FromLocal(d.year, 1, 1, 12, 0, 0, d.utcOffsetSeconds);
  return static_cast<int>(d.localDayNumber() - first.localDayNumber()) + 1;
}

std::int64_t BuildDayNumber() {
  return sdk::LocalDateTime::FromLocal(kBuildDate / 10000, kBuildDate / 100 % 100, kBuildDate % 100, 12, 0, 0, 0)
      .localDayNumber();
}

DailyGiftVerdict JudgeDailyGift(const StoredGiftDay& last, const sdk::LocalDateTime& now, std::int64_t earliestDay) {
  DailyGiftVerdict v;
  v.streak = last.streak;
  // The stored day, and today counted in the zone the stored day was.
  const int zone = last.utcOffsetSeconds.value_or(now.utcOffsetSeconds);
  const sdk::LocalDateTime there = sdk::LocalDateTime::FromUtc(now.utcSeconds, zone);
  const bool checked = last.doy > 0;
  const std::int64_t lastDay = checked ? DayNumberOf(last.year.value_or(there.year), last.doy) : 0;
  const std::int64_t today = there.localDayNumber();
  // Only believable moments count.
  const std::int64_t utcDay = sdk::LocalDateTime::FromUtc(now.utcSeconds, 0).localDayNumber();
  if (utcDay < earliestDay - 1) {
    v.refused = true;
    v.refusal = "the date " + now.ToIso() + " is before this build's date";
    return v;
  }
  if (utcDay > std::max(earliestDay, lastDay) + kBelievableDays) {
    v.refused = true;
    v.refusal = "the date " + now.ToIso() + " is more than ten years after the last gift's day and the build's date";
    return v;
  }
  // What is stored on a new day (and on the first check): today, in the
  // zone of now.
  v.storeYear = now.year;
  v.storeDoy = DayOfYear(now);
  v.storeOffset = now.utcOffsetSeconds;
  // The first check ever: today is stored, no gift.
  if (!checked) {
    v.store = true;
    return v;
  }
  // The same day or an earlier one: nothing changes.
  if (today <= lastDay) {
    v.storeYear = last.year.value_or(there.year);
    v.storeDoy = last.doy;
    v.storeOffset = zone;
    return v;
  }
  v.store = true;
  v.gift = true;
  v.streak = today == lastDay + 1 ? last.streak + 1 : 1;
  return v;
}

std::int64_t NextGiftUtc(const StoredGiftDay& last, const sdk::LocalDateTime& now) {
  if (last.doy <= 0) {
    return sdk::LocalDateTime::FromLocal(now.year, now.month, now.day + 1, 0, 0, 0, now.utcOffsetSeconds).utcSeconds;
  }
  const int zone = last.utcOffsetSeconds.value_or(now.utcOffsetSeconds);
  const int year = last.year.value_or(sdk::LocalDateTime::FromUtc(now.utcSeconds, zone).year);
  // Day `doy + 1` of the year, carried over into the next year as needed.
  return sdk::LocalDateTime::FromLocal(year, 1, last.doy + 1, 0, 0, 0, zone).utcSeconds;
}

}  // namespace screens
