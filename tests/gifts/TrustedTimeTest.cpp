// The trusted date from a local web server's "Date" header, and the daily
// gift's rule over stored days.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/WallClock.h"
#include "screens/DailyGiftRule.h"
#include "screens/TimerController.h"
#include "support/LocalHttpServer.h"

using gt_testing::HttpReply;
using gt_testing::LocalHttpServer;
using screens::TimerController;

namespace {

constexpr const char* kDate = "Tue, 22 Dec 2026 10:00:00 GMT";
// The same instant as kDate in seconds since 1970; the two have to change together.
constexpr std::int64_t kDateUtc = 1797933600;  // 2026-12-22T10:00:00Z

// SetUp builds a new scene with one TimerController and points timer_ at it, while server_ lives
// as long as the fixture. A test that calls TearDown and SetUp itself therefore gets a new timer
// but keeps the server with its recorded requests.
class TrustedTime : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    engine::Engine::Get().SetScene(std::make_unique<engine::Scene>("Main"));
    timer_ = &engine::Engine::Get().scene().CreateRoot("TimerController").AddComponent<TimerController>();
    timer_->timeUrl = server_.Url("/");
    // One second keeps the failing series short and lies well under the 3000 ms delay of the
    // stalled answer, which therefore has to time out.
    timer_->timeoutSeconds = 1;
    // The flag is static and outlives the timer, so it is put back both here and in TearDown; a
    // test that goes offline would otherwise leave the next one offline.
    TimerController::networkReachable = true;
  }
  void TearDown() override {
    TimerController::networkReachable = true;
    engine::Engine::Get().Reset();
  }
  // Runs frames (with real time passing for the web requests) until the
  // series ends.
  void RunSeries() {
    timer_->StartSeries();
    // The limit of 2000 frames stops a series that never ends from hanging the test. It allows
    // about 33 s of game time and, through the sleep, at least 4 s of real time for the web
    // requests.
    for (int i = 0; i < 2000 && timer_->seriesRunning(); ++i) {
      engine::Engine::Get().Frame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A fatal failure here leaves only RunSeries; the calling test goes on with its own checks.
    ASSERT_FALSE(timer_->seriesRunning());
  }
  LocalHttpServer server_;
  TimerController* timer_ = nullptr;
};

}  // namespace

TEST(HttpDate, OnlyTheExactFormWithItsTrueWeekdayParses) {
  EXPECT_EQ(TimerController::ParseHttpDate(kDate), kDateUtc);
  // Each string departs from the accepted form, for example by a weekday that does not fit the
  // date, the hour 24, a 31 April or a month in lower case. A refused date comes back as an empty
  // optional.
  for (const char* bad : {"Wed, 22 Dec 2026 10:00:00 GMT", "Tue, 22 Dec 2026 10:00:00 UTC", "Tue, 22 Dec 2026 24:00:00 GMT",
                          "Thu, 31 Apr 2026 10:00:00 GMT", "Tue, 2 Dec 2026 10:00:00 GMT", "22 Dec 2026 10:00:00",
                          "Tue, 22 dec 2026 10:00:00 GMT", ""}) {
    EXPECT_FALSE(TimerController::ParseHttpDate(bad).has_value()) << bad;
  }
}

TEST_F(TrustedTime, TheDateHeaderInEitherCaseGivesTheDate) {
  // HTTP header names are case-insensitive, so a server may send either form.
  for (const char* name : {"Date", "date"}) {
    SCOPED_TRACE(name);
    server_.Route("/", HttpReply().Header(name, kDate));
    // Without this the second pass could succeed on the date left by the first.
    timer_->currentDate.reset();
    RunSeries();
    ASSERT_TRUE(timer_->currentDate.has_value());
    EXPECT_EQ(timer_->currentDate->utcSeconds, kDateUtc);
    // The offset is compared with the machine's own, so the test holds in whatever zone it runs.
    EXPECT_EQ(timer_->currentDate->utcOffsetSeconds, sdk::WallClock::Now().utcOffsetSeconds) << "in local time";
    EXPECT_EQ(timer_->tryingCount, 0);
  }
}

