#include "screens/PassportDates.h"

#include <cctype>
#include <memory>
#include <optional>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/engine/Log.h"
#include "platform/sdk/WallClock.h"

namespace screens {

namespace {

// The name folded for comparison: lower case, no spaces.
std::string Folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ') continue;
    // The cast matters because std::tolower is undefined for negative char values, which bytes
    // outside ASCII can be.
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Formats `date` (taken as noon UTC, so no zone moves it to another day).
std::string Format(icu::DateFormat& format, const CalendarDate& date) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), status);
  if (U_FAILURE(status)) return {};
  // Drops the current time the calendar was created with, so only the fields set next count. ICU
  // counts months from 0, hence December, 12, goes in as 11.
  calendar.clear();
  calendar.set(date.year, date.month - 1, date.day, 12, 0, 0);
  const UDate when = calendar.getTime(status);
  if (U_FAILURE(status)) return {};
  // The formatter must use the same zone as the calendar. In its default zone, noon GMT could
  // print as the next day far to the east.
  format.setTimeZone(*icu::TimeZone::getGMT());
  icu::UnicodeString text;
  format.format(when, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

// `pattern` with every run of the year letter, outside quoted text, made
// "yyyy".
icu::UnicodeString FullYear(const icu::UnicodeString& pattern) {
  icu::UnicodeString out;
  bool quoted = false;
  for (int32_t i = 0; i < pattern.length(); ++i) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\'') quoted = !quoted;
    if (c == u'y' && !quoted) {
      while (i + 1 < pattern.length() && pattern.charAt(i + 1) == u'y') ++i;
      out.append(u"yyyy");
      continue;
    }
    out.append(c);
  }
  return out;
}

// The short date pattern of the cultures the game's languages name, with
// the year in full (as FullYear makes ICU's own): these dates are written
// here, sparing ICU's calendar and date formatting and the cultures' data
// (over a megabyte of the process's memory) when a city is finished.
const char* ShortPatternOf(std::string_view culture) {
  if (culture.empty() || culture == "en-US") return "M/d/yyyy";
  if (culture == "es-ES") return "d/M/yyyy";
  if (culture == "pt-PT") return "dd/MM/yyyy";
  if (culture == "de-DE") return "dd.MM.yyyy";
  if (culture == "tr-TR") return "d.MM.yyyy";
  return nullptr;
}

std::string Padded(int value, std::size_t digits) {
  std::string text = std::to_string(value);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

// `date` in a pattern of day (d, dd), month (M, MM, and MMM in English) and
// year (y, yyyy) fields, quoted text and other signs, written as ICU writes
// it in en-US; nothing for a pattern with any other field.
std::optional<std::string> WrittenHere(std::string_view pattern, const CalendarDate& date) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (date.month < 1 || date.month > 12 || date.year < 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      const std::size_t end = pattern.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      out += end == i + 1 ? std::string("'") : std::string(pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      out += c;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == 'd' && run <= 2) {
      out += Padded(date.day, run);
    } else if (c == 'M' && run <= 2) {
      out += Padded(date.month, run);
    } else if (c == 'M' && run == 3) {
      out += kMonths[date.month - 1];
    } else if (c == 'y' && (run == 1 || run == 4)) {
      out += Padded(date.year, run);
    } else {
      return std::nullopt;
    }
    i += run;
  }
  return out;
}

}  // namespace

CalendarDate PassportToday() {
  const sdk::LocalDateTime now = sdk::WallClock::Now();
  return {now.year, now.month, now.day};
}

std::string StampDatePattern(std::string_view city) {
  const std::string name = Folded(city);
  if (name == "istanbul" || name == "paris") return "dd-MM-yyyy";
  // The run of spaces is literal text in the pattern and is copied into the stamp text between
  // month and year.
  if (name == "moscow" || name == "sanfrancisco" || name == "newyork") return "d MMM         yyyy";
  // Agra's stamp shows month and year only (the table of stamp formats
  // spells it "ARGA"; both spellings count).
  if (name == "agra" || name == "arga") return "MMM yyyy";
  return "d-MMM-yyyy";
}

std::string StampDateText(std::string_view city, const CalendarDate& date) {
  if (auto text = WrittenHere(StampDatePattern(city), date)) return *text;
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(StampDatePattern(city)), icu::Locale("en", "US"),
                               status);
  if (U_FAILURE(status)) {
    engine::Log::Error(std::string("passport: the stamp date cannot be formatted: ") + u_errorName(status));
    return {};
  }
  return Format(format, date);
}

std::string ShortDateText(const std::string& cultureName, const CalendarDate& date) {
  if (const char* pattern = ShortPatternOf(cultureName)) {
    if (auto text = WrittenHere(pattern, date)) return *text;
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(cultureName.empty() ? "en-US" : cultureName, status);
  if (U_FAILURE(status)) {
    engine::Log::Warning("passport: unknown culture \"" + cultureName + "\"; the date is written as in en-US");
    locale = icu::Locale("en", "US");
  }
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  if (!format) {
    engine::Log::Error("passport: no short date format for " + cultureName);
    return {};
  }
  // The culture's short pattern with the year written in full ("3/5/2027",
  // not "3/5/27"): ICU's short form cuts the year to two digits.
  if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) {
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    simple->applyPattern(FullYear(pattern));
  }
  return Format(*format, date);
}

}  // namespace screens
