#pragma once
// One level as the level screen plays it: the letters of the wheel and the
// word slots of the board. Letters and words are UTF-16 code units, so a
// word's length, a character index and every comparison count code units.
#include <cstdint>
#include <string>
#include <vector>

namespace wordplay {

// One word slot: the word lies on row startRow, left to right, from column
// startColumn over word.size() cells.
struct PuzzleWord {
  std::int32_t startRow = 0;
  std::int32_t startColumn = 0;
  std::u16string word;
  bool isBonusWord = false;  // carries a coin on each of its cells
  bool isFound = false;      // written into the board

  bool operator==(const PuzzleWord&) const = default;
};

// One level. PuzzleWords is ordered by length, shortest first, words of equal
// length in the order of the level line; a word index is a position in it.
struct PuzzleUncrossed {
  std::int32_t rowCount = 0;
  std::int32_t columnCount = 0;
  std::u16string LettersInPuzzle;
  std::vector<PuzzleWord> PuzzleWords;

  bool operator==(const PuzzleUncrossed&) const = default;
};

}  // namespace wordplay
