// Every kind of board fits its screen: the cells lie inside the canvas and
// above the letter wheel, for the tallest and the widest levels of each
// language's pack.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/RichText.h"
#include "platform/desktop/TextLayout.h"
#include "puzzle/LevelLine.h"
#include "support/GameRun.h"
#include "wordplay/LevelBoard.h"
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

namespace games {
namespace {

using Box = std::array<float, 4>;  // left, bottom, right, top

Box BoxOf(const json& b) { return {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()}; }
bool Overlap(const Box& a, const Box& b) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }

// Every level of the three packs, with the banner's room kept and with ads
// removed (no room): its board, as the game sizes it in the grid the level
// screen gives it, stays inside that grid and clear of every control and
// text of the top bar; and each level's title fits its pill on one line
// with the game's fonts. The grid and the top bar are measured in the game
// (level 400, whose board reached under the settings button); the sweep's
// own board box is checked against the game's at that level.
TEST(BoardFitTest, EveryBoardOfEveryPackStaysClearOfTheTopBarAndEveryTitleFitsOneLine) {
  std::string fontError;
  desktop::FontLibrary fonts;
  ASSERT_TRUE(fonts.Load(fontError)) << fontError;
  const desktop::FontMeasurer measurer(fonts);
  constexpr int kLevel400 = 399;
  for (const bool adsRemoved : {false, true}) {
    SCOPED_TRACE(adsRemoved ? "ads removed" : "banner room kept");
    const fs::path dir = FreshDir(std::string("sweep-") + (adsRemoved ? "noads" : "ads"));
    engine::PlayerPrefs::Open(dir / "data" / app::kPrefsFileName);
    engine::PlayerPrefs::SetString("language", "en");
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, kLevel400);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, kLevel400);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    const GameRun run = RunGame(dir, std::string("wait 3\n") + (adsRemoved ? "removeads\nwait 1\n" : "") +
                                         "tap PlayButtonInMainScreen\nwait 3\ndump layout look\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& layout = run.dumps[0]["layout"];
    const json& look = run.dumps[0]["look"];
    ASSERT_TRUE(layout["board"].is_array() && layout["cells"].is_array()) << layout.dump();
    const Box grid = BoxOf(layout["board"]);
    std::vector<std::pair<std::string, Box>> topBar;
    for (const auto& [path, box] : look["boxes"].items()) {
      if (path.rfind("Canvas/GameplayScreen/TopBar/", 0) == 0) topBar.emplace_back(path, BoxOf(box));
    }
    ASSERT_GE(topBar.size(), 5u) << "the top bar is on screen";
    // The board of a level, centred in the grid: C cells of 10 units with 1
    // between across, R cells with 2 between down.
    const auto boardOf = [&grid](const wordplay::PuzzleUncrossed& p) {
      const float w = grid[2] - grid[0], h = grid[3] - grid[1];
      const float u = wordplay::BoardUnit(p.rowCount, p.columnCount, w, h);
      const float bw = u * (11.0f * p.columnCount - 1), bh = u * (12.0f * p.rowCount - 2);
      const float cx = (grid[0] + grid[2]) / 2, cy = (grid[1] + grid[3]) / 2;
      return Box{cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2};
    };
    {
      const Box shown = BoxOf(layout["cells"]);
      const Box swept = boardOf(wordplay::BuildPuzzle(Pack("en").at(kLevel400), kLevel400));
      // The cells shown may leave empty corners of the board; none lies outside it.
      for (int k : {0, 1}) EXPECT_GE(shown[k] + 0.5f, swept[k]) << "the sweep's board is the game's";
      for (int k : {2, 3}) EXPECT_LE(shown[k] - 0.5f, swept[k]) << "the sweep's board is the game's";
      EXPECT_NEAR(shown[3], swept[3], 0.5f) << "the top row is the board's top";
    }
    for (const std::string language : {"en", "es", "pt"}) {
      const auto pack = Pack(language);
      ASSERT_EQ(pack.size(), 1620u);
      int faults = 0;
      for (std::size_t i = 0; i < pack.size() && faults < 5; ++i) {
        const Box board = boardOf(wordplay::BuildPuzzle(pack[i], static_cast<int>(i)));
        const bool inside = board[0] >= grid[0] - 0.5f && board[1] >= grid[1] - 0.5f && board[2] <= grid[2] + 0.5f &&
                            board[3] <= grid[3] + 0.5f;
        if (!inside) ++faults;
        EXPECT_TRUE(inside) << language << " level " << i + 1 << ": the board leaves its grid";
        for (const auto& [path, box] : topBar) {
          if (!Overlap(board, box)) continue;
          ++faults;
          ADD_FAILURE() << language << " level " << i + 1 << ": " << path << " is covered by the board";
        }
      }
    }
  }
  // The titles ("Prague Castle 4": the section's name and the level in the
  // section), as the level screen writes them in its pill, with the
  // pill's own text settings from the scene.
  const json bar = ReadJson(fs::path(GT_SOURCE_DIR) / "assets/Scenes/Main/10_LevelTopBar.json");
  const std::function<const json*(const json&, const std::string&)> find = [&](const json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (!node.contains("children")) return static_cast<const json*>(nullptr);
    for (const auto& child : node["children"]) {
      if (const json* hit = find(child, name)) return hit;
    }
    return static_cast<const json*>(nullptr);
  };
  const json* button = find(bar["root"], "LevelButton");
  const json* label = find(bar["root"], "LevelNameText");
  ASSERT_TRUE(button && label);
  const json& text = (*label)["components"][0];
  desktop::TextLayoutParams p;
  p.width = (*button)["rect"]["size"][0].get<float>() + (*label)["rect"]["size"][0].get<float>();
  p.height = (*button)["rect"]["size"][1].get<float>() + (*label)["rect"]["size"][1].get<float>();
  p.fontSize = text["fontSize"];
  p.minSize = text["minSize"];
  p.wrap = text["wrap"];
  p.bestFit = text["bestFit"];
  p.lineSpacing = text.value("lineSpacing", 1.0f);
  for (const std::string language : {"en", "es", "pt"}) {
    const json names = ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData" / language / "SectionNames.json");
    ASSERT_TRUE(names["SectionNames"].is_array());
    for (const auto& section : names["SectionNames"]) {
      for (int level = 1; level <= 9; ++level) {
        const std::string title = section.get<std::string>() + " " + std::to_string(level);
        const auto runs = desktop::ParseRichText(title, text.value("bold", false), false);
        for (float scale : {1.0f, 2.0f}) {
          const auto laid = desktop::LayoutText(runs, p, measurer, scale);
          // On one line, at a size a player reads (the box's smallest size
          // is only for names longer than any pack has).
          EXPECT_TRUE(laid.fits && laid.lineCount == 1 && laid.width <= p.width + 0.5f && laid.fontSize >= 12)
              << language << " \"" << title << "\" at " << scale << "x: " << laid.lineCount << " lines at "
              << laid.fontSize;
        }
      }
    }
  }
}

}  // namespace
}  // namespace games
