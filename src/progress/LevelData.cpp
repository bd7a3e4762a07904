/*
 * Reads lists of strings from JSON assets and turns a puzzle index into the names and colour shown
 * for it. A lookup divides the index down to a city or section position and fetches that position
 * through Entry, which does the bounds check for all of them. The lists must be loaded first,
 * since a lookup in an empty list yields only a warning and the fallback value.
 */
#include "progress/LevelData.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace progress {
namespace {

// Returns a pointer into the list, valid until that list is reloaded or changed, or null when
// there is no such entry.
const std::string* Entry(const std::vector<std::string>& list, int position, const char* listName, int index) {
  // The index is tested as well as the position because integer division rounds toward zero: -1 /
  // 9 is 0, which would otherwise pick the first section.
  if (index < 0 || position < 0 || position >= static_cast<int>(list.size())) {
    engine::Log::Warning(std::string(listName) + " has no entry " + std::to_string(position) +
                         " for puzzle index " + std::to_string(index));
    return nullptr;
  }
  return &list[static_cast<std::size_t>(position)];
}

}  // namespace

std::string PuzzleWordsPath(std::string_view language) {
  return "LevelData/" + std::string(language) + "/PuzzleWords";
}
std::string CityNamesPath(std::string_view language) { return "LevelData/" + std::string(language) + "/CityNames"; }
std::string SectionNamesPath(std::string_view language) {
  return "LevelData/" + std::string(language) + "/SectionNames";
}

bool IsPackLanguage(std::string_view code) {
  // Length and letters are checked before a path is built, so a code with a slash or a dot never
  // reaches the asset lookup.
  if (code.size() < 2 || code.size() > 3) return false;
  for (char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return engine::Resources::Exists(PuzzleWordsPath(code));
}

std::vector<std::string> LoadStringList(std::string_view resourcePath, std::string_view field) {
  const std::string where = "Level data \"" + std::string(resourcePath) + "\"";
  const std::optional<std::string> text = engine::Resources::LoadText(resourcePath);
  if (!text) {
    engine::Log::Error(where + " is missing; using an empty list");
    return {};
  }
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  // With exceptions turned off, a parse failure comes back as a discarded value and has to be
  // tested for here.
  if (doc.is_discarded()) {
    engine::Log::Error(where + " is not valid JSON; using an empty list");
    return {};
  }
  const std::string key(field);
  // The order matters: indexing a non-object by key throws, and indexing an object by an absent
  // key would insert a null.
  if (!doc.is_object() || !doc.contains(key) || !doc[key].is_array()) {
    engine::Log::Error(where + " has no array \"" + key + "\"; using an empty list");
    return {};
  }
  std::vector<std::string> out;
  out.reserve(doc[key].size());
  for (const auto& item : doc[key]) {
    // One bad entry rejects the whole list because entries are found by position: skipping entry 4
    // would make level 5 play as level 4.
    if (!item.is_string()) {
      // Earlier entries were all appended, so the size of out is the position of the bad one.
      engine::Log::Error(where + ": entry " + std::to_string(out.size()) + " of \"" + key +
                         "\" is not a string; using an empty list");
      return {};
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Each list is replaced on its own, so one that fails to load ends up empty and keeps nothing of
// the previous language.
void LevelData::LoadLanguage(std::string_view language) {
  CityNames = LoadStringList(CityNamesPath(language), "CityNames");
  SectionNames = LoadStringList(SectionNamesPath(language), "SectionNames");
  PuzzleWords = LoadStringList(PuzzleWordsPath(language), "PuzzleWords");
}

void LevelData::LoadSceneLists() {
  CityNamesForCDN = LoadStringList(kCityNamesForCDNPath, "CityNamesForCDN");
  SectionColors = LoadStringList(kSectionColorsPath, "SectionColors");
}

std::string LevelData::SectionName(int index) const {
  const std::string* name = Entry(SectionNames, SectionNumber(index), "SectionNames", index);
  // Index 15 is in section 15 / 9 = 1 at level 15 % 9 + 1 = 7, giving the second section's name
  // followed by " 7".
  return name ? *name + " " + std::to_string(LevelInSection(index)) : std::string();
}

std::string LevelData::CityNameViaLanguage(int index) const {
  const std::string* name = Entry(CityNames, CityNumber(index), "CityNames", index);
  return name ? *name : std::string();
}

std::string LevelData::CityNameForCDN(int index) const {
  const std::string* name = Entry(CityNamesForCDN, CityNumber(index), "CityNamesForCDN", index);
  // Index 100 is in city 100 / 54 = 1; the remainder 46 gives section 46 / 9 + 1 = 6, so "6"
  // follows the name without a space.
  return name ? *name + std::to_string(SectionInCity(index)) : std::string();
}

// Uses the same list as CityNameForCDN but without the section number, so all 54 levels of a city
// share one name.
std::string LevelData::CityNameForSound(int index) const {
  const std::string* name = Entry(CityNamesForCDN, CityNumber(index), "CityNamesForCDN", index);
  return name ? *name : std::string();
}

engine::Color LevelData::LevelColor(int index) const {
  const std::string* entry = Entry(SectionColors, SectionNumber(index), "SectionColors", index);
  return entry ? ParseSectionColor(*entry) : engine::Color::Black();
}

engine::Color ParseSectionColor(std::string_view entry) {
  // The entry is stored without its "#"; one that already carries it is not
  // an HTML colour once the "#" is added, like any other malformed entry.
  engine::Color color = engine::Color::Black();
  if (!entry.empty() && entry.front() == '#') return color;
  engine::Color parsed;
  // Parsing into a separate variable keeps the black fallback intact whatever a failed parse
  // leaves behind.
  if (engine::Color::Parse("#" + std::string(entry), parsed)) color = parsed;
  return color;
}

}  // namespace progress
