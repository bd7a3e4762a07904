// Level lines: splitting, word order, the bonus word and the placement of the
// words in one or two columns.
#include <gtest/gtest.h>

#include "puzzle/LevelLine.h"
#include "puzzle/Utf16.h"

namespace {

using wordplay::BuildPuzzle;
using wordplay::PuzzleError;
using wordplay::PuzzleUncrossed;
using wordplay::ToUtf16;
using wordplay::ToUtf8;

std::vector<std::string> Words(const PuzzleUncrossed& p) {
  std::vector<std::string> out;
  for (const auto& w : p.PuzzleWords) out.push_back(ToUtf8(w.word));
  return out;
}

std::vector<std::pair<int, int>> Slots(const PuzzleUncrossed& p) {
  std::vector<std::pair<int, int>> out;
  for (const auto& w : p.PuzzleWords) out.emplace_back(w.startRow, w.startColumn);
  return out;
}

TEST(LevelLine, BuildsTheBasicLevel) {
  const PuzzleUncrossed p = BuildPuzzle("ABCD,ABC,BAD,CAB", 0);
  EXPECT_EQ(ToUtf8(p.LettersInPuzzle), "ABCD");
  EXPECT_EQ(Words(p), (std::vector<std::string>{"ABC", "BAD", "CAB"}));
  EXPECT_EQ(p.rowCount, 3);
  EXPECT_EQ(p.columnCount, 3);
  EXPECT_EQ(Slots(p), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
  for (const auto& w : p.PuzzleWords) {
    EXPECT_FALSE(w.isFound);
    EXPECT_FALSE(w.isBonusWord);
  }
}

TEST(LevelLine, SeparatorsAndEmptyPiecesDoNotChangeThePuzzle) {
  const PuzzleUncrossed expected = BuildPuzzle("ABCD,ABC,BAD,CAB", 0);
  for (const char* line : {"ABCD\nABC\nBAD\nCAB", "ABCD,ABC\nBAD,CAB", "ABCD,ABC,BAD,CAB,", "ABCD,ABC,BAD,CAB\n\n",
                           ",,ABCD,,ABC\n,BAD,\nCAB"}) {
    EXPECT_EQ(BuildPuzzle(line, 0), expected) << line;
  }
  // Nothing is trimmed: a carriage return stays part of its word.
  const PuzzleUncrossed crlf = BuildPuzzle("ABCD\r\nABC\r\nBAD", 0);
  EXPECT_EQ(ToUtf8(crlf.LettersInPuzzle), "ABCD\r");
  EXPECT_EQ(Words(crlf), (std::vector<std::string>{"BAD", "ABC\r"}));
}

TEST(LevelLine, SortsByLengthKeepingLineOrderAmongEqualLengths) {
  const PuzzleUncrossed p = BuildPuzzle("XYZW,WXYZ,ZYX,AB,XYZ,BA,ZYXW", 0);
  EXPECT_EQ(Words(p), (std::vector<std::string>{"AB", "BA", "ZYX", "XYZ", "WXYZ", "ZYXW"}));
}

TEST(LevelLine, LengthsCountUtf16CodeUnits) {
  // Accented letters are one code unit each although UTF-8 needs two bytes:
  // sorting by bytes would put ÁRBOL after BOLAS.
  const PuzzleUncrossed p = BuildPuzzle("ÁRBOLES,BOLAS,ÁRBOL,SOL", 0);
  EXPECT_EQ(Words(p), (std::vector<std::string>{"SOL", "BOLAS", "ÁRBOL"}));
  EXPECT_EQ(p.LettersInPuzzle.size(), 7u);
  EXPECT_EQ(p.columnCount, 5);
}

TEST(LevelLine, PlacesWordsInOneOrTwoColumns) {
  struct Case {
    const char* line;
    int rows, columns;
    std::vector<std::pair<int, int>> slots;
  };
  const Case cases[] = {
      // six words: one column, a row each, as wide as the longest word
      {"ABCDEFG,AB,ABC,ABCD,ABCDE,ABCDEF,ABCDEFG", 6, 7, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      // seven words of lengths 3,3,3,4,4,5,6: R = 4, L = 3, 10 columns
      {"ABCDEFG,ABC,ABC,ABC,ABCD,ABCD,ABCDE,ABCDEF",
       4,
       10,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 4}, {1, 4}, {2, 4}}},
      // eight words: four rows, four words in each column
      {"ABCDEFGH,AB,AB,ABC,ABC,ABCD,ABCD,ABCDE,ABCDEFGH",
       4,
       3 + 1 + 8,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}}},
      // nine words: the fifth (longest left) word sits alone on the bottom row
      {"ABCDEF,A,AB,ABC,ABCD,ABCDE,ABCDE,ABCDE,ABCDE,ABCDEF",
       5,
       4 + 1 + 6,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 5}, {1, 5}, {2, 5}, {3, 5}}},
      // a single word
      {"ABC,CAB", 1, 3, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const PuzzleUncrossed p = BuildPuzzle(c.line, 0);
    EXPECT_EQ(p.rowCount, c.rows);
    EXPECT_EQ(p.columnCount, c.columns);
    EXPECT_EQ(Slots(p), c.slots);
    // Every word fits and no two words share a cell.
    std::vector<std::vector<int>> used(p.rowCount, std::vector<int>(p.columnCount, 0));
    for (const auto& w : p.PuzzleWords) {
      ASSERT_LT(w.startRow, p.rowCount);
      ASSERT_LE(w.startColumn + static_cast<int>(w.word.size()), p.columnCount);
      for (std::size_t k = 0; k < w.word.size(); ++k) EXPECT_EQ(used[w.startRow][w.startColumn + k]++, 0);
    }
  }
}

