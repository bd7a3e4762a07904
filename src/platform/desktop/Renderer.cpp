#include "platform/desktop/Renderer.h"

#include "platform/desktop/MediaLibraries.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <cstring>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/PictureFile.h"
#include "platform/engine/Resources.h"

namespace desktop {
namespace {

using engine::Affine;
using engine::Color;
using engine::Rect;
using engine::Vec2;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// out = the part of `in` (convex) where a*x + b*y + c >= 0.
void ClipHalfPlane(const std::vector<Vec2>& in, std::vector<Vec2>& out, float a, float b, float c) {
  // `in` and `out` must be different vectors, since `out` is emptied before `in` is read.
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = in[i], q = in[(i + 1) % n];
    const float dp = a * p.x + b * p.y + c, dq = a * q.x + b * q.y + c;
    if (dp >= 0) out.push_back(p);
    if ((dp >= 0) != (dq >= 0)) {
      // The two ends lie on different sides, so dp - dq cannot be zero. With dp = 3 and dq = -1
      // the edge is cut at t = 0.75.
      const float t = dp / (dp - dq);
      out.push_back(Lerp(p, q, t));
    }
  }
}

// The square root of the area scale. Uneven scales give their geometric mean: 2 across and 8 down
// count as 4. An object flattened on one axis gives 0, which callers must rule out before dividing
// by it.
float PixelScaleOf(const Affine& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

SDL_Rect PixelBounds(const Vec2* pts, int n) {
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (int i = 1; i < n; ++i) {
    minX = std::min(minX, pts[i].x);
    maxX = std::max(maxX, pts[i].x);
    minY = std::min(minY, pts[i].y);
    maxY = std::max(maxY, pts[i].y);
  }
  SDL_Rect r;
  // Rounded outward, so a partly covered pixel counts as covered: 10.2 to 19.5 becomes x = 10 and
  // w = 10. At least one point is required.
  r.x = static_cast<int>(std::floor(minX));
  r.y = static_cast<int>(std::floor(minY));
  r.w = static_cast<int>(std::ceil(maxX)) - r.x;
  r.h = static_cast<int>(std::ceil(maxY)) - r.y;
  return r;
}

// Cheap repeatable pseudo-random numbers for sparkle placement.
float Hash01(unsigned int n) {
  // Unsigned arithmetic wraps by definition. The same n gives the same value in each frame, so a
  // sparkle keeps its path without any stored state.
  n = (n << 13U) ^ n;
  n = n * (n * n * 15731U + 789221U) + 1376312589U;
  return static_cast<float>(n & 0x7fffffffU) / 2147483647.0f;
}

}  // namespace

// Neither pointer is owned. `fonts` may be null, and then texts are left out; `sdl` must outlive
// this object, because the destructor still destroys textures made with it.
Renderer::Renderer(SDL_Renderer* sdl, FontLibrary* fonts) : sdl_(sdl), fonts_(fonts) {}

// Entries of failed attempts hold null pointers, hence the checks. The maps do not free what they
// hold, so each texture and surface has to be released here.
Renderer::~Renderer() {
  for (auto& [key, entry] : textTextures_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
  for (auto& [key, entry] : sized_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
  for (auto& [key, entry] : masks_) {
    if (entry.surface) SDL_FreeSurface(entry.surface);
  }
  for (auto& [key, entry] : pictures_) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    if (entry.pixels) SDL_FreeSurface(entry.pixels);
  }
}

void Renderer::DrawSceneToWindow(const engine::Scene& scene, engine::Vec2 canvasSize, SDL_Window* window,
                                 bool software) {
  int outW = 1, outH = 1;
  SDL_GetRendererOutputSize(sdl_, &outW, &outH);
  if (software) {
    // Fetched again for each frame, since resizing a window makes SDL's earlier window surface
    // invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // FillBox blends straight into this surface using output coordinates, so one of another size
    // cannot serve. With nullptr every fill goes through SDL instead.
    SetSoftwareTarget(surface && surface->w == outW && surface->h == outH ? surface : nullptr);
  }
  DrawScene(scene, Letterbox::Fit(canvasSize, outW, outH));
  SDL_RenderPresent(sdl_);
}

void Renderer::DrawScene(const engine::Scene& scene, const Letterbox& box) {
  frameStart_ = std::chrono::steady_clock::now();
  // The shares of making and of small reads start full in each frame; all the drawing below draws
  // on the same two counters.
  makeBudget_ = kMakeBudgetPerFrame;
  smallWorkSeconds_ = 0;
  viewScale_ = box.scale;
  // The canvas is y-up and the output y-down, hence the negative scale and the offset by the
  // canvas height. At scale 2 without bars, canvas y = 0 of a 960 high canvas lands on pixel row
  // 1920 and y = 960 on row 0.
  view_ = Affine{box.scale, 0, 0, -box.scale, box.offsetX, box.offsetY + box.canvas.y * box.scale};
  const Rect area = box.PixelArea();
  const SDL_Rect canvasClip = PixelBounds(std::array<Vec2, 2>{Vec2{area.x, area.y},
                                          Vec2{area.x + area.width, area.y + area.height}}.data(), 2);
  clipStack_.clear();
  // The canvas stays at the bottom of the stack for the whole frame. FindCover compares against
  // that first entry, so it has to be pushed before the search.
  clipStack_.push_back(canvasClip);
  // The last opaque picture or fill that covers the whole canvas hides all
  // that comes before it (the scene's background under the section picture):
  // drawing starts there.
  cover_ = nullptr;
  // The search follows the drawing order and a later find replaces an earlier one, so what remains
  // is the topmost cover.
  for (const auto& root : scene.roots()) FindCover(*root);
  // While this is set, DrawTree skips components; it drops the flag on reaching cover_.
  covered_ = cover_ != nullptr;

  // The bars and the background replace what was there, so blending is off until both are filled.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_RenderSetClipRect(sdl_, nullptr);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(sdl_, &outW, &outH);
  // The clear is spent only when some bar shows. A 540 x 960 canvas in a 1080 x 1920 output fills
  // it; in a 1200 x 1920 output it leaves 60 pixels on each side.
  if (canvasClip.x > 0 || canvasClip.y > 0 || canvasClip.x + canvasClip.w < outW || canvasClip.y + canvasClip.h < outH) {
    const SDL_Color bar = Mesh::ToSdl(barColor_);
    SDL_SetRenderDrawColor(sdl_, bar.r, bar.g, bar.b, bar.a);
    SDL_RenderClear(sdl_);
  }
  if (!covered_) {
    const SDL_Color bg = Mesh::ToSdl(backgroundColor_);
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, bg.a);
    SDL_FRect fill{area.x, area.y, area.width, area.height};
    SDL_RenderFillRectF(sdl_, &fill);
  }
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  // Nothing is drawn over the bars.
  SDL_RenderSetClipRect(sdl_, &clipStack_.back());
  for (const auto& root : scene.roots()) DrawTree(*root);
  clipStack_.clear();
  SDL_RenderSetClipRect(sdl_, nullptr);
  // Reading ahead comes after all drawing, so it uses leftover time, and before EndFrame, so that
  // what it reads is stamped with this frame and not pruned at once.
  ReadAhead();
  EndFrame();
}

// Tints the image by the state of a button on the same object; being disabled wins over being
// pressed. FindCover and DrawImage both use it, so the cover is judged by the alpha that is really
// drawn.
Color Renderer::ImageColor(const engine::GameObject& obj, const engine::Image& img, float alpha) {
  Color tint = Color::White();
  if (const auto* button = obj.GetComponent<engine::Button>()) {
    if (!button->IsInteractable()) {
      tint = button->disabledColor;
    } else if (button->pressed()) {
      tint = button->pressedColor;
    } else {
      tint = button->normalColor;
    }
  }
  Color color = Multiply(img.color, tint);
  color.a *= alpha;
  return color;
}

void Renderer::FindCover(const engine::GameObject& obj) {
  // These tests must match those in DrawTree. If a cover were chosen that DrawTree does not reach,
  // covered_ would stay set and the whole frame would be left undrawn.
  if (!obj.activeSelf() || obj.destroyed()) return;
  const float alpha = engine::EffectiveAlpha(obj);
  if (alpha >= 0.999f) {
    const Affine m = view_ * obj.rect().LocalToWorld();
    // The view turns y over, so an upright object has a negative d here.
    const bool upright = std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f && m.a > 0 && m.d < 0;
    const SDL_Rect box = PixelBox(m, obj.rect().rect());
    const SDL_Rect& canvas = clipStack_.front();
    // Compared in whole pixels, the way the box will be drawn: a picture that falls short of the
    // canvas by a fraction which rounds away still covers it.
    const bool covers = upright && box.x <= canvas.x && box.y <= canvas.y && box.x + box.w >= canvas.x + canvas.w &&
                        box.y + box.h >= canvas.y + canvas.h;
    for (const auto& comp : obj.components()) {
      const engine::Component* c = comp.get();
      // Only what covers the whole canvas matters here: no other picture is
      // read for it (the map's tiles are read when they come into view).
      if (c->destroyed() || !c->enabled() || !covers) continue;
      bool opaque = false;
      if (auto* img = dynamic_cast<const engine::Image*>(c)) {
        const bool whole = !img->filled || img->fillAmount >= 1;
        const PictureEntry* picture = img->sprite.empty() ? nullptr : Picture(img->sprite, false);
        // A cover has to paint every pixel of its box opaquely. Rounded or round shapes, partial
        // fills, pictures with alpha and pictures fitted by aspect leave gaps; a sprite that could
        // not be read is not taken either.
        opaque = img->shape == engine::Image::Shape::Rect && whole && img->shadow <= 0 &&
                 ImageColor(obj, *img, alpha).a >= 0.999f &&
                 (img->sprite.empty() || (picture && picture->opaque && !img->preserveAspect));
      } else if (auto* raw = dynamic_cast<const engine::RawImage*>(c)) {
        const PictureEntry* picture = raw->texturePath.empty() ? nullptr : Picture(raw->texturePath, true);
        opaque = raw->color.a * alpha >= 0.999f && (raw->texturePath.empty() || (picture && picture->opaque));
      }
      if (opaque) cover_ = c;
    }
  }
  // What lies inside a mask is never taken as the cover (the mask could stop
  // the drawing from reaching it); the search goes on after it.
  for (const auto& comp : obj.components()) {
    // The mask clips the children and not the object itself, so a component found above stays a
    // valid cover.
    if (!comp->destroyed() && comp->enabled() && dynamic_cast<const engine::RectMask*>(comp.get())) return;
  }
  for (const auto& child : obj.children()) FindCover(*child);
}

// Draws the object's own components, then its children over them. A mask on the object narrows the
// clip for the children alone, and the clip is put back before returning.
void Renderer::DrawTree(const engine::GameObject& obj) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  const Affine m = view_ * obj.rect().LocalToWorld();
  const float alpha = engine::EffectiveAlpha(obj);
  bool masked = false;
  // This test covers the object's own components; the children are visited in any case and work
  // out their own alpha.
  if (alpha > 0.001f) {
    for (const auto& comp : obj.components()) {
      const engine::Component* c = comp.get();
      if (c->destroyed() || !c->enabled()) continue;
      if (covered_) {
        if (c != cover_) continue;  // hidden under the cover
        // From the cover on, everything is drawn, this component included.
        covered_ = false;
      }
      if (auto* img = dynamic_cast<const engine::Image*>(c)) {
        DrawImage(obj, *img, m, alpha);
      } else if (auto* raw = dynamic_cast<const engine::RawImage*>(c)) {
        DrawRawImage(obj, *raw, m, alpha);
      } else if (auto* text = dynamic_cast<const engine::Text*>(c)) {
        DrawText(obj, *text, m, alpha);
      } else if (auto* line = dynamic_cast<const engine::LineRenderer*>(c)) {
        DrawLine(*line, m, alpha);
      } else if (auto* fx = dynamic_cast<const engine::ParticleEffect*>(c)) {
        DrawParticles(obj, *fx, m, alpha);
      }
    }
  }
  for (const auto& comp : obj.components()) {
    if (comp->destroyed() || !comp->enabled()) continue;
    if (dynamic_cast<const engine::RectMask*>(comp.get())) {
      Vec2 corners[4];
      obj.rect().GetWorldCorners(corners);
      for (auto& p : corners) p = view_.Apply(p);
      // The clip is an upright rectangle, so a rotated mask clips to the box around its corners.
      SDL_Rect r = PixelBounds(corners, 4);
      SDL_Rect clipped{};
      // Nothing has been pushed yet, so leaving here keeps the stack balanced.
      if (!SDL_IntersectRect(&r, &clipStack_.back(), &clipped)) return;  // nothing of the children shows
      // Each entry is cut to the one below it, so testing against the top of the stack is enough
      // for nested masks.
      clipStack_.push_back(clipped);
      SDL_RenderSetClipRect(sdl_, &clipStack_.back());
      masked = true;
      break;
    }
  }
  for (const auto& child : obj.children()) DrawTree(*child);
  if (masked) {
    clipStack_.pop_back();
    SDL_RenderSetClipRect(sdl_, &clipStack_.back());
  }
}

