// What a scripted restart shares with a real one: a new run starts from the
// program's defaults (a tuning value changed in the last run is gone), the
// first level comes up playable again, and named analytics events of this
// build go to the log.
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

// A start watched frame by frame through the named-field dump (as the
// start-up benchmark does): only the fields asked for, the level screen null
// until it is built, then the board ready on the first level; after a
// restart the same again, at the same frame count from its start; and
// `until` waits for that ready board in one line.
TEST_F(RunLifecycleE2E, TheFirstLevelBecomesPlayableAfterAStartAndAfterARestart) {
  std::string poll;
  for (int i = 0; i < 240; ++i) poll += "frames 1\ndump frame levelScreen\n";
  const auto run = gt_testing::RunHeadless(
      dir_, dir_ / "data",
      poll + "restart\n" + poll + "dump credit\nrestart\nuntil levelScreen.boardReady true 10\ndump levelScreen\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 482u) << run.output;
  std::vector<int> readyAfter;  // frames from each start to the ready board
  int frames = 0;
  for (std::size_t i = 0; i < 480; ++i) {
    const auto& d = run.dumps[i];
    if (i % 240 == 0) frames = 0;
    ++frames;
    ASSERT_EQ(d.size(), 2u) << d.dump();
    ASSERT_TRUE(d.contains("frame") && d.contains("levelScreen")) << d.dump();
    const bool ready = d["levelScreen"].is_object() && d["levelScreen"]["boardReady"] == true;
    if (ready && readyAfter.size() == i / 240) readyAfter.push_back(frames);
    if (readyAfter.size() <= i / 240) {
      EXPECT_TRUE(d["levelScreen"].is_null() || d["levelScreen"]["boardReady"] == false) << d.dump();
    }
  }
  ASSERT_EQ(readyAfter.size(), 2u) << "the board was not ready within 240 frames of a start";
  EXPECT_GT(readyAfter[0], 1) << "the level screen is built while the loading scene plays";
  EXPECT_EQ(readyAfter[0], readyAfter[1]);
  EXPECT_EQ(run.dumps[480].size(), 1u);
  EXPECT_EQ(run.dumps[480]["credit"], 200);
  // `until` stops at the ready board as well.
  EXPECT_EQ(run.dumps.back()["levelScreen"]["boardReady"], true);
}
