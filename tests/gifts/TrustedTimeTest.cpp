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

// Three things are tested here: the parser of HTTP dates, the fetch that feeds it, and the daily
// gift's verdict. For the fetch, a fixture points a TimerController at a local server with a
// canned reply, steps engine frames until the series of attempts ends, and then reads the date and
// the counters the controller keeps. Parser and verdict are called directly, without engine or
// server. The engine and the reachability flag are shared by the whole process, so the fixture
// puts both back around each test.
constexpr const char* kDate = "Tue, 22 Dec 2026 10:00:00 GMT";
// 20809 whole days since 1970 times 86400, plus 36000 s for ten o'clock.
constexpr std::int64_t kDateUtc = 1797933600;  // 2026-12-22T10:00:00Z

class TrustedTime : public ::testing::Test {
 protected:
  // The scene must exist before the controller, which is a component in it. The one-second timeout
  // is what turns the reply delayed by 3000 ms into a failure.
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    engine::Engine::Get().SetScene(std::make_unique<engine::Scene>("Main"));
    timer_ = &engine::Engine::Get().scene().CreateRoot("TimerController").AddComponent<TimerController>();
    timer_->timeUrl = server_.Url("/");
    timer_->timeoutSeconds = 1;
    TimerController::networkReachable = true;
  }
  // networkReachable is static, so a test that leaves it false would put later tests offline.
  void TearDown() override {
    TimerController::networkReachable = true;
    engine::Engine::Get().Reset();
  }
  // Runs frames (with real time passing for the web requests) until the
  // series ends.
  void RunSeries() {
    timer_->StartSeries();
    // The cap keeps a series that never ends from hanging the test: 2000 frames are about 33 s of
    // game time and at least 4 s of real time.
    for (int i = 0; i < 2000 && timer_->seriesRunning(); ++i) {
      engine::Engine::Get().Frame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(timer_->seriesRunning());
  }
  LocalHttpServer server_;
  TimerController* timer_ = nullptr;
};

}  // namespace

TEST(HttpDate, OnlyTheExactFormWithItsTrueWeekdayParses) {
  EXPECT_EQ(TimerController::ParseHttpDate(kDate), kDateUtc);
  // 22 Dec 2026 is a Tuesday, so "Wed" contradicts its own date; hour 24 and 31 April do not
  // exist.
  for (const char* bad : {"Wed, 22 Dec 2026 10:00:00 GMT", "Tue, 22 Dec 2026 10:00:00 UTC", "Tue, 22 Dec 2026 24:00:00 GMT",
                          "Thu, 31 Apr 2026 10:00:00 GMT", "Tue, 2 Dec 2026 10:00:00 GMT", "22 Dec 2026 10:00:00",
                          "Tue, 22 dec 2026 10:00:00 GMT", ""}) {
    EXPECT_FALSE(TimerController::ParseHttpDate(bad).has_value()) << bad;
  }
}

TEST_F(TrustedTime, TheDateHeaderInEitherCaseGivesTheDate) {
  for (const char* name : {"Date", "date"}) {
    SCOPED_TRACE(name);
    server_.Route("/", HttpReply().Header(name, kDate));
    // Without this the second pass could succeed on the date left by the first.
    timer_->currentDate.reset();
    RunSeries();
    ASSERT_TRUE(timer_->currentDate.has_value());
    EXPECT_EQ(timer_->currentDate->utcSeconds, kDateUtc);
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
    // A fresh controller starts its attempts at zero for each case. The server is a fixture member
    // and outlives this restart, which is why requests are counted from `before` and the refusing
    // case stands last.
    TearDown();
    SetUp();
    server_.Route("/", c.reply);
    if (c.refuse) server_.Refuse();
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
    // attempts() adds up over series, 4 + 1, and is not reset by StartSeries.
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
  timer_->StartSeries();
  // RunSeries cannot be used, since it asserts that the series ends. These 120 frames are 2 s of
  // game time.
  for (int i = 0; i < 120; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  EXPECT_TRUE(timer_->seriesRunning());
  EXPECT_EQ(timer_->attempts(), attempts) << "no attempt while offline";
}

TEST(DailyGiftRule, DaysAreComparedAsYearAndDayOfTheYear) {
  struct Case {
    const char* what;
    std::optional<int> lastYear;
    int lastDoy, streak, year, doy;
    bool gift;
    int newStreak;
  };
  // Day 366 of 2024 is followed by day 1 of 2025, so a streak of 2 becomes 3; day 365 of 2024 is
  // only 30 December, so the same step is a gap and the streak restarts at 1.
  const Case cases[] = {
      {"first start", std::nullopt, 0, 0, 2026, 100, false, 0},
      {"the next day", 2026, 100, 1, 2026, 101, true, 2},
      {"a gap", 2026, 100, 4, 2026, 103, true, 1},
      {"the same day", 2026, 100, 3, 2026, 100, false, 3},
      {"31 Dec to 1 Jan, leap year", 2024, 366, 2, 2025, 1, true, 3},
      {"31 Dec to 1 Jan, common year", 2025, 365, 2, 2026, 1, true, 3},
      {"30 Dec of a leap year to 1 Jan", 2024, 365, 2, 2025, 1, true, 1},
      {"exactly one year later", 2025, 100, 5, 2026, 100, true, 1},
      {"no stored year: this year", std::nullopt, 100, 2, 2026, 101, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const screens::DailyGiftVerdict v = screens::JudgeDailyGift(c.lastYear, c.lastDoy, c.streak, c.year, c.doy);
    EXPECT_EQ(v.gift, c.gift);
    EXPECT_EQ(v.streak, c.newStreak);
    // The current day is handed back for storing even when there is no gift.
    EXPECT_EQ(v.storeYear, c.year);
    EXPECT_EQ(v.storeDoy, c.doy);
  }
}