TEST_F(TrustedTime, FailedAttemptsAreRetriedAndFourEndASeries) {
  struct Case {
    const char* what;
    HttpReply reply;
    bool refuse;
  };
  const Case cases[] = {
      {"no date header", HttpReply(), false},
      {"a malformed date", HttpReply().Header("Date", "yesterday"), false},
      {"a stalled answer", HttpReply().Header("Date", kDate).Delay(3000), false},
      {"a refused connection", HttpReply(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a timer whose attempts start from 0, so the fixture is rebuilt by hand
    // inside the loop.
    TearDown();
    SetUp();
    server_.Route("/", c.reply);
    // The refusing case stands last, as nothing in the loop makes the server accept connections
    // again.
    if (c.refuse) server_.Refuse();
    // The server outlives the rebuilt timer and still holds the requests of earlier cases, so only
    // the difference counts.
    const std::size_t before = server_.Requests().size();
    RunSeries();
    EXPECT_FALSE(timer_->currentDate.has_value());
    EXPECT_EQ(timer_->attempts(), 4);
    EXPECT_EQ(timer_->tryingCount, 4);
    EXPECT_FALSE(timer_->lastFailure().empty());
    if (!c.refuse) {
      EXPECT_GE(server_.Requests().size() - before, 3u) << "the server was asked again";
    }
    // A later series makes a single attempt.
    RunSeries();
    // The count runs on over both series: four attempts from the first and one from the second.
    EXPECT_EQ(timer_->attempts(), 5);
  }
}

TEST_F(TrustedTime, AFailedFetchKeepsTheDateKnownAndOfflineWaitsWithoutCounting) {
  server_.Route("/", HttpReply().Header("Date", kDate));
  RunSeries();
  ASSERT_TRUE(timer_->currentDate.has_value());
  server_.Route("/", HttpReply().Header("Date", "garbage"));
  RunSeries();
  ASSERT_TRUE(timer_->currentDate.has_value()) << "a failed fetch never wipes a known date";
  EXPECT_EQ(timer_->currentDate->utcSeconds, kDateUtc);

  TimerController::networkReachable = false;
  const int attempts = timer_->attempts();
  // RunSeries would fail here, because it demands that the series ends, while an offline series
  // keeps running and waits. The loop covers 120 / 60 = 2 s of game time.
  timer_->StartSeries();
  for (int i = 0; i < 120; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  EXPECT_TRUE(timer_->seriesRunning());
  EXPECT_EQ(timer_->attempts(), attempts) << "no attempt while offline";
}

namespace {

// Noon (UTC) of day `doy` of `year`, seen in a zone `offset` seconds east.
sdk::LocalDateTime Noon(int year, int doy, int offset = 0) {
  // The day of the year is passed as a day of January and FromLocal carries it over into the right
  // month: day 100 of 2026 becomes 10 April. Noon keeps a date at offset 0 well away from
  // midnight.
  return sdk::LocalDateTime::FromUtc(sdk::LocalDateTime::FromLocal(year, 1, doy, 12, 0, 0, 0).utcSeconds, offset);
}

// The earliest believable day of these cases: 1 January 2024.
const std::int64_t kEarliest = sdk::LocalDateTime::FromLocal(2024, 1, 1, 12, 0, 0, 0).localDayNumber();

}  // namespace

TEST(DailyGiftRule, OnlyALaterDayGivesAGiftAndDaysInARowCountUp) {
  struct Case {
    const char* what;
    std::optional<int> lastYear;
    int lastDoy, streak, year, doy;
    bool gift;
    int newStreak;
  };
  // The streak grows only when the new day directly follows the stored one, also across a new
  // year: day 366 of 2024 to day 1 of 2025 goes from 2 to 3, but from day 365 a day is missed and
  // it falls to 1. A last day of 0 stands for a first start.
  const Case cases[] = {
      {"first start", std::nullopt, 0, 0, 2026, 100, false, 0},
      {"the next day", 2026, 100, 1, 2026, 101, true, 2},
      {"a gap", 2026, 100, 4, 2026, 103, true, 1},
      {"the same day", 2026, 100, 3, 2026, 100, false, 3},
      {"the day before", 2026, 100, 3, 2026, 99, false, 3},
      {"a year before", 2026, 100, 3, 2025, 100, false, 3},
      {"31 Dec to 1 Jan, leap year", 2024, 366, 2, 2025, 1, true, 3},
      {"31 Dec to 1 Jan, common year", 2025, 365, 2, 2026, 1, true, 3},
      {"30 Dec of a leap year to 1 Jan", 2024, 365, 2, 2025, 1, true, 1},
      {"exactly one year later", 2025, 100, 5, 2026, 100, true, 1},
      {"no stored year: this year", std::nullopt, 100, 2, 2026, 101, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The third value is the zone offset of the stored day, 0 in these cases, so that only the
    // dates decide.
    const screens::DailyGiftVerdict v =
        screens::JudgeDailyGift({c.lastYear, c.lastDoy, 0, c.streak}, Noon(c.year, c.doy), kEarliest);
    EXPECT_FALSE(v.refused);
    EXPECT_EQ(v.gift, c.gift);
    EXPECT_EQ(v.streak, c.newStreak);
    // A new day is stored; an earlier or the same one leaves the store as it was.
    EXPECT_EQ(v.store, c.gift || c.lastDoy == 0);
    if (v.store) {
      EXPECT_EQ(v.storeYear, c.year);
      EXPECT_EQ(v.storeDoy, c.doy);
    }
  }
}

TEST(DailyGiftRule, AZoneChangeGivesNoSecondGiftAndATravellerGetsOneADay) {
  // 5 March 2027 11:00 UTC: day 64 in UTC and in -12, day 65 in +14.
  const std::int64_t at = sdk::LocalDateTime::FromLocal(2027, 3, 5, 11, 0, 0, 0).utcSeconds;
  const screens::StoredGiftDay collected{2027, 64, 0, 1};
  for (int zone : {0, 14 * 3600, -12 * 3600}) {
    SCOPED_TRACE(zone);
    // One minute after the gift a clock in +14 shows 01:01 on 6 March, day 65, and one in -12
    // shows 23:01 on 4 March, day 63. Neither counts as a new day, because the day is judged in
    // the zone stored with the last gift.
    const auto v = screens::JudgeDailyGift(collected, sdk::LocalDateTime::FromUtc(at + 60, zone), kEarliest);
    EXPECT_FALSE(v.gift) << "the same instant in another zone is the same day";
    EXPECT_FALSE(v.store);
  }
  // A traveller to +14 gets the next gift at midnight UTC (the zone of the
  // last gift), and that day is then counted in +14.
  const auto beforeMidnight = sdk::LocalDateTime::FromLocal(2027, 3, 5, 23, 59, 0, 0);
  // At 23:59 UTC it is already 13:59 on 6 March in +14, yet in the stored zone it is still day 64.
  EXPECT_FALSE(screens::JudgeDailyGift(collected, sdk::LocalDateTime::FromUtc(beforeMidnight.utcSeconds, 14 * 3600),
                                       kEarliest).gift);
  // 120 s later it is 00:01 UTC on 6 March, so day 65 has begun in the stored zone too.
  const auto next = sdk::LocalDateTime::FromUtc(beforeMidnight.utcSeconds + 120, 14 * 3600);
  const auto v = screens::JudgeDailyGift(collected, next, kEarliest);
  EXPECT_TRUE(v.gift);
  EXPECT_EQ(v.streak, 2);
  EXPECT_EQ(v.storeDoy, 65);
  EXPECT_EQ(v.storeOffset, 14 * 3600);
  // Before the gift is stored, the next one is due at midnight in the old zone, 60 s after 23:59
  // UTC. Once day 65 is stored with +14, it is due at midnight of 7 March in +14, which is 10:00
  // UTC on 6 March.
  EXPECT_EQ(screens::NextGiftUtc(collected, next), beforeMidnight.utcSeconds + 60);
  EXPECT_EQ(screens::NextGiftUtc({v.storeYear, v.storeDoy, v.storeOffset, v.streak}, next),
            sdk::LocalDateTime::FromLocal(2027, 3, 7, 0, 0, 0, 14 * 3600).utcSeconds);
}

TEST(DailyGiftRule, DatesBeforeTheBuildOrFarBeyondTheLastDayAreNotBelieved) {
  struct Case {
    const char* what;
    screens::StoredGiftDay last;
    sdk::LocalDateTime now;
    bool refused;
  };
  // The earliest day itself is accepted. Upwards, nine years after the last gift still pass while
  // 2100 does not, and 2100 is refused with no stored gift as well.
  const Case cases[] = {
      {"1970", {2026, 100, 0, 1}, Noon(1970, 2), true},
      {"the day before the earliest", {}, Noon(2023, 364), true},
      {"the earliest day", {}, Noon(2024, 1), false},
      {"2100 on a first start", {}, Noon(2100, 1), true},
      {"2100 after a gift", {2026, 100, 0, 1}, Noon(2100, 1), true},
      {"nine years after the last gift", {2026, 100, 0, 1}, Noon(2035, 100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto v = screens::JudgeDailyGift(c.last, c.now, kEarliest);
    EXPECT_EQ(v.refused, c.refused);
    // A refused date must not be stored: only a later day brings a gift, so a stored day in 2100
    // would hold back the gifts of all the days before it.
    if (c.refused) {
      EXPECT_FALSE(v.gift);
      EXPECT_FALSE(v.store);
      EXPECT_FALSE(v.refusal.empty());
    }
  }
  // The cases above pass kEarliest in, so they do not depend on when the tests are built; the real
  // build day is checked only here.
  EXPECT_GE(screens::BuildDayNumber(), kEarliest) << "the build's date is a date of this game's life";
}
