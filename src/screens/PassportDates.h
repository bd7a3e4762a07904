#pragma once
// The dates of the passport: today's date (the game's wall clock), the date
// text written on a city's stamp and the end panel's short date, written as
// ICU writes them (by the game itself for the stamps' patterns and the
// cultures of the game's languages, by ICU for any other).
#include <string>
#include <string_view>

namespace screens {

struct CalendarDate {
  int year = 2000;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  bool operator==(const CalendarDate&) const = default;
};

// Today's local date on the game's wall clock.
CalendarDate PassportToday();

// The pattern a city's stamp date is written in: dashes and two-digit day
// and month for Istanbul and Paris, a spaced-out month for Moscow, San
// Francisco and New York, month and year for Agra, day-month-year otherwise.
// The name may be a picture-name stem ("sanfrancisco") or a display name
// ("SAN FRANCISCO"): case and spaces do not count.
std::string StampDatePattern(std::string_view city);
// The stamp date of `city` on `date`, in the "en-US" culture.
std::string StampDateText(std::string_view city, const CalendarDate& date);
// `date` in the short date pattern of a culture ("en-US", "es-ES", ...).
std::string ShortDateText(const std::string& cultureName, const CalendarDate& date);

}  // namespace screens
