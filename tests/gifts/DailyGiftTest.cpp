// The daily gift in scripted headless games, on a trusted date the script
// gives: one gift a day, the doubled gift, the single one when the video
// gives no reward, the coins won kept through a kill, the daily button.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/HeadlessRun.h"

namespace {

using nlohmann::json;

// The first start on 22 December stores the day; the next start is the 23rd.
constexpr const char* kTwoDays =
    "trustedtime 2026-12-22T10:00:00\nwait 5\ndump\nrestart\ntrustedtime 2026-12-23T10:00:00\nwait 14\ndump\n";

// Play gives each run a directory of its own and keeps its path in dir_, so a test can start the
// game a second time on the coins and dates the first run saved.
class DailyGift : public ::testing::Test {
 protected:
  // Pass expectClean as false for a script that ends in kill, where a non-zero exit code is the
  // wanted result; the caller then checks the code itself.
  gt_testing::HeadlessRun Play(const std::string& script, bool expectClean = true) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The counter keeps the runs of one test apart: two scripts get names ending in -1 and -2, so
    // the second does not start on the coins of the first.
    dir_ = games::FreshDir("daily-" + name + "-" + std::to_string(++runs_));
    auto run = gt_testing::RunHeadless(dir_, dir_ / "data", script, "", 7, "--start-level 3");
    if (expectClean) {
      // EXPECT, because a fatal ASSERT can only stand in a function that returns void. The message
      // holds the last 2000 characters of the log; for a shorter log the start is 0, since the
      // unsigned subtraction would wrap round and substr would throw.
      EXPECT_EQ(run.exitCode, 0) << run.log.substr(run.log.size() > 2000 ? run.log.size() - 2000 : 0);
    }
    return run;
  }
  std::filesystem::path dir_;
  int runs_ = 0;
};

TEST_F(DailyGift, ADaysGiftIsOfferedOnTheNextDayAndCollectedOnce) {
  const auto run = Play(std::string(games::kPayingVideo) + kTwoDays +
                        "tap Box1\nwait 5\ndump\ntap CollectButton\ntap CollectButton\nwait 4\ndump\n"
                        "restart\ntrustedtime 2026-12-23T18:00:00\nwait 14\ndump\n");
  // The count has to hold before the dumps are indexed: two come from kTwoDays, then one after the
  // box, one after collecting and one after the restart.
  ASSERT_EQ(run.dumps.size(), 5u);
  const json& first = run.dumps[0];
  EXPECT_FALSE(first["dailyGift"]["panelOpen"]) << "no gift on the first day";
  // The day of the year: 334 days up to the end of November plus 22 gives 356.
  EXPECT_EQ(first["dailyGift"]["DR_LastDOY"], 356);
  const json& offered = run.dumps[1];
  EXPECT_TRUE(offered["dailyGift"]["panelOpen"]);
  EXPECT_EQ(offered["dailyGift"]["DR_LastDOY"], 357);
  EXPECT_EQ(offered["dailyGift"]["DR_LastRewardDay"], 1);
  const json& won = run.dumps[2];
  // The amount is read back from the dump, so the later balances are checked against what this box
  // gave: with 35 won, the credit has to become 235 and stay there.
  const int coins = won["dailyGift"]["credittoadd"].get<int>();
  EXPECT_TRUE(coins >= 20 && coins <= 50 && coins % 5 == 0) << coins;
  EXPECT_EQ(won["dailyGift"]["owed"], coins) << "owed from the moment it is won";
  const json& paid = run.dumps[3];
  // The script taps CollectButton twice, so a second payment would show here as 200 + 2 * coins.
  EXPECT_EQ(paid["credit"], 200 + coins) << "paid once";
  EXPECT_EQ(paid["dailyGift"]["owed"], 0);
  EXPECT_FALSE(paid["dailyGift"]["panelOpen"]);
  const json& again = run.dumps[4];
  EXPECT_FALSE(again["dailyGift"]["panelOpen"]) << "a second start on the same day brings no gift";
  EXPECT_EQ(again["credit"], 200 + coins);
}

