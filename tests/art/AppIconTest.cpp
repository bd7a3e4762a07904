// The application icon the desktop shows: drawn at every size of the icon
// theme, each picture exactly that size, a rounded tile (clear corners, a
// solid middle), and an SVG beside them that shows the same drawing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/engine/Resources.h"
#include "platform/sdk/AppIdentity.h"

namespace {

int AlphaAt(SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return p[3];  // ABGR8888 keeps the bytes R, G, B, A
}

TEST(AppIcon, EverySizeOfTheIconThemeIsARoundedTileOfThatSize) {
  IMG_Init(IMG_INIT_PNG);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    SCOPED_TRACE(size);
    const auto file = engine::Resources::Find("Icons/" + std::string(sdk::kIconName) + "-" + std::to_string(size));
    ASSERT_TRUE(file.has_value());
    SDL_Surface* raw = IMG_Load(file->c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, size);
    EXPECT_EQ(s->h, size);
    EXPECT_EQ(AlphaAt(s, 0, 0), 0);
    EXPECT_EQ(AlphaAt(s, size - 1, size - 1), 0);
    EXPECT_EQ(AlphaAt(s, size / 2, size / 2), 255);
    EXPECT_EQ(AlphaAt(s, size / 2, size / 10), 255);  // the tile reaches near its edges
    SDL_FreeSurface(s);
  }
  IMG_Quit();
}

// SDL_image draws SVG too: the scalable icon drawn at 128 pixels looks like
// the 128-pixel picture, pixel by pixel within the difference of two
// anti-aliasing rasterisers.
TEST(AppIcon, TheScalableIconShowsTheSameDrawing) {
  const std::string stem = "Icons/" + std::string(sdk::kIconName);
  const auto svg = engine::Resources::Find(stem + ".svg");
  const auto png = engine::Resources::Find(stem + "-128");
  ASSERT_TRUE(svg && png);
  SDL_RWops* source = SDL_RWFromFile(svg->c_str(), "rb");
  ASSERT_NE(source, nullptr);
  SDL_Surface* drawn = IMG_LoadSizedSVG_RW(source, 128, 128);
  SDL_RWclose(source);
  ASSERT_NE(drawn, nullptr) << IMG_GetError();
  SDL_Surface* a = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(drawn);
  SDL_Surface* raw = IMG_Load(png->c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* b = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->w, 128);
  ASSERT_EQ(a->h, 128);
  long long total = 0;
  int far = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const auto* p = static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch + x * 4;
      const auto* q = static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch + x * 4;
      // Colours weighed by their cover: a clear pixel's colour is no colour.
      int d = std::abs(int(p[3]) - int(q[3]));
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) * p[3] - int(q[c]) * q[3]) / 255);
      total += d;
      if (d > 96) ++far;
    }
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  EXPECT_LT(total / (128.0 * 128.0), 6.0) << "mean difference per pixel";
  EXPECT_LT(far, 128 * 128 / 100) << "pixels that differ outright";
}

}  // namespace
