// Scripted headless games against the local ad network: what a player meets
// of ads while playing, and what the networks are asked for meanwhile.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/HeadlessRun.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct AdRun {
  gt_testing::HeadlessRun r;
  // The "RewardedAdResult ..." / "Interstitial ..." lines, in order.
  std::vector<std::string> answers() const {
    std::vector<std::string> out;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("RewardedAdResult ", 0) == 0 || line.rfind("Interstitial ", 0) == 0) out.push_back(line);
    }
    return out;
  }
};

class AdScript : public ::testing::Test {
 protected:
  AdRun Play(const std::string& script, int startLevel = 0) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = games::FreshDir("ads-" + name + "-" + std::to_string(++runs_));
    const std::string extra = startLevel > 0 ? "--start-level " + std::to_string(startLevel) : "";
    AdRun run{gt_testing::RunHeadless(dir_, dir_ / "data", script, "", 7, extra)};
    EXPECT_EQ(run.r.exitCode, 0) << run.r.log.substr(run.r.log.size() > 3000 ? run.r.log.size() - 3000 : 0);
    return run;
  }
  // Traces the words of level `number` (1-based) and waits for its finish.
  std::string PlayLevel(int number) {
    if (pack_.empty()) pack_ = games::Pack("en");
    std::string s;
    for (const auto& w : games::WordsOf(pack_.at(static_cast<std::size_t>(number - 1)))) s += "trace " + w + "\nwait 1\n";
    return s + "wait 7\n";
  }
  static int Loads(const json& dump, const char* network, const char* format) {
    return dump["ads"]["loadRequests"][network][format].get<int>();
  }
  static int FullScreenShows(const json& dump) {
    int n = 0;
    for (const char* net : {"first", "mediation"}) {
      for (const char* f : {"interstitial", "rewarded", "appOpen"}) n += dump["ads"]["impressions"][net][f].get<int>();
    }
    return n;
  }

  fs::path dir_;
  int runs_ = 0;
  std::vector<std::string> pack_;
};

// From the welcome screen into the level; a player who starts past the third
// level first sees the dictionary's one-time explanation.
constexpr const char* kToTheLevel =
    "wait 3\ntap PlayButtonInMainScreen\nwait 2\ntap CloseDictionaryTutorialButton\nwait 1\n";

TEST_F(AdScript, NoInterstitialBelowTheStartLevelThenAtMostOnePerInterval) {
  // With the default tuning: levels 4 to 6 finish below the start level 7,
  // nothing shows. Level 7 reaches it: the networks set their interstitials
  // up (nothing to show yet). Level 8 shows one; level 9, within a minute of
  // its close, none; a request a minute later shows the next.
  std::string s = std::string("adnet all all fill true\n") + kToTheLevel;
  for (int level = 4; level <= 7; ++level) {
    s += PlayLevel(level) + "dump\n";
    if (level == 4) s += "tap CloseRateButton\nwait 1\n";  // the rating panel asks after the fourth level
    s += "tap nextButton\nwait 3\n";
  }
  s += PlayLevel(8) + "dump\nadclose\nwait 1\ntap nextButton\nwait 3\n";
  s += PlayLevel(9) + "dump\nwait 60\nadinterstitial\ndump\nadclose\nwait 1\ndump\n";
  const AdRun run = Play(s, 4);
  ASSERT_EQ(run.r.dumps.size(), 8u);
  const auto onScreen = [&](std::size_t i) { return run.r.dumps[i]["ads"]["onScreen"]; };
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(onScreen(i).is_null()) << "level " << i + 4;
    EXPECT_EQ(run.r.dumps[i]["highestPuzzleIndex"], static_cast<int>(i) + 4);
  }
  ASSERT_FALSE(onScreen(4).is_null()) << "level 8";
  EXPECT_EQ(onScreen(4)["format"], "interstitial");
  EXPECT_EQ(onScreen(4)["network"], "mediation");
  EXPECT_TRUE(onScreen(5).is_null()) << "level 9 ends within a minute of the last interstitial";
  ASSERT_FALSE(onScreen(6).is_null()) << "a minute later";
  EXPECT_EQ(onScreen(6)["format"], "interstitial");
  const json& last = run.r.dumps[7];
  EXPECT_EQ(last["ads"]["answers"]["interstitial:true"], 2);
  EXPECT_EQ(FullScreenShows(last), 2);
  std::ifstream logFile(dir_ / "data" / "glyphtrek.log");
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("ce_interstitial_onNext"), std::string::npos) << "the level finish reports the interstitial";
}

TEST_F(AdScript, ADoubleTapOnARewardedRequestGivesOneAdAndOneAnswerPerTap) {
  const AdRun run = Play(
      "adnet mediation rewarded fill true\nadnet mediation rewarded rewardAtSeconds 3\n"
      "wait 14\nadreward\nadreward\ndump\nwait 6\nadclose\nwait 2\ndump\n");
  EXPECT_EQ(run.answers(), (std::vector<std::string>{"RewardedAdResult NotLoaded", "RewardedAdResult Rewarded"}));
  ASSERT_EQ(run.r.dumps.size(), 2u);
  EXPECT_EQ(run.r.dumps[0]["ads"]["onScreen"]["format"], "rewarded");
  EXPECT_TRUE(run.r.dumps[0]["ads"]["IsWatchingAds"]);
  EXPECT_EQ(FullScreenShows(run.r.dumps[1]), 1);
  EXPECT_FALSE(run.r.dumps[1]["ads"]["IsWatchingAds"]);
}

