// glyphtrek-art: draws every picture of the game into the assets folder.
//   glyphtrek-art [--assets DIR] [--only sprites|sections|icons] [--sheet FILE.png]
// (--sheet writes one review picture of the sprites, or with --only sections
// of the section pictures, instead of the assets.)
// Sprites go to DIR/Sprites/<name>.png (with one passport stamp per city),
// the section pictures to DIR/Prefabs/<stem><section>.png, the application
// icon to DIR/Icons/glyphtrek-<size>.png at every size of the desktop's icon
// theme and to DIR/Icons/glyphtrek.svg. The cities and
// their section colours come from DIR/LevelData/CityNamesForCDN.json and
// DIR/LevelData/SectionColors.json; while those are missing, the cities of
// the game's own tables are drawn with colours from the game's palette.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../sound/CityList.h"
#include "AppIcon.h"
#include "Palette.h"
#include "Scenes.h"
#include "Sprites.h"

namespace fs = std::filesystem;
using namespace gtart;

namespace {

struct City {
  std::string stem;
  std::vector<Rgba> sections;  // six colours
};

std::uint32_t Hash(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

std::vector<City> LoadCities(const fs::path& levelData) {
  const fs::path namesFile = levelData / "CityNamesForCDN.json";
  const std::vector<std::string> listed = gtcities::ReadList(namesFile, "CityNamesForCDN");
  const std::vector<std::string> colours = gtcities::ReadList(levelData / "SectionColors.json", "SectionColors");
  if (listed.empty()) std::printf("no city list in %s yet: drawing the built-in cities\n", namesFile.c_str());
  const std::vector<std::string>& stems = listed.empty() ? gtcities::FallbackStems() : listed;
  std::vector<City> cities;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < stems.size(); ++i) {
    if (stems[i].empty() || !seen.insert(stems[i]).second) continue;  // a repeated stem keeps its first colours
    City city{stems[i], {}};
    for (std::size_t s = 0; s < 6; ++s) {
      const std::size_t at = i * 6 + s;
      const Rgba fallback = Hex(palette::kSectionFallback[(Hash(stems[i]) + s) % 12]);
      Rgba colour = fallback;
      if (!listed.empty() && at < colours.size()) {
        colour = Hex(colours[at], fallback);
        if (Hex(colours[at], {-1, -1, -1, -1}).r < 0)
          std::fprintf(stderr, "warning: section colour \"%s\" of %s%zu is not a colour; using the palette\n",
                       colours[at].c_str(), stems[i].c_str(), s + 1);
      }
      city.sections.push_back(colour);
    }
    cities.push_back(std::move(city));
  }
  return cities;
}

// Removes PNG files of an earlier run that this run did not write (a city
// that left the list), limited to names the generator itself makes.
void Prune(const fs::path& dir, const std::set<std::string>& written, const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".png" || name.rfind(prefix, 0) != 0) continue;
    if (!written.count(name)) {
      std::printf("removing %s (no longer drawn)\n", entry.path().c_str());
      fs::remove(entry.path(), ec);
    }
  }
}

bool Save(const fs::path& file, const Canvas& c, bool alpha, int& failures, bool quickToRead = false) {
  std::string error;
  if (!WritePng(file.string(), c, alpha, error, quickToRead)) {
    std::fprintf(stderr, "glyphtrek-art: %s\n", error.c_str());
    ++failures;
    return false;
  }
  return true;
}

// Shrinks `src` into a cell of the review sheet by averaging the pixels
// that fall on each sheet pixel.
void Blit(Canvas& sheet, const Canvas& src, int cx, int cy, int cell) {
  const float scale = std::max(src.Width(), src.Height()) / static_cast<float>(cell);
  const int w = static_cast<int>(src.Width() / scale), h = static_cast<int>(src.Height() / scale);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgba acc{0, 0, 0, 0};
      int n = 0;
      const int y0 = static_cast<int>(y * scale), x0 = static_cast<int>(x * scale);
      const int y1 = std::max(y0 + 1, static_cast<int>((y + 1) * scale)), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * scale));
      for (int sy = y0; sy < y1 && sy < src.Height(); ++sy)
        for (int sx = x0; sx < x1 && sx < src.Width(); ++sx, ++n) {
          const Rgba p = src.At(sx, sy);
          acc = {acc.r + p.r * p.a, acc.g + p.g * p.a, acc.b + p.b * p.a, acc.a + p.a};
        }
      if (n == 0 || acc.a <= 0) continue;
      sheet.Plot(cx + (cell - w) / 2 + x, cy + (cell - h) / 2 + y, {acc.r / acc.a, acc.g / acc.a, acc.b / acc.a, acc.a / n});
    }
  }
}

