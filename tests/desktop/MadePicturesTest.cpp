// The renderer draws unrotated boxes, shadows and sprites by copying
// pictures it makes once. These tests hold the copies to the shapes they
// stand for, pixel by pixel, and check that the made pictures do not pile up
// while a box changes size every frame.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/desktop/Offscreen.h"
#include "platform/desktop/ShapeRaster.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/UI.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

class MadePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    engine::Engine::Get().Reset();
    auto scene = std::make_unique<engine::Scene>("Test");
    canvas_ = &scene->CreateRoot("Canvas");
    canvas_->rect().anchorMin = {0, 0};
    canvas_->rect().anchorMax = {1, 1};
    canvas_->rect().sizeDelta = {0, 0};
    auto& bg = canvas_->AddComponent<engine::Image>();
    bg.color = Color(0, 0, 1);
    engine::Engine::Get().SetScene(std::move(scene));
  }
  void TearDown() override { engine::Engine::Get().Reset(); }

  // A child placed by its top-left pixel (y down) on the 540 x 960 canvas.
  engine::Image& Box(const char* name, int left, int top, int w, int h, Color c) {
    GameObject& o = canvas_->CreateChild(name);
    o.rect().anchorMin = o.rect().anchorMax = {0, 0};
    o.rect().pivot = {0, 0};
    o.rect().anchoredPosition = {static_cast<float>(left), static_cast<float>(960 - top - h)};
    o.rect().sizeDelta = {static_cast<float>(w), static_cast<float>(h)};
    auto& img = o.AddComponent<engine::Image>();
    img.color = c;
    return img;
  }
  void Render(float scale = 1) {
    std::string error;
    ASSERT_TRUE(out_.Render(engine::Engine::Get().scene(), {540, 960}, scale, error)) << error;
  }
  SDL_Color At(int x, int y) const { return out_.PixelAt(x, y); }

  // Largest difference between the drawing and `expected(x, y)` (a blue
  // pixel blended with colour `c` at the returned coverage) over a region.
  int WorstDifference(int x0, int y0, int x1, int y1, SDL_Color c, float alpha,
                      const desktop::BoxGeometry& shape) const {
    int worst = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const float a = alpha * shape.Coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const int er = static_cast<int>(std::lround(c.r * a));
        const int eg = static_cast<int>(std::lround(c.g * a));
        const int eb = static_cast<int>(std::lround(c.b * a + 255 * (1 - a)));
        const SDL_Color got = At(x, y);
        worst = std::max({worst, std::abs(got.r - er), std::abs(got.g - eg), std::abs(got.b - eb)});
      }
    }
    return worst;
  }

  GameObject* canvas_ = nullptr;
  desktop::OffscreenCanvas out_{nullptr};
};

TEST_F(MadePicturesTest, LargeAndSmallRoundedBoxesFollowTheirOutline) {
  // A large box is drawn in nine pieces, a small one as one picture, a
  // circle as one picture: all must match the anti-aliased outline.
  auto& big = Box("Big", 40, 100, 400, 260, Color(1, 0, 0));
  big.shape = engine::Image::Shape::RoundedRect;
  big.cornerRadius = 36;
  auto& small = Box("Small", 60, 500, 90, 70, Color(0, 1, 0));
  small.shape = engine::Image::Shape::RoundedRect;
  small.cornerRadius = 20;
  auto& round = Box("Round", 300, 500, 120, 120, Color(1, 1, 0));
  round.shape = engine::Image::Shape::Circle;
  Render();
  using desktop::BoxShape;
  EXPECT_LE(WorstDifference(30, 90, 450, 370, {255, 0, 0, 255}, 1,
                            {40, 100, 400, 260, BoxShape::RoundedRect, 36, 1}), 3);
  EXPECT_LE(WorstDifference(50, 490, 160, 580, {0, 255, 0, 255}, 1,
                            {60, 500, 90, 70, BoxShape::RoundedRect, 20, 1}), 3);
  EXPECT_LE(WorstDifference(290, 490, 430, 630, {255, 255, 0, 255}, 1,
                            {300, 500, 120, 120, BoxShape::Ellipse, 0, 1}), 3);
}

