// The in-game watch offer in scripted headless games: when it appears, what
// its press pays, and how a new level restarts its countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/HeadlessRun.h"

namespace {

using nlohmann::json;

// A first wait of 5 s; the level screen of level 6 (past the fourth level,
// 200 coins, below the threshold of 3000).
constexpr const char* kStart =
    "set WatchButtonFirstWaitingTime 5\nwait 3\ntap PlayButtonInMainScreen\nwait 2\n"
    "tap CloseDictionaryTutorialButton\nwait 1\n";

// Each test writes one script, plays it in a headless game and judges the JSON dumps by their
// position, so adding or moving a "dump" line shifts the indices used below it.
class WatchOffer : public ::testing::Test {
 protected:
  // The counter gives every run within a test its own folder, so no saved coins or levels pass
  // from one run to the next. A failed exit shows at most the last 2000 characters of the log. The
  // check is an EXPECT because a fatal assertion cannot be used in a function that returns a
  // value.
  gt_testing::HeadlessRun Play(const std::string& script, int startLevel = 6) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const auto dir = games::FreshDir("watch-" + name + "-" + std::to_string(++runs_));
    auto run = gt_testing::RunHeadless(dir, dir / "data", script, "", 7, "--start-level " + std::to_string(startLevel));
    EXPECT_EQ(run.exitCode, 0) << run.log.substr(run.log.size() > 2000 ? run.log.size() - 2000 : 0);
    return run;
  }
  int runs_ = 0;
};

