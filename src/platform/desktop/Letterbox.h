#pragma once
// Fitting the portrait canvas into a window of any shape: the canvas keeps its
// aspect ratio, is scaled as large as fits and centred, and bars fill the rest.
// Output pixels are y-down with the origin at the top-left (SDL); the canvas is
// y-up with the origin at its bottom-left (engine).
#include "platform/engine/Math.h"

namespace desktop {

struct Letterbox {
  engine::Vec2 canvas{540, 960};  // canvas size in logical pixels
  float scale = 1;                // output pixels per logical pixel
  float offsetX = 0, offsetY = 0; // top-left of the canvas in output pixels

  // Fits `canvasSize` into an output of outW x outH pixels.
  static Letterbox Fit(engine::Vec2 canvasSize, int outW, int outH);

  engine::Vec2 ToCanvas(engine::Vec2 pixel) const;
  engine::Vec2 ToPixel(engine::Vec2 canvasPoint) const;
  // The canvas area in output pixels (x, y top-left; width, height).
  engine::Rect PixelArea() const { return {offsetX, offsetY, canvas.x * scale, canvas.y * scale}; }
};

}  // namespace desktop
