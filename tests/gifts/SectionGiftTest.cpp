// The section gift box in scripted headless games: its offer, the doubled
// gift through a rewarded video, the plain gift after a cancelled double,
// one payout per box, and a kill during the video.
#include <gtest/gtest.h>

#include <string>

#include "support/GameRun.h"
#include "support/HeadlessRun.h"

namespace {

using nlohmann::json;

// A test joins ToTheGift and its own taps into one script for Play; dump 0 is then the open gift
// box, and the test's own dumps start at 1.
class SectionGift : public ::testing::Test {
 protected:
  // Level 9 ends the first section; 200 coins before its gift of 20.
  std::string ToTheGift(const std::string& before = "") {
    // The lines in before run ahead of the first tap, so the ad network or play pass is set up
    // before the level opens.
    std::string s = before + "wait 3\ntap PlayButtonInMainScreen\nwait 2\ntap CloseDictionaryTutorialButton\nwait 1\n";
    // The pack counts from 0, so at(8) is level 9, the one Play starts on. The two numbers have to
    // change together, or the traced words would not solve the level.
    for (const auto& w : games::WordsOf(games::Pack("en").at(8))) s += "trace " + w + "\nwait 1\n";
    return s + "wait 12\ndump\n";
  }
  // The run's directory stays in dir_ for a second start. A script ending in kill needs
  // expectClean false, as its exit code is not 0.
  gt_testing::HeadlessRun Play(const std::string& script, bool expectClean = true) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = games::FreshDir("gift-" + name + "-" + std::to_string(++runs_));
    auto run = gt_testing::RunHeadless(dir_, dir_ / "data", script, "", 7, "--start-level 9");
    if (expectClean) {
      EXPECT_EQ(run.exitCode, 0) << run.log.substr(run.log.size() > 2000 ? run.log.size() - 2000 : 0);
    }
    return run;
  }
  std::filesystem::path dir_;
  int runs_ = 0;
};


TEST_F(SectionGift, TheDoubledGiftIsPaidAfterTheVideo) {
  // The last dump comes 4 s after the payment, late enough to catch a second payout and the move
  // to the next level.
  const auto run = Play(ToTheGift(games::kPayingVideo) + "tap Coin/DoubleCollect\nwait 4\nadclose\nwait 4\ndump\nwait 4\ndump\n");
  ASSERT_EQ(run.dumps.size(), 3u);
  const json& offer = run.dumps[0]["giftBox"];
  EXPECT_TRUE(offer["offering"]);
  EXPECT_EQ(offer["coinLabel"], "x20") << "the box shows what it pays";
  EXPECT_TRUE(offer["double"]["shown"]);
  // Only the number is looked for, so the wording around it may change: 40 is twice the 20 of the
  // plain button.
  EXPECT_NE(offer["double"]["label"].get<std::string>().find("40"), std::string::npos);
  EXPECT_TRUE(offer["plain"]["shown"]);
  EXPECT_NE(offer["plain"]["label"].get<std::string>().find("20"), std::string::npos);
  EXPECT_FALSE(offer["collect"]["shown"]);
  const json& paid = run.dumps[1];
  EXPECT_EQ(paid["credit"], 240);
  // Ten coins land for the doubled gift as well as for the plain one, so this counts flying coins
  // and not the amount paid.
  EXPECT_EQ(paid["giftBox"]["coinsLanded"], 10);
  EXPECT_EQ(paid["ads"]["answers"]["rewarded:Rewarded"], 1);
  const json& next = run.dumps[2];
  EXPECT_EQ(next["credit"], 240) << "paid once";
  EXPECT_EQ(next["currentPuzzleIndex"], 9) << "on to the next level";
  EXPECT_EQ(next["ActiveScreen"], "Gameplayscreen");
}

TEST_F(SectionGift, AfterACancelledDoubleThePlainGiftCanStillBeTaken) {
  // The first dump after the offer shows the box after the cancelled video; the two taps on
  // CollectPlain, 1 s apart, then try to take the gift twice.
  const auto run = Play(ToTheGift(games::kPayingVideo) +
                        "tap Coin/DoubleCollect\nwait 1\nadclose\nwait 2\ndump\ntap Coin/CollectPlain\nwait 1\n"
                        "tap Coin/CollectPlain\nwait 3\ndump\n");
  ASSERT_EQ(run.dumps.size(), 3u);
  const json& after = run.dumps[1];
  EXPECT_EQ(after["ads"]["answers"]["rewarded:Cancelled"], 1);
  // Cancelling pays nothing by itself: the 20 coins wait for the next press.
  EXPECT_EQ(after["credit"], 200);
  EXPECT_TRUE(after["giftBox"]["plain"]["enabled"]) << "the buttons are offered again";
  EXPECT_TRUE(after["giftBox"]["double"]["enabled"]);
  const json& paid = run.dumps[2];
  EXPECT_EQ(paid["credit"], 220) << "the plain gift, once, however often it is pressed";
}

TEST_F(SectionGift, WithAPlayPassOrNoVideoOnlyThePlainGiftIsOffered) {
  // Both reasons for having no double lead to the same box: a single Collect button in place of
  // the plain and double pair.
  for (const std::string& before : {std::string(games::kPayingVideo) + "playpass on\n", std::string("")}) {
    SCOPED_TRACE(before.empty() ? "no video" : "play pass");
    const auto run = Play(ToTheGift(before) + "tap Coin/Collect\nwait 4\ndump\n");
    ASSERT_EQ(run.dumps.size(), 2u);
    const json& offer = run.dumps[0]["giftBox"];
    EXPECT_TRUE(offer["collect"]["shown"]);
    EXPECT_FALSE(offer["double"]["shown"]);
    EXPECT_EQ(run.dumps[1]["credit"], 220);
    // The counter counted the coins in up to the stored balance.
    EXPECT_EQ(run.dumps[1]["giftBox"]["coinsLanded"], 10);
  }
}

TEST_F(SectionGift, AKillDuringTheDoubleVideoKeepsTheGift) {
  const auto killed = Play(ToTheGift(games::kPayingVideo) + "tap Coin/DoubleCollect\nwait 1\nkill\n", false);
  EXPECT_NE(killed.exitCode, 0);
  // This start uses the same data directory and passes no start level, so it goes on from what the
  // killed run saved. Play would begin in a new directory.
  const auto next = gt_testing::RunHeadless(dir_, dir_ / "data", "wait 3\ndump\n");
  ASSERT_EQ(next.exitCode, 0);
  ASSERT_EQ(next.dumps.size(), 1u);
  // 200 + 20: the video never gave its reward, so the single gift is owed and not the double.
  EXPECT_EQ(next.dumps[0]["credit"], 220) << "the gift owed is paid at the next start";
}

}  // namespace
