/*
 * Turns shapes, kept as a distance function plus a bounding box, into blended float pixels and
 * then into 8-bit PNG files. Fill and Soft walk the pixels of a shape's box, clipped to the
 * canvas, and turn the distance at each pixel centre into coverage. They ask for a colour there
 * and hand both to Blend, through which the drawing calls change pixels. A box must hold the whole
 * region where the distance is negative, because drawing looks only slightly beyond it and Group
 * skips parts by it. Blending is source-over, so the order of drawing calls decides what ends up
 * on top.
 */
#include "Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace gtart {

// Shifts the digits in four bits at a time, so "3A7BD5" gives a red of 0x3A / 255, about 0.227.
// After the optional '#' there must be exactly six hex digits; otherwise the whole fallback is
// returned, never a partly read colour.
Rgba Hex(const std::string& hex, Rgba fallback) {
  std::string h = hex;
  if (!h.empty() && h[0] == '#') h.erase(0, 1);
  if (h.size() != 6) return fallback;
  unsigned v = 0;
  for (char c : h) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
    else return fallback;
  }
  return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, 1.0f};
}

// Alpha is mixed like the colours. t is not clamped, so a value outside 0..1 extrapolates; the
// gradients below clamp theirs first.
Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The white target carries c's own alpha, so mixing towards it leaves the transparency as it was.
// Darken does the same with black.
Rgba Lighten(Rgba c, float t) { return Mix(c, {1, 1, 1, c.a}, t); }
Rgba Darken(Rgba c, float t) { return Mix(c, {0, 0, 0, c.a}, t); }
Rgba Alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
// Rec. 709 weights, which add up to 1, so white gives 1. Alpha is ignored.
float Luma(Rgba c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

namespace {

float Len(float x, float y) { return std::sqrt(x * x + y * y); }
// Stands for "nothing near" in the minimum searches, and starts boxes inverted so that the first
// point or part sets all four sides.
constexpr float kFar = 1e6f;

}  // namespace

Shape Circle(Vec c, float r) {
  return {[=](Vec p) { return Len(p.x - c.x, p.y - c.y) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape Ellipse(Vec c, float rx, float ry) {
  // Scaled-circle distance: exact on the axes, close enough elsewhere for
  // the gentle ellipses the art uses.
  const float m = std::min(rx, ry);
  // Both radii must be non-zero, as they divide here. With rx 4 and ry 2, a point 2 beyond the
  // short end gets (2 - 1) * 2 = 2, and one 2 beyond the long end gets (1.5 - 1) * 2 = 1.
  return {[=](Vec p) {
            const float nx = (p.x - c.x) / rx, ny = (p.y - c.y) / ry;
            return (Len(nx, ny) - 1.0f) * m;
          },
          {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape RoundRect(Vec c, float hw, float hh, float radius) {
  // A corner larger than half a side would push the corner centres past each other, so a large
  // radius ends as a pill or a circle.
  radius = std::min({radius, hw, hh});
  return {[=](Vec p) {
            // fabs folds the four quadrants into one, and q is measured from the centre of that
            // corner's circle. With hw 10, hh 6, radius 2 and a point 13 to the right, q is (5,
            // -4) and the distance is 5 - 2 = 3.
            const float qx = std::fabs(p.x - c.x) - hw + radius, qy = std::fabs(p.y - c.y) - hh + radius;
            return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
          },
          {c.x - hw, c.y - hh, c.x + hw, c.y + hh}};
}

// The corners may come in either order, since the centre is an average and the half sizes are
// absolute.
Shape Rect(float x0, float y0, float x1, float y1) {
  return RoundRect({(x0 + x1) / 2, (y0 + y1) / 2}, std::fabs(x1 - x0) / 2, std::fabs(y1 - y0) / 2, 0);
}

Shape Polygon(std::vector<Vec> pts) {
  // With no points the box stays inverted, so Fill's loops do not run.
  Box box{kFar, kFar, -kFar, -kFar};
  for (Vec p : pts) {
    box.x0 = std::min(box.x0, p.x); box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x); box.y1 = std::max(box.y1, p.y);
  }
  return {[pts = std::move(pts)](Vec p) {
            float best = kFar;
            bool inside = false;
            const std::size_t n = pts.size();
            // j trails i and starts at the last point, so the outline closes itself and callers
            // need not repeat the first point.
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
              const Vec a = pts[j], b = pts[i];
              const float ex = b.x - a.x, ey = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
              // Projects p onto the edge and clamps to its ends. The floor keeps a repeated point,
              // whose edge has length zero, from dividing by zero.
              const float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-9f), 0.0f, 1.0f);
              best = std::min(best, Len(wx - ex * t, wy - ey * t));
              // Even-odd crossing test, so the winding direction does not matter. The uneven
              // comparison counts a shared corner once and rules out level edges, which keeps ey
              // non-zero in the division.
              if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * ex / ey) inside = !inside;
            }
            return inside ? -best : best;
          },
          box};
}

// Distance to the segment less the radius, which rounds both ends. If a equals b the result is a
// circle.
Shape Capsule(Vec a, Vec b, float r) {
  return {[=](Vec p) {
            const float ex = b.x - a.x, ey = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
            const float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-9f), 0.0f, 1.0f);
            return Len(wx - ex * t, wy - ey * t) - r;
          },
          {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

// Folding the distance around r makes both edges of the band count: with r 10 and hw 1 the centre
// gives 9 and a point 10.5 out gives -0.5.
Shape Ring(Vec c, float r, float hw) {
  return {[=](Vec p) { return std::fabs(Len(p.x - c.x, p.y - c.y) - r) - hw; },
          {c.x - r - hw, c.y - r - hw, c.x + r + hw, c.y + r + hw}};
}

Shape Union(const Shape& a, const Shape& b) {
  return {[da = a.d, db = b.d](Vec p) { return std::min(da(p), db(p)); },
          {std::min(a.box.x0, b.box.x0), std::min(a.box.y0, b.box.y0), std::max(a.box.x1, b.box.x1),
           std::max(a.box.y1, b.box.y1)}};
}
Shape Group(std::vector<Shape> parts) {
  Box box{kFar, kFar, -kFar, -kFar};
  for (const Shape& s : parts) {
    box.x0 = std::min(box.x0, s.box.x0); box.y0 = std::min(box.y0, s.box.y0);
    box.x1 = std::max(box.x1, s.box.x1); box.y1 = std::max(box.y1, s.box.y1);
  }
  // Returns early so that an empty group has an ordinary box and draws nothing.
  if (parts.empty()) return {[](Vec) { return kFar; }, {0, 0, 0, 0}};
  return {[parts = std::move(parts)](Vec p) {
            float best = kFar;
            for (const Shape& s : parts) {
              // A shape lies inside its box, so the distance to the box is a
              // lower bound of the distance to the shape.
              const float bx = std::max({s.box.x0 - p.x, 0.0f, p.x - s.box.x1});
              const float by = std::max({s.box.y0 - p.y, 0.0f, p.y - s.box.y1});
              const float boxDistance = Len(bx, by);
              // The first test matters once best is negative: inside a box the box distance is 0,
              // which would pass as "not nearer" and lose a part that lies deeper there.
              if (boxDistance > 0 && boxDistance >= best) continue;
              best = std::min(best, s.d(p));
            }
            return best;
          },
          box};
}

// Cutting can only remove area, so a's box still holds the result.
Shape Subtract(const Shape& a, const Shape& b) {
  return {[da = a.d, db = b.d](Vec p) { return std::max(da(p), -db(p)); }, a.box};
}
Shape Intersect(const Shape& a, const Shape& b) {
  return {[da = a.d, db = b.d](Vec p) { return std::max(da(p), db(p)); },
          {std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
           std::min(a.box.y1, b.box.y1)}};
}
Shape Grow(const Shape& s, float by) {
  return {[d = s.d, by](Vec p) { return d(p) - by; },
          {s.box.x0 - by, s.box.y0 - by, s.box.x1 + by, s.box.y1 + by}};
}
Shape Move(const Shape& s, Vec by) {
  // The sample point is moved back by the offset, which moves the shape forward.
  return {[d = s.d, by](Vec p) { return d({p.x - by.x, p.y - by.y}); },
          {s.box.x0 + by.x, s.box.y0 + by.y, s.box.x1 + by.x, s.box.y1 + by.y}};
}

Paint Solid(Rgba c) {
  return [c](float, float) { return c; };
}
Paint VerticalGradient(float y0, Rgba top, float y1, Rgba bottom) {
  return [=](float, float y) {
    // y0 and y1 are canvas rows, not offsets in the shape, and the end colours continue beyond
    // them. From 10 to 30, row 15 gives 0.25. The floor turns equal ends into a hard step instead
    // of a division by zero.
    const float t = std::clamp((y - y0) / std::max(y1 - y0, 1e-3f), 0.0f, 1.0f);
    return Mix(top, bottom, t);
  };
}
Paint RadialGradient(Vec c, float r, Rgba inner, Rgba outer) {
  return [=](float x, float y) {
    const float t = std::clamp(Len(x - c.x, y - c.y) / std::max(r, 1e-3f), 0.0f, 1.0f);
    return Mix(inner, outer, t);
  };
}

// Each side is widened before the product so that it cannot overflow int. Neither may be negative.
Canvas::Canvas(int width, int height, Rgba clear)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), clear) {}

// Source-over with straight alpha. Pixels off the canvas are dropped, so callers such as Plot need
// no check.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  Rgba& d = px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  // Colours are weighted by alpha and divided by the resulting alpha, so half-covered red on a
  // clear pixel stays full red with alpha 0.5. d.a must be written last because these lines read
  // its old value.
  d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
  d.a = outA;
}

