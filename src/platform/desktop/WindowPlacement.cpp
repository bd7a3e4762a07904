#include "platform/desktop/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace desktop {

ScreenRect PlaceFirstWindow(const ScreenRect& usable, const FrameExtents& frame, engine::Vec2 canvas,
                            std::optional<engine::Vec2> chosen, int minWidth, int minHeight) {
  const int roomW = usable.width - frame.left - frame.right;
  const int roomH = usable.height - frame.top - frame.bottom;
  int w = 0, h = 0;
  if (chosen && chosen->x <= static_cast<float>(roomW) && chosen->y <= static_cast<float>(roomH)) {
    w = static_cast<int>(chosen->x);
    h = static_cast<int>(chosen->y);
  } else {
    const float aspect = canvas.x > 0 && canvas.y > 0 ? canvas.x / canvas.y : 9.0f / 16.0f;
    h = roomH;
    w = static_cast<int>(std::floor(static_cast<float>(h) * aspect));
    if (w > roomW) {
      w = roomW;
      h = static_cast<int>(std::floor(static_cast<float>(w) / aspect));
    }
  }
  w = std::max(w, minWidth);
  h = std::max(h, minHeight);
  ScreenRect out;
  out.width = w;
  out.height = h;
  // Centred with the frame; never above or left of the usable area, so the
  // title bar stays on screen even when the window is taller than the room.
  out.x = usable.x + frame.left + std::max(0, (roomW - w) / 2);
  out.y = usable.y + frame.top + std::max(0, (roomH - h) / 2);
  return out;
}

}  // namespace desktop
