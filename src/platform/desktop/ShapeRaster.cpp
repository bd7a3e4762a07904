/*
 * Makes and reworks 32-bit pictures on the CPU, pixel by pixel. BoxGeometry::Coverage turns a
 * distance from an outline into a value from 0 to 1, which RasterBox writes as alpha and MaskAlpha
 * multiplies into an existing picture. Resample, Tinted and Silhouette read one picture and return
 * a new surface, while MaskAlpha and BlendFill change theirs in place. Pixels are handled as
 * 0xAARRGGBB words, so a surface passed in has its format checked first, and another format is
 * left alone or answered with nullptr. A returned surface belongs to the caller, who has to free
 * it.
 */
#include "platform/desktop/ShapeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace desktop {
namespace {

Uint32* Row(SDL_Surface* s, int y) {
  // pitch is in bytes and may be larger than width * 4, so the row offset is added to a byte
  // pointer before the cast.
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// Taps of a one-dimensional resampling from n source pixels to m.
struct Taps {
  // Output pixel i reads count[i] neighbouring source pixels, starting at first[i].
  std::vector<int> first, count;
  std::vector<float> weight;  // count[i] weights from offset[i]
  std::vector<int> offset;
};

Taps MakeTaps(int n, int m) {
  Taps t;
  t.first.resize(static_cast<std::size_t>(m));
  t.count.resize(static_cast<std::size_t>(m));
  t.offset.resize(static_cast<std::size_t>(m));
  const double scale = static_cast<double>(m) / n;
  for (int i = 0; i < m; ++i) {
    const auto at = static_cast<std::size_t>(i);
    t.offset[at] = static_cast<int>(t.weight.size());
    // Example for n = 3, m = 2: output pixel 0 spans source 0 to 1.5, so it takes pixel 0 whole
    // and half of pixel 1, with weights 2/3 and 1/3.
    if (m <= n) {
      // Shrinking: the source span under output pixel i, weighted by overlap.
      const double lo = i / scale, hi = (i + 1) / scale;
      const int j0 = static_cast<int>(std::floor(lo));
      // For the last output pixel hi may round to just above n; the cap keeps the index inside the
      // source.
      const int j1 = std::min(n - 1, static_cast<int>(std::ceil(hi)) - 1);
      double total = 0;
      for (int j = j0; j <= j1; ++j) total += std::min<double>(hi, j + 1) - std::max<double>(lo, j);
      t.first[at] = j0;
      t.count[at] = j1 - j0 + 1;
      for (int j = j0; j <= j1; ++j) {
        const double w = std::min<double>(hi, j + 1) - std::max<double>(lo, j);
        // Dividing by the total makes the weights of one output pixel add up to 1, so an even area
        // keeps its value.
        t.weight.push_back(static_cast<float>(total > 0 ? w / total : 0));
      }
    } else {
      // Growing: linear between the two nearest source pixel centres.
      const double s = (i + 0.5) / scale - 0.5;
      // Example for n = 2, m = 4: s is -0.25, 0.25, 0.75 and 1.25. The outer two fall beyond the
      // source centres and copy the edge pixel; the inner two mix 0.75 / 0.25 and 0.25 / 0.75.
      int j0 = static_cast<int>(std::floor(s));
      float f = static_cast<float>(s - j0);
      if (j0 < 0) {
        j0 = 0;
        f = 0;
      }
      if (j0 >= n - 1) {
        j0 = n - 1;
        f = 0;
      }
      t.first[at] = j0;
      // With f at 0 there is a single tap, so the pixel after j0 is not read; at the right edge it
      // would lie outside the source.
      t.count[at] = f > 0 ? 2 : 1;
      t.weight.push_back(1 - f);
      if (f > 0) t.weight.push_back(f);
    }
  }
  return t;
}

// Rounds to the nearest integer and clamps, since float sums can land slightly outside 0..255 and
// would wrap in the cast.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

float BoxGeometry::Coverage(float px, float py) const {
  const float cx = x + width / 2, cy = y + height / 2;
  float d;  // signed distance to the outline, negative inside
  if (shape == BoxShape::Ellipse) {
    // The lower bound keeps the divisions below defined for a box with no width or height.
    const float a = std::max(width / 2, 1e-3f), b = std::max(height / 2, 1e-3f);
    const float nx = (px - cx) / a, ny = (py - cy) / b;
    // Exact for a circle, an approximation for other ellipses. With half-axes 20 and 10, a point 2
    // pixels beyond the long end gives (1.1 - 1) * 10 = 1, so the soft edge is wider there.
    d = (std::sqrt(nx * nx + ny * ny) - 1) * std::min(a, b);
  } else {
    // A radius above half the shorter side would turn the inner box inside out. A 40 x 20 box
    // asked for radius 50 gets 10 and has fully round ends.
    const float r = shape == BoxShape::RoundedRect ? std::clamp(radius, 0.0f, std::min(width, height) / 2) : 0.0f;
    const float qx = std::abs(px - cx) - (width / 2 - r);
    const float qy = std::abs(py - cy) - (height / 2 - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // Measures to the box shrunk by r, then takes r off, which rounds the corners. Outside, the
    // square root gives the distance; inside, ox and oy are 0 and the larger of qx and qy gives
    // the nearest side. The centre of a 20 x 10 box with r = 0 has qx = -10, qy = -5, so d = -5.
    d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
  }
  const float f = std::max(feather, 1e-3f);
  // The ramp runs half a feather to each side of the outline: with feather 4, d = -2 gives 1, d =
  // 0 gives 0.5 and d = 2 gives 0.
  return std::clamp(0.5f - d / f, 0.0f, 1.0f);
}

SDL_Surface* RasterBox(int width, int height, const BoxGeometry& box) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < s->h; ++y) {
    Uint32* row = Row(s, y);
    for (int x = 0; x < s->w; ++x) {
      const float c = box.Coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      row[x] = (static_cast<Uint32>(Byte(c * 255)) << 24) | 0x00FFFFFFu;
    }
  }
  return s;
}

void MaskAlpha(SDL_Surface* picture, const BoxGeometry& box) {
  if (!picture || picture->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  for (int y = 0; y < picture->h; ++y) {
    Uint32* row = Row(picture, y);
    for (int x = 0; x < picture->w; ++x) {
      const float c = box.Coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      if (c >= 1) continue;
      const Uint32 a = row[x] >> 24;
      // The colour bits stay as they are and the alpha is scaled: alpha 200 at coverage 0.5
      // becomes 100.
      row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<Uint32>(Byte(static_cast<float>(a) * c)) << 24);
    }
  }
}

SDL_Surface* Tinted(SDL_Surface* picture, SDL_Color tint) {
  if (!picture || picture->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, picture->w, picture->h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // Per channel: (v * t + 127) / 255, through a table.
  Uint8 table[4][256];
  // In the order of the pixel word from its lowest byte up, which is how the tables are indexed
  // below.
  const Uint8 t[4] = {tint.b, tint.g, tint.r, tint.a};
  for (int c = 0; c < 4; ++c) {
    // A tint of 255 leaves v unchanged and a tint of 0 gives 0; the 127 rounds to the nearest
    // value.
    for (int v = 0; v < 256; ++v) table[c][v] = static_cast<Uint8>((v * t[c] + 127) / 255);
  }
  for (int y = 0; y < picture->h; ++y) {
    const Uint32* in = Row(picture, y);
    Uint32* o = Row(out, y);
    for (int x = 0; x < picture->w; ++x) {
      const Uint32 p = in[x];
      o[x] = static_cast<Uint32>(table[0][p & 0xFF]) | (static_cast<Uint32>(table[1][(p >> 8) & 0xFF]) << 8) |
             (static_cast<Uint32>(table[2][(p >> 16) & 0xFF]) << 16) | (static_cast<Uint32>(table[3][p >> 24]) << 24);
    }
  }
  return out;
}

namespace {
// One box blur of radius r along rows (stride 1) or columns (stride w).
void BoxBlur(std::vector<float>& a, std::vector<float>& tmp, int w, int h, int r, bool rows) {
  // The same loop serves both directions: step leads to the next pixel of a line, lineStep to the
  // start of the next line.
  const int n = rows ? w : h, lines = rows ? h : w;
  const int step = rows ? 1 : w, lineStep = rows ? w : 1;
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  for (int l = 0; l < lines; ++l) {
    const std::size_t base = static_cast<std::size_t>(l) * static_cast<std::size_t>(lineStep);
    // Outside the picture counts as 0, so alpha fades towards the borders instead of being
    // repeated there.
    auto at = [&](int i) -> float {
      if (i < 0 || i >= n) return 0.0f;
      return a[base + static_cast<std::size_t>(i) * static_cast<std::size_t>(step)];
    };
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += at(i);
    for (int i = 0; i < n; ++i) {
      tmp[base + static_cast<std::size_t>(i) * static_cast<std::size_t>(step)] = sum * scale;
      sum += at(i + r + 1) - at(i - r);
    }
  }
  // Leaves the result in `a`, ready for the next pass; tmp must have the same size.
  a.swap(tmp);
}
}  // namespace

SDL_Surface* Silhouette(SDL_Surface* picture, int margin, int blur) {
  if (!picture || picture->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  margin = std::max(0, margin);
  const int w = picture->w + 2 * margin, h = picture->h + 2 * margin;
  std::vector<float> a(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f), tmp(a.size());
  for (int y = 0; y < picture->h; ++y) {
    const Uint32* row = Row(picture, y);
    for (int x = 0; x < picture->w; ++x) {
      a[static_cast<std::size_t>(y + margin) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x + margin)] =
          static_cast<float>(row[x] >> 24);
    }
  }
  // A blur of 9 gives r = 4, a window of 9 pixels. Values below 4 give r = 1, so some blur remains
  // even for 0.
  const int r = std::max(1, blur / 2);  // three passes of radius r spread about 2r
  for (int pass = 0; pass < 3; ++pass) {
    // Rows and then columns make one square blur. The three passes together reach 3 * r pixels,
    // and whatever goes past the margin is cut off.
    BoxBlur(a, tmp, w, h, r, true);
    BoxBlur(a, tmp, w, h, r, false);
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  for (int y = 0; y < h; ++y) {
    Uint32* row = Row(out, y);
    for (int x = 0; x < w; ++x) {
      const float v = a[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      row[x] = (static_cast<Uint32>(Byte(v)) << 24) | 0x00FFFFFFu;
    }
  }
  return out;
}

// The area is not clipped here, so the caller has to keep it within the surface. An area without
// width or height changes nothing.
void BlendFill(SDL_Surface* target, const SDL_Rect& area, SDL_Color color) {
  // RGB888 (a window's surface) has the same layout, its top byte unused.
  if (!target || color.a == 0 ||
      (target->format->format != SDL_PIXELFORMAT_ARGB8888 && target->format->format != SDL_PIXELFORMAT_RGB888)) {
    return;
  }
  const Uint32 a = color.a, ia = 255 - a;
  // Two channels per 32-bit word (red and blue, alpha and green), each in a
  // 16-bit lane: src * a + dst * (1 - a) never exceeds 255 * 255 + 128, so
  // the lanes cannot overflow. The alpha channel blends a source of 255.
  const Uint32 srcRB = ((static_cast<Uint32>(color.r) << 16) | color.b) * a + 0x00800080u;
  // The 128 in each lane is the rounding term for the division by 255 done further down.
  const Uint32 srcAG = ((255u << 16) | color.g) * a + 0x00800080u;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
#if defined(__SSE2__)
  // Four pixels at a time with the same arithmetic in 16-bit lanes.
  const __m128i zero = _mm_setzero_si128();
  // The lanes are used as unsigned 16-bit values. Products reach at most 255 * 255 = 65025, so the
  // low half that mullo keeps is the whole product, and the cast to short keeps the bits.
  const __m128i mulIa = _mm_set1_epi16(static_cast<short>(ia));
  const __m128i add = _mm_setr_epi16(static_cast<short>(color.b * a + 128), static_cast<short>(color.g * a + 128),
                                     static_cast<short>(color.r * a + 128), static_cast<short>(255 * a + 128),
                                     static_cast<short>(color.b * a + 128), static_cast<short>(color.g * a + 128),
                                     static_cast<short>(color.r * a + 128), static_cast<short>(255 * a + 128));
  auto blend8 = [&](__m128i d) {  // two pixels, widened
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, mulIa), add);
    // Divides by 255 with rounding as (t + (t >> 8)) >> 8. The largest t, 65153, gives 65407,
    // which still fits the lane, and then 255.
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
#endif
  for (int y = area.y; y < area.y + area.h; ++y) {
    Uint32* p = Row(target, y) + area.x;
    int i = 0;
#if defined(__SSE2__)
    // Whole groups of four go here and the loop below finishes the row: for a width of 10 it gets
    // the last 2 pixels. Without SSE2 it does them all.
    for (; i + 4 <= area.w; i += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i lo = blend8(_mm_unpacklo_epi8(d, zero)), hi = blend8(_mm_unpackhi_epi8(d, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < area.w; ++i) {
      const Uint32 d = p[i];
      // Example for one channel: source 200 at a = 128 over 100 gives 200 * 128 + 100 * 127 + 128
      // = 38428, which the division turns into 150.
      Uint32 rb = (d & 0x00FF00FFu) * ia + srcRB;
      Uint32 ag = ((d >> 8) & 0x00FF00FFu) * ia + srcAG;
      rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;  // / 255, rounded
      ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      p[i] = rb | (ag << 8);
    }
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

SDL_Surface* Resample(SDL_Surface* src, int width, int height) {
  if (!src || src->w <= 0 || src->h <= 0 || src->format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  width = std::max(1, width);
  height = std::max(1, height);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  const int sw = src->w, sh = src->h;
  // The taps depend on the sizes alone, so one set serves all rows and another all columns.
  const Taps tx = MakeTaps(sw, width), ty = MakeTaps(sh, height);
  // Horizontal pass into premultiplied floats (width x sh), then vertical.
  std::vector<float> mid(static_cast<std::size_t>(width) * static_cast<std::size_t>(sh) * 4);
  std::vector<float> line(static_cast<std::size_t>(sw) * 4);
  for (int y = 0; y < sh; ++y) {
    const Uint32* row = Row(src, y);
    for (int x = 0; x < sw; ++x) {
      const Uint32 p = row[x];
      const float a = static_cast<float>(p >> 24) / 255.0f;
      float* l = &line[static_cast<std::size_t>(x) * 4];
      // Colour is scaled by alpha before averaging, so a transparent pixel adds nothing to it.
      // Channels 0 to 2 run to 255, alpha to 1.
      l[0] = static_cast<float>((p >> 16) & 0xFF) * a;
      l[1] = static_cast<float>((p >> 8) & 0xFF) * a;
      l[2] = static_cast<float>(p & 0xFF) * a;
      l[3] = a;
    }
    float* m = &mid[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4];
    for (int i = 0; i < width; ++i) {
      const auto at = static_cast<std::size_t>(i);
      float acc[4] = {0, 0, 0, 0};
      const float* w = &tx.weight[static_cast<std::size_t>(tx.offset[at])];
      for (int k = 0; k < tx.count[at]; ++k) {
        const float* l = &line[static_cast<std::size_t>(tx.first[at] + k) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += l[c] * w[k];
      }
      for (int c = 0; c < 4; ++c) m[at * 4 + static_cast<std::size_t>(c)] = acc[c];
    }
  }
  for (int j = 0; j < height; ++j) {
    const auto at = static_cast<std::size_t>(j);
    Uint32* row = Row(out, j);
    const float* w = &ty.weight[static_cast<std::size_t>(ty.offset[at])];
    for (int i = 0; i < width; ++i) {
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < ty.count[at]; ++k) {
        const float* m = &mid[(static_cast<std::size_t>(ty.first[at] + k) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(i)) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += m[c] * w[k];
      }
      const float a = acc[3];
      // Undoes the scaling by alpha. Opaque red averaged half and half with a transparent pixel
      // has 127.5 red at alpha 0.5, and comes out as red 255, alpha 128. Where alpha is
      // practically 0 the colour becomes 0 instead of being divided by it.
      const float inv = a > 1e-6f ? 1.0f / a : 0.0f;
      row[i] = (static_cast<Uint32>(Byte(a * 255)) << 24) | (static_cast<Uint32>(Byte(acc[0] * inv)) << 16) |
               (static_cast<Uint32>(Byte(acc[1] * inv)) << 8) | static_cast<Uint32>(Byte(acc[2] * inv));
    }
  }
  return out;
}

}  // namespace desktop