TEST_F(DailyGift, TheDoubleIsPaidDoubleAfterTheVideoAndSingleAfterACancelledOne) {
  struct Case {
    const char* what;
    const char* watch;
    int factor;
  };
  // The cases differ only in the time before adclose: after 4 s the reward is expected, after 1 s
  // it is not. With 30 coins won the balances have to be 260 and 230.
  for (const Case& c : {Case{"watched", "wait 4\nadclose\nwait 4\n", 2}, Case{"cancelled", "wait 1\nadclose\nwait 4\n", 1}}) {
    SCOPED_TRACE(c.what);
    const auto run = Play(std::string(games::kPayingVideo) + kTwoDays + "tap Box3\nwait 5\ndump\ntap DoubleCollectButton\n" +
                          c.watch + "dump\n");
    ASSERT_EQ(run.dumps.size(), 4u);
    const json& won = run.dumps[2];
    EXPECT_TRUE(won["dailyGift"]["doubleShown"]);
    const int coins = won["dailyGift"]["credittoadd"].get<int>();
    EXPECT_EQ(run.dumps[3]["credit"], 200 + c.factor * coins);
    EXPECT_EQ(run.dumps[3]["dailyGift"]["owed"], 0);
  }
}

TEST_F(DailyGift, CoinsWonSurviveAKillDuringTheDoubleVideo) {
  // The kill comes 1 s into the video, before any answer, so the last of the three dumps is the
  // one taken after the box was opened and before the double was pressed.
  const auto killed = Play(std::string(games::kPayingVideo) + kTwoDays + "tap Box2\nwait 5\ndump\ntap DoubleCollectButton\nwait 1\nkill\n",
                           false);
  EXPECT_NE(killed.exitCode, 0);
  ASSERT_EQ(killed.dumps.size(), 3u);
  const int coins = killed.dumps[2]["dailyGift"]["credittoadd"].get<int>();
  // RunHeadless is called directly because Play would make a new directory and leave the owed
  // coins behind in the old one. 11:00 on the 23rd is still the day of the gift already won, so
  // this one start checks both the late payment and the day rule.
  const auto next = gt_testing::RunHeadless(dir_, dir_ / "data", "trustedtime 2026-12-23T11:00:00\nwait 5\ndump\n", "", 7);
  ASSERT_EQ(next.exitCode, 0);
  ASSERT_EQ(next.dumps.size(), 1u);
  EXPECT_EQ(next.dumps[0]["credit"], 200 + coins) << "the single gift, paid at the next start";
  EXPECT_FALSE(next.dumps[0]["dailyGift"]["panelOpen"]) << "and no second gift that day";
}

TEST_F(DailyGift, TheDailyButtonSaysWhenTheNextGiftComes) {
  const auto run = Play("trustedtime 2026-12-22T21:30:00\nwait 5\ntap DailyPuzzleButtonInMainScreen\nwait 1\ndump\n"
                        "tap NextGiftPanel/BG/OkButton\nwait 1\ndump\n");
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_TRUE(run.dumps[0]["dailyGift"]["nextGiftPanel"]);
  const std::string left = run.dumps[0]["dailyGift"]["countdown"];
  // From 21:30 to midnight is 2 h 30 min, and the script has already waited some seconds, so the
  // countdown stands at 02:29 and a bit. Only the prefix is compared, as the exact second is not
  // what matters here.
  EXPECT_EQ(left.substr(0, 4), "02:2") << left;
  EXPECT_FALSE(run.dumps[1]["dailyGift"]["nextGiftPanel"]);
  EXPECT_EQ(run.dumps[1]["credit"], 200) << "the button hands out nothing";
}

TEST_F(DailyGift, WithoutATrustedDateNoGiftIsGivenThePanelSaysWhyAndAReturnAsksAgain) {
  const auto run = Play(std::string(games::kPayingVideo) + "trustedtime fail\nwait 20\ndump\ntap DailyPuzzleButtonInMainScreen\nwait 1\n"
                        "dump dailyGift texts\ntap NextGiftPanel/BG/OkButton\nwait 1\npause\nwait 5\nresume\nwait 20\ndump\n");
  ASSERT_EQ(run.dumps.size(), 3u);
  const json& gift = run.dumps[0]["dailyGift"];
  EXPECT_TRUE(gift["trustedDate"].is_null());
  EXPECT_EQ(gift["DR_LastDOY"], 0) << "nothing stored from the device's clock";
  EXPECT_FALSE(gift["panelOpen"]);
  // The first series gives up after four failed attempts, all within the 20 s wait.
  EXPECT_EQ(gift["attempts"], 4);
  // The daily button: no countdown of dashes, but why there is none; and
  // the time server is asked again.
  const json& panel = run.dumps[1]["dailyGift"];
  EXPECT_TRUE(panel["nextGiftPanel"]);
  EXPECT_TRUE(panel["offlineShown"]);
  EXPECT_EQ(run.dumps[1]["texts"]["Canvas/Panels/DailyGift/NextGiftPanel/BG/OfflineText"],
            "The daily gift needs today's date from the internet. It comes as soon as the game is back online.");
  EXPECT_EQ(panel["attempts"], 5);
  // Back in the game after a pause: asked once more.
  EXPECT_EQ(run.dumps[2]["dailyGift"]["attempts"], 6);
}

