// What a scripted restart shares with a real one: a new run starts from the
// program's defaults (a tuning value changed in the last run is gone), and
// named analytics events of this build go to the log.
#include <unistd.h>
#include <gtest/gtest.h>

#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

class RunLifecycleE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("gt-e2e-run-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Plays from the second level (the first has its lesson), welcome screen first.
  gt_testing::HeadlessRun Play(const std::string& script) {
    return gt_testing::RunHeadless(dir_, dir_ / "data", "wait 3\ntap PlayButtonInMainScreen\nwait 2\n" + script, "",
                                   7, "--start-level 2");
  }
  std::string LogFile() const {
    std::ifstream in(dir_ / "data" / "glyphtrek.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(RunLifecycleE2E, ATuningValueSetInOneRunIsBackToItsDefaultAfterARestart) {
  // Within one run the changed price reaches the button when the level opens
  // again; after a restart the built-in price (40) is back.
  struct Case {
    const char* between;
    int cost;
  };
  for (const Case& c : {Case{"back\nwait 2\n", 55}, Case{"restart\nwait 3\n", 40}}) {
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    const auto run = Play(std::string("set RandomHintCost 55\n") + c.between + "tap PlayButtonInMainScreen\nwait 2\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u) << run.output;
    EXPECT_EQ(run.dumps[0]["ActiveScreen"], "Gameplayscreen") << c.between;
    EXPECT_EQ(run.dumps[0]["hints"]["random"]["cost"], c.cost) << c.between;
  }
}

TEST_F(RunLifecycleE2E, NamedAnalyticsEventsAreWrittenToTheLog) {
  const auto run = Play("tap ShuffleButton\nwait 1\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_NE(LogFile().find("ce_booster_shuffle_click eventi gonderildi"), std::string::npos);
}

}  // namespace
