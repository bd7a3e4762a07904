#pragma once
// The level data of one language: the level pack, city and section names,
// and the two language-independent lists (city picture names and section
// colours), with the arithmetic that maps a puzzle index onto the world:
// 9 levels make a section, 6 sections (54 levels) a city.
//
// Asset format: a JSON object holding one array of strings under the list's
// name, e.g. {"PuzzleWords": ["ABCD,ABC,BAD,CAB", ...]}.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace progress {

inline constexpr int kLevelsPerSection = 9;
inline constexpr int kSectionsPerCity = 6;
inline constexpr int kLevelsPerCity = kLevelsPerSection * kSectionsPerCity;

inline int CityNumber(int index) { return index / kLevelsPerCity; }
inline int SectionNumber(int index) { return index / kLevelsPerSection; }
inline int SectionInCity(int index) { return (index % kLevelsPerCity) / kLevelsPerSection + 1; }
inline int LevelInSection(int index) { return index % kLevelsPerSection + 1; }

// Resource paths of the lists.
std::string PuzzleWordsPath(std::string_view language);
std::string CityNamesPath(std::string_view language);
std::string SectionNamesPath(std::string_view language);
inline constexpr const char* kCityNamesForCDNPath = "LevelData/CityNamesForCDN";
inline constexpr const char* kSectionColorsPath = "LevelData/SectionColors";

// Whether `code` names one of the shipped languages: a code of two or three
// small letters ("en", "es", "pt") whose level pack is among the assets.
// Anything else a store or a setting holds ("en/", "../en", "EN") is no
// language of the game.
bool IsPackLanguage(std::string_view code);

// Reads the array `field` of the JSON asset at `resourcePath`. A missing or
// broken asset is reported in the error log and gives an empty list.
std::vector<std::string> LoadStringList(std::string_view resourcePath, std::string_view field);

struct LevelData {
  std::vector<std::string> PuzzleWords;      // level line per puzzle index
  std::vector<std::string> CityNames;        // display name per city
  std::vector<std::string> SectionNames;     // display name per section
  std::vector<std::string> CityNamesForCDN;  // picture/music name per city
  std::vector<std::string> SectionColors;    // "RRGGBB" per section

  // Loads the three lists of `language` (city names, section names, levels).
  void LoadLanguage(std::string_view language);
  // Loads the two language-independent lists from their assets.
  void LoadSceneLists();

  int LevelCount() const { return static_cast<int>(PuzzleWords.size()); }

  // The derived names and colour of a puzzle index (index >= 0). An index
  // beyond a list gives "" (opaque black for the colour) with a warning.
  std::string SectionName(int index) const;           // "Big Ben 7"
  std::string CityNameViaLanguage(int index) const;   // "London"
  std::string CityNameForCDN(int index) const;        // "london5"
  std::string CityNameForSound(int index) const;      // "london"
  engine::Color LevelColor(int index) const;
};

// "#" + entry parsed as an HTML colour; opaque black when it does not parse.
engine::Color ParseSectionColor(std::string_view entry);

}  // namespace progress
