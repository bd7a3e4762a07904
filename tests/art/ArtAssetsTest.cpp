// The committed pictures: every sprite exists and decodes, every section of
// every city has its picture, dark sections are drawn by night, and each
// city's skyline is its own.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"

namespace {

namespace fs = std::filesystem;

// Pixels lie row after row without padding, so pixel (x, y) starts at byte (y * w + x) * 4. A
// picture that failed to load keeps w and h at 0 and rgba empty. Neither accessor checks its
// range, so callers must stay inside w and h.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel
  // The weights add up to 1, so the result runs from 0 (black) to 1 (white). Alpha plays no part:
  // a clear pixel counts with whatever colour it stores.
  float Luma(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
  }
  int Alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; }
};

// Decodes a PNG with the same library the game uses; empty when it fails.
Picture Load(const std::string& resourcePath) {
  Picture pic;
  const auto file = engine::Resources::Find(resourcePath);
  if (!file) return pic;
  SDL_Surface* raw = IMG_Load(file->string().c_str());
  if (!raw) return pic;
  // Converting first lets everything after rely on four bytes a pixel, whatever format the PNG was
  // stored in.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
  SDL_FreeSurface(raw);
  if (!s) return pic;
  pic.w = s->w;
  pic.h = s->h;
  pic.rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
  // Copied row by row because a surface's pitch may be wider than w * 4, while Picture has no gap
  // between rows.
  for (int y = 0; y < s->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, s->w * 4, &pic.rgba[static_cast<std::size_t>(y) * s->w * 4]);
  SDL_FreeSurface(s);
  return pic;
}

// A missing file, broken JSON or an absent key all give an empty list: with exceptions turned off,
// a failed parse yields a value that is not an object. Entries that are not strings are skipped.
std::vector<std::string> ReadList(const std::string& file, const std::string& key) {
  std::vector<std::string> out;
  std::ifstream in(engine::Resources::Root() / "LevelData" / file);
  if (!in) return out;
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains(key)) return out;
  for (const auto& v : doc[key])
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// The cities to check: those of the level data, or, before the level data
// lists any, those whose pictures are in the assets.
std::vector<std::string> Cities() {
  std::vector<std::string> stems;
  std::set<std::string> seen;
  // The set drops repeated names while the vector keeps the order of the list.
  for (const std::string& s : ReadList("CityNamesForCDN.json", "CityNamesForCDN"))
    if (seen.insert(s).second) stems.push_back(s);
  if (!stems.empty()) return stems;
  // A city is recognised by the picture of its first section: "rome1" gives "rome". Directory
  // order is unspecified, hence the sort below.
  for (const auto& e : fs::directory_iterator(engine::Resources::Root() / "Prefabs")) {
    std::string name = e.path().stem().string();
    if (name.size() > 1 && name.back() == '1') {
      name.pop_back();
      stems.push_back(name);
    }
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

// Searched as plain text for a stem followed by its section number, so "rome6" marks the sixth
// section of rome. Entries must be spelled exactly like the picture names.
const std::string kDarkList =
    "london5,rome6,cape5,toronto2,moscow1,barcelona4,copenhagen2,bali2,prague4,prague3,antalya1,copenhagen3,"
    "copenhagen5,madrid5,sanfrancisco5,hanoi2,copenhagen1,dubrovnik6,istanbul2,istanbul3,buenos5,stockholm5,vienna2,"
    "vienna4,isfahan5,mexicocity3,tokyo2,agra6,havana3,stockholm1,havana5,newyork3,washington1";

class ArtAssets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG); }
  static void TearDownTestSuite() { IMG_Quit(); }
};

TEST_F(ArtAssets, EverySpriteDecodesAndIsNeitherBlankNorSolid) {
  const char* const names[] = {
      "cell", "cell_highlight", "letter_button", "wheel_plate", "coin", "coin_small", "coin_big", "coin_rays",
      "hint_random", "hint_multi", "hint_pickup", "lock", "badge_red", "button_green", "button_blue", "button_orange",
      "button_red", "button_white", "button_round", "panel", "panel_header", "star", "bar_back", "bar_fill",
      "icon_settings", "icon_back", "icon_close", "icon_shuffle", "icon_wordbag", "icon_dictionary", "icon_next",
      "icon_plus", "icon_music", "icon_sound", "icon_notification", "icon_noads", "pointer", "sparkle", "world",
      "building1", "building2", "building3", "building4", "building5", "building6", "building7", "building8", "plane",
      "plane_route", "passport_cover", "passport_page", "passport_page_left", "stamp_comingsoon", "giftbox",
      "giftbox_lid", "coinpack1", "coinpack2", "coinpack3", "coinpack4", "coinpack5", "coinpack6", "bundle_starter",
      "bundle_daily", "bundle_weekly", "bundle_super", "noads"};
  for (const char* name : names) {
    const Picture p = Load(std::string("Sprites/") + name);
    ASSERT_GT(p.w, 0) << "Sprites/" << name << " is missing or does not decode";
    int visible = 0, clear = 0;  // rays and bar backs are see-through by design
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        // Pixels with alpha from 1 to 60 count as neither visible nor clear. A 100 x 100 sprite
        // needs more than 200 visible pixels and at least one fully clear one.
        if (p.Alpha(x, y) > 60) ++visible;
        if (p.Alpha(x, y) == 0) ++clear;
      }
    EXPECT_GT(visible, p.w * p.h / 50) << name << " is almost empty";
    EXPECT_GT(clear, 0) << name << " has no transparent edge";
  }
}