// Writes the outline in the object's own units, counter-clockwise with y up. The pixel scale sets
// how finely curves are divided, not the size of the result.
void Renderer::ShapeOutline(engine::Image::Shape shape, const Rect& r, float cornerRadius, float pixelScale,
                            std::vector<Vec2>& out) const {
  out.clear();
  if (shape == engine::Image::Shape::Circle) {
    const Vec2 c = r.Center();
    const float rx = r.width / 2, ry = r.height / 2;
    // The larger radius sets the count, so a flat ellipse stays smooth along its long side.
    const int segments = std::max(12, Mesh::ArcSegments(std::max(rx, ry) * pixelScale, 2 * kPi));
    for (int i = 0; i < segments; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return;
  }
  // Half the shorter side is the most a corner can take: a 200 x 40 box with radius 50 gets 20 and
  // becomes a pill.
  const float radius = shape == engine::Image::Shape::RoundedRect
                           ? std::clamp(cornerRadius, 0.0f, std::min(r.width, r.height) / 2)
                           : 0.0f;
  if (radius <= 0) {
    out.insert(out.end(), {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
    return;
  }
  const int segments = Mesh::ArcSegments(radius * pixelScale, kPi / 2);
  // Bottom right, top right, top left, bottom left: each arc begins where the straight edge from
  // the one before ends. On a pill neighbouring arcs share an end point, which AddConvex drops.
  const Vec2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                           {r.x + r.width - radius, r.y + r.height - radius},
                           {r.x + radius, r.y + r.height - radius},
                           {r.x + radius, r.y + radius}};
  const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i <= segments; ++i) {
      const float a = starts[k] + (kPi / 2) * static_cast<float>(i) / static_cast<float>(segments);
      out.push_back({centres[k].x + radius * std::cos(a), centres[k].y + radius * std::sin(a)});
    }
  }
}

