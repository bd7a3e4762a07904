#pragma once
// The level-pack validator: reads the assets the game ships and reports every
// way in which they break the game's expectations or the pack's quality
// rules. Each check returns human-readable problems; none means the check
// passed. The tests run it over the committed assets.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/content/ContentText.h"
#include "tools/content/Lexicon.h"

namespace gtcontent {

using Problems = std::vector<std::string>;

// The pieces of a level line: split at commas and line feeds, empty pieces
// dropped, nothing trimmed.
std::vector<std::u16string> SplitLevelPieces(const std::u16string& line);

struct LoadedPack {
  std::string code;
  std::vector<std::string> levels;
  std::vector<std::string> cityNames;
  std::vector<std::string> sectionNames;
  std::map<std::u16string, std::string> dictionary;
};
// Reads one language's files; problems name what is missing or malformed.
std::optional<LoadedPack> LoadPack(const std::filesystem::path& assets, const std::string& code, Problems& problems);

// Reads {"<field>": ["...", ...]}.
std::optional<std::vector<std::string>> ReadStringList(const std::filesystem::path& file, const std::string& field,
                                                       Problems& problems);
// Reads {"items": [{"key": .., "value": ..}]} in order (repeated keys kept).
std::optional<std::vector<std::pair<std::string, std::string>>> ReadItems(const std::filesystem::path& file,
                                                                         Problems& problems);

// Every level on its own: letters and words of the language, words spelled
// from the wheel, no repeated word, 2 to 10 words, at most 12 cells wide, the
// first level's tutorial shape, the bonus word of bonus levels.
Problems CheckLevelLines(const Language& lang, const std::vector<std::string>& levels);
// The pack as a whole: complete cities, the wheel growing from 3 to 5
// letters over the first two cities and mostly 7 letters in the last city,
// word counts growing from about 2 to about 10, no wheel twice.
Problems CheckDifficulty(const std::vector<std::string>& levels);
// Against the language's sources: common and inoffensive level words, every
// level word a dictionary key, enough meanings, every valid extra word a key,
// no filtered word among the keys, and from the third city on a word of each
// length from 3 letters up to the wheel's wherever the wheel spells one.
Problems CheckWords(const Lexicon& lexicon, const std::vector<std::string>& levels,
                    const std::map<std::u16string, std::string>& dictionary, double meaningShare);
// The pack's quality figures, as the validator reports them per language.
struct PackFigures {
  // Pairs of a level and one of the language's 10,000 most used words (3+
  // letters, not filtered) that its wheel spells at one of its word lengths,
  // and how many of those the dictionary accepts.
  std::size_t commonSpellable = 0, commonAccepted = 0;
  // The same once names, English words and contraction pieces are set aside.
  std::size_t wordsSpellable = 0, wordsAccepted = 0;
  // Distinct level words, and those outside the 10,000 most used words.
  std::size_t levelWords = 0, levelWordsUncommon = 0;
  // Level words and dictionary keys on a filter list and not allowed.
  std::size_t offensiveLevelWords = 0, offensiveExtraWords = 0;
  // Level words whose meaning is written in the language itself.
  std::size_t nativeMeanings = 0;
  // Levels of 6 or 7 letters, and those among them without a 3-letter word.
  std::size_t bigWheels = 0, bigWheelsWithoutThree = 0;
};
PackFigures MeasurePack(const Lexicon& lexicon, const std::vector<std::string>& levels,
                        const std::map<std::u16string, std::string>& dictionary);
// One line a figure, in the words of the goals they serve.
std::string FiguresReport(const std::string& code, const PackFigures& f);

// `count` distinct level words of a pack, drawn at random with a fixed seed
// (the same pack gives the same sample), in the order drawn.
std::vector<std::u16string> SampleLevelWords(const std::vector<std::string>& levels, std::size_t count,
                                             unsigned long long seed = 0x5EEDC0DEull);
// For a reviewer: each word with the meaning the pack shows, how the builder
// chose it (the reading, what was set aside, the sources) and whether it is
// a level word, one block a word.
std::string ExplainWords(const Lexicon& lexicon, const std::map<std::u16string, std::string>& dictionary,
                         const std::vector<std::u16string>& words);

// City, section, picture-stem and colour lists against each other.
Problems CheckCityLists(const std::map<std::string, LoadedPack>& packs, const std::vector<std::string>& stems,
                        const std::vector<std::string>& colours);
// The interface texts: every key the game looks up, the same keys and
// placeholders in every language.
Problems CheckInterfaceTexts(const std::map<std::string, std::vector<std::pair<std::string, std::string>>>& tables);

// Keys the game looks up in code (the screens add their own).
const std::vector<std::string>& RequiredTextKeys();
// The city stems the game's own tables name (dark backgrounds, music, stamps).
const std::vector<std::string>& KnownCityStems();

}  // namespace gtcontent
