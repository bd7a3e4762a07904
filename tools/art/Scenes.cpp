/*
 * Paints one portrait city scene from back to front: sky, sun or moon, hills, a distant row of
 * filler buildings, the city itself, then water or ground. The stem and section number seed a
 * single random stream, so a scene does not change from run to run. Each draw moves that stream
 * on, so adding or removing one shifts the random details painted after it.
 */
#include "Scenes.h"

#include <cmath>
#include <cstdint>

#include "Landmarks.h"
#include "Palette.h"

namespace gtart {
namespace {

// A 32-bit xorshift generator. The state must start non-zero, because shifting and xoring zero
// gives zero for ever.
struct Rand {
  std::uint32_t s;
  float Next() {
    s ^= s << 13; s ^= s >> 17; s ^= s << 5;
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the result is at
    // least 0 and below 1.
    return static_cast<float>(s >> 8) / 16777216.0f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

std::uint32_t HashName(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  // Zero would freeze Rand, so it is swapped for 1.
  return h ? h : 1u;
}

Shape Cloud(Vec c, float size) {
  return Group({Ellipse({c.x, c.y}, size * 1.4f, size * 0.45f), Circle({c.x - size * 0.45f, c.y - size * 0.2f}, size * 0.45f),
                Circle({c.x + size * 0.2f, c.y - size * 0.35f}, size * 0.6f)});
}

}  // namespace

Canvas SectionPicture(const std::string& stem, int section, Rgba col, bool dark) {
  const float W = kSceneWidth, H = kSceneHeight;
  Canvas c(kSceneWidth, kSceneHeight, {0, 0, 0, 1});
  Rand rng{HashName(stem + std::to_string(section))};
  const CityLook look = LookFor(stem);
  // Maps sections 1 to 6 onto table entries 0 to 5, and section 7 wraps back to 0. Section 0 would
  // give -1 and index before the tables.
  const int k = (section - 1) % 6;
  const float zoom[] = {1.0f, 0.88f, 1.08f, 0.94f, 1.04f, 0.84f};
  const float shift[] = {0, -45, 35, 55, -25, 15};
  const float sunX[] = {0.78f, 0.22f, 0.5f, 0.7f, 0.3f, 0.6f};
  const float sunY[] = {0.22f, 0.3f, 0.16f, 0.36f, 0.26f, 0.2f};

  // Sky.
  const Rgba top = dark ? Mix(col, {0.02f, 0.03f, 0.1f, 1}, 0.82f) : Mix(Lighten(col, 0.2f), palette::kSky, 0.35f);
  const Rgba horizon = dark ? Mix(col, {0.08f, 0.08f, 0.22f, 1}, 0.55f) : Lighten(col, 0.78f);
  const float base = H * 0.66f;
  c.FillAll(VerticalGradient(0, top, base, horizon));

  const Vec sun{W * sunX[k], H * sunY[k]};
  if (dark) {
    for (int i = 0; i < 110; ++i) {  // stars
      const float x = rng.Range(0, W), y = rng.Range(0, base * 0.8f), r = rng.Range(0.6f, 1.8f);
      c.Fill(Circle({x, y}, r), Alpha(palette::kWhite, rng.Range(0.35f, 0.9f)));
    }
    c.Soft(Circle(sun, 40), Alpha(Lighten(col, 0.7f), 0.25f), 40);
    // The disc taken away is smaller and sits 13 right and 8 up, which leaves a crescent lit at
    // the lower left.
    c.Fill(Subtract(Circle(sun, 30), Circle({sun.x + 13, sun.y - 8}, 26)), Hex("FFF3C4"));
  } else {
    c.Soft(Circle(sun, 60), Alpha(palette::kWhite, 0.35f), 60);
    c.Fill(Circle(sun, 42), Alpha(Lighten(palette::kGoldLight, 0.4f), 0.95f));
    for (int i = 0; i < 4; ++i) {
      const Vec at{rng.Range(-20, W + 20), rng.Range(H * 0.08f, base * 0.6f)};
      c.Fill(Cloud(at, rng.Range(26, 46)), Alpha(palette::kWhite, rng.Range(0.55f, 0.8f)));
    }
  }

  // Hills behind the city.
  const Rgba far = Mix(horizon, col, dark ? 0.25f : 0.35f);
  if (look.hills) {
    c.Fill(Group({Ellipse({W * 0.15f, base + 10}, W * 0.45f, H * 0.11f), Ellipse({W * 0.85f, base + 20}, W * 0.5f, H * 0.14f)}), far);
  }

  // Distant filler, then the city itself.
  const float unit = H * 0.3f * zoom[k];
  const float left = -W * 0.05f + shift[k], right = W * 1.05f + shift[k];
  CityLook fillerOnly = look;
  fillerOnly.marks.clear();
  const Rgba mid = dark ? Mix(col, {0.05f, 0.05f, 0.12f, 1}, 0.7f) : Mix(far, Darken(col, 0.2f), 0.5f);
  // With the marks cleared only filler is drawn, but the look's flags still apply. The row is
  // taller and has its own seed, so it shows above the city instead of repeating it.
  c.Fill(Skyline(fillerOnly, -20, W + 20, base - 6, unit * 1.15f, HashName(stem) + 31u * section, true), mid);
  const Shape city = Skyline(look, left, right, base, unit, HashName(stem) * 7u + section, true);
  const Rgba front = dark ? Mix(col, {0.02f, 0.02f, 0.06f, 1}, 0.8f) : Darken(col, 0.35f);
  c.Fill(city, front);
  if (dark) {  // lit windows
    const Rgba lamp = Hex("FFD36B");
    for (float y = city.box.y0 + 4; y < base - 4; y += 10) {
      for (float x = std::max(0.0f, city.box.x0); x < std::min(W, city.box.x1); x += 8) {
        // A distance below -3 means at least 3 pixels inside the outline, enough for a lamp whose
        // corners are 2.5 from its centre. The random draw happens only for points that pass this
        // test, so the silhouette also decides how far the stream has moved before the foreground.
        if (city.d({x, y}) < -3.0f && rng.Next() < 0.3f) c.Fill(Rect(x - 1.5f, y - 2, x + 1.5f, y + 2), Alpha(lamp, 0.85f));
      }
    }
  }

  // Foreground: water with reflections, or ground with trees.
  if (look.water) {
    const Rgba w0 = dark ? Mix(col, {0.02f, 0.03f, 0.1f, 1}, 0.7f) : Mix(Darken(col, 0.1f), palette::kSky, 0.3f);
    const Rgba w1 = dark ? Mix(col, {0, 0, 0.04f, 1}, 0.85f) : Darken(col, 0.45f);
    c.Fill(Rect(0, base, W, H), VerticalGradient(base, w0, H, w1));
    // Streaks get shorter and fainter towards the viewer. The last one, i = 17, has 7/24 of its
    // drawn length and an alpha of about 0.15.
    for (int i = 0; i < 18; ++i) {
      const float y = base + 8 + i * 14.0f + rng.Range(0, 6);
      const float len = rng.Range(20, 70) * (1.0f - i / 24.0f), x = sun.x + rng.Range(-60, 60);
      c.Fill(Capsule({x - len, y}, {x + len, y}, 1.6f), Alpha(dark ? Hex("FFF3C4") : palette::kWhite, 0.35f - i * 0.012f));
    }
  } else {
    const Rgba g0 = dark ? Mix(col, {0.02f, 0.03f, 0.06f, 1}, 0.8f) : Darken(col, 0.4f);
    const Rgba g1 = dark ? Mix(col, {0, 0, 0.02f, 1}, 0.9f) : Darken(col, 0.6f);
    c.Fill(Rect(0, base, W, H), VerticalGradient(base, g0, H, g1));
  }
  const Rgba near = dark ? Mix(col, {0, 0, 0.02f, 1}, 0.92f) : Darken(col, 0.62f);
  if (look.palms) {
    c.Fill(LandmarkShape(Mark::Palms, W * 0.12f, H * 0.8f, H * 0.35f), near);
    c.Fill(LandmarkShape(Mark::Palms, W * 0.92f, H * 0.84f, H * 0.28f), near);
  } else if (!look.water) {
    std::vector<Shape> trees;
    for (int i = 0; i < 7; ++i) {
      const float x = rng.Range(0, W), y = base + rng.Range(20, 80), r = rng.Range(14, 26);
      trees.push_back(Circle({x, y - r}, r));
      trees.push_back(Rect(x - 2, y - r, x + 2, y + 6));
    }
    c.Fill(Group(std::move(trees)), near);
  }
  return c;
}

}  // namespace gtart