// Maps a convex outline to pixels and draws it at once. `local` must not be points_, which is
// cleared before `local` is read. The texture is tinted by the vertex colour.
void Renderer::FillShape(const std::vector<Vec2>& local, const Rect& uvRect, const Affine& m, SDL_Color color,
                         SDL_Texture* texture, float feather) {
  if (local.size() < 3) return;
  points_.clear();
  uv_.clear();
  for (const Vec2& p : local) {
    points_.push_back(m.Apply(p));
    if (texture) {
      const float u = uvRect.width != 0 ? (p.x - uvRect.x) / uvRect.width : 0;
      // Picture rows run downward while y runs up, so the bottom of uvRect gets v = 1. A clipped
      // outline is still measured against the full uvRect, which cuts the picture instead of
      // squeezing it.
      const float v = uvRect.height != 0 ? 1 - (p.y - uvRect.y) / uvRect.height : 0;
      uv_.push_back({u, v});
    }
  }
  mesh_.AddConvex(points_, color, texture ? &uv_ : nullptr, feather);
  if (texture) {
    // Copies may have left their own modes on a shared picture.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  mesh_.Draw(sdl_, texture);
}

// Gives up early in order of cost: invisible colour, empty box, shrunk below a pixel, out of view.
// Only then is the picture fetched. Upright images then go to DrawImageUpright and the rest is
// built as triangles.
void Renderer::DrawImage(const engine::GameObject& obj, const engine::Image& img, const Affine& m, float alpha) {
  const Color color = ImageColor(obj, img, alpha);
  if (color.a <= 0.001f) return;
  Rect r = obj.rect().rect();
  if (r.width <= 0 || r.height <= 0) return;
  const float k = PixelScaleOf(m);
  if (k * std::max(r.width, r.height) < 1) {
    // Shrunk to nothing: a panel about to pop in. Its picture is read ahead,
    // so that the frames of the pop-in do not all wait for the reading.
    if (!img.sprite.empty()) QueueReadAhead(img.sprite);
    return;
  }

  // Off the screen (or outside the mask), shadow and outline included: skip,
  // before its picture is read (a long list holds many pictures out of view).
  {
    // Two extra pixels, turned into the object's units: 1 unit at k = 2. The size test above has
    // already ruled out k = 0.
    const float margin = std::max(img.shadow, img.outlineWidth) + 2 / k;
    const Vec2 corners[4] = {m.Apply({r.x - margin, r.y - margin}), m.Apply({r.x + r.width + margin, r.y - margin}),
                             m.Apply({r.x + r.width + margin, r.y + r.height + margin}),
                             m.Apply({r.x - margin, r.y + r.height + margin})};
    const SDL_Rect bounds = PixelBounds(corners, 4);
    if (!Visible(bounds)) {
      // Just out of view (a screen's height above or below what shows): its
      // small copy is read ahead, as far as this frame's share allows, so
      // that a scrolled list shows it at once.
      if (!img.sprite.empty() && !stillFrames_ && NearView(bounds)) {
        // Both results are ignored here; the call is made for the picture it leaves in the cache.
        bool later = false;
        (void)SpriteAt(img.sprite, r.width * k, r.height * k, &later, /*smallCopyOnly=*/true);
      }
      // One sliding in from the side (not in a scrolled list, whose pictures
      // come by their small copies) is read ahead whole.
      if (!img.sprite.empty() && clipStack_.size() == 1 && NearSideways(bounds)) QueueReadAhead(img.sprite);
      return;
    }
  }
  // Now that the sprite is shown, it may be read ahead again if it is dropped later. Until then
  // QueueReadAhead refuses it, so a picture that is not shown is not read and pruned over and
  // over.
  if (!readAheadUnused_.empty()) readAheadUnused_.erase(img.sprite);
  bool later = false;
  const PictureEntry* picture = img.sprite.empty() ? nullptr : SpriteAt(img.sprite, r.width * k, r.height * k, &later);
  if (later) return;  // its small copy is read in a coming frame
  SDL_Texture* texture = picture ? picture->texture : nullptr;
  const int tw = picture ? picture->width : 0, th = picture ? picture->height : 0;
  if (texture && img.preserveAspect && tw > 0 && th > 0) {
    const float aspect = static_cast<float>(tw) / static_cast<float>(th);
    // A 100 x 100 picture in a 200 x 100 box has aspect 1 against 2: the box shrinks to 100 wide
    // and moves right by 50, centring the picture.
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  }
  const SDL_Color sc = Mesh::ToSdl(color);
  const bool axisAligned = std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f;
  const bool upright = axisAligned && m.a > 0 && m.d < 0;  // not mirrored
  const bool wholeFill = !img.filled || img.fillAmount >= 1;
  // Horizontal and vertical fills of a plain rectangle leave a smaller rectangle, which copies can
  // draw. Radial fills and partly filled curved shapes need the clipping further down.
  const bool cropped = !wholeFill && img.shape == engine::Image::Shape::Rect &&
                       img.fillMethod != engine::Image::FillMethod::Radial360;
  // Copies cannot mirror a picture, so a textured image must also be upright; a flat one only has
  // to be unrotated.
  if (axisAligned && (wholeFill || cropped) && (!texture || upright)) {
    DrawImageUpright(img, texture ? picture : nullptr, r, m, alpha, sc);
    return;
  }
  const float feather = 1.0f;
  // Shadow and outline lie under the shape.
  if (img.shadow > 0) {
    // Grows by half the shadow on each side and by the whole shadow downward, keeping the top edge
    // level. A 100 x 40 box at the origin with shadow 8 gives x = -4, y = -8, 108 x 48.
    const Rect sr{r.x - img.shadow / 2, r.y - img.shadow, r.width + img.shadow, r.height + img.shadow};
    ShapeOutline(img.shape, sr, img.cornerRadius + img.shadow / 2, k, shape_);
    FillShape(shape_, sr, m, Mesh::ToSdl({0, 0, 0, 0.3f * alpha}), nullptr, std::max(1.0f, img.shadow * k));
  }
  if (img.outlineWidth > 0 && img.outlineColor.a > 0) {
    const float w = img.outlineWidth;
    const Rect orr{r.x - w, r.y - w, r.width + 2 * w, r.height + 2 * w};
    Color oc = img.outlineColor;
    oc.a *= alpha;
    // The outline is a larger filled shape underneath, not a ring, so a translucent image lets it
    // show through. Adding w to the radius keeps the visible rim equally wide around the corners.
    ShapeOutline(img.shape, orr, img.cornerRadius + w, k, shape_);
    FillShape(shape_, orr, m, Mesh::ToSdl(oc), nullptr, feather);
  }

  // The shadow and the outline used the same scratch outline, so the shape's own has to be built
  // after them.
  ShapeOutline(img.shape, r, img.cornerRadius, k, shape_);
  if (!img.filled || img.fillAmount >= 1) {
    FillShape(shape_, r, m, sc, texture, feather);
    return;
  }
  const float fill = engine::Clamp01(img.fillAmount);
  if (fill <= 0) return;
  switch (img.fillMethod) {
    case engine::Image::FillMethod::Horizontal:
      // Keeps x up to the fill edge: with r.x = 10, width 100 and fill 0.25 that is x <= 35.
      // FillShape still gets the full r, so the picture is uncovered and not squeezed.
      ClipHalfPlane(shape_, clipped_, -1, 0, r.x + r.width * fill);
      FillShape(clipped_, r, m, sc, texture, feather);
      break;
    case engine::Image::FillMethod::Vertical:
      ClipHalfPlane(shape_, clipped_, 0, -1, r.y + r.height * fill);
      FillShape(clipped_, r, m, sc, texture, feather);
      break;
    case engine::Image::FillMethod::Radial360: {
      // From the top, clockwise (or counter-clockwise), in wedges of at most a
      // quarter turn so that every piece stays convex.
      const Vec2 c = r.Center();
      const float total = fill * 2 * kPi;
      const std::vector<Vec2> whole = shape_;
      std::vector<Vec2> wedge;
      // A fill of 0.6 is 216 degrees, drawn as wedges 0 to 90, 90 to 180 and 180 to 216. The small
      // tolerance stops rounding from adding an empty wedge at the end.
      for (float t0 = 0; t0 < total - 1e-4f; t0 += kPi / 2) {
        const float t1 = std::min(total, t0 + kPi / 2);
        const float s = img.fillClockwise ? 1.0f : -1.0f;
        // Directions are measured from straight up: t = 0 gives (0, 1), and a clockwise quarter
        // turn gives (1, 0).
        Vec2 d0{s * std::sin(t0), std::cos(t0)}, d1{s * std::sin(t1), std::cos(t1)};
        // Counter-clockwise wedges run the other way, so their ends are exchanged; the two clips
        // below can then keep one fixed order.
        if (!img.fillClockwise) std::swap(d0, d1);
        // Clockwise of d0 and counter-clockwise of d1 (both through the centre).
        ClipHalfPlane(whole, wedge, d0.y, -d0.x, -(d0.y * c.x - d0.x * c.y));
        ClipHalfPlane(wedge, clipped_, -d1.y, d1.x, -(-d1.y * c.x + d1.x * c.y));
        // No feather: fading rims between neighbouring wedges would show as seams.
        FillShape(clipped_, r, m, sc, texture, 0);
      }
      break;
    }
  }
}

void Renderer::DrawRawImage(const engine::GameObject& obj, const engine::RawImage& img, const Affine& m,
                            float alpha) {
  Color color = img.color;
  color.a *= alpha;
  if (color.a <= 0.001f) return;
  const Rect r = obj.rect().rect();
  // Tested before the picture is fetched, so that an upright picture out of view is not read. A
  // rotated one has no pixel box to test and goes on.
  if (std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f && !Visible(PixelBox(m, r))) return;
  const PictureEntry* picture = img.texturePath.empty() ? nullptr : Picture(img.texturePath, true);
  SDL_Texture* texture = picture ? picture->texture : nullptr;
  const SDL_Color sc = Mesh::ToSdl(color);
  if (std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f && (!texture || (m.a > 0 && m.d < 0))) {
    const SDL_Rect box = PixelBox(m, r);
    if (!Visible(box)) return;
    if (picture && texture) {
      DrawPicture(*picture, box, BoxShape::Rect, 0, nullptr, sc);
    } else {
      FillBox(box, sc);
    }
    return;
  }
  ShapeOutline(engine::Image::Shape::Rect, r, 0, 1, shape_);
  FillShape(shape_, r, m, sc, texture, 1.0f);
}

// Returns the cached layout, made on first need. The reference points into the cache, from which
// EndFrame may erase it, so use it within the frame. The caller must have checked fonts_, which is
// dereferenced here.
const TextLayoutResult& Renderer::Layout(const engine::Text& text, const TextLayoutParams& p, float pixelScale) {
  std::string key;
  key.reserve(text.text.size() + 64);
  key += text.text;
  // A control character parts the text from the numbers, so a text that ends in digits does not
  // run into them.
  key += '\x1f';
  char buf[160];
  // Whatever changes the layout must be in the key. The text's base colour is left out: pieces
  // without a colour of their own take it in DrawText, so a colour change needs no new layout.
  std::snprintf(buf, sizeof buf, "%.2f|%.2f|%.2f|%.2f|%.3f|%d%d%d%d|%d|%.3f", p.width, p.height, p.fontSize,
                p.minSize, p.lineSpacing, p.wrap, p.bestFit, text.richText, text.bold,
                static_cast<int>(p.alignment), pixelScale);
  key += buf;
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    // Laying out a text (at a size new to its face above all) counts in the
    // frame's share of reading and making: a panel whose first frame lays
    // out many texts reads its list's pictures in the next frames.
    const auto started = std::chrono::steady_clock::now();
    const auto runs = ParseRichText(text.text, text.bold, text.richText);
    FontMeasurer measurer(*fonts_);
    it = layouts_.emplace(std::move(key), LayoutEntry{LayoutText(runs, p, measurer, pixelScale), frame_}).first;
    smallWorkSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  it->second.lastUse = frame_;
  return it->second.layout;
}

void Renderer::DrawText(const engine::GameObject& obj, const engine::Text& text, const Affine& m, float alpha) {
  if (!fonts_ || !fonts_->loaded() || text.text.empty()) return;
  const Rect r = obj.rect().rect();
  const float k = PixelScaleOf(m);
  // Also rules out a scale of 0, by which the code below would divide and for which the matrix has
  // no inverse.
  if (k * text.fontSize < 1) return;
  TextLayoutParams p;
  p.width = r.width;
  p.height = r.height;
  p.fontSize = text.fontSize;
  p.minSize = text.minSize;
  p.lineSpacing = text.lineSpacing;
  p.wrap = text.wrap;
  p.bestFit = text.bestFit;
  p.alignment = text.alignment;
  const TextLayoutResult& layout = Layout(text, p, k);
  // The layout may have picked a smaller size than asked (best fit), so the pixel size comes from
  // its result and not from the text.
  const int px = FontLibrary::PixelSize(layout.fontSize * k);
  const bool axisAligned = std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f && m.a > 0 && m.d < 0;
  // A sixteenth of the glyph size in whole pixels, at least one: 40 pixel text gets 2, 20 pixel
  // text gets 1.
  const int outline = text.outlineColor.a > 0 ? std::max(1, px / 16) : 0;
  const Affine inv = m.Inverse();
  for (const LayoutPiece& piece : layout.pieces) {
    Color color = piece.color.value_or(text.color);
    color.a *= alpha;
    if (color.a <= 0.001f) continue;  // transparent runs keep their place only
    if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
    // Pass 0 draws the outline and pass 1 the letters over it; without an outline the loop starts
    // at 1.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
      Color c = color;
      if (pass == 0) {
        c = text.outlineColor;
        c.a *= alpha;
      }
      const SDL_Color sc = Mesh::ToSdl(c);
      if (sc.a == 0) continue;
      const TextureEntry* tex = TextTexture(piece.text, px, piece.bold, pass == 0 ? outline : 0, sc);
      if (!tex) continue;
      // Top-left in pixels; snapped to whole pixels when not rotated so that
      // glyphs land on the pixel grid.
      Vec2 topLeft = m.Apply({r.x + piece.x, r.y + r.height - piece.y});
      // Outlined glyphs are wider by the outline on each side, so their picture starts that much
      // further up and left to stay centred behind the letters.
      if (pass == 0) topLeft = topLeft - Vec2{static_cast<float>(outline), static_cast<float>(outline)};
      Vec2 corners[4];
      if (axisAligned) {
        // Glyphs were rasterised at this very size in this colour: a copy.
        const SDL_Rect dst{static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)),
                           tex->width, tex->height};
        if (Visible(dst)) Copy(tex->texture, nullptr, dst, sc.a, false);
        continue;
      } else {
        // Rotated or mirrored: place the texture by the object's own axes.
        const Vec2 local = inv.Apply(topLeft);
        // The texture is measured in pixels and the corners in the object's units, so the size is
        // divided by k before m scales it up again.
        const float w = static_cast<float>(tex->width) / k, h = static_cast<float>(tex->height) / k;
        corners[0] = m.Apply(local);
        corners[1] = m.Apply(local + Vec2{w, 0});
        corners[2] = m.Apply(local + Vec2{w, -h});
        corners[3] = m.Apply(local + Vec2{0, -h});
      }
      static const Vec2 kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      // White vertices leave the glyph colour as it was rasterised; they carry the alpha alone.
      mesh_.AddQuad(corners, kUv, SDL_Color{255, 255, 255, sc.a});
      SDL_SetTextureAlphaMod(tex->texture, 255);  // the alpha is in the vertices here
      mesh_.Draw(sdl_, tex->texture);
    }
  }
}

