// Coins and score at the ends of their range, and tuning values outside the
// range that makes sense for them, in scripted games.
#include "Hardening.h"

namespace hardening {
namespace {

// A wallet at the 32-bit maximum stays there when a level pays a coin for
// an extra word and the score stays at its maximum when the level adds its
// points: nothing wraps round to a negative balance, on screen or stored.
TEST(Numbers, CoinsAndScoreStopAtTheirMaximumInsteadOfWrapping) {
  const fs::path dir = FreshDir("max");
  StoreProgress(dir / "data", {{progress::kCreditKey, 2147483647}, {progress::kScoreKey, 2147483645}});
  const auto run = Play(dir, std::string(kFirstLevelWithExtraWord) + "dump\nrestart\nwait 3\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  for (const json& d : run.dumps) {
    EXPECT_EQ(d["credit"], 2147483647);
    EXPECT_EQ(d["score"], 2147483647);
  }
  EXPECT_EQ(run.dumps[0]["highestPuzzleIndex"], 1) << "the level was finished and paid";
}

// A balance stored below zero (an older build's fault, a hand edit) reads as
// nothing rather than as a debt.
TEST(Numbers, AStoredNegativeBalanceIsReadAsZero) {
  const fs::path dir = FreshDir("negative");
  StoreProgress(dir / "data", {{progress::kCreditKey, -40}});
  const auto run = Play(dir, "wait 3\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_EQ(run.dumps[0]["credit"], 0);
  EXPECT_NE(run.log.find("below zero"), std::string::npos) << run.log;
}

// `set` with a value outside the tuning value's range keeps the current
// value with a warning: a hint still costs its 40 coins instead of paying 50.
TEST(Numbers, SetOutsideTheRangeKeepsTheCurrentTuningValue) {
  const fs::path dir = FreshDir("tuning");
  const auto run = Play(dir,
                        "wait 2\ntrace THE\ntrace HE\nwait 6\ntap nextButton\nwait 3\n"
                        "tap SecondLevelInfoPanel/BG/CloseButton\nwait 0.5\n"
                        "set RandomHintCost -50\n"
                        "dump\ntap RandomHintButton\nwait 2\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_EQ(run.dumps[1]["credit"].get<int>(), run.dumps[0]["credit"].get<int>() - 40);
  EXPECT_NE(run.log.find("set: tuning value RandomHintCost -50 is outside 0..1000000; keeping the current value"),
            std::string::npos)
      << run.log;
}

}  // namespace
}  // namespace hardening
