// The back key pressed while a bonus word's letters and coins are on their
// way to the board and the shop.
#include <gtest/gtest.h>

#include "support/SeededGame.h"

namespace games {
namespace {

// The fortieth level (index 39) has a bonus word; the back key leaves the
// level while its letters fly, while they land and pulse, while the coins fly.
TEST(BonusCoinsBackKey, ABonusWordsCoinsArePaidWhenTheBackKeyLeavesTheLevelMidFlight) {
  const json level = LevelOf(39);
  ASSERT_TRUE(level.is_object());
  std::string bonus;
  for (const auto& w : level["PuzzleWords"]) {
    if (w["isBonusWord"]) bonus = w["word"];
  }
  ASSERT_FALSE(bonus.empty()) << level.dump();
  const int coins = static_cast<int>(bonus.size());
  const char* moments[] = {"frames 1\n", "wait 0.3\n", "wait 0.6\n", "wait 0.9\n", "wait 1.2\n", "wait 3\n"};
  int n = 0;
  for (const char* moment : moments) {
    SCOPED_TRACE(std::string("back after ") + moment);
    const fs::path dir = Seeded("bonus-back-" + std::to_string(n++), 39);
    const GameRun run = games::RunGame(dir, std::string(kStart) + kCloseBonusExplanation + kCloseDictionaryExplanation +
                                             "trace " + bonus + "\n" + moment + "back\nwait 3\ndump\n" +
                                             "tap PlayButtonInMainScreen\nwait 2\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["ActiveScreen"], "WelcomeScreen");
    EXPECT_EQ(run.dumps[0]["credit"], 200 + coins) << "paid by the time the welcome screen shows";
    EXPECT_EQ(run.dumps[1]["credit"], 200 + coins) << "and once only, when the level opens again";
  }
}

}  // namespace
}  // namespace games