TEST_F(MadePicturesTest, SoftShadowFadesBelowTheBoxAndItsBodyCoversIt) {
  // A box with a 12-pixel shadow and a body of alpha 1/255: what shows is the
  // shadow, black at 0.3 over the shadow's own rounded outline.
  auto& faint = Box("Faint", 40, 100, 300, 200, Color(1, 1, 1, 0.002f));
  faint.shape = engine::Image::Shape::RoundedRect;
  faint.cornerRadius = 24;
  faint.shadow = 12;
  // The same over an opaque body: the shadow shows only around it.
  auto& solid = Box("Solid", 40, 500, 300, 200, Color(1, 1, 1));
  solid.shape = engine::Image::Shape::RoundedRect;
  solid.cornerRadius = 24;
  solid.shadow = 12;
  Render();
  // Shadow box: 6 wider each side, 12 lower; radius 24 + 6; feather 12.
  const desktop::BoxGeometry shadow{34, 100, 312, 212, desktop::BoxShape::RoundedRect, 30, 12};
  EXPECT_LE(WorstDifference(20, 90, 360, 330, {0, 0, 0, 255}, 0.3f, shadow), 4);
  // Below the solid box: darker just under its edge, plain blue further down.
  EXPECT_LT(At(190, 705).b, 215);
  EXPECT_EQ(At(190, 740).b, 255);
  EXPECT_EQ(At(190, 600).r, 255);  // the body itself, not darkened
  EXPECT_EQ(At(190, 600).b, 255);
}