TEST(LevelLine, MarksTheBonusWordOnEveryFourthLevelFromTheTwelfth) {
  const char* line = "STAR,ARTS,STAR,RAT";  // the last word as written is not the longest
  for (int index : {0, 3, 7, 10, 12, 13, 14, 16}) {
    for (const auto& w : BuildPuzzle(line, index).PuzzleWords) EXPECT_FALSE(w.isBonusWord) << index;
  }
  for (int index : {11, 15, 19, 23, 55}) {
    const PuzzleUncrossed p = BuildPuzzle(line, index);
    int marked = 0;
    for (const auto& w : p.PuzzleWords) marked += w.isBonusWord ? 1 : 0;
    EXPECT_EQ(marked, 1) << index;
    EXPECT_TRUE(p.PuzzleWords[0].isBonusWord) << index;  // RAT, first after sorting
  }
  // Of two equal words the first in sorted order carries the mark.
  const PuzzleUncrossed twice = BuildPuzzle("TEAS,TEA,SEAT,TEA", 11);
  ASSERT_EQ(Words(twice), (std::vector<std::string>{"TEA", "TEA", "SEAT"}));
  EXPECT_TRUE(twice.PuzzleWords[0].isBonusWord);
  EXPECT_FALSE(twice.PuzzleWords[1].isBonusWord);
}

TEST(LevelLine, LinesWithoutWordsFail) {
  for (const char* line : {"", ",,\n", "ABCD", "ABCD,\n,"}) {
    EXPECT_THROW(BuildPuzzle(line, 0), PuzzleError) << line;
  }
}

TEST(LevelLine, ScoreIsTheSummedWordLength) {
  EXPECT_EQ(wordplay::LevelLineScore("ABCD,ABC,BAD,CAB"), 9);
  EXPECT_EQ(wordplay::LevelLineScore("ÁRBOLES\nÁRBOL,SOL,"), 8);
  EXPECT_EQ(wordplay::LevelLineScore("ABCD"), 0);
  EXPECT_EQ(wordplay::LevelLineScore(""), 0);
}

TEST(Utf16Text, ConvertsBothWays) {
  EXPECT_EQ(ToUtf16("CAÑA"), u"CAÑA");
  EXPECT_EQ(ToUtf8(u"São"), "São");
  EXPECT_EQ(ToUtf16("A\xff" "B"), u"A\uFFFDB");
}

}  // namespace
