#pragma once
// A small anti-aliased rasteriser for the game's generated art. Shapes are
// signed distance functions (negative inside, in pixels); filling one blends
// a paint over the canvas with coverage taken from the distance, which gives
// smooth edges, soft shadows and glows from the same description.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gtart {

struct Vec {
  float x = 0, y = 0;
};

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

Rgba Hex(const std::string& hex, Rgba fallback = {0, 0, 0, 1});  // "3A7BD5" or "#3A7BD5"
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Lighten(Rgba c, float t);  // towards white
Rgba Darken(Rgba c, float t);   // towards black
Rgba Alpha(Rgba c, float a);
float Luma(Rgba c);

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Shape {
  std::function<float(Vec)> d;
  Box box;  // where the distance can be below zero (plus margins when drawn)
};

// Primitives.
Shape Circle(Vec c, float r);
Shape Ellipse(Vec c, float rx, float ry);
Shape RoundRect(Vec c, float hw, float hh, float radius);
Shape Rect(float x0, float y0, float x1, float y1);
Shape Polygon(std::vector<Vec> points);
Shape Capsule(Vec a, Vec b, float radius);
Shape Ring(Vec c, float r, float halfWidth);
// Combinations.
Shape Union(const Shape& a, const Shape& b);
// Union of many shapes; parts far from a point are skipped by their boxes.
Shape Group(std::vector<Shape> parts);
Shape Subtract(const Shape& a, const Shape& b);
Shape Intersect(const Shape& a, const Shape& b);
Shape Grow(const Shape& s, float by);  // positive grows, negative shrinks
Shape Move(const Shape& s, Vec by);

using Paint = std::function<Rgba(float x, float y)>;
Paint Solid(Rgba c);
Paint VerticalGradient(float y0, Rgba top, float y1, Rgba bottom);
Paint RadialGradient(Vec c, float r, Rgba inner, Rgba outer);

class Canvas {
 public:
  Canvas(int width, int height, Rgba clear = {0, 0, 0, 0});
  int Width() const { return w_; }
  int Height() const { return h_; }

  void Fill(const Shape& s, const Paint& paint);
  void Fill(const Shape& s, Rgba c) { Fill(s, Solid(c)); }
  // A soft shadow or glow: the shape's coverage spread over `blur` pixels.
  void Soft(const Shape& s, Rgba c, float blur);
  void FillAll(const Paint& paint);
  void Plot(int x, int y, Rgba c);  // blends one pixel
  Rgba At(int x, int y) const;

  // 8-bit output, straight alpha.
  std::vector<std::uint8_t> Rgba8() const;
  std::vector<std::uint8_t> Rgb8() const;

 private:
  void Blend(int x, int y, Rgba c, float coverage);
  int w_, h_;
  std::vector<Rgba> px_;
};

// Writes an 8-bit PNG; `alpha` selects RGBA or RGB. False with `error` set on
// failure. `quickToRead`: every row filtered the cheapest way to undo (a
// little larger, about twice as fast to read), for pictures read while the
// game draws.
bool WritePng(const std::string& path, const Canvas& canvas, bool alpha, std::string& error,
              bool quickToRead = false);

}  // namespace gtart
