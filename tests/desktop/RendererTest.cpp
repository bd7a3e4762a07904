// The renderer draws a small known scene on the software renderer (no
// display, no video subsystem) and the pixels show the objects.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/desktop/Offscreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Resources.h"
#include "platform/engine/UI.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Places a child by the pixel position of its centre (y down, as in the PNG)
// on the 540 x 960 canvas.
GameObject& Child(GameObject& parent, const char* name, Vec2 pixelCentre, Vec2 size) {
  GameObject& o = parent.CreateChild(name);
  o.rect().anchorMin = o.rect().anchorMax = {0, 0};
  o.rect().anchoredPosition = {pixelCentre.x, 960 - pixelCentre.y};
  o.rect().sizeDelta = size;
  return o;
}

// A child centred on its parent.
GameObject& Centred(GameObject& parent, const char* name, Vec2 size) {
  GameObject& o = parent.CreateChild(name);
  o.rect().sizeDelta = size;
  return o;
}

engine::Image& Fill(GameObject& o, Color c) {
  auto& img = o.AddComponent<engine::Image>();
  img.color = c;
  return img;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    engine::Engine::Get().Reset();
    auto scene = std::make_unique<engine::Scene>("Test");
    canvas_ = &scene->CreateRoot("Canvas");
    canvas_->rect().anchorMin = {0, 0};
    canvas_->rect().anchorMax = {1, 1};
    canvas_->rect().sizeDelta = {0, 0};
    Fill(*canvas_, Color(0, 0, 1));  // blue background
    engine::Engine::Get().SetScene(std::move(scene));
    std::string error;
    ASSERT_TRUE(fonts_.Load(error)) << error;
  }
  void TearDown() override { engine::Engine::Get().Reset(); }

  void Render() {
    std::string error;
    ASSERT_TRUE(canvasOut_.Render(engine::Engine::Get().scene(), {540, 960}, 1.0f, error)) << error;
  }
  // r, g, b of a pixel as "r,g,b".
  std::string At(int x, int y) const {
    const SDL_Color c = canvasOut_.PixelAt(x, y);
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
  }
  // Blending rounds a little differently from renderer to renderer.
  bool Near(int x, int y, int r, int g, int b) const {
    const SDL_Color c = canvasOut_.PixelAt(x, y);
    return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
  }
  int Brightness(int x, int y) const {
    const SDL_Color c = canvasOut_.PixelAt(x, y);
    return c.r + c.g;
  }

  GameObject* canvas_ = nullptr;
  desktop::FontLibrary fonts_;
  desktop::OffscreenCanvas canvasOut_{&fonts_};
};

const std::string kBlue = "0,0,255";

TEST_F(RendererTest, DrawsShapesWhereTheTreeSaysWithoutADisplay) {
  Fill(Child(*canvas_, "Red", {100, 100}, {100, 100}), Color(1, 0, 0));
  auto& circle = Fill(Child(*canvas_, "Circle", {300, 100}, {100, 100}), Color(0, 1, 0));
  circle.shape = engine::Image::Shape::Circle;
  auto& hidden = Child(*canvas_, "Hidden", {300, 300}, {100, 100});
  Fill(hidden, Color(1, 1, 0));
  hidden.SetActive(false);
  auto& faded = Child(*canvas_, "Faded", {100, 300}, {100, 100});
  faded.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
  Fill(Centred(faded, "White", {100, 100}), Color(1, 1, 1));
  auto& turned = Child(*canvas_, "Turned", {400, 700}, {100, 100});
  turned.rect().localEulerAngles = {0, 0, 45};
  Fill(turned, Color(1, 0, 1));
  auto& half = Fill(Child(*canvas_, "Half", {100, 500}, {100, 40}), Color(1, 1, 1));
  half.filled = true;
  half.fillAmount = 0.5f;
  auto& mask = Child(*canvas_, "Mask", {100, 700}, {100, 100});
  mask.AddComponent<engine::RectMask>();
  Fill(Centred(mask, "Bar", {400, 40}), Color(1, 0, 0));
  Render();

  ASSERT_NE(canvasOut_.surface(), nullptr);
  EXPECT_EQ(canvasOut_.surface()->w, 540);
  EXPECT_EQ(canvasOut_.surface()->h, 960);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_EQ(At(100, 100), "255,0,0");
  EXPECT_EQ(At(55, 100), "255,0,0");
  EXPECT_EQ(At(45, 100), kBlue);
  EXPECT_EQ(At(300, 100), "0,255,0");
  EXPECT_EQ(At(258, 58), kBlue);  // inside the circle's box, outside the circle
  EXPECT_EQ(At(300, 300), kBlue);  // inactive objects are not drawn
  EXPECT_TRUE(Near(100, 300, 128, 128, 255)) << At(100, 300);  // white at half alpha over blue
  EXPECT_EQ(At(400, 640), "255,0,255");   // a 45-degree square reaches 70 px up
  EXPECT_EQ(At(358, 658), kBlue);         // and leaves its old corners empty
  EXPECT_EQ(At(70, 500), "255,255,255");  // the filled half
  EXPECT_EQ(At(130, 500), kBlue);
  EXPECT_EQ(At(100, 700), "255,0,0");     // the bar inside its mask
  EXPECT_EQ(At(200, 700), kBlue);         // and clipped outside it
}

