/*
 * Works out what the level map shows from the indices, counts and strings handed in, and keeps no
 * state between calls. The level at the highest index is the next one to play, so levels below it
 * count as finished; tiles, buttons and ranges all end at the pack's last level. Bad input does
 * not stop a call: it comes back as a locked tile, an empty range, a warning line or no path.
 */
#include "screens/LevelSelectionRules.h"

#include <algorithm>

#include "progress/LevelData.h"

namespace screens {

SectionTileState SectionTile(int start, int end, int highest, int levelCount) {
  SectionTileState s;
  if (highest < start) return s;  // not reached
  s.locked = start >= levelCount;  // a section past the end of the pack
  if (s.locked) return s;
  // A pack that ends inside the section ends the section with it, so that
  // finishing the last level shows the section complete.
  const int last = std::min(end, levelCount - 1);
  // Strictly less, because the level at highest is still unplayed. For a section 9 to 17 in a pack
  // of 12, last is 11: highest 11 still shows a percentage, highest 12 the finished picture.
  if (last < highest) {
    s.isTextShown = false;
    s.per = 1;
    return s;
  }
  const int size = std::min(progress::kLevelsPerSection, last - start + 1);
  s.isTextShown = true;
  // In that same section the size is 11 - 9 + 1 = 3, so highest 11 gives 2/3. The casts keep whole
  // division from dropping the fraction.
  s.per = static_cast<float>(highest - start) / static_cast<float>(size > 0 ? size : progress::kLevelsPerSection);
  return s;
}

LevelButtonLook LevelButtonFor(int index, int highest, int levelCount) {
  // Tested first, so an index past the pack is locked even when it equals highest; once highest
  // reaches levelCount no button is Next.
  if (index > highest || index >= levelCount) return LevelButtonLook::Locked;
  if (index == highest) return LevelButtonLook::Next;
  return LevelButtonLook::Open;
}

IndexRange SectionLevels(int start, int end, int levelCount) {
  IndexRange r;
  // Unset bounds of -1 and -1 become 0 to -1, which IndexRange counts as empty.
  r.first = std::max(start, 0);
  r.last = std::min(end, levelCount - 1);
  return r;
}

std::vector<CityEntry> CityList(int levelCount, const std::vector<std::string>& cityNames, int containerSize,
                                std::vector<std::string>& warnings) {
  const int cities = std::max(levelCount, 0) / progress::kLevelsPerCity;
  std::vector<CityEntry> out(static_cast<std::size_t>(std::max(containerSize, 0)));
  auto nameOf = [&](int k) -> std::string {
    if (k >= 0 && k < static_cast<int>(cityNames.size())) return cityNames[static_cast<std::size_t>(k)];
    warnings.push_back("city list: no name for city " + std::to_string(k + 1) + " (the name list holds " +
                       std::to_string(cityNames.size()) + ")");
    return {};
  };
  for (int k = 0; k < containerSize && k < cities; ++k) {
    out[static_cast<std::size_t>(k)] = {CityEntryKind::Named, nameOf(k)};
  }
  if (cities > containerSize) {
    warnings.push_back("city list: " + std::to_string(cities) + " cities have levels but the list holds " +
                       std::to_string(containerSize) + " entries");
  }
  // With 3 cities and 4 entries, index 3 becomes coming soon and index 4 only adds a warning; the
  // size test must come before the write into out.
  for (int k = cities; k < cities + 2; ++k) {
    if (k >= containerSize) {
      warnings.push_back("city list: no entry for coming-soon city " + std::to_string(k + 1));
      continue;
    }
    out[static_cast<std::size_t>(k)] = {CityEntryKind::ComingSoon, nameOf(k)};
  }
  return out;
}

float CityListScroll(int city, int length) {
  if (length <= 1) return 1;
  // City 3 of 5 gives 1 - 3/4 = 0.25. A length of 1 would divide by zero.
  const float v = 1.0f - static_cast<float>(city) / static_cast<float>(length - 1);
  return std::clamp(v, 0.0f, 1.0f);
}

std::vector<std::string> LevelButtonLetters(std::string_view levelLine) {
  // The first non-empty piece before a comma or line feed.
  std::string_view piece;
  std::size_t pos = 0;
  while (pos <= levelLine.size()) {
    const std::size_t cut = levelLine.find_first_of(",\n", pos);
    const std::string_view p = levelLine.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos);
    if (!p.empty()) {
      piece = p;
      break;
    }
    if (cut == std::string_view::npos) break;
    pos = cut + 1;
  }
  // Trimming comes after the choice, so a first piece made only of blanks gives no letters rather
  // than those of the next piece.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!piece.empty() && space(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && space(piece.back())) piece.remove_suffix(1);

  std::vector<std::string> letters;
  for (std::size_t i = 0; i < piece.size();) {
    const auto lead = static_cast<unsigned char>(piece[i]);
    // The lead byte tells the length: 0xC3 >> 5 is 6, so two bytes. A stray byte counts as 1,
    // which keeps i moving.
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    len = std::min(len, piece.size() - i);
    letters.emplace_back(piece.substr(i, len));
    i += len;
  }
  return letters;
}

std::optional<std::filesystem::path> PictureInDataFolder(const std::filesystem::path& dataFolder,
                                                         std::string_view name) {
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and be refused as control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return std::nullopt;
  }
  if (name.find("..") != std::string_view::npos) return std::nullopt;
  // The folder as a normal path without a trailing separator.
  const std::filesystem::path folder = (dataFolder / "x").lexically_normal().parent_path();
  std::filesystem::path file = (folder / (std::string(name) + ".jpg")).lexically_normal();
  if (file.parent_path() != folder) return std::nullopt;
  return file;
}

}  // namespace screens
