// Fitting the portrait canvas into windows of any shape, and mapping the
// mouse back onto the canvas.
#include <gtest/gtest.h>

#include "platform/desktop/Letterbox.h"

namespace {

using desktop::Letterbox;
using engine::Vec2;

TEST(Letterbox, FitsKeepingAspectWithBarsAround) {
  struct Case {
    int w, h;
    float scale, offX, offY;
  } cases[] = {
      {540, 960, 1, 0, 0},        // exact
      {1080, 1920, 2, 0, 0},      // HiDPI output of the same window
      {1920, 960, 1, 690, 0},     // wide: bars left and right
      {540, 1920, 1, 0, 480},     // tall: bars above and below
      {270, 960, 0.5f, 0, 240},   // narrow: smaller than logical
  };
  for (const auto& c : cases) {
    const Letterbox box = Letterbox::Fit({540, 960}, c.w, c.h);
    EXPECT_FLOAT_EQ(box.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(box.offsetX, c.offX) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(box.offsetY, c.offY) << c.w << "x" << c.h;
  }
}

TEST(Letterbox, MapsPixelsToTheYUpCanvasAndBack) {
  const Letterbox box = Letterbox::Fit({540, 960}, 1920, 960);  // bars of 690 px left and right
  // Top-left of the canvas area is canvas (0, 960); bottom-right is (540, 0).
  EXPECT_EQ(box.ToCanvas({690, 0}), Vec2(0, 960));
  EXPECT_EQ(box.ToCanvas({1230, 960}), Vec2(540, 0));
  EXPECT_EQ(box.ToCanvas({960, 480}), Vec2(270, 480));
  // A click in a bar lands outside the canvas (hits nothing).
  EXPECT_LT(box.ToCanvas({100, 480}).x, 0);
  for (Vec2 p : {Vec2{0, 0}, Vec2{123.5f, 777}, Vec2{540, 960}}) {
    const Vec2 back = box.ToCanvas(box.ToPixel(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  const Letterbox hidpi = Letterbox::Fit({540, 960}, 1080, 2400);  // scale 2, 240 px bars above and below
  EXPECT_EQ(hidpi.ToCanvas({0, 240}), Vec2(0, 960));
  EXPECT_EQ(hidpi.ToPixel({270, 0}), Vec2(540, 2160));
}

TEST(Letterbox, DegenerateOutputsStaySane) {
  const Letterbox box = Letterbox::Fit({540, 960}, 0, 0);
  EXPECT_FLOAT_EQ(box.scale, 1);
  EXPECT_EQ(box.ToCanvas({0, 0}), Vec2(0, 960));
}

}  // namespace
