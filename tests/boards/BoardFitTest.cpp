// Every kind of board fits its screen: the cells lie inside the canvas and
// above the letter wheel, for the tallest and the widest levels of each
// language's pack.
#include <gtest/gtest.h>

#include "support/GameRun.h"
#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"

namespace games {
namespace {

// The index of the level with the most words and of the level with the
// longest word (ties: the last one), besides the first level.
std::vector<int> AwkwardLevels(const std::vector<std::string>& pack) {
  int most = 0, longest = 0;
  std::size_t mostWords = 0, longestWord = 0;
  for (std::size_t i = 0; i < pack.size(); ++i) {
    const auto words = WordsOf(pack[i]);
    if (words.size() >= mostWords) mostWords = words.size(), most = static_cast<int>(i);
    if (!words.empty() && words.back().size() >= longestWord) longestWord = words.back().size(), longest = static_cast<int>(i);
  }
  return {0, most, longest};
}

TEST(BoardFitTest, TheTallestAndWidestBoardsStayInsideTheCanvasAndAboveTheWheel) {
  for (const std::string language : {"en", "es", "pt"}) {
    for (const int index : AwkwardLevels(Pack(language))) {
      SCOPED_TRACE(language + " level index " + std::to_string(index));
      const fs::path dir = FreshDir("fit-" + language + "-" + std::to_string(index));
      engine::PlayerPrefs::Open(dir / "data" / app::kPrefsFileName);
      engine::PlayerPrefs::SetString("language", language);
      progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, index);
      progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, index);
      engine::PlayerPrefs::Save();
      engine::PlayerPrefs::Close();
      const std::string open = index == 0 ? "wait 3\n" : "wait 3\ntap PlayButtonInMainScreen\nwait 2\n";
      const GameRun run = RunGame(dir, open + "dump\n");
      ASSERT_EQ(run.exitCode, 0) << run.log;
      ASSERT_EQ(run.dumps.size(), 1u);
      const json& layout = run.dumps[0]["layout"];
      ASSERT_TRUE(layout["cells"].is_array()) << layout.dump();
      ASSERT_TRUE(layout["wheel"].is_array()) << layout.dump();
      const float width = layout["canvas"][0], height = layout["canvas"][1];
      const float left = layout["cells"][0], bottom = layout["cells"][1];
      const float right = layout["cells"][2], top = layout["cells"][3];
      const float wheelTop = layout["wheel"][3];
      EXPECT_GE(left, 0.0f) << layout.dump();
      EXPECT_LE(right, width) << layout.dump();
      EXPECT_LE(top, height) << layout.dump();
      EXPECT_GT(bottom, wheelTop) << "the board reaches under the wheel: " << layout.dump();
    }
  }
}

}  // namespace
}  // namespace games
