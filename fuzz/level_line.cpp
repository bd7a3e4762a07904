// The level-line parser: a line of a level pack (letters, then words, split
// at commas and line feeds) built into a puzzle. A line without words is a
// PuzzleError, which the game reports; anything else must build or fail the
// same way.
#include "FuzzSupport.h"
#include "puzzle/LevelLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view line = fuzz::Text(data, size);
  // The bonus rule depends on the index: try one with and one without.
  for (int index : {3, 11}) {
    try {
      const wordplay::PuzzleUncrossed puzzle = wordplay::BuildPuzzle(line, index);
      (void)puzzle;
    } catch (const wordplay::PuzzleError&) {
    }
  }
  (void)wordplay::LevelLineScore(line);
  return 0;
}
