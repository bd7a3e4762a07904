// The passport's dates: the pattern a city's stamp date takes, written in
// the en-US culture, the end panel's short date in each interface culture,
// and today's date from the wall clock.
#include <gtest/gtest.h>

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

TEST(StampDates, TodayIsTheWallClocksLocalDate) {
  // Late evening west of UTC: already the next day in UTC, still the 5th here.
  sdk::WallClock::Set(sdk::LocalDateTime::FromLocal(2024, 3, 5, 23, 30, 0, -5 * 3600));
  EXPECT_EQ(screens::PassportToday(), kMarch5);
  sdk::WallClock::UseSystem();
}

}  // namespace