TEST_F(WatchOffer, ShownAfterItsCountdownOnlyWhenEveryConditionHolds) {
  struct Case {
    const char* what;
    std::string before;  // script lines before the level opens
    int startLevel;
    bool shown;
  };
  // Each later row breaks one condition of the first. Start level 4 means highest index 3, and a
  // threshold of 200 equals the player's 200 coins, so having exactly the threshold is already too
  // much.
  const Case cases[] = {
      {"every condition holds", "adnet all rewarded fill true\n", 6, true},
      {"highest index 3", "adnet all rewarded fill true\n", 4, false},
      {"coins at the threshold", "adnet all rewarded fill true\nset ThresholdCreditOfWatchButtonToAppear 200\n", 6,
       false},
      {"no video ready", "", 6, false},
      {"a play pass", "adnet all rewarded fill true\nplaypass on\n", 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's own lines run first, so its conditions hold before the level opens. The two dumps
    // are 4 s apart, on either side of the end of the 5 s wait.
    const auto run = Play(c.before + kStart + "wait 3\ndump\nwait 4\ndump\n", c.startLevel);
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_FALSE(run.dumps[0]["watchOffer"]["shown"]) << "not before the countdown has run";
    EXPECT_EQ(run.dumps[1]["watchOffer"]["shown"].get<bool>(), c.shown);
    EXPECT_FLOAT_EQ(run.dumps[1]["watchOffer"]["scale"].get<float>(), c.shown ? 1.0f : 0.0f);
  }
}

TEST_F(WatchOffer, AVideoThatBecomesReadyLaterBringsTheOfferAtOnce) {
  // Nothing fills at first; the countdown runs out; then the network fills
  // and a retried load brings a video.
  std::string s = std::string(kStart) + "wait 8\ndump\nadnet all rewarded fill true\n";
  // One dump a second for 70 s leaves time for the retried load, and with the dump above makes 71.
  for (int i = 0; i < 70; ++i) s += "wait 1\ndump\n";
  const auto run = Play(s);
  ASSERT_EQ(run.dumps.size(), 71u);
  EXPECT_FALSE(run.dumps[0]["watchOffer"]["shown"]);
  // The countdown is over and the offer still hidden, so only the missing video holds it back.
  EXPECT_LE(run.dumps[0]["watchOffer"]["countdown"].get<float>(), 0.0f);
  std::size_t ready = 0;
  // Stops at the first dump with a video ready, checking on the way that the offer stays away
  // until then.
  while (ready < run.dumps.size() && !run.dumps[ready]["ads"]["IsRewardedAdReady"].get<bool>()) {
    EXPECT_FALSE(run.dumps[ready]["watchOffer"]["shown"]);
    ++ready;
  }
  ASSERT_LT(ready, run.dumps.size()) << "a video became ready";
  // Ready at one dump: the offer took it within the same second.
  const bool shownThen = run.dumps[ready]["watchOffer"]["shown"].get<bool>() ||
                         (ready + 1 < run.dumps.size() && run.dumps[ready + 1]["watchOffer"]["shown"].get<bool>());
  EXPECT_TRUE(shownThen);
}

TEST_F(WatchOffer, APressPaysTheVideoOnceAndANewLevelStartsAtTheFirstWait) {
  // Start level 6 is index 5 in the pack; tracing all its words finishes the level.
  std::vector<std::string> words = games::WordsOf(games::Pack("en").at(5));
  std::string finish;
  for (const auto& w : words) finish += "trace " + w + "\nwait 0.5\n";
  // Five dumps: the offer up, just after the press, after the video is closed, early in the next
  // level, and 3 s later.
  const auto run = Play(std::string("adnet all rewarded fill true\n") + kStart +
                        "wait 6\ndump\ntap WatchButtonInGame\ndump\nwait 16\nadclose\nwait 3\ndump\n" + finish +
                        "wait 7\ntap nextButton\nwait 3\ndump\nwait 3\ndump\n");
  ASSERT_EQ(run.dumps.size(), 5u);
  const json& offered = run.dumps[0];
  ASSERT_TRUE(offered["watchOffer"]["shown"]);
  EXPECT_LT(offered["watchOffer"]["ring"].get<float>(), 1.0f) << "the ring runs out";
  const json& pressed = run.dumps[1];
  EXPECT_FALSE(pressed["watchOffer"]["shown"]);
  EXPECT_EQ(pressed["ads"]["onScreen"]["format"], "rewarded");
  // The dump directly follows the tap, so hardly any of the 240 s has run off.
  EXPECT_NEAR(pressed["watchOffer"]["countdown"].get<float>(), 240.0f, 0.1f) << "the later wait";
  const json& paid = run.dumps[2];
  EXPECT_EQ(paid["credit"].get<int>(), offered["credit"].get<int>() + 20) << "rewarded_video_cost, once";
  EXPECT_EQ(paid["ads"]["answers"]["rewarded:Rewarded"], 1);
  // The level was finished well within the later wait; the next level's
  // countdown starts again from the first wait.
  const json& next = run.dumps[3];
  EXPECT_EQ(next["currentPuzzleIndex"], offered["currentPuzzleIndex"].get<int>() + 1);
  EXPECT_GT(next["watchOffer"]["countdown"].get<float>(), 0.0f);
  // At most 5 shows the first wait; a countdown carried over from the press would still be far
  // above that.
  EXPECT_LE(next["watchOffer"]["countdown"].get<float>(), 5.0f);
  EXPECT_FALSE(next["watchOffer"]["shown"]);
  EXPECT_TRUE(run.dumps[4]["watchOffer"]["shown"]) << "the offer again at the first wait";
  // Equal credit also means that finishing the level and opening the next one added no coins.
  EXPECT_EQ(run.dumps[4]["credit"], paid["credit"]) << "nothing paid twice";
}

TEST_F(WatchOffer, TheOfferTimesOutAndComesBackAfterTheLaterWait) {
  // Counted from the first dump, the others come at 32, 42 and 53 s. The last is 21 s after the
  // offer was seen gone, which is past the 20 s wait however late it went; the one at 42 s catches
  // an offer that returns too early.
  const auto run = Play(std::string("adnet all rewarded fill true\nset WatchButtonWaitingTime 20\n") + kStart +
                        "wait 6\ndump\nwait 32\ndump\nwait 10\ndump\nwait 11\ndump\n");
  ASSERT_EQ(run.dumps.size(), 4u);
  EXPECT_TRUE(run.dumps[0]["watchOffer"]["shown"]);
  EXPECT_FALSE(run.dumps[1]["watchOffer"]["shown"]) << "gone when the ring has run out";
  EXPECT_FALSE(run.dumps[2]["watchOffer"]["shown"]);
  EXPECT_TRUE(run.dumps[3]["watchOffer"]["shown"]);
}

TEST_F(WatchOffer, TheCountdownWaitsWhileTheVideoPlays) {
  // The press starts a 12 s wait and a video; 7 s of video take nothing off
  // it, and it runs again once the video is closed.
  const auto run = Play(std::string("adnet all rewarded fill true\nadnet all rewarded closableAfterSeconds 0\n"
                                    "set WatchButtonWaitingTime 12\n") +
                        kStart + "wait 6\ntap WatchButtonInGame\nwait 7\ndump\nadclose\nwait 3\ndump\n");
  ASSERT_EQ(run.dumps.size(), 2u);
  ASSERT_EQ(run.dumps[0]["ads"]["onScreen"]["format"], "rewarded");
  EXPECT_NEAR(run.dumps[0]["watchOffer"]["countdown"].get<float>(), 12.0f, 0.1f);
  EXPECT_TRUE(run.dumps[1]["ads"]["onScreen"].is_null());
  EXPECT_LT(run.dumps[1]["watchOffer"]["countdown"].get<float>(), 12.0f - 1.5f);
  EXPECT_GT(run.dumps[1]["watchOffer"]["countdown"].get<float>(), 12.0f - 4.0f);
}

}  // namespace