TEST_F(ArtAssets, EverySectionOfEveryCityHasAPictureAndAStamp) {
  const std::vector<std::string> cities = Cities();
  ASSERT_FALSE(cities.empty());
  for (const std::string& stem : cities) {
    EXPECT_TRUE(engine::Resources::Exists("Sprites/stamp_" + stem)) << stem;
    for (int s = 1; s <= 6; ++s) {
      const std::string name = "Prefabs/" + stem + std::to_string(s);
      const Picture p = Load(name);
      // Fatal on purpose: the comparison with the small copy indexes the pixels by these sizes
      // without checking them.
      ASSERT_EQ(p.w, 540) << name;
      ASSERT_EQ(p.h, 960) << name;
      // Find can be dereferenced here because Load has already found and decoded the same name.
      EXPECT_LT(fs::file_size(*engine::Resources::Find(name)), 100u * 1024) << name << " is too large to ship";
      // Its small copy (the map's tiles) is the same picture a third of its
      // size: each pixel the average of the 3 x 3 it stands for.
      const std::string smallName = "Prefabs/Thumbs/" + stem + std::to_string(s);
      const Picture small = Load(smallName);
      ASSERT_EQ(small.w, 180) << smallName;
      ASSERT_EQ(small.h, 320) << smallName;
      int worst = 0;
      // Every fifth pixel each way is enough of a sample: 36 x 64 pixels of each small picture.
      for (int y = 0; y < small.h; y += 5) {
        for (int x = 0; x < small.w; x += 5) {
          for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (int dy = 0; dy < 3; ++dy)
              for (int dx = 0; dx < 3; ++dx) sum += p.rgba[(static_cast<std::size_t>(3 * y + dy) * p.w + 3 * x + dx) * 4 + c];
            const int got = small.rgba[(static_cast<std::size_t>(y) * small.w + x) * 4 + c];
            // Adding 4 before dividing by 9 rounds to the nearest value: a sum of 1255 gives 139,
            // 1256 gives 140.
            worst = std::max(worst, std::abs(got - (sum + 4) / 9));
          }
        }
      }
      EXPECT_LE(worst, 2) << smallName << " is not made from " << name << " (run scripts/build-art)";
    }
  }
}

// Averages every second pixel of every second row between two fractions of the height. For a
// picture that did not load, n stays 0 and the result is NaN, which fails both the dark and the
// day comparison.
float MeanLuma(const Picture& p, float fromY, float toY) {
  double sum = 0;
  int n = 0;
  for (int y = static_cast<int>(fromY * p.h); y < static_cast<int>(toY * p.h); y += 2)
    for (int x = 0; x < p.w; x += 2, ++n) sum += p.Luma(x, y);
  return static_cast<float>(sum / n);
}

TEST_F(ArtAssets, DarkSectionsAreNightScenes) {
  int checked = 0;
  for (const std::string& stem : Cities()) {
    for (int s = 1; s <= 6; ++s) {
      const std::string name = stem + std::to_string(s);
      const float sky = MeanLuma(Load("Prefabs/" + name), 0.0f, 0.4f);
      // The limits leave a gap: a sky between 0.25 and 0.4 passes as neither night nor day.
      if (kDarkList.find(name) != std::string::npos) {
        EXPECT_LT(sky, 0.25f) << name << " should be dark";
        ++checked;
      } else {
        EXPECT_GT(sky, 0.4f) << name << " should be a day scene";
      }
    }
  }
  // Without this count the test could pass with no night scene ever checked.
  EXPECT_GT(checked, 0) << "no city of the dark list has pictures";
}

// The skyline as a mask: pixels of the city band clearly darker than the sky
// just above the tallest building, sampled on a coarse grid.
std::vector<bool> SkylineMask(const Picture& p) {
  std::vector<bool> mask;
  // For a picture 960 high the band runs from row 240 up to 624. Steps of 4 give 96 rows of 135
  // samples, 12960 in all.
  const int y0 = static_cast<int>(p.h * 0.25f), y1 = static_cast<int>(p.h * 0.65f);
  for (int y = y0; y < y1; y += 4) {
    // Holds one row of a section picture, so the picture may be at most 540 wide.
    float row[540];
    for (int x = 0; x < p.w; ++x) row[x] = p.Luma(x, y);
    // A copy, because nth_element reorders its input and row must stay in column order for the
    // mask.
    std::vector<float> sorted(row, row + p.w);
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 9 / 10, sorted.end());
    // For 540 pixels this is index 486, the darkest value of the brightest tenth. Taking it per
    // row lets the sky change shade with height; with a sky of 0.70, pixels below 0.64 are marked.
    const float sky = sorted[sorted.size() * 9 / 10];  // the brightest tenth is sky
    for (int x = 0; x < p.w; x += 4) mask.push_back(row[x] < sky - 0.06f);
  }
  return mask;
}

TEST_F(ArtAssets, EachCityHasItsOwnSkyline) {
  const std::vector<std::string> cities = Cities();
  std::map<std::string, std::vector<bool>> masks;
  for (const std::string& stem : cities) masks[stem] = SkylineMask(Load("Prefabs/" + stem + "1"));
  for (std::size_t a = 0; a < cities.size(); ++a) {
    for (std::size_t b = a + 1; b < cities.size(); ++b) {
      const auto& ma = masks[cities[a]];
      const auto& mb = masks[cities[b]];
      // The masks are compared entry by entry, so they must be equally long.
      ASSERT_EQ(ma.size(), mb.size());
      std::size_t differ = 0;
      for (std::size_t i = 0; i < ma.size(); ++i) differ += ma[i] != mb[i];
      // With 12960 entries, more than 259 must differ. Two pictures that both failed to load have
      // empty masks and fail here too, as 0 is not greater than 0.
      EXPECT_GT(differ, ma.size() / 50) << cities[a] << " and " << cities[b] << " look alike";
    }
  }
}

}  // namespace
