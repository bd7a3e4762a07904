/*
 * Checks calendar arithmetic, the parsing of dates, and the clock that the game reads.
 * LocalDateTime ties a UTC moment to an offset, and its fields and weekday follow from both.
 * WallClock either uses the computer's time and zone or, once Set, runs on engine game time from
 * the given moment. Clock and engine are shared by the whole process, so the fixture puts both
 * back after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/WallClock.h"

using sdk::LocalDateTime;
using sdk::WallClock;

namespace {

class WallClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
  }
  void TearDown() override {
    WallClock::UseSystem();
    engine::Engine::Get().Reset();
  }
  // Advances game time by n times step seconds, which is what moves a set clock.
  static void Frames(int n, float step) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(step);
  }
};

// Sets TZ for one test and puts the old value back.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    // Copies the old value, since the pointer from getenv may become invalid once setenv runs.
    // had_ tells an unset variable from an empty one, so the destructor can restore either.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", zone, 1);
    // Makes the C library read the changed TZ again.
    tzset();
  }
  ~ScopedZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

}  // namespace

TEST_F(WallClockTest, LocalFieldsAndWeekdayCarryOverMonthsYearsAndZones) {
  struct Case {
    int y, mo, d, h, mi, offset;
    const char* iso;
    int weekday;
  };
  // Fields out of range carry into the next larger one: minute -5 of 1 January becomes 23:55 on 31
  // December of the year before. Weekdays count from Sunday = 0.
  const Case cases[] = {
      {2026, 12, 26, 18, 55, 3600, "2026-12-26T18:55:00+01:00", 6},   // a Saturday
      {2026, 12, 32, 0, 0, 0, "2027-01-01T00:00:00+00:00", 5},        // day 32 is New Year
      {2024, 2, 29, 23, 60, 0, "2024-03-01T00:00:00+00:00", 5},       // leap day, minute 60
      {2026, 1, 1, 0, -5, -18000, "2025-12-31T23:55:00-05:00", 3},    // minutes below zero
      {2026, 13, 1, 12, 0, 19800, "2027-01-01T12:00:00+05:30", 5},    // month 13, half-hour zone
      {1969, 12, 31, 23, 59, 0, "1969-12-31T23:59:00+00:00", 3},      // before 1970
  };
  for (const Case& c : cases) {
    const LocalDateTime t = LocalDateTime::FromLocal(c.y, c.mo, c.d, c.h, c.mi, 0, c.offset);
    EXPECT_EQ(t.ToIso(), c.iso);
    EXPECT_EQ(t.weekday, c.weekday) << c.iso;
  }
  // The same moment seen from two zones falls on two dates.
  const LocalDateTime tokyo = LocalDateTime::FromLocal(2026, 12, 27, 2, 0, 0, 9 * 3600);
  // 02:00 at +9 hours is 17:00 UTC on the day before, which is 12:00 at -5 hours.
  const LocalDateTime york = LocalDateTime::FromUtc(tokyo.utcSeconds, -5 * 3600);
  EXPECT_EQ(york.ToIso(), "2026-12-26T12:00:00-05:00");
  EXPECT_EQ(tokyo.localDayNumber() - york.localDayNumber(), 1);
}

TEST_F(WallClockTest, ParsesTheScriptFormAndRefusesDatesThatDoNotExist) {
  struct Case {
    const char* text;
    const char* iso;  // nullptr: refused
  };
  // The "T" may be a space, and seconds and offset may be left out; a missing offset means +00:00.
  const Case cases[] = {
      {"2026-12-26T18:30:00+01:00", "2026-12-26T18:30:00+01:00"},
      {"2026-12-26 18:30", "2026-12-26T18:30:00+00:00"},
      {"2026-12-26T18:30:05Z", "2026-12-26T18:30:05+00:00"},
      {"2026-12-26T18:30:00-03:30", "2026-12-26T18:30:00-03:30"},
      {"2024-02-29T00:00:00", "2024-02-29T00:00:00+00:00"},
      {"2025-02-29T00:00:00", nullptr},
      {"2026-04-31T10:00:00", nullptr},
      {"2026-12-26T24:00:00", nullptr},
      {"2026-12-26T18:30:00+1:00", nullptr},
      {"2026-12-26T18:30:00+15:00", nullptr},
      {"2026-12-26T18:30:00 trailing", nullptr},
      {"26-12-2026 18:30", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto t = LocalDateTime::ParseIso(c.text);
    if (c.iso) {
      ASSERT_TRUE(t) << c.text;
      EXPECT_EQ(t->ToIso(), c.iso);
    } else {
      EXPECT_FALSE(t) << c.text;
    }
  }
}

TEST_F(WallClockTest, ASetClockMovesWithGameTimeAndKeepsItsTimeAcrossARestart) {
  WallClock::Set(*LocalDateTime::ParseIso("2026-12-26T18:54:00+01:00"));
  EXPECT_TRUE(WallClock::isControlled());
  // 5400 frames of 1/60 s. The sum of the float steps still has to come out at the full second.
  Frames(60 * 90, 1.0f / 60.0f);  // 90 s
  EXPECT_EQ(WallClock::Now().ToIso(), "2026-12-26T18:55:30+01:00");
  // Must come before the reset: game time falls back to 0 there, and the 90 s already passed would
  // otherwise be lost.
  WallClock::HoldForRestart();
  engine::Engine::Get().Reset();  // game time starts again at 0
  EXPECT_EQ(WallClock::Now().ToIso(), "2026-12-26T18:55:30+01:00");
  Frames(30, 1.0f);
  EXPECT_EQ(WallClock::Now().ToIso(), "2026-12-26T18:56:00+01:00");
  // Dates are made in the clock's zone.
  const LocalDateTime monday = WallClock::DaysLater(WallClock::Now(), 2, 18, 55, 0);
  // Two days after Saturday the 26th, at the time of day given and with the clock's own offset.
  EXPECT_EQ(monday.ToIso(), "2026-12-28T18:55:00+01:00");
  EXPECT_EQ(monday.weekday, 1);
}

TEST_F(WallClockTest, TheComputersZoneGivesTheOffsetOfTheDateAskedFor) {
  ScopedZone zone("Europe/Berlin");
  WallClock::UseSystem();
  // Winter and summer time on either side of the change of 29 March 2026.
  EXPECT_EQ(WallClock::At(2026, 3, 28, 18, 55, 0).ToIso(), "2026-03-28T18:55:00+01:00");
  // The offset comes from the date asked for and not from today, so the result is the same in any
  // season.
  EXPECT_EQ(WallClock::At(2026, 3, 29, 18, 55, 0).ToIso(), "2026-03-29T18:55:00+02:00");
  const LocalDateTime now = WallClock::Now();
  const std::time_t t = std::time(nullptr);
  // The two clocks are read one after the other, so a small difference is allowed.
  EXPECT_LE(std::llabs(now.utcSeconds - static_cast<long long>(t)), 2);
}