TEST_F(DailyGift, WithTheTimeServerTurnedOffTheSystemClockKeepsTheDayRule) {
  dir_ = games::FreshDir("daily-system-clock");
  std::filesystem::create_directories(dir_ / "data");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the game starts and reads it. Play cannot be used here, as it would pick a
  // directory without these settings.
  std::ofstream(dir_ / "data" / "settings.json") << R"({"trustedTime": false})";
  // Every clock line is followed by a restart, so the game starts under the new date: 5 March, 6
  // March, then 5 March again two hours later than the first time.
  const auto run = gt_testing::RunHeadless(
      dir_, dir_ / "data",
      std::string(games::kPayingVideo) + "clock 2027-03-05T10:00:00+00:00\nrestart\nwait 14\ndump\nrestart\nclock 2027-03-06T10:00:00+00:00\n"
                            "restart\nwait 14\ndump\nrestart\nclock 2027-03-05T12:00:00+00:00\nrestart\nwait 14\ndump\n",
      "", 7, "--start-level 3");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 3u);
  EXPECT_TRUE(run.dumps[0]["dailyGift"]["systemClock"]);
  // 5 March 2027 is day 31 + 28 + 5 = 64.
  EXPECT_EQ(run.dumps[0]["dailyGift"]["DR_LastDOY"], 64);
  EXPECT_FALSE(run.dumps[0]["dailyGift"]["panelOpen"]);
  EXPECT_TRUE(run.dumps[1]["dailyGift"]["panelOpen"]) << "the next day by the system clock";
  EXPECT_FALSE(run.dumps[2]["dailyGift"]["panelOpen"]) << "a clock put back gives nothing";
  // The stored day stays at 6 March. Were it set back to 64, moving the clock forward again would
  // bring a second gift for the same day.
  EXPECT_EQ(run.dumps[2]["dailyGift"]["DR_LastDOY"], 65);
}

TEST_F(DailyGift, OneGiftADayWhateverTheZoneOrTheServerSays) {
  // Each start is one trusted moment; the player never opens a box, so a
  // gift shows as the panel opening on that start.
  struct Case {
    const char* what;
    std::vector<const char*> starts;
    std::vector<bool> gifts;
  };
  // In the first case 01:00:30 at +14:00 and 23:01:00 at -12:00 are 11:00:30 and 11:01:00 UTC on 5
  // March, so the calendar dates differ while barely two minutes pass in all.
  const Case cases[] = {
      {"the same instant in five zones",
       {"2027-03-05T11:00:00+00:00", "2027-03-06T01:00:30+14:00", "2027-03-04T23:01:00-12:00",
        "2027-03-06T01:01:30+14:00", "2027-03-04T23:02:00-12:00"},
       {false, false, false, false, false}},
      {"an earlier day between later ones",
       {"2027-03-05T10:00:00+00:00", "2027-03-06T10:00:00+00:00", "2027-03-05T10:00:00+00:00",
        "2027-03-06T10:00:00+00:00", "2027-03-07T10:00:00+00:00"},
       {false, true, false, false, true}},
      {"1970 and 2100 are not believed",
       {"2027-03-05T10:00:00+00:00", "1970-01-02T10:00:00+00:00", "2100-01-01T10:00:00+00:00",
        "2027-03-06T10:00:00+00:00", "2027-03-06T12:00:00+00:00"},
       {false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script = games::kPayingVideo;
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      // Only later starts need a restart line, since the run itself is the first start. Each start
      // adds one dump, which keeps dumps, starts and gifts on the same index.
      script += std::string(i ? "restart\n" : "") + "trustedtime " + c.starts[i] + "\nwait 14\ndump\n";
    }
    const auto run = Play(script);
    ASSERT_EQ(run.dumps.size(), c.starts.size());
    // The expected streak grows only on starts with a gift: the second case runs 0, 1, 1, 1, 2.
    int streak = 0;
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      SCOPED_TRACE(c.starts[i]);
      const json& gift = run.dumps[i]["dailyGift"];
      EXPECT_EQ(gift["panelOpen"].get<bool>(), c.gifts[i]);
      if (c.gifts[i]) ++streak;
      EXPECT_EQ(gift["DR_LastRewardDay"], streak) << "an earlier day neither resets nor counts the streak";
      // Together the two bounds demand exactly 2027, so neither 1970 nor 2100 may reach the stored
      // year.
      EXPECT_GE(gift["DR_LastYear"].get<int>(), 2027);
      EXPECT_LE(gift["DR_LastYear"].get<int>(), 2027);
    }
  }
}

}  // namespace
