#pragma once
// The game's cities as the generators see them: picture-name stems, section
// colours, the city-to-music table and the list of dark section backgrounds.
// Header-only so the art and sound generators share one copy.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace gtcities {

// Cities the game's own tables name; used while the level data does not list
// the cities yet, so that every city the tables mention has its art and music.
inline const std::vector<std::string>& FallbackStems() {
  static const std::vector<std::string> stems = {
      "london", "paris", "rome", "istanbul", "moscow", "sanfrancisco", "newyork", "tokyo",
      "barcelona", "copenhagen", "prague", "amsterdam", "cape", "toronto", "bali", "antalya",
      "madrid", "hanoi", "dubrovnik", "buenos", "stockholm", "vienna", "isfahan", "mexicocity",
      "agra", "havana", "washington", "budapest", "honolulu", "porto", "losangeles", "maldives",
      "bangkok", "dubai", "giza", "seoul", "taipei", "zurich", "munich", "bruges", "edinburgh"};
  return stems;
}

// Section names whose picture has a dark background. The game tests a
// background name by plain substring search over this text.
inline const std::string& DarkListText() {
  static const std::string text =
      "london5,rome6,cape5,toronto2,moscow1,barcelona4,copenhagen2,bali2,prague4,prague3,"
      "antalya1,copenhagen3,copenhagen5,madrid5,sanfrancisco5,hanoi2,copenhagen1,dubrovnik6,"
      "istanbul2,istanbul3,buenos5,stockholm5,vienna2,vienna4,isfahan5,mexicocity3,tokyo2,"
      "agra6,havana3,stockholm1,havana5,newyork3,washington1";
  return text;
}

inline bool IsDark(const std::string& sectionName) {
  return DarkListText().find(sectionName) != std::string::npos;
}

// City stem to the name of its music track; cities not listed use their own.
inline std::string MusicNameFor(const std::string& stem) {
  static const std::pair<const char*, const char*> table[] = {
      {"budapest", "prague"},     {"mexicocity", "havana"},      {"honolulu", "bali"},
      {"porto", "buenos"},        {"newyork", "sanfrancisco"},   {"toronto", "sanfrancisco"},
      {"losangeles", "sanfrancisco"}, {"maldives", "bangkok"},   {"washington", "london"},
      {"dubai", "giza"},          {"isfahan", "giza"},           {"seoul", "tokyo"},
      {"taipei", "tokyo"},        {"vienna", "munich"},          {"zurich", "munich"},
      {"bruges", "amsterdam"},    {"dubrovnik", "edinburgh"}};
  for (const auto& [city, music] : table) {
    if (stem == city) return music;
  }
  return stem;
}

// Reads {"<key>": ["...", ...]} from `path`; empty when the file is missing or
// not of that shape (a message says which).
inline std::vector<std::string> ReadList(const std::filesystem::path& path, const std::string& key) {
  std::vector<std::string> out;
  std::ifstream in(path);
  if (!in) return out;
  try {
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& item : doc.at(key)) {
      if (item.is_string()) out.push_back(item.get<std::string>());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "warning: %s is not a valid \"%s\" list (%s); using built-in cities\n",
                 path.c_str(), key.c_str(), e.what());
    out.clear();
  }
  return out;
}

// The city stems from the level data, each once and in order; the fallback
// list when the level data has none yet.
inline std::vector<std::string> Stems(const std::filesystem::path& cityNamesJson) {
  std::vector<std::string> stems;
  std::set<std::string> seen;
  for (const std::string& s : ReadList(cityNamesJson, "CityNamesForCDN")) {
    if (!s.empty() && seen.insert(s).second) stems.push_back(s);
  }
  if (stems.empty()) stems = FallbackStems();
  return stems;
}

}  // namespace gtcities