void Canvas::Plot(int x, int y, Rgba c) { Blend(x, y, c, 1.0f); }

// Unlike Blend this does not check the range; x and y must lie on the canvas.
Rgba Canvas::At(int x, int y) const {
  return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
}

void Canvas::Fill(const Shape& s, const Paint& paint) {
  // The extra pixels leave room for the soft edge, which reaches half a pixel outside the shape.
  const int x0 = std::max(0, static_cast<int>(std::floor(s.box.x0)) - 2);
  const int y0 = std::max(0, static_cast<int>(std::floor(s.box.y0)) - 2);
  const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(s.box.x1)) + 2);
  const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(s.box.y1)) + 2);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // The edge ramp is one pixel wide: distance 0 covers half, -0.5 or less covers fully and 0.5
      // or more not at all. This relies on distances being in pixels.
      const float cov = std::clamp(0.5f - s.d({px, py}), 0.0f, 1.0f);
      if (cov > 0) Blend(x, y, paint(px, py), cov);
    }
  }
}

void Canvas::Soft(const Shape& s, Rgba c, float blur) {
  // Widened by blur because the ramp below reaches zero only at that distance outside the shape.
  const int x0 = std::max(0, static_cast<int>(std::floor(s.box.x0 - blur)) - 2);
  const int y0 = std::max(0, static_cast<int>(std::floor(s.box.y0 - blur)) - 2);
  const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(s.box.x1 + blur)) + 2);
  const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(s.box.y1 + blur)) + 2);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float d = s.d({x + 0.5f, y + 0.5f});
      // With blur 8, a point 4 outside gives 0.25, which smoothstep turns into about 0.16. The
      // floor of 0.5 makes a blur of zero as narrow as Fill's edge and avoids dividing by zero.
      float t = std::clamp(0.5f - d / (2.0f * std::max(blur, 0.5f)), 0.0f, 1.0f);
      t = t * t * (3 - 2 * t);  // smoothstep
      if (t > 0) Blend(x, y, c, t);
    }
  }
}