void Renderer::DrawLine(const engine::LineRenderer& line, const Affine& m, float alpha) {
  if (line.points.empty()) return;
  Color color = line.color;
  color.a *= alpha;
  if (color.a <= 0.001f) return;
  points_.clear();
  // World points need the view alone, local ones the object's transform as well. The width below
  // has to use the matching scale, or a line would change thickness with its object.
  for (const auto& p : line.points) points_.push_back(line.useWorldSpace ? view_.Apply(p.xy()) : m.Apply(p.xy()));
  const float width = line.width * (line.useWorldSpace ? viewScale_ : PixelScaleOf(m));
  mesh_.AddPolyline(points_, width, Mesh::ToSdl(color));
  mesh_.Draw(sdl_, nullptr);
}

// Keeps no particles: each sparkle's place, size and alpha follow from its index and the effect's
// play time, so the same time draws the same picture.
void Renderer::DrawParticles(const engine::GameObject& obj, const engine::ParticleEffect& fx, const Affine& m,
                             float alpha) {
  if (!fx.isPlaying()) return;
  const float duration = fx.duration > 0 ? fx.duration : 1;
  float phase = fx.playTime() / duration;
  // At play time 5 with a duration of 2 the phase is 2.5: a looping effect shows 0.5, any other
  // stays at its end, 1.
  phase = fx.loop ? phase - std::floor(phase) : engine::Clamp01(phase);
  const Rect r = obj.rect().rect();
  const Vec2 c = r.Center();
  const float reach = std::max(40.0f, std::max(r.width, r.height) * 0.75f);
  constexpr int kSparkles = 16;
  const SDL_Color base = Mesh::ToSdl(fx.color);
  for (int i = 0; i < kSparkles; ++i) {
    const auto n = static_cast<unsigned int>(i);
    const float angle = Hash01(n * 3 + 1) * 2 * kPi;
    const float speed = 0.4f + 0.6f * Hash01(n * 3 + 2);
    // Each sparkle starts a little later than the one before.
    const float t = engine::Clamp01(phase * 1.3f - 0.3f * Hash01(n * 3 + 3));
    // Not yet started or already gone. At phase 0.1 with a hash of 0.5, t is 0.13 - 0.15, clamped
    // to 0, so this sparkle waits.
    if (t <= 0 || t >= 1) continue;
    const Vec2 at = c + Vec2{std::cos(angle), std::sin(angle)} * (reach * speed * t);
    // Shrinks from 9 units to 2 on the way out, while the alpha below falls to 0.
    const float size = 7 * (1 - t) + 2;
    SDL_Color col = base;
    col.a = static_cast<Uint8>(std::lround(base.a * (1 - t) * alpha));
    points_.clear();
    points_.push_back(m.Apply(at + Vec2{0, size}));
    points_.push_back(m.Apply(at + Vec2{size * 0.5f, 0}));
    points_.push_back(m.Apply(at + Vec2{0, -size}));
    points_.push_back(m.Apply(at + Vec2{-size * 0.5f, 0}));
    mesh_.AddConvex(points_, col);
  }
  // All sparkles of an effect gather in the mesh and go out in one call.
  mesh_.Draw(sdl_, nullptr);
}

// Returns the picture for a path, read on first use, or nullptr if it cannot be had, which callers
// draw as flat colour. Results are kept under the path as given, and the address of an entry
// serves as the source in the keys of everything made from it.
const Renderer::PictureEntry* Renderer::Picture(const std::string& path, bool rawPath) {
  auto it = pictures_.find(path);
  if (it == pictures_.end()) {
    std::optional<std::filesystem::path> file;
    std::string p = path;
    // Only the local copy loses the prefix of seven characters; the cache key stays the path as
    // asked for.
    if (rawPath && p.starts_with("file://")) p = p.substr(7);
    std::error_code ec;
    if (rawPath && std::filesystem::path(p).is_absolute()) {
      // A picture given by its full path (one the game downloaded) is opened
      // only from the assets or the player's data folder, never from
      // anywhere else a damaged name could point to.
      if (!engine::IsInsideFolder(p, engine::Resources::Root()) && !engine::IsInsideFolder(p, engine::DataFolder())) {
        engine::Log::Warning("Picture outside the assets and data folders is not opened: " + path);
      } else if (std::filesystem::is_regular_file(p, ec)) {
        file = p;
      }
    } else {
      // Sprites and relative raw paths are looked up among the game's resources.
      file = engine::Resources::Find(p);
    }
    PictureEntry entry;
    std::string why;
    // A picture from the data folder came from outside: its size is read
    // from its header first, and one larger than the game ever draws is not
    // decoded at all.
    int width = 0, height = 0;
    if (file && rawPath && engine::IsInsideFolder(*file, engine::DataFolder()) &&
        !(engine::ReadPictureSize(*file, width, height) && engine::PictureSizeAllowed(width, height))) {
      engine::Log::Warning("Picture not decoded (no readable size, or " + std::to_string(width) + " x " +
                           std::to_string(height) + " is beyond what the game draws): " + file->string());
      file.reset();
    }
    // The picture library is asked for only when there is a file to decode, so a missing file does
    // not load it.
    const ImageLibrary* images = file ? Images(why) : nullptr;
    if (!file) {
      engine::Log::Warning("Picture not found, drawn as flat colour: " + path);
    } else if (!images) {
      engine::Log::Warning("Picture could not be read, drawn as flat colour: " + file->string() + " (" + why + ")");
    } else if (SDL_Surface* loaded = images->Load(file->string().c_str())) {
      // Opaque pictures are copied without blending and may hide the scene behind them, so any
      // doubt counts as not opaque. Palette entries can carry alpha that the format does not show.
      entry.opaque = !SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) && !SDL_HasColorKey(loaded) &&
                     !(loaded->format->palette && loaded->format->BitsPerPixel <= 8);
      // The converted pixels stay in memory beside the texture: Resample and Tinted work from
      // them, and they expect one known format.
      entry.pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(loaded);
      if (entry.pixels) {
        entry.texture = SDL_CreateTextureFromSurface(sdl_, entry.pixels);
        entry.width = entry.pixels->w;
        entry.height = entry.pixels->h;
      }
      if (entry.texture) {
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);  // rotated draws on a GPU
      } else {
        engine::Log::Warning("Picture could not be made a texture, drawn as flat colour: " + file->string() +
                             " (" + SDL_GetError() + ")");
        if (entry.pixels) SDL_FreeSurface(entry.pixels);
        // Back to an empty entry, so that a failure has neither pixels nor a size and is not
        // counted in the totals below.
        entry = PictureEntry{};
      }
    } else {
      engine::Log::Warning("Picture could not be read, drawn as flat colour: " + file->string() + " (" +
                           SDL_GetError() + ")");
    }
    if (entry.texture) {
      // Counts both copies, the texture and the pixels, at four bytes each: a 1024 x 1024 picture
      // takes 8 MiB. FreePicture must subtract by the same formula.
      pictureBytes_ += 2 * static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4;
      ++heldPictures_;
    }
    it = pictures_.emplace(path, entry).first;  // a failure is remembered and logged once
  }
  // Stamped for failures too, but PrunePictures keeps those whatever their age, so they are not
  // tried again.
  it->second.lastUse = frame_;
  return it->second.texture ? &it->second : nullptr;
}

