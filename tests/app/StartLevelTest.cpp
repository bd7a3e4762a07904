// --start-level N: the QA aid that opens the game at a later level (the
// screenshots of a level with many words use it).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Options.h"
#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

// The whole argument has to be a number: "7x" is refused rather than read as 7, and a missing
// argument is an error too.
TEST(StartLevel, OptionTakesALevelNumberFromOne) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int level;
  } cases[] = {
      {{"--start-level", "713"}, true, 713},
      {{"--start-level", "1"}, true, 1},
      {{"--start-level", "0"}, false, 0},
      {{"--start-level", "-3"}, false, 0},
      {{"--start-level", "7x"}, false, 0},
      {{"--start-level"}, false, 0},
  };
  for (const auto& c : cases) {
    app::Options o;
    std::string error;
    EXPECT_EQ(app::ParseOptions(c.args, o, error), c.ok) << c.args.back();
    if (c.ok) {
      // No valid level is 0, so an option that parsed but stored nothing fails here.
      EXPECT_EQ(o.startLevel.value_or(0), c.level);
    } else {
      EXPECT_NE(error.find("--start-level"), std::string::npos) << error;
    }
  }
}

TEST(StartLevel, TheGameOpensAtThatLevelAlsoGoingBack) {
  const fs::path dir = fs::temp_directory_path() / ("gt_start_level_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  // Both calls share one data folder, so the second run starts on what the first one saved. The
  // checks inside are EXPECT because ASSERT needs a function that returns void.
  auto run = [&](int level) {
    const gt_testing::HeadlessRun ran = gt_testing::RunHeadless(
        dir, dir / "data", "frames 180\ntap PlayButtonInMainScreen\nwait 3\ndump\n",
        "env -u DISPLAY -u WAYLAND_DISPLAY LANG=en_US.UTF-8", 3, "--start-level " + std::to_string(level));
    EXPECT_EQ(ran.exitCode, 0) << ran.log;
    // Without a dump the result is a null JSON value, which the callers' is_object() check catches
    // before any key is read.
    return ran.dumps.empty() ? nlohmann::json() : ran.dumps.back();
  };
  const auto later = run(713);
  ASSERT_TRUE(later.is_object());
  // The option counts from 1 and the indexes from 0, so level 713 is index 712.
  EXPECT_EQ(later["currentPuzzleIndex"], 712);
  EXPECT_EQ(later["highestPuzzleIndex"], 712);
  ASSERT_TRUE(later["level"].is_object());
  EXPECT_GE(later["level"]["PuzzleWords"].size(), 7u);
  // On the same data folder, back to an earlier level.
  const auto earlier = run(5);
  ASSERT_TRUE(earlier.is_object());
  EXPECT_EQ(earlier["currentPuzzleIndex"], 4);
  // Going back lowers the highest index as well, from 712 to 4; it does not keep the furthest
  // level reached.
  EXPECT_EQ(earlier["highestPuzzleIndex"], 4);
  fs::remove_all(dir);
}

}  // namespace