void Canvas::FillAll(const Paint& paint) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) Blend(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
}

namespace {
// Clamping first keeps an out-of-range value from wrapping around in the cast.
std::uint8_t To8(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::vector<std::uint8_t> Canvas::Rgba8() const {
  std::vector<std::uint8_t> out;
  out.reserve(px_.size() * 4);
  for (const Rgba& p : px_) {
    // Fully transparent pixels get a fixed colour so the file compresses well.
    if (To8(p.a) == 0) {
      out.insert(out.end(), {0, 0, 0, 0});
      continue;
    }
    out.insert(out.end(), {To8(p.r), To8(p.g), To8(p.b), To8(p.a)});
  }
  return out;
}

std::vector<std::uint8_t> Canvas::Rgb8() const {
  std::vector<std::uint8_t> out;
  out.reserve(px_.size() * 3);
  for (const Rgba& p : px_) {
    // Multiplying by alpha is the same as laying the picture over black, as RGB has no place for
    // transparency.
    out.insert(out.end(), {To8(p.r * p.a), To8(p.g * p.a), To8(p.b * p.a)});
  }
  return out;
}

bool WritePng(const std::string& path, const Canvas& canvas, bool alpha, std::string& error, bool quickToRead) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    error = "libpng could not start";
    return false;
  }
  const std::vector<std::uint8_t> data = alpha ? canvas.Rgba8() : canvas.Rgb8();
  const std::size_t stride = static_cast<std::size_t>(canvas.Width()) * (alpha ? 4 : 3);
  std::vector<png_bytep> rows(static_cast<std::size_t>(canvas.Height()));
  // The rows point into data, which must outlive the write. libpng asks for non-const pointers,
  // hence the cast.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(data.data() + y * stride);
  // libpng reports errors by jumping back here, so this must come before the calls that write. The
  // vectors are built above it because the jump runs no destructors for objects created later.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = "libpng failed writing " + path;
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  // The header and the filter choice must be set before png_write_info, which writes the header
  // out.
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.Width()), static_cast<png_uint_32>(canvas.Height()), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Sub predicts each byte from the pixel to its left, so undoing it needs no earlier row.
  if (quickToRead) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

}  // namespace gtart
