// Rewarded videos through the shop, played headless: each source is paid
// its own amount once, a video that does not reward pays nothing but still
// answers its source, and coins already earned survive a kill, a restart or
// a pause while they are still flying to the counter.
#include <gtest/gtest.h>

#include <map>

#include "support/EconomyRun.h"

namespace economy_games {
namespace {

// The WatchRV analytics lines, by source.
std::map<std::string, int> WatchRvEvents(const Player& p) {
  std::map<std::string, int> by;
  for (const json& line : p.Analytics()) {
    if (line.value("name", "") != "WatchRV") continue;
    for (const auto& [source, value] : line["parameters"].items()) {
      EXPECT_EQ(value, 1) << line.dump();
      ++by[source];
    }
  }
  return by;
}

TEST(RewardedVideos, EachSourceIsPaidItsAmountOnceAndAVideoThatDoesNotRewardPaysNothing) {
  struct Case {
    const char* before;  // how the video ends
    const char* watch;   // the source's request
    int coins;           // what it pays (defaults: video 20, section gift 20)
    const char* answer;
  };
  const Case cases[] = {
      {"", "watch AfterShopPanelClosed", 20, "watch AfterShopPanelClosed rewarded"},
      {"", "watch InGame", 20, "watch InGame rewarded"},
      {"", "watch FinishPuzzle2X", 40, "watch FinishPuzzle2X rewarded"},
      {"", "watch DailyGift2X 35", 70, "watch DailyGift2X rewarded"},
      {"", "watch Wheel", 0, "watch Wheel rewarded"},
      {"", "watch None", 0, "watch None rewarded"},
      {"videos next Cancelled\n", "watch InGame", 0, "watch InGame not rewarded"},
      {"videos next FailedToDisplay\n", "watch AfterShopPanelClosed", 0, "watch AfterShopPanelClosed not rewarded"},
      {"videos next NotLoaded\n", "watch DailyGift2X 35", 0, "watch DailyGift2X not rewarded"},
      {"videos notready\n", "watch FinishPuzzle2X", 0, "watch FinishPuzzle2X not rewarded"},
  };
  // One player watches them all in turn; the balance after each video says
  // what that one paid.
  Player p("sources");
  std::string script = std::string(kSettle) + "videos scripted\n";
  for (const Case& c : cases) {
    script += std::string(c.before) + c.watch + "\nwait 4\ndump\nvideos ready\nvideos next Rewarded\n";
  }
  const auto run = p.Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), std::size(cases));
  int expected = 300;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].before) + cases[i].watch);
    expected += cases[i].coins;
    EXPECT_EQ(run.dumps[i]["credit"], expected);
    EXPECT_EQ(Count(run.output, std::string(cases[i].answer) + "\n"), 1) << run.output;
  }
  // One event per paying source; Wheel and None send none.
  const std::map<std::string, int> events = WatchRvEvents(p);
  EXPECT_EQ(events, (std::map<std::string, int>{
                        {"AfterShopPanelClosed", 1}, {"InGame", 1}, {"FinishPuzzle2X", 1}, {"DailyGift2X", 1}}));
}

TEST(RewardedVideos, ThePayoutGoesToTheSourceThatAskedEvenWhenAnotherAsksMeanwhile) {
  Player p("captured");
  // InGame asks; before its video ends the wheel asks too and is told at
  // once that no video is ready; the field now says Wheel, but the InGame
  // video's coins are paid.
  const auto run = p.Run(std::string(kSettle) +
                         "videos scripted\nwatch InGame\nframes 1\nvideos notready\nwatch Wheel\nwait 4\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.dumps[0]["credit"], 320);
  EXPECT_EQ(run.dumps[0]["shop"]["rewardedVideoSource"], "Wheel");
  EXPECT_NE(run.output.find("watch Wheel not rewarded"), std::string::npos);
  EXPECT_NE(run.output.find("watch InGame rewarded"), std::string::npos);
  EXPECT_EQ(WatchRvEvents(p), (std::map<std::string, int>{{"InGame", 1}}));
  EXPECT_EQ(Count(p.Log(), "Analytics: custom event WatchRV {\"InGame\":1}"), 1) << "also in the log";
}

TEST(RewardedVideos, CoinsOfARewardSurviveAKillARestartOrAPauseDuringTheirFlight) {
  // The scripted video answers half a second (30 frames) after it was asked
  // for; the coins then fly for about 2.4 s.
  const std::pair<const char*, const char*> stops[] = {
      {"frames 31\nkill\n", "killed one frame after the reward"},
      {"frames 32\nkill\n", "killed two frames after the reward"},
      {"wait 1.5\nkill\n", "killed while the coins fly"},
      {"frames 31\nrestart\nwait 1\n", "restarted one frame after the reward"},
      {"frames 40\npause\nwait 1\nresume\nwait 3\n", "paused while the coins fly"},
      {"wait 4\n", "left to land"},
  };
  int n = 0;
  for (const auto& [stop, what] : stops) {
    SCOPED_TRACE(what);
    Player p("flight" + std::to_string(n++));
    const auto first = p.Run(std::string(kSettle) + "videos scripted\nwatch InGame\n" + stop + "dump\n");
    const bool killed = std::string(stop).find("kill") != std::string::npos;
    if (killed) {
      EXPECT_EQ(first.exitCode, 128 + 9) << "the kill ends the process by SIGKILL (as the shell reports it)";
    } else {
      ASSERT_EQ(first.exitCode, 0) << first.log;
    }
    const auto second = p.Run(std::string(kSettle) + "dump\n");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    ASSERT_EQ(second.dumps.size(), 1u);
    EXPECT_EQ(second.dumps[0]["credit"], 320);
  }
}

}  // namespace
}  // namespace economy_games
