/*
 * Parses tab-separated tables into city and text rows, derives section colours and a pack's
 * dictionary, and renders lists as JSON text. The table readers take lines from ReadLines, cut
 * them with SplitTabs and throw at the first line of the wrong shape, so a caller never gets a
 * partly parsed table. Nothing is kept between calls: the JSON builders only return strings, and
 * the caller hands text to WriteText to put it on disk.
 */
#include "tools/content/PackWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>

#include "tools/content/Sources.h"
#include "tools/words/AnagramIndex.h"
#include "tools/words/WordText.h"

namespace gtcontent {

namespace fs = std::filesystem;

namespace {

// Empty fields are kept, so callers can rely on the column count: "a\t\tb" gives "a", "" and "b".
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

// Only a backslash followed by n becomes a line feed; other backslashes are copied as they stand.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The replace handler writes U+FFFD for invalid UTF-8, where the default one would throw.
std::string Quote(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::vector<CityRow> ReadCities(const fs::path& path) {
  std::vector<CityRow> rows;
  int lineNo = 0;
  for (const auto& line : ReadLines(path)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const auto f = SplitTabs(line);
    const std::string where = path.string() + " line " + std::to_string(lineNo);
    if (f.size() == 5 && f[0] == "city") {
      rows.push_back(CityRow{f[1], {{"en", f[2]}, {"es", f[3]}, {"pt", f[4]}}, {}});
    } else if (f.size() == 4 && f[0] == "section") {
      // A section belongs to the latest city line above it. The empty test must come first,
      // because back() on an empty vector is undefined.
      if (rows.empty() || rows.back().sections.size() >= 6) throw std::runtime_error(where + ": section outside a city");
      rows.back().sections.push_back({{"en", f[1]}, {"es", f[2]}, {"pt", f[3]}});
    } else {
      throw std::runtime_error(where + ": expected a city or section line");
    }
  }
  // Too few sections only show once all lines are read.
  for (const auto& r : rows) {
    if (r.sections.size() != 6) throw std::runtime_error(path.string() + ": city " + r.stem + " needs six sections");
  }
  return rows;
}

std::vector<TextRow> ReadInterfaceTexts(const fs::path& path) {
  std::vector<TextRow> rows;
  int lineNo = 0;
  for (const auto& line : ReadLines(path)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const auto f = SplitTabs(line);
    if (f.size() != 4) throw std::runtime_error(path.string() + " line " + std::to_string(lineNo) + ": expected key and three texts");
    rows.push_back(TextRow{f[0], {{"en", Unescape(f[1])}, {"es", Unescape(f[2])}, {"pt", Unescape(f[3])}}});
  }
  return rows;
}

std::vector<std::string> SectionColours(std::size_t cityRows) {
  // Hues walk round the circle by the golden angle from city to city, and a
  // little further from section to section, at a saturation and lightness
  // that keep white and black letters readable on the cells.
  std::vector<std::string> out;
  // Section s of city c ends up at index c * 6 + s.
  for (std::size_t c = 0; c < cityRows; ++c) {
    for (int s = 0; s < 6; ++s) {
      const double hue = std::fmod(static_cast<double>(c) * 137.508 + s * 21.0, 360.0);
      const double sat = 0.55, light = 0.46 + 0.02 * (s % 3);
      // HSL to RGB: chroma is the spread between the strongest and weakest channel, x the middle
      // channel, and m lifts all three to the wanted lightness. City 0, section 0 has hue 0, light
      // 0.46, chroma 0.92 * 0.55 = 0.506, x 0 and m 0.207, which gives B63535.
      const double chroma = (1 - std::fabs(2 * light - 1)) * sat;
      const double hp = hue / 60.0;
      const double x = chroma * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
      double r = 0, g = 0, b = 0;
      switch (static_cast<int>(hp)) {
        case 0: r = chroma; g = x; break;
        case 1: r = x; g = chroma; break;
        case 2: g = chroma; b = x; break;
        case 3: g = x; b = chroma; break;
        case 4: r = x; b = chroma; break;
        default: r = chroma; b = x; break;
      }
      const double m = light - chroma / 2;
      auto to255 = [&](double v) { return static_cast<int>(std::lround(std::clamp(v + m, 0.0, 1.0) * 255)); };
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X%02X%02X", to255(r), to255(g), to255(b));
      out.emplace_back(hex);
    }
  }
  return out;
}

std::map<std::u16string, std::string> PackDictionary(const Lexicon& lexicon, const std::vector<Level>& levels) {
  std::map<std::u16string, std::string> dict;
  const gtwords::AnagramIndex index(lexicon.list);
  for (const auto& level : levels) {
    std::set<std::size_t> lengths;
    for (const auto& w : level.words) {
      lengths.insert(w.size());
      // Level words go in even when the list lacks them; emplace leaves a word entered earlier
      // untouched.
      dict.emplace(w, lexicon.Meaning(w));
    }
    for (auto p : index.Spellable(level.letters)) {
      const auto& w = lexicon.list[p];
      // With level words of 3 and 5 letters, a spellable 4-letter word is left out.
      if (lengths.count(w.size())) dict.emplace(w, lexicon.Meaning(w));
    }
  }
  return dict;
}

// No comma follows the last value, and an empty list still gives valid JSON.
std::string ListJson(const std::string& field, const std::vector<std::string>& values) {
  std::string out = "{" + Quote(field) + ": [\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += Quote(values[i]);
    out += i + 1 < values.size() ? ",\n" : "\n";
  }
  out += "]}\n";
  return out;
}

std::string ItemsJson(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string out = "{\"items\": [\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += "{\"key\": " + Quote(items[i].first) + ", \"value\": " + Quote(items[i].second) + "}";
    out += i + 1 < items.size() ? ",\n" : "\n";
  }
  out += "]}\n";
  return out;
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  const fs::path temp = path.string() + ".tmp";
  {
    // Binary mode keeps line feeds unchanged on every platform. The inner block closes the stream
    // before the rename replaces the target.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

}  // namespace gtcontent