bool Renderer::NearView(const SDL_Rect& r) const {
  if (clipStack_.empty()) return false;
  const SDL_Rect& view = clipStack_.back();
  // One view height above and one below: a view at y = 0, 600 high, reaches from -600 to 1200.
  const SDL_Rect near{view.x, view.y - view.h, view.w, 3 * view.h};
  return r.w > 0 && r.h > 0 && SDL_HasIntersection(&r, &near);
}

bool Renderer::NearSideways(const SDL_Rect& r) const {
  if (clipStack_.empty()) return false;
  const SDL_Rect& view = clipStack_.back();
  // One view width to the left and one to the right, at the height of the view itself.
  const SDL_Rect near{view.x - view.w, view.y, 3 * view.w, view.h};
  return r.w > 0 && r.h > 0 && SDL_HasIntersection(&r, &near);
}

void Renderer::QueueReadAhead(const std::string& sprite) {
  // Leaves out pictures already read, failures included, and those read ahead earlier but not
  // shown since. Still frames read what they need on the spot.
  if (stillFrames_ || pictures_.count(sprite) || readAheadUnused_.count(sprite)) return;
  if (std::find(readAhead_.begin(), readAhead_.end(), sprite) == readAhead_.end()) readAhead_.push_back(sprite);
}

// Time since DrawScene began, which measures drawing as well as reading.
double Renderer::FrameSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart_).count();
}

void Renderer::ReadAhead() {
  // What the frame had to draw comes first; the reading takes what time is
  // left of it, and no more than the frame's share of reading.
  using Clock = std::chrono::steady_clock;
  for (const std::string& sprite : readAhead_) {
    // Checked before each picture, so a read that has begun is finished even if it runs past the
    // share.
    if (FrameSeconds() >= kReadAheadBeforeSeconds || smallWorkSeconds_ >= kSmallCopySecondsPerFrame) {
      break;
    }
    // Drawing later in the same frame may have read it after it was queued.
    if (pictures_.count(sprite)) continue;
    const auto started = Clock::now();
    (void)Picture(sprite, false);
    smallWorkSeconds_ += std::chrono::duration<double>(Clock::now() - started).count();
    readAheadUnused_.insert(sprite);
  }
  // Whatever was not reached is dropped too; if it is still waiting to appear, the next frame's
  // drawing queues it again.
  readAhead_.clear();
}

// Picks the file to draw a sprite from: its small copy where that is large enough, else the sprite
// itself. A nullptr with `*later` set means the frame's share is used up and the caller should
// draw nothing yet; without it, there is no picture. `*later` must be false on entry.
const Renderer::PictureEntry* Renderer::SpriteAt(const std::string& sprite, float w, float h, bool* later,
                                                 bool smallCopyOnly) {
  // Remembers whether a small copy exists, with an empty string for none, so the files are not
  // searched in each frame.
  auto it = smallCopies_.find(sprite);
  if (it == smallCopies_.end()) {
    // "Map/a.png" has its small copy at "Map/Thumbs/a.png", and "a.png" at "Thumbs/a.png".
    const std::size_t slash = sprite.rfind('/');
    const std::string small = slash == std::string::npos
                                  ? "Thumbs/" + sprite
                                  : sprite.substr(0, slash + 1) + "Thumbs/" + sprite.substr(slash + 1);
    it = smallCopies_.emplace(sprite, engine::Resources::Exists(small) ? small : std::string()).first;
  }
  // Small copies, and every picture inside a scrolled view (under a mask),
  // are read up to a share of each frame: a list of many tiles coming into
  // view would otherwise stall one frame. The rest wait for the next frames.
  // Still frames read them all at once.
  const auto readShared = [&](const std::string& path, bool smallCopy) -> const PictureEntry* {
    // Already read, or known to fail: this costs no reading and is answered even when the share is
    // used up.
    if (pictures_.count(path)) return Picture(path, false);
    if (!stillFrames_ && (smallWorkSeconds_ >= kSmallCopySecondsPerFrame || FrameSeconds() >= kReadSharedBeforeSeconds)) {
      *later = true;
      return nullptr;
    }
    const auto started = std::chrono::steady_clock::now();
    const PictureEntry* picture = Picture(path, false);
    smallWorkSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Marked after the call, since Picture creates the entry. SizedPicture uses the mark to charge
    // resizing to the same share of time.
    if (auto entry = pictures_.find(path); entry != pictures_.end()) entry->second.smallCopy = smallCopy;
    return picture;
  };
  if (!it->second.empty()) {
    const PictureEntry* small = readShared(it->second, true);
    if (*later) return nullptr;
    // The small copy serves as long as it need not be enlarged, with half a pixel allowed for
    // rounding: one 128 wide is used up to 128.5.
    if (small && w <= static_cast<float>(small->width) + 0.5f && h <= static_cast<float>(small->height) + 0.5f) {
      return small;
    }
  }
  if (smallCopyOnly) return nullptr;
  // More than one clip means the sprite lies under a mask and shares the frame's reading time.
  // Outside masks it is read at once, whatever that takes.
  return clipStack_.size() > 1 ? readShared(sprite, false) : Picture(sprite, false);
}

void Renderer::FreePicture(std::unordered_map<std::string, PictureEntry>::iterator it) {
  // Called while pruning at the end of a frame, when no drawing code still holds a pointer to this
  // entry or to anything made from it.
  PictureEntry& entry = it->second;
  // What was made from it goes first: those entries are keyed by its address,
  // which a picture read later may take.
  const void* source = &entry;
  for (auto s = sized_.begin(); s != sized_.end();) {
    if (s->first.source != source) {
      ++s;
      continue;
    }
    if (s->second.texture) {
      SDL_DestroyTexture(s->second.texture);
      // The totals are unsigned, so the subtraction is capped to keep them from wrapping around to
      // a huge number.
      madePixels_ -= std::min(madePixels_, static_cast<std::size_t>(s->second.width) *
                                               static_cast<std::size_t>(s->second.height));
    }
    s = sized_.erase(s);
  }
  for (auto s = masks_.begin(); s != masks_.end();) {
    if (s->first.source != source) {
      ++s;
      continue;
    }
    if (SDL_Surface* surface = s->second.surface) {
      madePixels_ -= std::min(madePixels_, static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h));
      SDL_FreeSurface(surface);
    }
    s = masks_.erase(s);
  }
  // Requests waiting in MayMake carry the address as well and would count for a later picture
  // stored at the same place.
  for (auto s = wanted_.begin(); s != wanted_.end();) s = s->first.source == source ? wanted_.erase(s) : std::next(s);
  if (entry.texture) {
    SDL_DestroyTexture(entry.texture);
    pictureBytes_ -= std::min(pictureBytes_, 2 * static_cast<std::size_t>(entry.width) *
                                                 static_cast<std::size_t>(entry.height) * 4);
    --heldPictures_;
  }
  if (entry.pixels) SDL_FreeSurface(entry.pixels);
  // Erased last: `entry` and `source` refer to the element that goes away here.
  pictures_.erase(it);
}

void Renderer::PrunePictures(bool overBudgetOnly) {
  if (!overBudgetOnly) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
      // Taken first, because FreePicture erases the element `it` stands on.
      auto next = std::next(it);
      // Entries without a texture record a failed read. They stay, so the file is not tried and
      // logged again.
      if (it->second.texture && frame_ - it->second.lastUse > kPictureKeepFrames) FreePicture(it);
      it = next;
    }
  }
  if (pictureBytes_ <= kPictureByteBudget) return;
  // Over the budget: the least recently drawn first, never one drawn in the
  // frame that just ended.
  std::vector<std::pair<std::uint64_t, std::string>> order;
  for (const auto& [path, entry] : pictures_) {
    // EndFrame has already advanced frame_, so a picture drawn in the frame just ended has lastUse
    // + 1 == frame_ and is passed over. If all were drawn in it, the total stays above the budget.
    if (entry.texture && entry.lastUse + 1 < frame_) order.emplace_back(entry.lastUse, path);
  }
  std::sort(order.begin(), order.end());
  for (const auto& [use, path] : order) {
    if (pictureBytes_ <= kPictureByteBudget) break;
    // The list holds copies of the paths, so freeing one picture does not disturb the rest of it.
    FreePicture(pictures_.find(path));
  }
}

