// Where the first window goes on screens of several sizes.
#include <gtest/gtest.h>

#include "platform/desktop/WindowPlacement.h"

namespace {

using desktop::FrameExtents;
using desktop::PlaceFirstWindow;
using desktop::ScreenRect;

TEST(WindowPlacement, LargestPortraitThatFitsWithItsFrameCentred) {
  struct Case {
    const char* what;
    ScreenRect usable;
    FrameExtents frame;
    std::optional<engine::Vec2> chosen;
    ScreenRect want;
  } cases[] = {
      // A laptop: the frame (title bar 20, borders 1 and 5) fills the height.
      {"1366x768", {0, 0, 1366, 768}, {20, 1, 5, 1}, std::nullopt, {474, 20, 417, 743}},
      // A panel at the top takes 32 points off the usable area.
      {"1280x1024 with a panel", {0, 32, 1280, 992}, {20, 1, 5, 1}, std::nullopt, {368, 52, 543, 967}},
      {"the player's size fits", {0, 0, 1280, 1024}, {20, 1, 5, 1}, engine::Vec2{450, 800}, {415, 119, 450, 800}},
      {"the player's size is too tall", {0, 0, 1280, 1024}, {20, 1, 5, 1}, engine::Vec2{700, 1400},
       {359, 20, 561, 999}},
      // A screen so narrow that its width limits the window.
      {"narrow", {0, 0, 300, 1000}, {}, std::nullopt, {0, 233, 300, 533}},
      // Smaller than the smallest window: top-left of the area, never above it.
      {"tiny", {10, 10, 100, 100}, {20, 1, 5, 1}, std::nullopt, {11, 30, 180, 320}},
      // A second monitor to the right.
      {"second monitor", {1920, 0, 1920, 1080}, {}, std::nullopt, {2576, 0, 607, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect r = PlaceFirstWindow(c.usable, c.frame, {540, 960}, c.chosen, 180, 320);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
  }
}

}  // namespace
