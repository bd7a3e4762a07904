// The cloud suite as the automation drives it: a dependency check that fails
// keeps analytics off for the run, and each way a remote-config fetch can
// end is logged as it should be.
#include <gtest/gtest.h>

#include "support/EconomyRun.h"

namespace economy_games {
namespace {

int Events(const Player& p, const std::string& name) {
  int n = 0;
  for (const json& line : p.Analytics()) n += line.value("name", "") == name;
  return n;
}

TEST(Cloud, AFailedDependencyCheckDropsEveryEventForTheRun) {
  Player p("nodeps");
  p.Write("settings.json", R"({"cloudDependencyStatus": "UnavailableMissing"})");
  const auto run = p.Run(std::string(kSettle) + kIntoTheLevel + "tap ShuffleButton\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_FALSE(run.dumps[0]["analyticsReady"]);
  EXPECT_NE(p.Log().find("Could not resolve all Firebase dependencies: UnavailableMissing"), std::string::npos);
  EXPECT_EQ(Events(p, "ce_booster_shuffle_click"), 0);
  EXPECT_EQ(Count(p.Log(), "eventi gonderildi"), 0);

  // The same player on a machine where the suite is available.
  p.Write("settings.json", "{}");
  const auto again = p.Run(std::string(kSettle) + "tap PlayButtonInMainScreen\nwait 3\ntap ShuffleButton\nwait 1\ndump\n");
  ASSERT_EQ(again.exitCode, 0) << again.log;
  EXPECT_TRUE(again.dumps[0]["analyticsReady"]);
  EXPECT_EQ(Events(p, "ce_booster_shuffle_click"), 1);
  EXPECT_EQ(Count(p.Log(), "ce_booster_shuffle_click eventi gonderildi"), 1);
}

TEST(Cloud, EachFetchOutcomeIsLoggedAndOnlyASuccessChangesValues) {
  Player p("fetches");
  const auto run = p.Run(std::string(kSettle) +
                         "cloud nextfetch throttled\ncloud fetch\nframes 2\n"
                         "cloud nextfetch error\ncloud fetch\nframes 2\n"
                         "cloud nextfetch pending\ncloud fetch\nframes 2\n"
                         "cloud nextfetch cancelled\ncloud fetch\nframes 2\n"
                         "cloud nextfetch success {\"interstitial_cap_in_seconds_android\": 45}\ncloud fetch\nframes 3\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const std::string log = p.Log();
  EXPECT_EQ(Count(log, "Fetch throttled until "), 1);
  // Once for the start's fetch (no address set) and once when told.
  EXPECT_EQ(Count(log, "Fetch failed for unknown reason"), 2);
  // The cancelled fetch reads the info the pending one left, as every
  // finished fetch does.
  EXPECT_EQ(Count(log, "Latest Fetch call still pending."), 2);
  EXPECT_EQ(Count(log, "Fetch canceled."), 1);
  EXPECT_EQ(Count(log, "Remote data loaded and ready (last fetch time "), 1);
  EXPECT_NE(log.find("interstitial_cap_in_seconds_android:45"), std::string::npos);
}

}  // namespace
}  // namespace economy_games