TEST_F(RendererTest, DrawsAThickLineAndRoundedCorners) {
  auto& holder = canvas_->CreateChild("Line");
  auto& line = holder.AddComponent<engine::LineRenderer>();
  line.width = 20;
  line.color = Color(1, 1, 1);
  line.useWorldSpace = true;
  line.points = {{50, 400, 0}, {250, 400, 0}, {250, 300, 0}};  // canvas, y up
  auto& round = Fill(Child(*canvas_, "Round", {400, 300}, {120, 120}), Color(1, 0, 0));
  round.shape = engine::Image::Shape::RoundedRect;
  round.cornerRadius = 40;
  Render();
  EXPECT_EQ(At(150, 560), "255,255,255");  // on the line (pixel y = 960 - 400)
  EXPECT_EQ(At(150, 575), kBlue);          // beyond its half width
  EXPECT_EQ(At(250, 610), "255,255,255");  // on the second segment
  EXPECT_EQ(At(256, 555), "255,255,255");  // only the round join covers this
  EXPECT_EQ(At(400, 300), "255,0,0");
  EXPECT_EQ(At(345, 245), kBlue);  // the rounded-off corner
  EXPECT_EQ(At(345, 300), "255,0,0");
}

TEST_F(RendererTest, DrawsTextInItsBoxAndSkipsTransparentRuns) {
  auto& box = Child(*canvas_, "Label", {270, 100}, {400, 100});
  auto& text = box.AddComponent<engine::Text>();
  text.text = "<color=#FFFFFFFF>ÑÇ</color><color=#00000000>MM</color>";
  text.fontSize = 60;
  text.alignment = engine::TextAnchor::MiddleLeft;
  Render();
  // Bright pixels in the left part of the box (the visible letters), none in
  // the place of the transparent ones and none outside the box.
  int left = 0, right = 0, outside = 0;
  for (int y = 50; y < 150; ++y) {
    for (int x = 70; x < 470; ++x) {
      const bool bright = Brightness(x, y) > 300;
      if (x < 150) left += bright;
      if (x >= 170) right += bright;
    }
  }
  for (int y = 160; y < 260; ++y) {
    for (int x = 70; x < 470; ++x) outside += Brightness(x, y) > 300;
  }
  EXPECT_GT(left, 200);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, DrawsSpritesAndAMissingSpriteAsItsColourLoggingOnce) {
  const auto dir = std::filesystem::temp_directory_path() / ("gt_sprite_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Sprites");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir / "Sprites" / "dot.png").string().c_str()), 0);
  SDL_FreeSurface(s);
  const auto oldRoot = engine::Resources::Root();
  engine::Resources::SetRoot(dir);

  Fill(Child(*canvas_, "Sprite", {100, 100}, {80, 80}), Color(1, 1, 1)).sprite = "Sprites/dot";
  Fill(Child(*canvas_, "Missing", {300, 100}, {80, 80}), Color(0, 1, 0)).sprite = "Sprites/none";
  engine::LogCapture log;
  Render();
  Render();
  EXPECT_EQ(At(100, 100), "255,0,255");
  EXPECT_EQ(At(300, 100), "0,255,0");
  int mentions = 0;
  for (const auto& line : log.Lines()) mentions += line.text.find("Sprites/none") != std::string::npos;
  EXPECT_EQ(mentions, 1);

  engine::Resources::SetRoot(oldRoot);
  std::filesystem::remove_all(dir);
}

// A picture named by its full path (a downloaded background) is drawn only
// from the assets or the data folder; a path elsewhere on the disk is not
// opened and the object keeps its flat colour, with a warning.
TEST_F(RendererTest, OpensFullPathPicturesOnlyInsideTheAssetsAndDataFolders) {
  const auto dir = std::filesystem::temp_directory_path() / ("gt_rawpic_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "data");
  std::filesystem::create_directories(dir / "elsewhere");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
  for (const char* sub : {"data", "elsewhere"}) {
    ASSERT_EQ(IMG_SavePNG(s, (dir / sub / "city.png").string().c_str()), 0);
  }
  SDL_FreeSurface(s);
  const auto oldData = engine::DataFolder();
  engine::SetDataFolder(dir / "data");

  auto raw = [&](const char* name, Vec2 at, const std::filesystem::path& file) {
    GameObject& o = Child(*canvas_, name, at, {80, 80});
    auto& img = o.AddComponent<engine::RawImage>();
    img.color = Color(1, 1, 1);  // the picture as it is; a flat white without it
    img.texturePath = file.string();
  };
  raw("Inside", {100, 100}, dir / "data" / "city.png");
  raw("Outside", {300, 100}, dir / "elsewhere" / "city.png");
  raw("Climbing", {100, 300}, dir / "data" / ".." / "elsewhere" / "city.png");
  engine::LogCapture log;
  Render();
  EXPECT_EQ(At(100, 100), "255,0,255");
  EXPECT_EQ(At(300, 100), "255,255,255");
  EXPECT_EQ(At(100, 300), "255,255,255");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "outside the assets and data folders"));

  engine::SetDataFolder(oldData);
  std::filesystem::remove_all(dir);
}

TEST_F(RendererTest, ScalesToTheOutputAndSavesAPng) {
  Fill(Child(*canvas_, "Red", {100, 100}, {100, 100}), Color(1, 0, 0));
  std::string error;
  ASSERT_TRUE(canvasOut_.Render(engine::Engine::Get().scene(), {540, 960}, 2.0f, error)) << error;
  EXPECT_EQ(canvasOut_.surface()->w, 1080);
  EXPECT_EQ(At(200, 200), "255,0,0");
  EXPECT_EQ(At(90, 200), kBlue);
  const auto file = std::filesystem::temp_directory_path() / ("gt_shot_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(canvasOut_.SavePng(file, error)) << error;
  SDL_Surface* back = IMG_Load(file.string().c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->w, 1080);
  EXPECT_EQ(back->h, 1920);
  SDL_FreeSurface(back);
  std::filesystem::remove(file);
  EXPECT_FALSE(canvasOut_.SavePng("/nonexistent-folder/x.png", error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos);
}

}  // namespace