// ---- unrotated drawing by copies ---------------------------------------------------

SDL_Rect Renderer::PixelBox(const Affine& m, const Rect& r) const {
  const Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
  // The edges are rounded, not the size, so neighbours that share an edge meet without gap or
  // overlap: 0 to 10.4 and 10.4 to 20.8 become 0 to 10 and 10 to 21. Two corners are enough only
  // because the object is not rotated.
  const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
  const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
  const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
  const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
  return {x0, y0, x1 - x0, y1 - y0};
}

bool Renderer::Visible(const SDL_Rect& r) const {
  // An empty box is never visible, even with no clip set.
  if (r.w <= 0 || r.h <= 0) return false;
  return clipStack_.empty() || SDL_HasIntersection(&r, &clipStack_.back());
}

void Renderer::FillBox(const SDL_Rect& box, SDL_Color c) {
  if (c.a == 0 || box.w <= 0 || box.h <= 0) return;
  // Large translucent fills, from 4096 pixels up, are blended directly into the window's surface
  // if its format is one of these two. Smaller and opaque ones go through SDL.
  if (softwareTarget_ && c.a < 255 && box.w * box.h >= 64 * 64 &&
      (softwareTarget_->format->format == SDL_PIXELFORMAT_ARGB8888 ||
       softwareTarget_->format->format == SDL_PIXELFORMAT_RGB888)) {
    SDL_Rect area = box;
    // Writing to the surface bypasses SDL's clip, so the box is cut by hand to the current clip
    // and then to the surface itself.
    if (!clipStack_.empty() && !SDL_IntersectRect(&box, &clipStack_.back(), &area)) return;
    const SDL_Rect whole{0, 0, softwareTarget_->w, softwareTarget_->h};
    if (!SDL_IntersectRect(&area, &whole, &area)) return;
    SDL_RenderFlush(sdl_);  // what was queued lies under this fill
    BlendFill(softwareTarget_, area, c);
    return;
  }
  SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
  // Opaque fills need no blending (much cheaper on the software renderer).
  if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_RenderFillRect(sdl_, &box);
  // The other drawing counts on blending being on, so it is restored after each opaque fill.
  if (c.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

void Renderer::Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, Uint8 alpha, bool opaque) {
  if (!texture || alpha == 0) return;
  // Both modes are set on each copy, because a texture is shared between draws that may have left
  // other values. The colour modulation is not touched and is expected to be white.
  SDL_SetTextureAlphaMod(texture, alpha);
  SDL_SetTextureBlendMode(texture, opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopy(sdl_, texture, src, &dst);
}

namespace {
// Radii and feathers are kept to a quarter pixel in cache keys.
int Quarter(float v) { return static_cast<int>(std::lround(std::max(0.0f, v) * 4)); }
// Shape in bits 0 and 1, radius in 2 to 15, feather in 16 to 27, width in 28 to 43 and height in
// 44 to 59. The bits above are free, and 62 and 63 mark shadows and tinted entries. A radius of
// 12.5 is stored as 50 quarters.
std::uint64_t PackKey(BoxShape shape, int radius4, int feather4, int w, int h) {
  return static_cast<std::uint64_t>(shape) | (static_cast<std::uint64_t>(radius4 & 0x3FFF) << 2) |
         (static_cast<std::uint64_t>(feather4 & 0xFFF) << 16) | (static_cast<std::uint64_t>(w & 0xFFFF) << 28) |
         (static_cast<std::uint64_t>(h & 0xFFFF) << 44);
}
std::uint32_t PackColor(SDL_Color c) {
  return (static_cast<std::uint32_t>(c.r) << 24) | (static_cast<std::uint32_t>(c.g) << 16) |
         (static_cast<std::uint32_t>(c.b) << 8) | c.a;
}
}  // namespace

// Keeps one texture per base and colour. The alpha is part of the colour, so a fade asks for a new
// texture at each step. `pixels` stays with the caller.
const Renderer::TextureEntry* Renderer::TintedTexture(const SizedKey& base, SDL_Surface* pixels, SDL_Color color) {
  SizedKey key = base;
  key.color = PackColor(color);
  key.packed ^= 1ull << 63;  // coloured entries apart from their base mask
  auto it = sized_.find(key);
  if (it == sized_.end()) {
    TextureEntry entry;
    if (SDL_Surface* s = Tinted(pixels, color)) {
      entry.texture = SDL_CreateTextureFromSurface(sdl_, s);
      entry.width = s->w;
      entry.height = s->h;
      SDL_FreeSurface(s);
      if (entry.texture) {
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        madePixels_ += static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height);
      }
    }
    // A failed attempt is stored as well, so it is not repeated in each frame until the entry is
    // pruned.
    it = sized_.emplace(key, entry).first;
  }
  it->second.lastUse = frame_;
  return it->second.texture ? &it->second : nullptr;
}

const Renderer::TextureEntry* Renderer::ShapeTexture(BoxShape shape, float radius, float feather, int w, int h,
                                                     SDL_Color color) {
  // w, h: the picture's size; the shape lies in it with a margin for the
  // soft edge (see DrawBox). The white mask is kept on the CPU; each colour
  // of it is a texture of its own.
  const SizedKey key{nullptr, PackKey(shape, Quarter(radius), Quarter(feather), w, h), 0};
  // Shapes are made on the spot without asking MayMake, unlike pictures, which have a full-size
  // version to fall back on.
  auto it = masks_.find(key);
  if (it == masks_.end()) {
    // Must match the margin in DrawBox, which places this picture so that the shape inside lands
    // on the box.
    const float margin = std::ceil(feather / 2) + 1;
    // Drawn with the rounded radius and feather from the key, so that one mask fits all requests
    // that share the key.
    BoxGeometry g{margin, margin, static_cast<float>(w) - 2 * margin, static_cast<float>(h) - 2 * margin, shape,
                  static_cast<float>(Quarter(radius)) / 4, static_cast<float>(Quarter(feather)) / 4};
    it = masks_.emplace(key, MaskEntry{RasterBox(w, h, g), frame_}).first;
    if (it->second.surface) madePixels_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  }
  it->second.lastUse = frame_;
  return it->second.surface ? TintedTexture(key, it->second.surface, color) : nullptr;
}

void Renderer::FillExcept(const SDL_Rect& area, const SDL_Rect* hidden, SDL_Color c) {
  SDL_Rect cover{};
  // With nothing hidden inside the area it is filled whole.
  if (!hidden || !SDL_IntersectRect(hidden, &area, &cover)) {
    FillBox(area, c);
    return;
  }
  // Around the covered part: above, below, left, right.
  FillBox({area.x, area.y, area.w, cover.y - area.y}, c);
  // The four strips do not overlap, which matters for a translucent colour. A 100 x 100 area with
  // a hidden 60 x 60 middle gives two strips of 100 x 20 and two of 20 x 60; empty strips are
  // dropped by FillBox.
  FillBox({area.x, cover.y + cover.h, area.w, area.y + area.h - cover.y - cover.h}, c);
  FillBox({area.x, cover.y, cover.x - area.x, cover.h}, c);
  FillBox({cover.x + cover.w, cover.y, area.x + area.w - cover.x - cover.w, cover.h}, c);
}

// Draws a flat shape with a soft edge. `hidden` marks a part that something opaque will cover; it
// merely saves blending and is used only where the inside is filled piece by piece.
void Renderer::DrawBox(const SDL_Rect& box, BoxShape shape, float radius, float feather, SDL_Color c,
                       const SDL_Rect* hidden) {
  if (c.a == 0 || box.w <= 0 || box.h <= 0) return;
  feather = std::max(1.0f, feather);
  // A plain rectangle on whole pixels has no edge to soften.
  if (shape == BoxShape::Rect && feather <= 1.0f) {
    FillBox(box, c);
    return;
  }
  if (shape == BoxShape::RoundedRect) radius = std::clamp(radius, 0.0f, static_cast<float>(std::min(box.w, box.h)) / 2);
  if (shape != BoxShape::RoundedRect) radius = 0;
  const int margin = static_cast<int>(std::ceil(feather / 2)) + 1;
  // The fade reaches half the feather beyond the box, so the picture is larger by the margin on
  // each side.
  const SDL_Rect outer{box.x - margin, box.y - margin, box.w + 2 * margin, box.h + 2 * margin};
  if (!Visible(outer)) return;
  // Small boxes: one picture of exactly this size (one copy). Larger ones in
  // nine pieces: four corners copied from a small picture, four edges
  // stretched from its middle row and column (an edge's profile does not
  // change along the edge) and a plain fill inside. That picture depends
  // only on the radius and the feather, so boxes of every size share it.
  constexpr int kExactArea = 160 * 160;
  // An ellipse curves along its whole edge, so it cannot be put together from corners and straight
  // strips.
  if (shape != BoxShape::Ellipse && outer.w * outer.h > kExactArea) {
    const float r = static_cast<float>(Quarter(radius)) / 4;
    // A radius of 12 with feather 1 has margin 2 and corner 2 + 13 + 1 = 16, which gives a shared
    // picture of 33 x 33.
    const int corner = margin + static_cast<int>(std::ceil(r + feather / 2)) + 1;
    const int size = 2 * corner + 1;
    // A box narrower or lower than that picture has no room for its corners and is made at its
    // exact size below.
    if (outer.w >= size && outer.h >= size) {
      const TextureEntry* t = ShapeTexture(shape, r, feather, size, size, c);
      if (!t) return;
      SDL_SetTextureAlphaMod(t->texture, 255);
      const int k = corner, x0 = outer.x, y0 = outer.y, x1 = outer.x + outer.w, y1 = outer.y + outer.h;
      const int midW = outer.w - 2 * k, midH = outer.h - 2 * k;
      // Only a thin band along each edge fades; inside it the box is solid.
      const int e = std::min(k, margin + static_cast<int>(std::ceil(feather / 2)) + 1);
      // Source and target of each piece. Row and column k are the middle of the picture, one pixel
      // thick, and are stretched to the length of the edge.
      const SDL_Rect pieces[8][2] = {
          {{0, 0, k, k}, {x0, y0, k, k}},
          {{size - k, 0, k, k}, {x1 - k, y0, k, k}},
          {{0, size - k, k, k}, {x0, y1 - k, k, k}},
          {{size - k, size - k, k, k}, {x1 - k, y1 - k, k, k}},
          {{k, 0, 1, e}, {x0 + k, y0, midW, e}},
          {{k, size - e, 1, e}, {x0 + k, y1 - e, midW, e}},
          {{0, k, e, 1}, {x0, y0 + k, e, midH}},
          {{size - e, k, e, 1}, {x1 - e, y0 + k, e, midH}},
      };
      for (const auto& piece : pieces) {
        if (piece[1].w > 0 && piece[1].h > 0 && Visible(piece[1])) SDL_RenderCopy(sdl_, t->texture, &piece[0], &piece[1]);
      }
      // The solid inside in three parts that do not overlap: the middle at full width between the
      // side bands, then the strips between the corners below the top band and above the bottom
      // one.
      FillExcept({x0 + e, y0 + k, outer.w - 2 * e, midH}, hidden, c);
      FillExcept({x0 + k, y0 + e, midW, k - e}, hidden, c);
      FillExcept({x0 + k, y1 - k, midW, k - e}, hidden, c);
      return;
    }
  }
  if (outer.w > 4096 || outer.h > 4096) return;
  const TextureEntry* t = ShapeTexture(shape, radius, feather, outer.w, outer.h, c);
  if (t) Copy(t->texture, nullptr, outer, 255, false);
}

// Decides whether a picture may be made in this frame; `cost` is counted in pixels. A refusal is
// recorded, so a caller that asks again in the next frame can succeed.
bool Renderer::MayMake(const SizedKey& key, std::size_t cost) {
  if (stillFrames_) return true;
  // A size or colour that changes every frame (a pop-in, a fade) is drawn
  // from the full picture until it holds still for two frames; and no frame
  // makes more than its share, so an opening panel does not stall a frame.
  auto [it, added] = wanted_.try_emplace(key, frame_);
  // First asked for in frame 10, a size is refused; asked again in frame 11, it counts as steady.
  // If the next request comes in frame 13, the wait starts over.
  const bool steady = !added && it->second + 1 >= frame_;
  it->second = frame_;
  // One job larger than a whole share (a full-screen picture at twice its
  // size) may start a frame on its own.
  if (!steady || (makeBudget_ < cost && makeBudget_ < kMakeBudgetPerFrame)) return false;
  makeBudget_ -= std::min(makeBudget_, cost);
  wanted_.erase(it);
  return true;
}

// Gives the picture at exactly this size, shape and colour, or nullptr when it may not be made
// yet, in which case DrawPicture scales the full one. The resized pixels are kept apart from the
// tinted textures, so a new colour needs no new resize.
const Renderer::TextureEntry* Renderer::SizedPicture(const PictureEntry& picture, int w, int h, BoxShape mask,
                                                     float radius, SDL_Color color) {
  const SizedKey key{&picture, PackKey(mask, Quarter(radius), 0, w, h), 0};
  const std::size_t area = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (w == picture.width && h == picture.height && mask == BoxShape::Rect) {
    // Its own size, tinted: the loaded pixels are the base.
    SizedKey tinted = key;
    tinted.color = PackColor(color);
    tinted.packed ^= 1ull << 63;
    // A tint that already exists costs nothing and is used without asking.
    if (!sized_.count(tinted) && !MayMake(tinted, area)) return nullptr;
    return TintedTexture(key, picture.pixels, color);
  }
  auto it = masks_.find(key);
  if (it == masks_.end()) {
    // The work grows with the source read and the result written: 1024 x 1024 down to 256 x 256
    // costs 1048576 + 131072.
    const std::size_t cost = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) + 2 * area;
    // A small copy's sizes share the frame's share of small-copy work.
    if (picture.smallCopy && !stillFrames_ && smallWorkSeconds_ >= kSmallCopySecondsPerFrame) return nullptr;
    if (!MayMake(key, cost)) return nullptr;
    const auto started = std::chrono::steady_clock::now();
    SDL_Surface* s = Resample(picture.pixels, w, h);
    if (picture.smallCopy) {
      smallWorkSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    if (s && mask != BoxShape::Rect) {
      // The mask fills the picture to its edges, without the margin ShapeTexture leaves, since the
      // result is copied exactly onto the box.
      MaskAlpha(s, BoxGeometry{0, 0, static_cast<float>(w), static_cast<float>(h), mask,
                               static_cast<float>(Quarter(radius)) / 4, 1});
    }
    it = masks_.emplace(key, MaskEntry{s, frame_}).first;
    if (s) madePixels_ += area;
  }
  it->second.lastUse = frame_;
  // Once the resized pixels exist, a further colour is made at once, without asking MayMake.
  return it->second.surface ? TintedTexture(key, it->second.surface, color) : nullptr;
}

const Renderer::TextureEntry* Renderer::PictureShadow(const PictureEntry& picture, int w, int h, int margin,
                                                      int blur, SDL_Color color) {
  // Apart from the picture's own sized entries by the top bit.
  const SizedKey key{&picture, PackKey(BoxShape::Rect, margin, blur, w, h) | (1ull << 62), 0};
  auto it = masks_.find(key);
  if (it == masks_.end()) {
    const std::size_t cost = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) +
                             8 * static_cast<std::size_t>(w + 2 * margin) * static_cast<std::size_t>(h + 2 * margin);
    if (!MayMake(key, cost)) return nullptr;  // no shadow while the size moves
    SDL_Surface* shadow = nullptr;
    if (SDL_Surface* sized = Resample(picture.pixels, w, h)) {
      // The resized picture is only a step on the way and is freed here; the shadow made from it
      // is what is kept.
      shadow = Silhouette(sized, margin, blur);
      SDL_FreeSurface(sized);
    }
    it = masks_.emplace(key, MaskEntry{shadow, frame_}).first;
    if (shadow) madePixels_ += static_cast<std::size_t>(shadow->w) * static_cast<std::size_t>(shadow->h);
  }
  it->second.lastUse = frame_;
  return it->second.surface ? TintedTexture(key, it->second.surface, color) : nullptr;
}

