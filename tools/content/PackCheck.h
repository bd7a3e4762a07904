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

#include "content/ContentText.h"
#include "content/Lexicon.h"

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
// The pack as a whole: complete cities, the wheel growing from 3 to 7
// letters, word counts growing from about 2 to about 10, no wheel twice.
Problems CheckDifficulty(const std::vector<std::string>& levels);
// Against the language's sources: common and inoffensive level words, every
// level word a dictionary key, enough meanings, every valid extra word a key.
Problems CheckWords(const Lexicon& lexicon, const std::vector<std::string>& levels,
                    const std::map<std::u16string, std::string>& dictionary, double meaningShare);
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
