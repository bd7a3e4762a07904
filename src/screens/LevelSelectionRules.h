#pragma once
// The rules of the world map as plain functions of values: what a section
// tile and a level button show for the highest level reached, which cities
// the list names, where it scrolls to, the letters a level button lays on
// its circle, and where a downloaded section picture lies. The map's
// components call these and animate the result.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace screens {

// What a section tile shows (worked out each time the tile becomes visible).
struct SectionTileState {
  bool locked = true;        // the lock instead of the section picture
  bool isTextShown = false;  // the percentage label
  float per = 0;             // progress through the section, 0 to 1
};
// `start` and `end` are the section's first and last puzzle index
// (inclusive), `highest` the highest index reached, `levelCount` the size of
// the pack.
SectionTileState SectionTile(int start, int end, int highest, int levelCount);

// How one level button of a section's list looks.
enum class LevelButtonLook {
  Locked,  // not reached yet: the lock in the section colour
  Open,    // reached and played: its letters, may be replayed
  Next,    // the next level to play: highlighted, white letters
};
LevelButtonLook LevelButtonFor(int index, int highest, int levelCount);

// The levels a section's list shows: `start` to `end`, cut at the last level
// of the pack (a pack that is not a multiple of nine ends inside a section).
// Empty when the section lies wholly past the end.
struct IndexRange {
  int first = 0;
  int last = -1;  // inclusive; last < first: nothing
  bool empty() const { return last < first; }
  int size() const { return empty() ? 0 : last - first + 1; }
};
IndexRange SectionLevels(int start, int end, int levelCount);

// What each entry of the city list is.
enum class CityEntryKind { Named, ComingSoon, Hidden };
struct CityEntry {
  CityEntryKind kind = CityEntryKind::Hidden;
  std::string name;  // the display name (empty when the name list is short)
};
// One entry per child of the city container: the cities with levels are
// named, the two after them are coming soon, the rest hidden. `warnings`
// receives a line for each entry that the lists cannot fill.
std::vector<CityEntry> CityList(int levelCount, const std::vector<std::string>& cityNames, int containerSize,
                                std::vector<std::string>& warnings);

// The list's vertical scroll position (1 = top, 0 = bottom) that brings
// city `city` of `length` entries into view.
float CityListScroll(int city, int length);

// The letters a level button shows: the first piece of the level line
// (pieces split at commas and line feeds, empty ones dropped), trimmed, one
// entry per character (UTF-8 code point). Empty for an empty line.
std::vector<std::string> LevelButtonLetters(std::string_view levelLine);

// The file of a downloaded picture named `name` (".jpg" added) inside the
// data folder, or nothing when the name could lead out of it (a separator,
// "..", an absolute path, a control character) or is empty.
std::optional<std::filesystem::path> PictureInDataFolder(const std::filesystem::path& dataFolder,
                                                         std::string_view name);

}  // namespace screens
