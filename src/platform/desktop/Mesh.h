#pragma once
// Triangles for SDL_RenderGeometry, built in output pixels. Shapes get a
// feathered edge (a one-pixel ring fading to transparent) so that rounded
// corners, circles, rotated quads and thick lines look smooth without
// multisampling. The buffers are reused from draw to draw.
#include <SDL.h>

#include <numbers>
#include <vector>

#include "platform/engine/Math.h"

namespace desktop {

// The circle constant of the shapes the renderer builds.
inline constexpr float kPi = std::numbers::pi_v<float>;

class Mesh {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  bool empty() const { return indices_.empty(); }

  // A convex polygon (any winding). `uv` is parallel to `points` or empty.
  // feather: width in pixels of the fading rim (0: hard edge).
  void AddConvex(const std::vector<engine::Vec2>& points, SDL_Color color,
                 const std::vector<engine::Vec2>* uv = nullptr, float feather = 1.0f);
  // A textured quad with hard edges (corners in order around the quad).
  void AddQuad(const engine::Vec2 corners[4], const engine::Vec2 uv[4], SDL_Color color);
  // A thick polyline with round joins and caps.
  void AddPolyline(const std::vector<engine::Vec2>& points, float width, SDL_Color color);
  // A filled circle.
  void AddCircle(engine::Vec2 centre, float radius, SDL_Color color, float feather = 1.0f);

  // Draws what was added (with `texture`, may be nullptr) and clears.
  void Draw(SDL_Renderer* renderer, SDL_Texture* texture);

  static SDL_Color ToSdl(const engine::Color& c);
  // Segments for an arc of `radius` pixels spanning `radians`.
  static int ArcSegments(float radius, float radians);

 private:
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<engine::Vec2> scratch_;
  std::vector<engine::Vec2> scratchUv_;
  std::vector<engine::Vec2> shape_;
};

}  // namespace desktop