// `src` made `factor` times smaller in each direction, each pixel the average
// of the block it covers (the section pictures' small copies, drawn on the
// map's tiles).
Canvas Shrunk(const Canvas& src, int factor) {
  Canvas out(src.Width() / factor, src.Height() / factor);
  const float n = static_cast<float>(factor * factor);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      Rgba acc{0, 0, 0, 0};
      for (int sy = y * factor; sy < (y + 1) * factor; ++sy)
        for (int sx = x * factor; sx < (x + 1) * factor; ++sx) {
          const Rgba p = src.At(sx, sy);
          acc = {acc.r + p.r, acc.g + p.g, acc.b + p.b, acc.a + p.a};
        }
      out.Plot(x, y, {acc.r / n, acc.g / n, acc.b / n, 1});
    }
  }
  return out;
}

// A review sheet: every sprite (or every section picture) side by side on a
// mid-tone background, to look the art over in one picture.
int WriteSheet(const fs::path& file, const std::vector<City>& cities, bool sections) {
  std::vector<Canvas> items;
  if (sections) {
    for (const City& city : cities)
      for (int s = 1; s <= 6; ++s)
        items.push_back(SectionPicture(city.stem, s, city.sections[static_cast<std::size_t>(s - 1)],
                                       gtcities::IsDark(city.stem + std::to_string(s))));
  } else {
    for (Sprite& s : InterfaceSprites()) items.push_back(std::move(s.image));
    for (const City& city : cities) items.push_back(CityStamp(city.stem, city.sections[0]).image);
  }
  const int cell = sections ? 90 : 100, columns = sections ? 12 : 12;
  const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  Canvas sheet(columns * cell, rows * (sections ? 160 : cell), Hex("7A8FA8"));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    Blit(sheet, items[i], col * cell, row * (sections ? 160 : cell), sections ? 160 : cell);
  }
  int failures = 0;
  Save(file, sheet, false, failures);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path assets = "assets";
  std::string only, sheet;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else {
      std::fprintf(stderr, "usage: glyphtrek-art [--assets DIR] [--only sprites|sections|icons] [--sheet FILE.png]\n");
      return 2;
    }
  }
  const fs::path sprites = assets / "Sprites", prefabs = assets / "Prefabs", icons = assets / "Icons";
  std::error_code ec;
  fs::create_directories(sprites, ec);
  if (!ec) fs::create_directories(prefabs, ec);
  if (!ec) fs::create_directories(icons, ec);
  if (ec) {
    std::fprintf(stderr, "glyphtrek-art: cannot create folders under %s: %s\n", assets.c_str(), ec.message().c_str());
    return 1;
  }
  const std::vector<City> cities = LoadCities(assets / "LevelData");
  if (!sheet.empty()) return WriteSheet(sheet, cities, only == "sections") == 0 ? 0 : 1;
  int failures = 0;
  if (only.empty() || only == "sprites") {
    for (const Sprite& s : InterfaceSprites()) Save(sprites / (s.name + ".png"), s.image, true, failures);
    std::set<std::string> stamps = {"stamp_comingsoon.png"};
    for (const City& city : cities) {
      const Sprite stamp = CityStamp(city.stem, city.sections[0]);
      if (Save(sprites / (stamp.name + ".png"), stamp.image, true, failures)) stamps.insert(stamp.name + ".png");
    }
    Prune(sprites, stamps, "stamp_");
  }
  if (only.empty() || only == "icons") {
    for (int size : kAppIconSizes)
      Save(icons / (std::string(kAppIconName) + "-" + std::to_string(size) + ".png"), AppIcon(size), true, failures);
    const fs::path svg = icons / (std::string(kAppIconName) + ".svg");
    FILE* out = std::fopen(svg.c_str(), "wb");
    const std::string text = AppIconSvg();
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      std::fprintf(stderr, "glyphtrek-art: cannot write %s\n", svg.c_str());
      ++failures;
    }
    if (out && std::fclose(out) != 0) ++failures;
  }
  if (only.empty() || only == "sections") {
    // Each picture also gets a copy a third of its size in Prefabs/Thumbs,
    // which the renderer draws wherever the picture is shown that small (the
    // map's section tiles), instead of reading and shrinking the full one.
    const fs::path thumbs = prefabs / "Thumbs";
    fs::create_directories(thumbs, ec);
    std::set<std::string> written;
    for (const City& city : cities) {
      for (int s = 1; s <= 6; ++s) {
        const std::string name = city.stem + std::to_string(s);
        const Canvas pic = SectionPicture(city.stem, s, city.sections[static_cast<std::size_t>(s - 1)], gtcities::IsDark(name));
        if (Save(prefabs / (name + ".png"), pic, false, failures) &&
            Save(thumbs / (name + ".png"), Shrunk(pic, 3), false, failures, true)) {
          written.insert(name + ".png");
        }
      }
    }
    Prune(prefabs, written, "");
    Prune(thumbs, written, "");
    std::printf("%zu section pictures for %zu cities\n", written.size(), cities.size());
  }
  return failures == 0 ? 0 : 1;
}