// `crop` is measured in pixels of the box, not of the picture. The choice is between the loaded
// texture at its own size, one made for this box, and the full picture scaled while it is copied.
void Renderer::DrawPicture(const PictureEntry& picture, const SDL_Rect& box, BoxShape mask, float radius,
                           const SDL_Rect* crop, SDL_Color c) {
  if (box.w <= 0 || box.h <= 0 || c.a == 0) return;
  SDL_Texture* texture = nullptr;
  Uint8 alpha = 255;
  const bool white = c.r == 255 && c.g == 255 && c.b == 255;
  if (box.w == picture.width && box.h == picture.height && mask == BoxShape::Rect && white) {
    texture = picture.texture;  // shown at its own size, untinted
    // The loaded texture has no tint in it, so the alpha is applied in the copy; the made ones
    // already contain theirs.
    alpha = c.a;
  } else if (box.w <= 4096 && box.h <= 4096) {
    const TextureEntry* t = SizedPicture(picture, box.w, box.h, mask, radius, c);
    texture = t ? t->texture : nullptr;
  }
  const bool opaque = picture.opaque && mask == BoxShape::Rect && c.a == 255;
  if (!texture) {
    // Not made (yet): the full picture, scaled and tinted as it is copied.
    SDL_Rect src{0, 0, picture.width, picture.height};
    SDL_Rect dst = box;
    if (crop) {
      // Carries the crop over to the picture's pixels: for a picture 400 wide in a box 100 wide, a
      // crop of 25 reads 100. At least one pixel is read, so that a thin crop is not empty.
      const double sx = static_cast<double>(picture.width) / box.w, sy = static_cast<double>(picture.height) / box.h;
      src = {static_cast<int>(crop->x * sx), static_cast<int>(crop->y * sy),
             std::max(1, static_cast<int>(crop->w * sx)), std::max(1, static_cast<int>(crop->h * sy))};
      dst = {box.x + crop->x, box.y + crop->y, crop->w, crop->h};
    }
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_SetTextureColorMod(picture.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(picture.texture, c.a);
    SDL_SetTextureBlendMode(picture.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(sdl_, picture.texture, &src, &dst);
    // Copy does not reset the colour, so it has to be white again for the next draw of this shared
    // texture.
    SDL_SetTextureColorMod(picture.texture, 255, 255, 255);
    return;
  }
  if (!crop) {
    Copy(texture, nullptr, box, alpha, opaque);
    return;
  }
  // This texture has the size of the box, so the crop applies to it unscaled.
  const SDL_Rect dst{box.x + crop->x, box.y + crop->y, crop->w, crop->h};
  if (crop->w > 0 && crop->h > 0) Copy(texture, crop, dst, alpha, opaque);
}

// Draws an unrotated image from the bottom up: shadow, outline, body. DrawImage has already fitted
// `r` to the aspect and passes on only whole fills and straight fills of plain rectangles.
void Renderer::DrawImageUpright(const engine::Image& img, const PictureEntry* picture, const Rect& r,
                                const Affine& m, float alpha, SDL_Color sc) {
  const float k = PixelScaleOf(m);
  const BoxShape shape = img.shape == engine::Image::Shape::Circle        ? BoxShape::Ellipse
                         : img.shape == engine::Image::Shape::RoundedRect ? BoxShape::RoundedRect
                                                                          : BoxShape::Rect;
  const bool whole = !img.filled || img.fillAmount >= 1;
  // Shadow and outline lie under the shape. A plain sprite casts the shadow
  // of its own outline (a round button a round shadow), a little lower.
  if (img.shadow > 0 && picture && shape == BoxShape::Rect) {
    const SDL_Rect box = PixelBox(m, r);
    const int blur = std::max(1, static_cast<int>(std::lround(img.shadow * k)));
    // One pixel more than the blur, so the faded edge ends inside the picture. Both are whole
    // pixels, because they are part of the cache key.
    const int margin = blur + 1;
    const int drop = static_cast<int>(std::lround(img.shadow * k * 0.5f));
    if (box.w > 0 && box.h > 0 && box.w <= 4096 && box.h <= 4096) {
      const SDL_Rect dst{box.x - margin, box.y - margin + drop, box.w + 2 * margin, box.h + 2 * margin};
      if (Visible(dst)) {
        if (const TextureEntry* t = PictureShadow(*picture, box.w, box.h, margin, blur,
                                                  Mesh::ToSdl({0, 0, 0, 0.35f * alpha}))) {
          Copy(t->texture, nullptr, dst, 255, false);
        }
      }
    }
  } else if (img.shadow > 0) {
    const Rect sr{r.x - img.shadow / 2, r.y - img.shadow, r.width + img.shadow, r.height + img.shadow};
    // An opaque flat body hides the middle of its shadow: no need to blend it.
    SDL_Rect body = PixelBox(m, r);
    // Moving in by the corner radius and one pixel keeps the hidden rectangle clear of the rounded
    // corners and the soft edge, where the shadow still shows through.
    const int inset = shape == BoxShape::RoundedRect ? static_cast<int>(std::ceil(img.cornerRadius * k)) + 1 : 1;
    body = {body.x + inset, body.y + inset, body.w - 2 * inset, body.h - 2 * inset};
    // The shadow may be left out only below a body that is opaque, complete and without a picture,
    // as a picture may have holes.
    const bool hides = !picture && whole && sc.a == 255 && shape != BoxShape::Ellipse && body.w > 0 && body.h > 0;
    DrawBox(PixelBox(m, sr), shape, (img.cornerRadius + img.shadow / 2) * k, std::max(1.0f, img.shadow * k),
            Mesh::ToSdl({0, 0, 0, 0.3f * alpha}), hides ? &body : nullptr);
  }
  if (img.outlineWidth > 0 && img.outlineColor.a > 0) {
    const float w = img.outlineWidth;
    const Rect orr{r.x - w, r.y - w, r.width + 2 * w, r.height + 2 * w};
    Color oc = img.outlineColor;
    oc.a *= alpha;
    DrawBox(PixelBox(m, orr), shape, (img.cornerRadius + w) * k, 1, Mesh::ToSdl(oc));
  }
  const float fill = whole ? 1.0f : engine::Clamp01(img.fillAmount);
  if (fill <= 0) return;
  const bool horizontal = img.fillMethod == engine::Image::FillMethod::Horizontal;
  if (!picture) {
    Rect part = r;
    if (!whole) (horizontal ? part.width : part.height) *= fill;  // from the left / from the bottom
    DrawBox(PixelBox(m, part), shape, img.cornerRadius * k, 1, sc);
    return;
  }
  const SDL_Rect box = PixelBox(m, r);
  if (whole) {
    DrawPicture(*picture, box, shape, img.cornerRadius * k, nullptr, sc);
    return;
  }
  SDL_Rect crop{0, 0, box.w, box.h};
  if (horizontal) {
    // A box 200 wide at 0.25 shows its left 50 pixels.
    crop.w = static_cast<int>(std::lround(static_cast<float>(box.w) * fill));
  } else {
    crop.h = static_cast<int>(std::lround(static_cast<float>(box.h) * fill));
    // Pixel rows run downward, so a fill from the bottom starts further down: 80 high at 0.25
    // gives a crop 20 high at y = 60.
    crop.y = box.h - crop.h;
  }
  DrawPicture(*picture, box, shape, img.cornerRadius * k, &crop, sc);
}

// Keeps one texture per run of text, size, weight, outline and colour. The alpha is not in the
// key, so a fading text reuses one texture. The caller must have checked fonts_.
const Renderer::TextureEntry* Renderer::TextTexture(const std::string& text, int pixelSize, bool bold,
                                                    int outline, SDL_Color color) {
  std::string key;
  key.reserve(text.size() + 24);
  key += text;
  char tail[40];
  std::snprintf(tail, sizeof tail, "\x1f%d%c%d#%02x%02x%02x", pixelSize, bold ? 'b' : 'r', outline, color.r, color.g,
                color.b);
  key += tail;
  auto it = textTextures_.find(key);
  if (it == textTextures_.end()) {
    TextureEntry entry;
    // Asking for the face first also starts the text library; text() may be used only after a face
    // was given.
    if (TTF_Font* font = fonts_->Face(pixelSize, bold, outline)) {
      // Glyphs are rasterised in their colour (opaque; a fading text gets
      // its alpha when copied): copying without colour modulation is what
      // the software renderer does fastest.
      if (SDL_Surface* s =
              fonts_->text().RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255})) {
        entry.texture = SDL_CreateTextureFromSurface(sdl_, s);
        entry.width = s->w;
        entry.height = s->h;
        SDL_FreeSurface(s);
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
      }
    }
    // A text that could not be rendered is remembered too, until it is pruned for lack of use.
    it = textTextures_.emplace(std::move(key), entry).first;
  }
  it->second.lastUse = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void Renderer::PruneMade(std::uint64_t keepFrames) {
  for (auto it = sized_.begin(); it != sized_.end();) {
    // frame_ is already one ahead of the last drawing: with keepFrames = 1, an entry drawn in the
    // frame just ended has a difference of 1 and stays, and one last drawn a frame earlier goes.
    if (frame_ - it->second.lastUse > keepFrames) {
      if (it->second.texture) {
        SDL_DestroyTexture(it->second.texture);
        madePixels_ -= std::min(madePixels_, static_cast<std::size_t>(it->second.width) *
                                                 static_cast<std::size_t>(it->second.height));
      }
      it = sized_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = masks_.begin(); it != masks_.end();) {
    if (frame_ - it->second.lastUse > keepFrames) {
      if (SDL_Surface* m = it->second.surface) {
        madePixels_ -= std::min(madePixels_, static_cast<std::size_t>(m->w) * static_cast<std::size_t>(m->h));
        SDL_FreeSurface(m);
      }
      it = masks_.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::EndFrame() {
  // Advanced before any pruning; the age tests in PruneMade and PrunePictures are written for a
  // counter that already stands on the next frame.
  ++frame_;
  if (fonts_) fonts_->EndFrame();
  // The budgets are checked in each frame, because a burst of pictures could outgrow them long
  // before the regular sweep.
  if (pictureBytes_ > kPictureByteBudget) PrunePictures(true);
  // A long animation of sizes or colours makes a picture per frame; past the
  // budget (16 MiB of pixels) the ones not drawn in this frame go at once.
  constexpr std::size_t kMadePixelBudget = 4u << 20;
  if (madePixels_ > kMadePixelBudget) PruneMade(1);
  // The full sweep goes over the caches every 30th frame. With 90 frames to keep, an unused entry
  // goes at an age of 91 to 120 frames.
  if (frame_ % 30 != 0) return;
  constexpr std::uint64_t kKeepFrames = 90;
  PruneMade(kKeepFrames);
  PrunePictures(false);
  for (auto it = textTextures_.begin(); it != textTextures_.end();) {
    if (frame_ - it->second.lastUse > kKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textTextures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = wanted_.begin(); it != wanted_.end();) {
    // MayMake accepts only requests from the same or the previous frame as steady, so older ones
    // have no further use.
    it = frame_ - it->second > 2 ? wanted_.erase(it) : std::next(it);
  }
  // Layouts hold no SDL objects, so erasing the entry is enough.
  for (auto it = layouts_.begin(); it != layouts_.end();) {
    if (frame_ - it->second.lastUse > kKeepFrames) {
      it = layouts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace desktop
