#pragma once
// The hand-kept tables of the packs (cities with their sections, interface
// texts) and the writers of every asset file under assets/.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/content/LevelBuilder.h"
#include "tools/content/Lexicon.h"

namespace gtcontent {

inline const std::vector<std::string>& PackLanguages() {
  static const std::vector<std::string> codes = {"en", "es", "pt"};
  return codes;
}

struct CityRow {
  std::string stem;                                   // picture and music name
  std::map<std::string, std::string> name;            // language -> display name
  std::vector<std::map<std::string, std::string>> sections;  // six, language -> name
};
// Reads cities.tsv; throws std::runtime_error naming the line on bad input.
std::vector<CityRow> ReadCities(const std::filesystem::path& path);

struct TextRow {
  std::string key;
  std::map<std::string, std::string> value;  // language -> text ("\n" unescaped)
};
std::vector<TextRow> ReadInterfaceTexts(const std::filesystem::path& path);

// One colour per section of every city row: six hexadecimal digits, no '#'.
std::vector<std::string> SectionColours(std::size_t cityRows);

// The dictionary of a pack: every level word, and every word of the list the
// wheel spells at the level's word lengths, with its meaning (may be empty).
std::map<std::u16string, std::string> PackDictionary(const Lexicon& lexicon, const std::vector<Level>& levels);

// JSON texts, written the same way every time.
std::string ListJson(const std::string& field, const std::vector<std::string>& values);
std::string ItemsJson(const std::vector<std::pair<std::string, std::string>>& items);

// Writes a file only through a temporary file and a rename.
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace gtcontent
