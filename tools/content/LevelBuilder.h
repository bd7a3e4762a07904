#pragma once
// Builds the levels of one language's pack from its lexicon.
//
// Level 1 teaches: three letters and two words, a two-letter word and the
// three-letter word that reads the wheel's letters top, left, right, so the
// first tutorial can trace them as its pointer shows. From level 2 on, every
// level is one common word's letters, shuffled, with the common words those
// letters spell, at least one of each length from 3 letters up to the wheel's
// where the letters allow. The first two cities keep the levels players know
// (a kept level whose words no longer pass the word rules is rebuilt with the
// same wheel size and word count); after them the wheel grows from 5 to 7
// letters city by city, with easier breather wheels within every section.
// The word count grows from 2 to 10 as the index grows; each wheel's set of
// letters is used once.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/Lexicon.h"

namespace gtcontent {

struct Level {
  std::u16string letters;              // the wheel, in button order
  std::vector<std::u16string> words;   // in line order; a bonus level's bonus word last
};

// The levels of the first two cities are kept as they are.
constexpr int kKeptLevels = 108;

// The difficulty curve: the wheel size a level is planned with (the builder
// takes the nearest size when a size runs out of good wheels) and the number
// of words it aims for.
int PlannedWheelSize(int index);
int PlannedWordCount(int index);
int MinimumWordCount(int index);
// The widest board the builder allows (cells).
constexpr int kMaxBoardWidth = 12;

// The board width the game gives these words (one column up to six words,
// two columns from seven).
int BoardWidth(std::vector<std::u16string> words);

// The two letters the first tutorial's second pointer move traces, from the
// wheel's first three letters (top, left, right), for the language.
std::u16string TutorialPair(const std::u16string& wheel, const std::string& languageCode);

// A small seeded generator (splitmix64), so that packs do not depend on the
// platform's random numbers.
struct SplitMix64 {
  std::uint64_t state;
  std::uint64_t Next();
};

// `kept` holds the level lines of the first cities as players know them
// (may be shorter or empty: the missing levels are built).
std::vector<Level> BuildLevels(const Lexicon& lexicon, int count, const std::vector<std::string>& kept = {});

// A level line read back (split at commas and line feeds, empty pieces dropped).
Level ParseLevelLine(const std::string& line);

// "LETTERS,WORD,WORD" in UTF-8.
std::string LevelLine(const Level& level);

}  // namespace gtcontent
