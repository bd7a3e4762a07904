// The rules of a traced word, judged from values alone: no scene, no store.
#include <gtest/gtest.h>

#include <set>

#include "wordplay/WordJudge.h"

namespace wordplay {
namespace {

PuzzleUncrossed Level() {
  PuzzleUncrossed p;
  p.rowCount = 3;
  p.columnCount = 4;
  p.LettersInPuzzle = u"SEAT";
  // Lengths 3 and 4 only; EAT is already on the board.
  p.PuzzleWords = {{0, 0, u"SEA", false, false}, {1, 0, u"EAT", false, true}, {2, 0, u"SEAT", true, false}};
  return p;
}

TEST(JudgeWord, TableOfTracedStrings) {
  const std::set<std::u16string> dictionary{u"SEA", u"TEA", u"ATE", u"EATS", u"TA", u"SET"};
  const IsDictionaryWord inDictionary = [&](std::u16string_view w) { return dictionary.count(std::u16string(w)) > 0; };
  const std::vector<std::u16string> extras{u"TEA"};
  struct Case {
    const char* what;
    std::u16string word;
    WordVerdict expected;
  };
  const Case cases[] = {
      {"a level word not found yet", u"SEA", {WordVerdictKind::NewLevelWord, 0, 3}},
      {"the longest level word", u"SEAT", {WordVerdictKind::NewLevelWord, 2, 4}},
      {"a level word on the board", u"EAT", {WordVerdictKind::LevelWordAgain, 1, 3}},
      {"a new extra word", u"ATE", {WordVerdictKind::NewExtraWord, -1, 3}},
      {"an extra word of the right length, four letters", u"EATS", {WordVerdictKind::NewExtraWord, -1, 4}},
      {"an extra word found before", u"TEA", {WordVerdictKind::ExtraWordAgain, -1, 3}},
      {"the right length but no word", u"AST", {WordVerdictKind::NotAWord, -1, 3}},
      // A dictionary word whose length no level word has is still a wrong length.
      {"a dictionary word of a length the level lacks", u"TA", {WordVerdictKind::WrongLength, -1, 2}},
      {"five letters", u"SEATS", {WordVerdictKind::WrongLength, -1, 5}},
      {"an empty string", u"", {WordVerdictKind::WrongLength, -1, 0}},
      // Code units are compared as they are: case matters.
      {"a level word in lower case", u"sea", {WordVerdictKind::NotAWord, -1, 3}},
  };
  const PuzzleUncrossed level = Level();
  for (const auto& c : cases) {
    const WordVerdict v = JudgeWord(level, inDictionary, extras, c.word);
    EXPECT_EQ(v.kind, c.expected.kind) << c.what;
    EXPECT_EQ(v.wordIndex, c.expected.wordIndex) << c.what;
    EXPECT_EQ(v.length, c.expected.length) << c.what;
  }
}

TEST(JudgeWord, WithoutADictionaryOnlyLevelWordsCount) {
  const PuzzleUncrossed level = Level();
  // The extra word found before is no longer a word once the dictionary knows none.
  EXPECT_EQ(JudgeWord(level, {}, {u"TEA"}, u"TEA").kind, WordVerdictKind::NotAWord);
  EXPECT_EQ(JudgeWord(level, {}, {}, u"SEA"), (WordVerdict{WordVerdictKind::NewLevelWord, 0, 3}));
  const PuzzleUncrossed empty;
  EXPECT_EQ(JudgeWord(empty, {}, {}, u"SEA").kind, WordVerdictKind::WrongLength);
}

TEST(JudgeWord, LevelWordsWinOverTheDictionaryAndTheExtraList) {
  // A level word that is also listed as an extra word is judged as a level word.
  const PuzzleUncrossed level = Level();
  const IsDictionaryWord all = [](std::u16string_view) { return true; };
  EXPECT_EQ(JudgeWord(level, all, {u"SEA"}, u"SEA"), (WordVerdict{WordVerdictKind::NewLevelWord, 0, 3}));
}

}  // namespace
}  // namespace wordplay
