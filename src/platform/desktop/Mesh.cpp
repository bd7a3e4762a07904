/*
 * Turns polygons, circles and thick lines into vertices and triangle indices that collect until
 * Draw sends them to SDL in one call and clears them. Circles and line segments go through
 * AddConvex, which drops repeated points, finds the winding and adds the fading rim; AddQuad
 * appends its four corners directly. The scratch vectors are members and are overwritten from call
 * to call, so one Mesh builds one shape at a time.
 */
#include "platform/desktop/Mesh.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

using engine::Vec2;

// A vector too short to have a direction gives (0, 0) instead of a division by almost zero;
// AddPolyline skips such segments.
Vec2 Normalised(Vec2 v) {
  const float len = v.Length();
  return len > 1e-6f ? v / len : Vec2{0, 0};
}
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

SDL_Vertex Vertex(Vec2 p, SDL_Color c, Vec2 uv) {
  SDL_Vertex v;
  v.position = {p.x, p.y};
  v.color = c;
  v.tex_coord = {uv.x, uv.y};
  return v;
}

}  // namespace

SDL_Color Mesh::ToSdl(const engine::Color& c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::lround(engine::Clamp01(v) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

int Mesh::ArcSegments(float radius, float radians) {
  const float length = std::abs(radius * radians);
  return std::clamp(static_cast<int>(std::ceil(length / 3.0f)), 2, 64);
}

void Mesh::AddConvex(const std::vector<Vec2>& points, SDL_Color color, const std::vector<Vec2>* uv,
                     float feather) {
  // Drop repeated points: they have no edge direction.
  scratch_.clear();
  scratchUv_.clear();
  const bool hasUv = uv && uv->size() == points.size();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!scratch_.empty() && (points[i] - scratch_.back()).Length() < 1e-3f) continue;
    scratch_.push_back(points[i]);
    scratchUv_.push_back(hasUv ? (*uv)[i] : Vec2{0, 0});
  }
  // The last point may also repeat the first, as in an outline closed by hand.
  while (scratch_.size() > 1 && (scratch_.front() - scratch_.back()).Length() < 1e-3f) {
    scratch_.pop_back();
    scratchUv_.pop_back();
  }
  const int n = static_cast<int>(scratch_.size());
  if (n < 3) return;
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2 a = scratch_[static_cast<std::size_t>(i)];
    const Vec2 b = scratch_[static_cast<std::size_t>((i + 1) % n)];
    area += a.x * b.y - b.x * a.y;
  }
  // Twice the signed area: near zero there is nothing to fill, and otherwise its sign gives the
  // winding, which turns the normals outward.
  if (std::abs(area) < 1e-4f) return;
  const float sign = area > 0 ? 1.0f : -1.0f;
  const int base = static_cast<int>(vertices_.size());
  if (feather <= 0) {
    for (int i = 0; i < n; ++i) {
      vertices_.push_back(Vertex(scratch_[static_cast<std::size_t>(i)], color, scratchUv_[static_cast<std::size_t>(i)]));
    }
    for (int i = 1; i + 1 < n; ++i) {
      indices_.insert(indices_.end(), {base, base + i, base + i + 1});
    }
    return;
  }
  // Inner ring at half the feather inside the edge, outer ring at half outside.
  SDL_Color clear = color;
  clear.a = 0;
  const float half = feather / 2;
  for (int i = 0; i < n; ++i) {
    const Vec2 prev = scratch_[static_cast<std::size_t>((i + n - 1) % n)];
    const Vec2 cur = scratch_[static_cast<std::size_t>(i)];
    const Vec2 next = scratch_[static_cast<std::size_t>((i + 1) % n)];
    const Vec2 e0 = Normalised(cur - prev);
    const Vec2 e1 = Normalised(next - cur);
    // Outward normal of an edge: for counter-clockwise winding in these
    // coordinates, (dy, -dx).
    const Vec2 n0 = Vec2{e0.y, -e0.x} * sign;
    const Vec2 n1 = Vec2{e1.y, -e1.x} * sign;
    Vec2 miter = Normalised(n0 + n1);
    float cosHalf = Dot(miter, n0);
    // A sharp corner would throw the rim far out as the cosine nears zero; the floor holds the
    // shift to four times `half`, 2 pixels for a feather of 1.
    if (cosHalf < 0.25f) cosHalf = 0.25f;
    miter = miter * (half / cosHalf);
    const Vec2 uvi = scratchUv_[static_cast<std::size_t>(i)];
    // Each point gives an inner vertex at an even offset and an outer one after it; the index
    // arithmetic below relies on that order.
    vertices_.push_back(Vertex(cur - miter, color, uvi));
    vertices_.push_back(Vertex(cur + miter, clear, uvi));
  }
  for (int i = 1; i + 1 < n; ++i) {
    indices_.insert(indices_.end(), {base, base + 2 * i, base + 2 * (i + 1)});
  }
  // The rim is two triangles per edge. A square gives 8 vertices, 2 inner triangles and 8 in the
  // rim.
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const int in0 = base + 2 * i, out0 = in0 + 1, in1 = base + 2 * j, out1 = in1 + 1;
    indices_.insert(indices_.end(), {in0, out0, out1, in0, out1, in1});
  }
}

void Mesh::AddQuad(const Vec2 corners[4], const Vec2 uv[4], SDL_Color color) {
  const int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back(Vertex(corners[i], color, uv[i]));
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Mesh::AddCircle(Vec2 centre, float radius, SDL_Color color, float feather) {
  if (radius <= 0) return;
  const int segments = std::max(8, ArcSegments(radius, 2 * kPi));
  shape_.clear();
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    shape_.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  AddConvex(shape_, color, nullptr, feather);
}

void Mesh::AddPolyline(const std::vector<Vec2>& points, float width, SDL_Color color) {
  if (points.empty() || width <= 0) return;
  const float half = width / 2;
  // The quad borrows shape_, which AddCircle refills with its own points, so the discs must wait
  // until all segments are added.
  shape_.resize(4);
  std::vector<Vec2>& quad = shape_;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    const Vec2 d = Normalised(b - a);
    if (d.x == 0 && d.y == 0) continue;
    const Vec2 n{-d.y * half, d.x * half};
    quad[0] = a + n;
    quad[1] = b + n;
    quad[2] = b - n;
    quad[3] = a - n;
    AddConvex(quad, color);
  }
  // Round joins and caps: a disc at every point.
  for (const Vec2& p : points) AddCircle(p, half, color);
}

void Mesh::Draw(SDL_Renderer* renderer, SDL_Texture* texture) {
  if (!indices_.empty()) {
    SDL_RenderGeometry(renderer, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
  }
  Clear();
}

}  // namespace desktop
