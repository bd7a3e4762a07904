#pragma once
// The level-line format of the level packs and the construction of a puzzle
// from one line. No engine dependency: the progress store, the tools and the
// tests all build puzzles through these functions.
//
// A line is split at every comma and every line feed; empty pieces are
// dropped and nothing is trimmed. Piece 0 is the letter set of the wheel,
// pieces 1..n are the words of the level in any order.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/Puzzle.h"

namespace wordplay {

// A level line that holds no word (or nothing at all).
class PuzzleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::u16string> SplitLevelLine(std::u16string_view line);

// Whether the level with this index carries a bonus word: indexes 11, 15,
// 19, ... (above 10, and index + 1 a multiple of 4).
bool HasBonusWord(int puzzleIndex);

// Builds the puzzle of `line`. The bonus rule is applied to `bonusRuleIndex`
// (the game passes its current puzzle index). Throws PuzzleError when the
// line holds no word.
PuzzleUncrossed BuildPuzzle(std::u16string_view line, int bonusRuleIndex);
PuzzleUncrossed BuildPuzzle(std::string_view utf8Line, int bonusRuleIndex);

// The score a level is worth: the summed length, in code units, of its
// words (the letter piece excluded). 0 for a line without words.
int LevelLineScore(std::string_view utf8Line);

}  // namespace wordplay