TEST_F(MadePicturesTest, SpritesAreResampledAndCutToTheirShape) {
  const auto dir = std::filesystem::temp_directory_path() / ("gt_made_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sprites");
  // Left half red, right half green, 64 x 64.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Rect half{0, 0, 32, 64};
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  SDL_FillRect(s, &half, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir / "Sprites" / "halves.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  const auto oldRoot = engine::Resources::Root();
  engine::Resources::SetRoot(dir);

  Box("Shrunk", 40, 40, 20, 20, Color(1, 1, 1)).sprite = "Sprites/halves";
  auto& grown = Box("Grown", 100, 40, 200, 100, Color(1, 1, 1));
  grown.sprite = "Sprites/halves";
  auto& tinted = Box("Tinted", 100, 200, 64, 64, Color(0.5f, 0.5f, 0.5f));
  tinted.sprite = "Sprites/halves";
  auto& disc = Box("Disc", 300, 200, 100, 100, Color(1, 1, 1));
  disc.sprite = "Sprites/halves";
  disc.shape = engine::Image::Shape::Circle;
  auto& bar = Box("Bar", 100, 400, 200, 40, Color(1, 1, 1));
  bar.sprite = "Sprites/halves";
  bar.filled = true;
  bar.fillAmount = 0.25f;
  Render();
  auto rgb = [&](int x, int y) {
    const SDL_Color c = At(x, y);
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  };
  EXPECT_EQ(rgb(44, 50), "255,0,0");
  EXPECT_EQ(rgb(56, 50), "0,255,0");
  EXPECT_EQ(rgb(150, 90), "255,0,0");
  EXPECT_EQ(rgb(250, 90), "0,255,0");
  const SDL_Color mid = At(200, 90);  // the seam, blended when growing
  EXPECT_GT(mid.r, 40);
  EXPECT_GT(mid.g, 40);
  EXPECT_EQ(rgb(110, 230), "128,0,0");  // the tint is baked in
  EXPECT_EQ(rgb(160, 230), "0,128,0");
  EXPECT_EQ(rgb(330, 250), "255,0,0");
  EXPECT_EQ(rgb(303, 203), "0,0,255");  // outside the circle
  EXPECT_EQ(rgb(120, 420), "255,0,0");  // the filled quarter
  EXPECT_EQ(rgb(160, 420), "0,0,255");

  engine::Resources::SetRoot(oldRoot);
  std::filesystem::remove_all(dir);
}

TEST_F(MadePicturesTest, ASpriteCastsTheShadowOfItsOwnOutline) {
  const auto dir = std::filesystem::temp_directory_path() / ("gt_disc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sprites");
  // A white disc on a transparent square, 64 x 64.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  const desktop::BoxGeometry disc{0, 0, 64, 64, desktop::BoxShape::Ellipse, 0, 1};
  for (int y = 0; y < 64; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < 64; ++x) {
      const auto a = static_cast<Uint32>(std::lround(255 * disc.Coverage(x + 0.5f, y + 0.5f)));
      row[x] = (a << 24) | 0xFFFFFFu;
    }
  }
  ASSERT_EQ(IMG_SavePNG(s, (dir / "Sprites" / "disc.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  const auto oldRoot = engine::Resources::Root();
  engine::Resources::SetRoot(dir);
  auto& button = Box("Button", 100, 100, 100, 100, Color(1, 1, 1));
  button.sprite = "Sprites/disc";
  button.shadow = 8;
  Render();
  EXPECT_EQ(At(104, 196).b, 255);  // the box's corner: no square shadow there
  EXPECT_EQ(At(104, 196).r, 0);
  EXPECT_LT(At(150, 203).b, 235);  // under the disc's bottom: shadow
  EXPECT_EQ(At(150, 150).r, 255);  // the disc itself
  EXPECT_EQ(At(150, 240).b, 255);  // far below: nothing
  engine::Resources::SetRoot(oldRoot);
  std::filesystem::remove_all(dir);
}

TEST_F(MadePicturesTest, AFullScreenCoverHidesOnlyWhatLiesUnderIt) {
  Box("Under", 40, 40, 100, 100, Color(1, 1, 0));
  Box("Cover", 0, 0, 540, 960, Color(1, 0, 0));
  Box("Over", 200, 40, 100, 100, Color(0, 1, 0));
  // A full-screen fill inside a mask that shows only part of it is no cover.
  auto& holder = canvas_->CreateChild("Holder");
  holder.rect().anchorMin = holder.rect().anchorMax = {0, 0};
  holder.rect().pivot = {0, 0};
  holder.rect().anchoredPosition = {0, 0};
  holder.rect().sizeDelta = {540, 100};
  holder.AddComponent<engine::RectMask>();
  auto& inner = holder.CreateChild("Inner");
  inner.rect().anchorMin = inner.rect().anchorMax = {0, 0};
  inner.rect().pivot = {0, 0};
  inner.rect().sizeDelta = {540, 960};
  inner.AddComponent<engine::Image>().color = Color(1, 1, 1);
  Render();
  EXPECT_EQ(At(90, 90).g, 0);  // under the cover
  EXPECT_EQ(At(90, 90).r, 255);
  EXPECT_EQ(At(250, 90).g, 255);  // over it
  EXPECT_EQ(At(250, 90).r, 0);
  EXPECT_EQ(At(250, 900).b, 255);  // the masked fill shows in its mask
  EXPECT_EQ(At(250, 500).b, 0);    // and the cover beyond it
}

TEST_F(MadePicturesTest, AMovingSpriteIsMadeAtItsSizeOnlyOnceItHoldsStill) {
  const auto dir = std::filesystem::temp_directory_path() / ("gt_still_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sprites");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir / "Sprites" / "red.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  const auto oldRoot = engine::Resources::Root();
  engine::Resources::SetRoot(dir);
  auto& sprite = Box("Sprite", 100, 100, 30, 30, Color(1, 1, 1));
  sprite.sprite = "Sprites/red";

  out_.SetStillFrames(false);  // as in the window
  for (int frame = 0; frame < 20; ++frame) {  // growing: drawn scaled, nothing made
    sprite.gameObject().rect().sizeDelta = {30.0f + static_cast<float>(frame), 30};
    Render();
    EXPECT_EQ(out_.cachedPictures(), 0u) << frame;
    EXPECT_EQ(At(110, 110).r, 255);  // and still drawn
  }
  Render();  // the same size two frames running: made now
  EXPECT_EQ(out_.cachedPictures(), 1u);
  EXPECT_EQ(At(110, 110).r, 255);

  desktop::OffscreenCanvas shot{nullptr};  // a screenshot makes it at once
  std::string error;
  sprite.gameObject().rect().sizeDelta = {77, 30};
  ASSERT_TRUE(shot.Render(engine::Engine::Get().scene(), {540, 960}, 1, error)) << error;
  EXPECT_EQ(shot.cachedPictures(), 1u);
  engine::Resources::SetRoot(oldRoot);
  std::filesystem::remove_all(dir);
}

TEST_F(MadePicturesTest, ABoxGrowingEveryFrameDoesNotPileUpPictures) {
  auto& panel = Box("Panel", 40, 100, 100, 100, Color(1, 1, 1));
  panel.shape = engine::Image::Shape::Circle;
  panel.shadow = 8;
  std::size_t most = 0;
  for (int frame = 0; frame < 400; ++frame) {
    panel.gameObject().rect().sizeDelta = {100.0f + static_cast<float>(frame), 100.0f + static_cast<float>(frame)};
    Render();
    most = std::max(most, out_.cachedPictures());
  }
  EXPECT_LT(most, 300u);  // old sizes are let go
  for (int frame = 0; frame < 150; ++frame) Render();
  EXPECT_LE(out_.cachedPictures(), 4u);  // the last size's body and shadow
}

// A large shadowed box that grows slowly (each size held for two frames, so
// each is made, as in a running window) keeps only a bounded amount of made
// pictures, not every size of the last second and a half.
TEST_F(MadePicturesTest, ASlowlyGrowingLargeBoxKeepsABoundedAmountOfMadePictures) {
  out_.SetStillFrames(false);
  auto& panel = Box("Panel", 40, 100, 300, 300, Color(1, 1, 1));
  panel.shape = engine::Image::Shape::Circle;
  panel.shadow = 8;
  std::size_t most = 0;
  for (int frame = 0; frame < 180; ++frame) {
    const float size = 300.0f + static_cast<float>(frame / 2);
    panel.gameObject().rect().sizeDelta = {size, size};
    Render();
    most = std::max(most, out_.madePixels());
  }
  EXPECT_LE(most, 5u << 20) << "pixels of made pictures held at once";
}

}  // namespace

namespace {

// A long list of pictures in a scrolled view (the world map's section
// tiles): only the pictures in view are read, a picture drawn small is drawn
// from its small copy, and once the list is gone its pictures are given back.
TEST_F(MadePicturesTest, AListReadsOnlyThePicturesInViewAndGivesThemBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("gt_list_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Prefabs" / "Thumbs");
  auto save = [](const std::filesystem::path& file, int size, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
  };
  constexpr int kTiles = 60;
  for (int i = 0; i < kTiles; ++i) {
    const std::string name = "pic" + std::to_string(i) + ".png";
    save(dir / "Prefabs" / name, 64, 255, 0, 0);             // the picture: red
    save(dir / "Prefabs" / "Thumbs" / name, 24, 0, 255, 0);  // its small copy: green
  }
  const auto oldRoot = engine::Resources::Root();
  engine::Resources::SetRoot(dir);

  // The view: the top 300 pixels, masked; the tiles 100 pixels apart, so
  // three show and the rest lie below the view and the canvas.
  GameObject& view = canvas_->CreateChild("View");
  view.rect().anchorMin = view.rect().anchorMax = {0, 0};
  view.rect().pivot = {0, 0};
  view.rect().anchoredPosition = {0, 660};
  view.rect().sizeDelta = {540, 300};
  view.AddComponent<engine::RectMask>();
  for (int i = 0; i < kTiles; ++i) {
    GameObject& tile = view.CreateChild("Tile" + std::to_string(i));
    tile.rect().anchorMin = tile.rect().anchorMax = {0, 1};
    tile.rect().pivot = {0, 1};
    tile.rect().anchoredPosition = {20, static_cast<float>(-20 - 100 * i)};
    tile.rect().sizeDelta = {20, 20};
    tile.AddComponent<engine::Image>().sprite = "Prefabs/pic" + std::to_string(i);
  }
  // The same picture drawn larger than its small copy: the picture itself.
  Box("Large", 300, 600, 64, 64, Color(1, 1, 1)).sprite = "Prefabs/pic59";

  Render();
  EXPECT_EQ(At(30, 30).g, 255) << "a small tile is drawn from its small copy";
  EXPECT_EQ(At(30, 30).r, 0);
  EXPECT_EQ(At(330, 630).r, 255) << "a large one from the picture";
  EXPECT_LE(out_.heldPictures(), 5u) << "three tiles in view, one large picture and its copy, not " << kTiles;
  EXPECT_FALSE(out_.holdsPicture("Prefabs/pic0")) << "the picture of a small tile is never read";
  EXPECT_FALSE(out_.holdsPicture("Prefabs/Thumbs/pic30")) << "a tile far out of view is not read";

  // The list and the picture leave the screen: what they held is given back.
  view.SetActive(false);
  canvas_->Find("Large")->SetActive(false);
  for (int i = 0; i < 400; ++i) Render();
  EXPECT_EQ(out_.heldPictures(), 0u);

  engine::Resources::SetRoot(oldRoot);
  std::filesystem::remove_all(dir);
}

TEST_F(MadePicturesTest, APictureSlidingInFromTheSideIsReadBeforeItShowsAndOnlyOnceWhileParked) {
  const auto dir = std::filesystem::temp_directory_path() / ("gt_side_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sprites");
  for (const char* name : {"near", "far"}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir / "Sprites" / (std::string(name) + ".png")).string().c_str()), 0);
    SDL_FreeSurface(s);
  }
  const auto oldRoot = engine::Resources::Root();
  engine::Resources::SetRoot(dir);
  out_.SetStillFrames(false);  // frames of a running window

  // A book waiting just right of the screen, and a picture two screens away.
  engine::Image& near = Box("Near", 540 + 100, 400, 64, 64, Color(1, 1, 1));
  near.sprite = "Sprites/near";
  Box("Far", 3 * 540, 400, 64, 64, Color(1, 1, 1)).sprite = "Sprites/far";
  Render();
  EXPECT_TRUE(out_.holdsPicture("Sprites/near")) << "read while it waits beside the screen";
  EXPECT_FALSE(out_.holdsPicture("Sprites/far"));

  // Parked there for good: given back like any picture not drawn, and not
  // read again and again.
  for (int i = 0; i < 400; ++i) Render();
  EXPECT_FALSE(out_.holdsPicture("Sprites/near"));

  // It slides in and is drawn; parked beside the screen again, it is read
  // ahead at most once more and let go.
  near.gameObject().rect().anchoredPosition.x = 100;
  Render();
  EXPECT_EQ(At(130, 430).r, 255);
  EXPECT_EQ(At(130, 430).b, 0);
  near.gameObject().rect().anchoredPosition.x = 540 + 100;
  for (int i = 0; i < 800; ++i) Render();
  EXPECT_FALSE(out_.holdsPicture("Sprites/near"));
  near.gameObject().SetActive(false);
  canvas_->Find("Far")->SetActive(false);

  engine::Resources::SetRoot(oldRoot);
  std::filesystem::remove_all(dir);
}

}  // namespace
