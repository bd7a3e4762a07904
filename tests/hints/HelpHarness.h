#pragma once
// The level-screen harness (the real Main scene in-process on the virtual
// clock, a fresh preference store in a temporary folder) with what the help
// tests add: the furthest level seeded as the current one too, and counts of
// hidden cells.
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LevelScreenHarness.h"

namespace help::testing {

using wordplay::testing::FrameHost;

class HelpTest : public wordplay::testing::LevelScreenTest {
 protected:
  void SetUp() override {
    LevelScreenTest::SetUp();
    engine::PlayerPrefs::SetString("language", "en");
  }

  void SeedHighest(int highest) {
    LevelScreenTest::SeedHighest(highest);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, highest);
  }

  // Boots the game, leaves the welcome screen and plays until the board is in.
  void Boot() { LevelScreenTest::Boot(0.5f); }

  // Cells of word `w` whose letters are hidden.
  int HiddenIn(int w) const {
    int n = 0;
    const auto& word = Level()->level->PuzzleWords[static_cast<std::size_t>(w)].word;
    for (int k = 0; k < static_cast<int>(word.size()); ++k) {
      if (auto* cell = Level()->CellOf(w, k); cell && !wordplay::CellLetterShown(*cell)) ++n;
    }
    return n;
  }
  int HiddenCells() const { return static_cast<int>(Level()->FindAllAvailableCellForPickUpBooster().size()); }
};

}  // namespace help::testing
