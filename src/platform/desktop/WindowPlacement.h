#pragma once
// Where the first window goes: the largest size of the canvas's shape whose
// frame (title bar and borders included) fits the usable area of the display
// (the screen less its panels and docks), centred in that area. A size the
// player chose is kept when it fits with its frame.
#include <optional>

#include "platform/engine/Math.h"

namespace desktop {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window manager's frame around the window's own area, in screen points.
struct FrameExtents {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The window's own area (without its frame), in screen points. `minWidth` x
// `minHeight` is the smallest window; on a screen smaller than that the
// window gets that size at the area's top-left.
ScreenRect PlaceFirstWindow(const ScreenRect& usable, const FrameExtents& frame, engine::Vec2 canvas,
                            std::optional<engine::Vec2> chosen, int minWidth, int minHeight);

}  // namespace desktop
