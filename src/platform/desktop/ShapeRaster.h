#pragma once
// Pictures the renderer makes once and then only copies: the shapes of the
// interface (rounded boxes, circles, their soft shadows) as white coverage
// masks tinted when drawn, and sprites resampled to the exact pixel size they
// are shown at. Copying a ready picture is what every SDL renderer does
// fastest, the software one most of all; filling large blended triangles is
// what it does slowest.
#include <SDL.h>

namespace desktop {

enum class BoxShape { Rect, RoundedRect, Ellipse };

// A box in the pixels of a picture (x, y: top-left corner), with corner
// radius and a soft edge `feather` pixels wide centred on the outline (1 is
// plain anti-aliasing; a shadow uses more).
struct BoxGeometry {
  float x = 0, y = 0, width = 0, height = 0;
  BoxShape shape = BoxShape::Rect;
  float radius = 0;
  float feather = 1;
  // How much of the pixel whose centre is (px, py) the shape covers, 0..1.
  float Coverage(float px, float py) const;
};

// A width x height ARGB8888 picture: white, alpha = coverage of `box`.
// nullptr when SDL cannot make the surface.
SDL_Surface* RasterBox(int width, int height, const BoxGeometry& box);

// `src` resampled to width x height as ARGB8888: each output pixel averages
// the source pixels under it when shrinking (no shimmering of fine lines),
// and blends the four nearest when growing; colours are averaged weighted by
// their alpha so transparent borders leave no dark fringe.
SDL_Surface* Resample(SDL_Surface* src, int width, int height);

// Multiplies the alpha of an ARGB8888 picture by the coverage of `box`
// (a sprite cut to a circle or rounded box).
void MaskAlpha(SDL_Surface* picture, const BoxGeometry& box);

// A copy of an ARGB8888 picture with every channel multiplied by `tint`
// (the colour baked in, so drawing it needs no colour modulation, which the
// software renderer does four times slower than a plain blend).
SDL_Surface* Tinted(SDL_Surface* picture, SDL_Color tint);

// The soft shadow of a picture's own outline: a white picture `margin`
// pixels larger on every side whose alpha is the picture's alpha blurred by
// about `blur` pixels (three box blurs, close to a Gaussian).
SDL_Surface* Silhouette(SDL_Surface* picture, int margin, int blur);

// Blends `color` over `area` (inside the surface) of an ARGB8888 (or RGB888)
// surface the
// way SDL's blend mode does: colour = src * a + dst * (1 - a), alpha = a +
// dst alpha * (1 - a).
void BlendFill(SDL_Surface* target, const SDL_Rect& area, SDL_Color color);

}  // namespace desktop
