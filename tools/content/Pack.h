#pragma once
// Builds every asset of the level packs: per language the levels, city and
// section names, dictionary and interface texts; for all languages the city
// picture stems and the section colours.
#include <filesystem>
#include <string>
#include <vector>

namespace gtcontent {

struct PackOptions {
  std::filesystem::path assets;        // output: the game's assets folder
  std::filesystem::path contentData;   // tools/content/data
  std::filesystem::path systemShare = "/usr/share";
  std::vector<std::string> languages = {"en", "es", "pt"};
  int levels = 1620;                   // per language; a multiple of 54
};

// Throws std::runtime_error when an input is missing or a pack cannot be
// built; files already written stay as they are.
void BuildPacks(const PackOptions& options);

}  // namespace gtcontent
