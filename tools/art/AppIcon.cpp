#include "AppIcon.h"

#include <cmath>
#include <cstdio>

#include "Palette.h"

namespace gtart {
namespace {

constexpr float kDesign = 512;  // the drawing's own units: one icon is 512 wide
constexpr float kDegree = 3.14159265f / 180;

// One part of the drawing. Every part maps onto one SVG element, so the
// pixels and the SVG cannot tell different pictures.
struct Part {
  enum class Kind { RoundRect, Circle, Stroke, Arc };
  explicit Part(Kind k) : kind(k) {}
  Kind kind;
  Vec centre{};
  float hw = 0, hh = 0;  // RoundRect: half width and height
  float radius = 0;      // RoundRect: corner; Circle and Arc: radius
  std::vector<Vec> points;  // Stroke: a polyline with round ends and joins
  float width = 0;          // Stroke and Arc: line width
  float from = 0, span = 0;  // Arc: start angle and signed sweep, degrees (y points down)
  Rgba top, bottom;          // fill from the part's top to its bottom (equal for a plain colour)
};

Part Plain(Part p, Rgba c) {
  p.top = p.bottom = c;
  return p;
}

std::vector<Part> Drawing() {
  using namespace palette;
  std::vector<Part> parts;
  Part tile{Part::Kind::RoundRect};
  tile.centre = {256, 256};
  tile.hw = tile.hh = 236;
  tile.radius = 100;
  tile.top = Lighten(kSky, 0.15f);
  tile.bottom = kBlue;
  parts.push_back(tile);
  Part plate{Part::Kind::Circle};
  plate.centre = {256, 270};
  plate.radius = 190;
  parts.push_back(Plain(plate, kCream));
  // The word being traced: from the left tile over the top one to the right.
  Part trace{Part::Kind::Stroke};
  trace.points = {{160, 334}, {256, 168}, {352, 334}};
  trace.width = 34;
  parts.push_back(Plain(trace, kOrange));
  const Vec tiles[] = {{256, 168}, {160, 334}, {352, 334}};
  for (Vec t : tiles) {
    Part coin{Part::Kind::Circle};
    coin.centre = t;
    coin.radius = 76;
    parts.push_back(Plain(coin, kGoldDark));
    coin.radius = 66;
    coin.top = kGoldLight;
    coin.bottom = kGold;
    parts.push_back(coin);
  }
  const float stroke = 22;
  auto line = [&](std::vector<Vec> pts) {
    Part p{Part::Kind::Stroke};
    p.points = std::move(pts);
    p.width = stroke;
    parts.push_back(Plain(p, kInk));
  };
  // G on the top tile: an arc open at the upper right, and its bar.
  Part g{Part::Kind::Arc};
  g.centre = tiles[0];
  g.radius = 36;
  g.width = stroke;
  g.from = -40;
  g.span = -320;
  parts.push_back(Plain(g, kInk));
  line({{tiles[0].x + 36, tiles[0].y + 4}, {tiles[0].x + 8, tiles[0].y + 4}});
  // T on the left tile.
  line({{tiles[1].x - 34, tiles[1].y - 34}, {tiles[1].x + 34, tiles[1].y - 34}});
  line({{tiles[1].x, tiles[1].y - 34}, {tiles[1].x, tiles[1].y + 38}});
  // K on the right tile.
  line({{tiles[2].x - 26, tiles[2].y - 38}, {tiles[2].x - 26, tiles[2].y + 38}});
  line({{tiles[2].x + 28, tiles[2].y - 38}, {tiles[2].x - 22, tiles[2].y + 4}});
  line({{tiles[2].x - 8, tiles[2].y - 8}, {tiles[2].x + 30, tiles[2].y + 38}});
  return parts;
}

Vec OnCircle(Vec c, float r, float degrees) {
  return {c.x + r * std::cos(degrees * kDegree), c.y + r * std::sin(degrees * kDegree)};
}

// The part's outline in pixels of an icon `scale` times the design's size.
Shape Outline(const Part& p, float scale) {
  const Vec c{p.centre.x * scale, p.centre.y * scale};
  switch (p.kind) {
    case Part::Kind::RoundRect: return RoundRect(c, p.hw * scale, p.hh * scale, p.radius * scale);
    case Part::Kind::Circle: return Circle(c, p.radius * scale);
    case Part::Kind::Stroke: {
      std::vector<Shape> pieces;
      for (std::size_t i = 0; i + 1 < p.points.size(); ++i)
        pieces.push_back(Capsule({p.points[i].x * scale, p.points[i].y * scale},
                                 {p.points[i + 1].x * scale, p.points[i + 1].y * scale}, p.width * scale / 2));
      return Group(std::move(pieces));
    }
    case Part::Kind::Arc: {
      // The ring without the wedge of the gap, with round ends.
      const float r = p.radius * scale, half = p.width * scale / 2;
      std::vector<Vec> wedge = {c};
      const float gapFrom = p.from + p.span, gap = (p.span < 0 ? -1.0f : 1.0f) * (360 - std::fabs(p.span));
      for (int i = 0; i <= 8; ++i) wedge.push_back(OnCircle(c, r * 2, gapFrom + gap * static_cast<float>(i) / 8));
      return Group({Subtract(Ring(c, r, half), Polygon(wedge)), Circle(OnCircle(c, r, p.from), half),
                    Circle(OnCircle(c, r, gapFrom), half)});
    }
  }
  return Circle(c, 0);
}

// The top and bottom of a part, in design units, for its gradient.
std::pair<float, float> Extent(const Part& p) {
  switch (p.kind) {
    case Part::Kind::RoundRect: return {p.centre.y - p.hh, p.centre.y + p.hh};
    case Part::Kind::Circle: return {p.centre.y - p.radius, p.centre.y + p.radius};
    default: return {0, kDesign};
  }
}

bool SameColour(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::string HexOf(Rgba c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

}  // namespace

Canvas AppIcon(int size) {
  Canvas canvas(size, size);
  const float scale = static_cast<float>(size) / kDesign;
  for (const Part& p : Drawing()) {
    const auto [y0, y1] = Extent(p);
    canvas.Fill(Outline(p, scale), SameColour(p.top, p.bottom) ? Solid(p.top)
                                                               : VerticalGradient(y0 * scale, p.top, y1 * scale, p.bottom));
  }
  return canvas;
}

std::string AppIconSvg() {
  std::string defs, body;
  int gradients = 0;
  for (const Part& p : Drawing()) {
    std::string fill = HexOf(p.top);
    if (!SameColour(p.top, p.bottom)) {
      const auto [y0, y1] = Extent(p);
      const std::string id = "fill" + std::to_string(++gradients);
      defs += "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" + Number(y0) +
              "\" x2=\"0\" y2=\"" + Number(y1) + "\">\n      <stop offset=\"0\" stop-color=\"" + HexOf(p.top) +
              "\"/>\n      <stop offset=\"1\" stop-color=\"" + HexOf(p.bottom) + "\"/>\n    </linearGradient>\n";
      fill = "url(#" + id + ")";
    }
    const std::string line = "fill=\"none\" stroke=\"" + fill + "\" stroke-width=\"" + Number(p.width) +
                             "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    switch (p.kind) {
      case Part::Kind::RoundRect:
        body += "  <rect x=\"" + Number(p.centre.x - p.hw) + "\" y=\"" + Number(p.centre.y - p.hh) + "\" width=\"" +
                Number(2 * p.hw) + "\" height=\"" + Number(2 * p.hh) + "\" rx=\"" + Number(p.radius) + "\" fill=\"" +
                fill + "\"/>\n";
        break;
      case Part::Kind::Circle:
        body += "  <circle cx=\"" + Number(p.centre.x) + "\" cy=\"" + Number(p.centre.y) + "\" r=\"" +
                Number(p.radius) + "\" fill=\"" + fill + "\"/>\n";
        break;
      case Part::Kind::Stroke: {
        std::string points;
        for (Vec v : p.points) points += (points.empty() ? "" : " ") + Number(v.x) + "," + Number(v.y);
        body += "  <polyline points=\"" + points + "\" " + line + "/>\n";
        break;
      }
      case Part::Kind::Arc: {
        const Vec a = OnCircle(p.centre, p.radius, p.from), b = OnCircle(p.centre, p.radius, p.from + p.span);
        body += "  <path d=\"M " + Number(a.x) + " " + Number(a.y) + " A " + Number(p.radius) + " " +
                Number(p.radius) + " 0 " + (std::fabs(p.span) > 180 ? "1" : "0") + " " + (p.span > 0 ? "1" : "0") +
                " " + Number(b.x) + " " + Number(b.y) + "\" " + line + "/>\n";
        break;
      }
    }
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n"
         "  <defs>\n" + defs + "  </defs>\n" + body + "</svg>\n";
}

}  // namespace gtart
