// The passport's dates: the pattern a city's stamp date takes, written in
// the en-US culture, the end panel's short date in each interface culture,
// and today's date from the wall clock.
#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/WallClock.h"
#include "screens/PassportDates.h"

namespace {

const screens::CalendarDate kMarch5{2024, 3, 5};

TEST(StampDates, TheCityPicksThePatternWhateverItsCaseOrSpaces) {
  struct Case {
    const char* city;
    const char* text;
  };
  const Case cases[] = {
      {"PARIS", "05-03-2024"},       {"paris", "05-03-2024"},        {"istanbul", "05-03-2024"},
      {"london", "5-Mar-2024"},      {"LONDON", "5-Mar-2024"},       {"rome", "5-Mar-2024"},
      {"moscow", "5 Mar         2024"}, {"newyork", "5 Mar         2024"}, {"NEW YORK", "5 Mar         2024"},
      {"SAN FRANCISCO", "5 Mar         2024"}, {"sanfrancisco", "5 Mar         2024"},
      {"agra", "Mar 2024"},          {"ARGA", "Mar 2024"},           {"", "5-Mar-2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(screens::StampDateText(c.city, kMarch5), c.text) << c.city;
  EXPECT_EQ(screens::StampDateText("paris", {2025, 12, 31}), "31-12-2025");
  EXPECT_EQ(screens::StampDateText("london", {2025, 12, 31}), "31-Dec-2025");
}

TEST(StampDates, TheEndPanelWritesTodayInTheShortDateOfTheInterfaceCulture) {
  // The culture's short pattern, the year in four digits.
  EXPECT_EQ(screens::ShortDateText("en-US", kMarch5), "3/5/2024");
  EXPECT_EQ(screens::ShortDateText("es-ES", kMarch5), "5/3/2024");
  EXPECT_EQ(screens::ShortDateText("pt-PT", kMarch5), "05/03/2024");
  EXPECT_EQ(screens::ShortDateText("pt-BR", kMarch5), "05/03/2024");
  EXPECT_EQ(screens::ShortDateText("", kMarch5), "3/5/2024") << "no culture: en-US";
}

// ICU's own text for `date` in `pattern` (en-US) or in a culture's short
// pattern with the year in full: what the passport wrote before it wrote
// these dates itself.
std::string IcuText(const icu::Locale& locale, const std::string* pattern, const screens::CalendarDate& date) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::SimpleDateFormat> format;
  if (pattern) {
    format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(*pattern), locale, status);
  } else {
    format.reset(dynamic_cast<icu::SimpleDateFormat*>(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)));
    icu::UnicodeString shortPattern, full;
    format->toPattern(shortPattern);
    for (int32_t i = 0; i < shortPattern.length(); ++i) {
      if (shortPattern.charAt(i) != u'y') {
        full.append(shortPattern.charAt(i));
      } else if (i == 0 || shortPattern.charAt(i - 1) != u'y') {
        full.append(u"yyyy");
      }
    }
    format->applyPattern(full);
  }
  icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), status);
  calendar.clear();
  calendar.set(date.year, date.month - 1, date.day, 12, 0, 0);
  format->setTimeZone(*icu::TimeZone::getGMT());
  icu::UnicodeString text;
  format->format(calendar.getTime(status), text);
  std::string out;
  text.toUTF8String(out);
  EXPECT_TRUE(U_SUCCESS(status));
  return out;
}

// The stamps' patterns and the short dates of the game's cultures are
// written by the game itself: exactly as ICU writes them, every month, one-
// and two-digit days and months, a year before 1000.
TEST(StampDates, DatesWrittenByTheGameAreWhatIcuWrites) {
  std::vector<screens::CalendarDate> dates;
  for (int month = 1; month <= 12; ++month) {
    for (int day : {1, 9, 10, 28}) dates.push_back({2024, month, day});
  }
  dates.push_back({999, 12, 31});
  dates.push_back({2100, 2, 28});
  const icu::Locale us("en", "US");
  for (const char* city : {"paris", "moscow", "agra", "london"}) {
    const std::string pattern = screens::StampDatePattern(city);
    for (const auto& date : dates) {
      EXPECT_EQ(screens::StampDateText(city, date), IcuText(us, &pattern, date))
          << city << " " << date.year << "-" << date.month << "-" << date.day;
    }
  }
  for (const char* culture : {"en-US", "es-ES", "pt-PT", "de-DE", "tr-TR"}) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(culture, status);
    for (const auto& date : dates) {
      EXPECT_EQ(screens::ShortDateText(culture, date), IcuText(locale, nullptr, date))
          << culture << " " << date.year << "-" << date.month << "-" << date.day;
    }
  }
}

TEST(StampDates, TodayIsTheWallClocksLocalDate) {
  // Late evening west of UTC: already the next day in UTC, still the 5th here.
  sdk::WallClock::Set(sdk::LocalDateTime::FromLocal(2024, 3, 5, 23, 30, 0, -5 * 3600));
  EXPECT_EQ(screens::PassportToday(), kMarch5);
  sdk::WallClock::UseSystem();
}

}  // namespace
