// The wall clock and the link opener as a script drives them: the clock a
// script sets moves with the script's waits and survives a restart; links
// handed on by the game are recorded in the headless run.
#include <unistd.h>
#include <gtest/gtest.h>

#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

class ClockAndLinksE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("gt-e2e-clock-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

}  // namespace

TEST_F(ClockAndLinksE2E, TheScriptsClockMovesWithWaitsAndAcrossARestart) {
  const auto run = gt_testing::RunHeadless(
      dir_, dir_ / "data", "clock 2026-12-26T18:30:00+01:00\ndump\nwait 90\ndump\nrestart\nwait 30\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 3u) << run.output;
  EXPECT_EQ(run.dumps[0]["clock"], "2026-12-26T18:30:00+01:00");
  EXPECT_EQ(run.dumps[1]["clock"], "2026-12-26T18:31:30+01:00");
  EXPECT_EQ(run.dumps[2]["clock"], "2026-12-26T18:32:00+01:00");
  EXPECT_EQ(run.dumps[0]["openedUrls"], nlohmann::json::array());
}

TEST_F(ClockAndLinksE2E, ABadClockOrOpenerLineStopsTheScriptNamingTheLine) {
  for (const char* line : {"clock 2026-02-30T10:00:00", "clock tomorrow", "opener sometimes"}) {
    const auto run = gt_testing::RunHeadless(dir_, dir_ / "data", std::string("wait 1\n") + line + "\ndump\n");
    EXPECT_NE(run.exitCode, 0) << line;
    EXPECT_NE(run.log.find("script line 2:"), std::string::npos) << run.log;
    EXPECT_TRUE(run.dumps.empty()) << line;
  }
}
