/*
 * Fits a canvas into an output at one uniform scale, centred, and converts points both ways,
 * flipping y because canvas y grows upwards.
 */
#include "platform/desktop/Letterbox.h"

#include <algorithm>

namespace desktop {

Letterbox Letterbox::Fit(engine::Vec2 canvasSize, int outW, int outH) {
  Letterbox box;
  box.canvas = canvasSize;
  if (canvasSize.x <= 0 || canvasSize.y <= 0 || outW <= 0 || outH <= 0) {
    box.scale = 1;
    return box;
  }
  // The smaller ratio wins: canvas 100x200 in 400x400 gives scale 2, offsetX 100, offsetY 0.
  box.scale = std::min(static_cast<float>(outW) / canvasSize.x, static_cast<float>(outH) / canvasSize.y);
  box.offsetX = (static_cast<float>(outW) - canvasSize.x * box.scale) / 2;
  box.offsetY = (static_cast<float>(outH) - canvasSize.y * box.scale) / 2;
  return box;
}

engine::Vec2 Letterbox::ToCanvas(engine::Vec2 pixel) const {
  return {(pixel.x - offsetX) / scale, canvas.y - (pixel.y - offsetY) / scale};
}

engine::Vec2 Letterbox::ToPixel(engine::Vec2 p) const {
  return {offsetX + p.x * scale, offsetY + (canvas.y - p.y) * scale};
}

}  // namespace desktop
