#pragma once
// Builds every asset of the level packs: per language the levels, city and
// section names, dictionary and interface texts; for all languages the city
// picture stems and the section colours.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/PackWriter.h"

namespace gtcontent {

struct PackOptions {
  std::filesystem::path assets;        // output: the game's assets folder
  std::filesystem::path contentData;   // tools/content/data
  std::filesystem::path systemShare = "/usr/share";
  std::vector<std::string> languages = {"en", "es", "pt"};
  int levels = 1620;                   // per language; a multiple of 54
  bool textsOnly = false;              // write only the interface tables
};

// The interface texts: data/interface.tsv, then every data/interface/*.tsv in
// name order (one file per screen area, so that areas grow independently).
// A key given twice is an error naming both places.
std::vector<TextRow> ReadAllInterfaceTexts(const std::filesystem::path& contentData);

// Throws std::runtime_error when an input is missing or a pack cannot be
// built; files already written stay as they are.
void BuildPacks(const PackOptions& options);

}  // namespace gtcontent