TEST_F(AdScript, ARewardReportAfterTheCloseCountsOnlyWithinTheCloseWait) {
  // The first network's reward report lags behind; the player closes at 3 s.
  struct Case {
    const char* lag;
    const char* expected;
  };
  for (const Case c : {Case{"1.5", "RewardedAdResult Rewarded"}, Case{"2.5", "RewardedAdResult Cancelled"}}) {
    SCOPED_TRACE(std::string("reward report ") + c.lag + " s after it was earned at 2 s");
    const AdRun run = Play(std::string("adnet first rewarded fill true\nadnet first rewarded rewardAtSeconds 2\n"
                                     "adnet first rewarded closableAfterSeconds 0\nadnet first rewarded rewardLagSeconds ") +
                         c.lag + "\nwait 10\nadreward\nwait 3\nadclose\nwait 4\ndump\n");
    EXPECT_EQ(run.answers(), std::vector<std::string>{c.expected});
    EXPECT_FALSE(run.r.dumps.at(0)["ads"]["IsWatchingAds"]);
  }
}

TEST_F(AdScript, LoadFailuresWhileAnAdIsOnScreenDoNotAnswerIt) {
  // The mediation network has nothing and keeps failing its retries while
  // the first network's video plays; the video's own end is the answer.
  const AdRun run = Play(
      "adnet first rewarded fill true\nwait 10\nadreward\ndump\nwait 16\ndump\nadclose\nwait 2\ndump\n");
  ASSERT_EQ(run.r.dumps.size(), 3u);
  EXPECT_EQ(run.r.dumps[0]["ads"]["onScreen"]["network"], "first");
  EXPECT_GT(Loads(run.r.dumps[1], "mediation", "rewarded"), Loads(run.r.dumps[0], "mediation", "rewarded"))
      << "a mediation load failed while the video was on screen";
  EXPECT_EQ(run.answers(), std::vector<std::string>{"RewardedAdResult Rewarded"});
  EXPECT_EQ(FullScreenShows(run.r.dumps[2]), 1);
}

TEST_F(AdScript, OfflineRetriesDoNotMultiplyOverFiveMinutes) {
  // Headless, nothing fills: every request fails, for five minutes of play
  // with a request of each kind every twenty seconds.
  std::string s = kToTheLevel;
  for (int i = 0; i < 15; ++i) s += "adinterstitial\nadreward\nwait 20\n";
  s += "dump\n";
  const AdRun run = Play(s, 11);
  ASSERT_EQ(run.r.dumps.size(), 1u);
  for (const char* network : {"first", "mediation"}) {
    for (const char* format : {"banner", "interstitial", "rewarded"}) {
      SCOPED_TRACE(std::string(network) + " " + format);
      const int loads = Loads(run.r.dumps[0], network, format);
      EXPECT_LE(loads, 10) << "one load and its retries after 2, 4, ... 64 s";
      EXPECT_GE(loads, 5);
    }
  }
  EXPECT_EQ(run.answers().size(), 30u) << "every request answered";
}

TEST_F(AdScript, AdsTurnedOffInTheMiddleOfARunTakeTheBannerAtOnceAndLeaveRewarded) {
  for (const char* off : {"removeads", "playpass on"}) {
    SCOPED_TRACE(off);
    const AdRun run = Play(std::string("adnet all all fill true\n") + kToTheLevel + "wait 6\ndump\n" + off +
                             "\ndump\nwait 120\ndump\nadreward\nwait 16\nadclose\nwait 2\ndump\n",
                         11);
    ASSERT_EQ(run.r.dumps.size(), 4u);
    const json& before = run.r.dumps[0];
    const json& after = run.r.dumps[1];
    const json& later = run.r.dumps[2];
    EXPECT_FALSE(before["ads"]["bannerOnScreen"].is_null());
    EXPECT_TRUE(after["ads"]["bannerOnScreen"].is_null()) << "the banner goes at once";
    EXPECT_FALSE(after["ads"]["IsBannerViewVisible"]);
    for (const char* network : {"first", "mediation"}) {
      for (const char* format : {"banner", "interstitial"}) {
        EXPECT_EQ(Loads(later, network, format), Loads(after, network, format)) << network << " " << format;
      }
    }
    EXPECT_EQ(run.answers(), std::vector<std::string>{"RewardedAdResult Rewarded"}) << "rewarded videos stay";
    EXPECT_TRUE(run.r.dumps[3]["ads"]["bannerOnScreen"].is_null());
  }
}

TEST_F(AdScript, TheAdCardTakesTouchesAndTheBackKey) {
  const AdRun run = Play(std::string("adnet all rewarded fill true\n") + kToTheLevel +
                       "wait 8\nadreward\nback\ndump\nwait 5\nback\ndump\n", 11);
  ASSERT_EQ(run.r.dumps.size(), 2u);
  const json& held = run.r.dumps[0];
  EXPECT_EQ(held["ActiveScreen"], "Gameplayscreen") << "the back key did not reach the game";
  EXPECT_FALSE(held["ads"]["onScreen"].is_null()) << "nor close the ad before its close control shows";
  const json& closed = run.r.dumps[1];
  EXPECT_TRUE(closed["ads"]["onScreen"].is_null()) << "once it may be closed, the back key closes it";
  EXPECT_EQ(closed["ActiveScreen"], "Gameplayscreen");
  EXPECT_EQ(run.answers(), std::vector<std::string>{"RewardedAdResult Cancelled"});

  // A finger on the level's buttons lands on the card.
  dir_ = games::FreshDir("ads-card-touch");
  const auto touched = gt_testing::RunHeadless(
      dir_, dir_ / "data", std::string("adnet all rewarded fill true\n") + kToTheLevel + "wait 8\nadreward\ntap ShuffleButton\n",
      "", 7, "--start-level 11");
  EXPECT_NE(touched.exitCode, 0);
  EXPECT_NE(touched.log.find("LocalAdCard"), std::string::npos) << touched.log.substr(0, 2000);
}

}  // namespace
