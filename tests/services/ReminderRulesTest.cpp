// The reminders' rules as plain functions: their times and texts.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/sdk/WallClock.h"
#include "services/ReminderTimes.h"
#include "puzzle/Utf16.h"

using sdk::LocalDateTime;
using namespace services;

namespace {

class ReminderRules : public ::testing::Test {
 protected:
  void SetUp() override { sdk::WallClock::Set(At("2026-12-21T12:00:00+01:00")); }  // the zone of the dates below
  void TearDown() override { sdk::WallClock::UseSystem(); }
  static LocalDateTime At(const char* iso) { return *LocalDateTime::ParseIso(iso); }
};

}  // namespace

TEST_F(ReminderRules, TheWeeklyReminderFallsOnTheClosestSaturdayEvening) {
  // 2026-12-21 is a Monday; the week runs to Sunday 27th.
  struct Case {
    const char* now;
    const char* fire;
  };
  const Case cases[] = {
      {"2026-12-21T09:00:00+01:00", "2026-12-26T18:55:00+01:00"},  // Monday morning
      {"2026-12-24T23:59:00+01:00", "2026-12-26T18:55:00+01:00"},  // Thursday night
      {"2026-12-25T19:00:00+01:00", "2026-12-26T18:55:00+01:00"},  // Friday 19:00: from tomorrow, a Saturday
      {"2026-12-26T00:00:00+01:00", "2026-12-26T18:55:00+01:00"},  // Saturday just after midnight
      {"2026-12-26T18:30:00+01:00", "2026-12-26T18:55:00+01:00"},  // Saturday 18:30: the same evening
      {"2026-12-26T18:55:00+01:00", "2027-01-02T18:55:00+01:00"},  // exactly then: already past
      {"2026-12-26T18:57:00+01:00", "2027-01-02T18:55:00+01:00"},  // 18:57: not at once, next week
      {"2026-12-26T19:10:00+01:00", "2027-01-02T18:55:00+01:00"},  // 19:10
      {"2026-12-27T10:00:00+01:00", "2027-01-02T18:55:00+01:00"},  // Sunday
      {"2026-12-31T20:00:00+01:00", "2027-01-02T18:55:00+01:00"},  // over the year's end
  };
  for (const Case& c : cases) {
    const LocalDateTime fire = GetClosestSaturday(At(c.now));
    EXPECT_EQ(fire.ToIso(), c.fire) << c.now;
    EXPECT_EQ(fire.weekday, 6) << c.now;
  }
}

TEST_F(ReminderRules, TheOneOffReminderSkipsSaturdayFromThursdayAndIsNeverDueAtOnce) {
  struct Case {
    const char* now;
    int dayCount;
    const char* fire;
  };
  const Case cases[] = {
      {"2026-12-21T10:00:00+01:00", 2, "2026-12-23T18:55:00+01:00"},   // Monday + 2
      {"2026-12-24T10:00:00+01:00", 2, "2026-12-27T18:55:00+01:00"},   // Thursday + 2 + 1: Sunday
      {"2026-12-25T10:00:00+01:00", 1, "2026-12-26T18:55:00+01:00"},   // Friday + 1 may be Saturday
      {"2026-12-21T10:00:00+01:00", 0, "2026-12-21T18:55:00+01:00"},   // today, still ahead
      {"2026-12-21T20:00:00+01:00", 0, "2026-12-22T18:55:00+01:00"},   // today is past: tomorrow
      {"2026-12-21T20:00:00+01:00", -3, "2026-12-22T18:55:00+01:00"},  // a day count below zero
      {"2026-12-30T10:00:00+01:00", 5, "2027-01-04T18:55:00+01:00"},   // into the new year
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetNextNotificationTime(At(c.now), c.dayCount).ToIso(), c.fire) << c.now << " +" << c.dayCount;
  }
}

TEST_F(ReminderRules, TextsArePiecesBetweenDashesWithThePlaceholderFilled) {
  EXPECT_EQ(ReminderTextPieces("*** awaits!--Back to ***?-"), (std::vector<std::string>{"*** awaits!", "Back to ***?"}));
  EXPECT_TRUE(ReminderTextPieces("").empty());
  EXPECT_TRUE(ReminderTextPieces("---").empty());
  EXPECT_EQ(FillPlaceholder("*** and *** again", "Lima"), "Lima and Lima again");
  EXPECT_EQ(FillPlaceholder("no mark", "Lima"), "no mark");
  // A filling that holds the mark itself is not filled again.
  EXPECT_EQ(FillPlaceholder("*** x", "a***b"), "a***b x");
}

TEST_F(ReminderRules, TheMissingWordIsTheFirstOfTheShortestNotFound) {
  wordplay::PuzzleUncrossed puzzle;
  for (const char* w : {"TEA", "ATE", "EAT", "TEAM", "MEAT"}) {
    wordplay::PuzzleWord word;
    word.word = wordplay::ToUtf16(w);
    puzzle.PuzzleWords.push_back(word);
  }
  struct Case {
    std::vector<int> found;
    const char* word;  // nullptr: none missing
  };
  const Case cases[] = {
      {{}, "TEA"},
      {{0}, "ATE"},
      {{1, 0}, "EAT"},
      {{0, 1, 2}, "TEAM"},
      {{0, 1, 2, 3, 4}, nullptr},
  };
  for (const Case& c : cases) {
    const auto word = ShortestMissingWord(puzzle, c.found);
    if (c.word) {
      ASSERT_TRUE(word);
      EXPECT_EQ(wordplay::ToUtf8(*word), c.word);
    } else {
      EXPECT_FALSE(word);
    }
  }
}

TEST(ReminderTexts, NoReminderClaimsWhatMayNotBeTrueWhenItIsShown) {
  // The missing-word reminder is sent whatever the number of words still
  // missing, and the gift reminder whatever the gift's state: neither may
  // say "one word to go" or "your gift is ready".
  const struct {
    const char* lang;
    const char* key;
    const char* claim;
  } claims[] = {
      {"en", "noti_type_2", "one word"},  {"en", "noti_type_3", "gift is ready"},
      {"es", "noti_type_2", "falta una"}, {"es", "noti_type_3", "regalo diario te espera"},
      {"pt", "noti_type_2", "falta uma"}, {"pt", "noti_type_3", "está pronta"},
  };
  for (const auto& c : claims) {
    const std::string file = std::string(GT_SOURCE_DIR) + "/assets/Config/languages/locdata_" + c.lang + ".json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << file;
    std::string value;
    for (const auto& entry : doc["items"]) {
      if (entry["key"] == c.key) value = entry["value"];
    }
    ASSERT_FALSE(value.empty()) << c.lang << " " << c.key;
    std::string lower;
    for (const char ch : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower.find(c.claim), std::string::npos) << c.lang << " " << c.key << ": " << value;
  }
}
