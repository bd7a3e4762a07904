// The board's pure rules: cell sizing, dark backgrounds, word lengths and the
// wheel's button size.
#include <gtest/gtest.h>

#include "wordplay/LetterWheel.h"
#include "puzzle/LevelLine.h"
#include "wordplay/LevelManager.h"

namespace wordplay {
namespace {

TEST(BoardUnit, SmallBoardsAreSizedAsSquareBoards) {
  const float w = 500, h = 410;
  // 3 x 3 and 4 x 4 share the 4 x 4 unit; anything up to 5 on the larger
  // side with a 5 uses the 5 x 5 unit.
  const float four = std::min(w / 43, h / 52);
  const float five = std::min(w / 54, h / 66);
  EXPECT_FLOAT_EQ(BoardUnit(3, 3, w, h), four);
  EXPECT_FLOAT_EQ(BoardUnit(4, 4, w, h), four);
  EXPECT_FLOAT_EQ(BoardUnit(1, 2, w, h), four);
  EXPECT_FLOAT_EQ(BoardUnit(5, 2, w, h), five);
  EXPECT_FLOAT_EQ(BoardUnit(2, 5, w, h), five);
}

TEST(BoardUnit, LargerBoardsUseTheirOwnRowsAndColumns) {
  struct Case {
    int rows, columns;
    float width, height, expected;
  };
  const Case cases[] = {
      {4, 6, 500, 410, std::min(500.0f / 65, 410.0f / 46)},
      {4, 10, 500, 410, std::min(500.0f / 109, 410.0f / 46)},
      {6, 6, 500, 300, std::min(500.0f / 65, 300.0f / 70)},  // height decides
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(BoardUnit(c.rows, c.columns, c.width, c.height), c.expected) << c.rows << "x" << c.columns;
  }
}

TEST(DarkLevels, AreFoundAsSubstringsOfTheList) {
  EXPECT_TRUE(IsDarkBackgroundName("london5"));
  EXPECT_TRUE(IsDarkBackgroundName("washington1"));  // the last entry
  EXPECT_TRUE(IsDarkBackgroundName("copenhagen5"));  // behind a space in the list
  EXPECT_TRUE(IsDarkBackgroundName("ome6"));         // a plain substring search
  EXPECT_FALSE(IsDarkBackgroundName("london1"));
  EXPECT_FALSE(IsDarkBackgroundName("paris3"));
  EXPECT_FALSE(IsDarkBackgroundName(""));  // no background name: not dark
}

TEST(WordLengths, AreDistinctInWordOrder) {
  const PuzzleUncrossed puzzle = BuildPuzzle(std::string_view("ABCDE,ABC,BAD,ABCD,CAB,AB"), 0);
  EXPECT_EQ(DistinctWordLengths(puzzle), (std::vector<int>{2, 3, 4}));
}

TEST(LetterWheel, ButtonsShrinkWithMoreLetters) {
  EXPECT_FLOAT_EQ(LetterButtonSide(300, 3), 100);
  EXPECT_FLOAT_EQ(LetterButtonSide(300, 6), 75);
  EXPECT_LT(LetterButtonSide(300, 7), LetterButtonSide(300, 6));
}

}  // namespace
}  // namespace wordplay
