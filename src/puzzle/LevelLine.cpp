#include "puzzle/LevelLine.h"

#include <algorithm>
#include <cmath>

#include "puzzle/Utf16.h"

namespace wordplay {

std::vector<std::u16string> SplitLevelLine(std::u16string_view line) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == u',' || line[i] == u'\n') {
      if (i > start) pieces.emplace_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

bool HasBonusWord(int puzzleIndex) { return puzzleIndex > 10 && (puzzleIndex + 1) % 4 == 0; }

PuzzleUncrossed BuildPuzzle(std::u16string_view line, int bonusRuleIndex) {
  std::vector<std::u16string> pieces = SplitLevelLine(line);
  if (pieces.size() < 2) {
    throw PuzzleError(pieces.empty() ? "the level line is empty" : "the level line holds no word");
  }

  PuzzleUncrossed puzzle;
  puzzle.LettersInPuzzle = std::move(pieces.front());
  // The bonus word is the last word as written, before the words are sorted.
  const std::u16string bonusWord = HasBonusWord(bonusRuleIndex) ? pieces.back() : std::u16string();

  std::vector<std::u16string> words(std::make_move_iterator(pieces.begin() + 1),
                                    std::make_move_iterator(pieces.end()));
  std::stable_sort(words.begin(), words.end(),
                   [](const std::u16string& a, const std::u16string& b) { return a.size() < b.size(); });

  const int n = static_cast<int>(words.size());
  puzzle.PuzzleWords.reserve(words.size());
  for (auto& w : words) {
    PuzzleWord slot;
    slot.word = std::move(w);
    puzzle.PuzzleWords.push_back(std::move(slot));
  }
  auto length = [&](int i) { return static_cast<std::int32_t>(puzzle.PuzzleWords[i].word.size()); };

  if (n <= 6) {
    // One column: a row per word, as wide as the longest (the last) word.
    puzzle.rowCount = n;
    puzzle.columnCount = length(n - 1);
    for (int i = 0; i < n; ++i) puzzle.PuzzleWords[i].startRow = i;
  } else {
    // Two columns; with n odd the left one holds the extra (longest) word
    // alone on the bottom row, so the right column only has to clear the
    // longest left word that shares a row with a right word.
    const int rows = static_cast<int>(std::ceil(static_cast<float>(n) * 0.5f));
    const std::int32_t leftWidth = length(n / 2 - 1);
    puzzle.rowCount = rows;
    puzzle.columnCount = leftWidth + 1 + length(n - 1);
    for (int i = 0; i < n; ++i) {
      PuzzleWord& slot = puzzle.PuzzleWords[i];
      if (i < rows) {
        slot.startRow = i;
      } else {
        slot.startRow = i - rows;
        slot.startColumn = leftWidth + 1;
      }
    }
  }

  if (!bonusWord.empty()) {
    for (auto& slot : puzzle.PuzzleWords) {
      if (slot.word == bonusWord) {
        slot.isBonusWord = true;
        break;
      }
    }
  }
  return puzzle;
}

PuzzleUncrossed BuildPuzzle(std::string_view utf8Line, int bonusRuleIndex) {
  return BuildPuzzle(std::u16string_view(ToUtf16(utf8Line)), bonusRuleIndex);
}

int LevelLineScore(std::string_view utf8Line) {
  const std::vector<std::u16string> pieces = SplitLevelLine(ToUtf16(utf8Line));
  int sum = 0;
  for (std::size_t i = 1; i < pieces.size(); ++i) sum += static_cast<int>(pieces[i].size());
  return sum;
}

}  // namespace wordplay
