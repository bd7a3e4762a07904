#include "platform/desktop/Renderer.h"

#include <SDL_image.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <cstring>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace desktop {
namespace {

using engine::Affine;
using engine::Color;
using engine::Rect;
using engine::Vec2;
constexpr float kPi = 3.14159265358979f;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// out = the part of `in` (convex) where a*x + b*y + c >= 0.
void ClipHalfPlane(const std::vector<Vec2>& in, std::vector<Vec2>& out, float a, float b, float c) {
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = in[i], q = in[(i + 1) % n];
    const float dp = a * p.x + b * p.y + c, dq = a * q.x + b * q.y + c;
    if (dp >= 0) out.push_back(p);
    if ((dp >= 0) != (dq >= 0)) {
      const float t = dp / (dp - dq);
      out.push_back(Lerp(p, q, t));
    }
  }
}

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
  r.x = static_cast<int>(std::floor(minX));
  r.y = static_cast<int>(std::floor(minY));
  r.w = static_cast<int>(std::ceil(maxX)) - r.x;
  r.h = static_cast<int>(std::ceil(maxY)) - r.y;
  return r;
}

// Cheap repeatable pseudo-random numbers for sparkle placement.
float Hash01(unsigned int n) {
  n = (n << 13U) ^ n;
  n = n * (n * n * 15731U + 789221U) + 1376312589U;
  return static_cast<float>(n & 0x7fffffffU) / 2147483647.0f;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, FontLibrary* fonts) : sdl_(sdl), fonts_(fonts) {}

Renderer::~Renderer() {
  for (auto* cache : {&pictures_, &textTextures_}) {
    for (auto& [key, entry] : *cache) {
      if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
    cache->clear();
  }
}

void Renderer::DrawScene(const engine::Scene& scene, const Letterbox& box) {
  viewScale_ = box.scale;
  view_ = Affine{box.scale, 0, 0, -box.scale, box.offsetX, box.offsetY + box.canvas.y * box.scale};
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  const SDL_Color bar = Mesh::ToSdl(barColor_);
  SDL_SetRenderDrawColor(sdl_, bar.r, bar.g, bar.b, bar.a);
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_RenderClear(sdl_);
  const SDL_Color bg = Mesh::ToSdl(backgroundColor_);
  SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, bg.a);
  const Rect area = box.PixelArea();
  SDL_FRect fill{area.x, area.y, area.width, area.height};
  SDL_RenderFillRectF(sdl_, &fill);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  // Nothing is drawn over the bars.
  clipStack_.clear();
  const SDL_Rect canvasClip = PixelBounds(std::array<Vec2, 2>{Vec2{area.x, area.y},
                                          Vec2{area.x + area.width, area.y + area.height}}.data(), 2);
  clipStack_.push_back(canvasClip);
  SDL_RenderSetClipRect(sdl_, &clipStack_.back());
  for (const auto& root : scene.roots()) DrawTree(*root);
  clipStack_.clear();
  SDL_RenderSetClipRect(sdl_, nullptr);
  EndFrame();
}

void Renderer::DrawTree(const engine::GameObject& obj) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  const Affine m = view_ * obj.rect().LocalToWorld();
  const float alpha = engine::EffectiveAlpha(obj);
  bool masked = false;
  if (alpha > 0.001f) {
    for (const auto& comp : obj.components()) {
      const engine::Component* c = comp.get();
      if (c->destroyed() || !c->enabled()) continue;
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
      SDL_Rect r = PixelBounds(corners, 4);
      SDL_Rect clipped{};
      if (!SDL_IntersectRect(&r, &clipStack_.back(), &clipped)) return;  // nothing of the children shows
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

void Renderer::ShapeOutline(engine::Image::Shape shape, const Rect& r, float cornerRadius, float pixelScale,
                            std::vector<Vec2>& out) const {
  out.clear();
  if (shape == engine::Image::Shape::Circle) {
    const Vec2 c = r.Center();
    const float rx = r.width / 2, ry = r.height / 2;
    const int segments = std::max(12, Mesh::ArcSegments(std::max(rx, ry) * pixelScale, 2 * kPi));
    for (int i = 0; i < segments; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return;
  }
  const float radius = shape == engine::Image::Shape::RoundedRect
                           ? std::clamp(cornerRadius, 0.0f, std::min(r.width, r.height) / 2)
                           : 0.0f;
  if (radius <= 0) {
    out.insert(out.end(), {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
    return;
  }
  const int segments = Mesh::ArcSegments(radius * pixelScale, kPi / 2);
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

void Renderer::FillShape(const std::vector<Vec2>& local, const Rect& uvRect, const Affine& m, SDL_Color color,
                         SDL_Texture* texture, float feather) {
  if (local.size() < 3) return;
  points_.clear();
  uv_.clear();
  for (const Vec2& p : local) {
    points_.push_back(m.Apply(p));
    if (texture) {
      const float u = uvRect.width != 0 ? (p.x - uvRect.x) / uvRect.width : 0;
      const float v = uvRect.height != 0 ? 1 - (p.y - uvRect.y) / uvRect.height : 0;
      uv_.push_back({u, v});
    }
  }
  mesh_.AddConvex(points_, color, texture ? &uv_ : nullptr, feather);
  mesh_.Draw(sdl_, texture);
}

void Renderer::DrawImage(const engine::GameObject& obj, const engine::Image& img, const Affine& m, float alpha) {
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
  if (color.a <= 0.001f) return;
  Rect r = obj.rect().rect();
  if (r.width <= 0 || r.height <= 0) return;
  const float k = PixelScaleOf(m);
  if (k <= 0) return;

  SDL_Texture* texture = nullptr;
  int tw = 0, th = 0;
  if (!img.sprite.empty()) texture = Picture(img.sprite, false, tw, th);
  if (texture && img.preserveAspect && tw > 0 && th > 0) {
    const float aspect = static_cast<float>(tw) / static_cast<float>(th);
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
  const float feather = 1.0f;
  // Shadow and outline lie under the shape.
  if (img.shadow > 0) {
    const Rect sr{r.x - img.shadow / 2, r.y - img.shadow, r.width + img.shadow, r.height + img.shadow};
    ShapeOutline(img.shape, sr, img.cornerRadius + img.shadow / 2, k, shape_);
    FillShape(shape_, sr, m, Mesh::ToSdl({0, 0, 0, 0.3f * alpha}), nullptr, std::max(1.0f, img.shadow * k));
  }
  if (img.outlineWidth > 0 && img.outlineColor.a > 0) {
    const float w = img.outlineWidth;
    const Rect orr{r.x - w, r.y - w, r.width + 2 * w, r.height + 2 * w};
    Color oc = img.outlineColor;
    oc.a *= alpha;
    ShapeOutline(img.shape, orr, img.cornerRadius + w, k, shape_);
    FillShape(shape_, orr, m, Mesh::ToSdl(oc), nullptr, feather);
  }

  const SDL_Color sc = Mesh::ToSdl(color);
  const bool axisAligned = std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f;
  if (!texture && img.shape == engine::Image::Shape::Rect && axisAligned && (!img.filled || img.fillAmount >= 1)) {
    // Plain unrotated rectangles (backgrounds, backdrops) take the fast path:
    // their edges lie on the pixel grid anyway.
    const Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
    const SDL_FRect fr{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    SDL_SetRenderDrawColor(sdl_, sc.r, sc.g, sc.b, sc.a);
    // Opaque fills need no blending (much cheaper on the software renderer).
    if (sc.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(sdl_, &fr);
    if (sc.a == 255) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    return;
  }
  ShapeOutline(img.shape, r, img.cornerRadius, k, shape_);
  if (!img.filled || img.fillAmount >= 1) {
    FillShape(shape_, r, m, sc, texture, feather);
    return;
  }
  const float fill = engine::Clamp01(img.fillAmount);
  if (fill <= 0) return;
  switch (img.fillMethod) {
    case engine::Image::FillMethod::Horizontal:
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
      for (float t0 = 0; t0 < total - 1e-4f; t0 += kPi / 2) {
        const float t1 = std::min(total, t0 + kPi / 2);
        const float s = img.fillClockwise ? 1.0f : -1.0f;
        Vec2 d0{s * std::sin(t0), std::cos(t0)}, d1{s * std::sin(t1), std::cos(t1)};
        if (!img.fillClockwise) std::swap(d0, d1);
        // Clockwise of d0 and counter-clockwise of d1 (both through the centre).
        ClipHalfPlane(whole, wedge, d0.y, -d0.x, -(d0.y * c.x - d0.x * c.y));
        ClipHalfPlane(wedge, clipped_, -d1.y, d1.x, -(-d1.y * c.x + d1.x * c.y));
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
  int tw = 0, th = 0;
  SDL_Texture* texture = img.texturePath.empty() ? nullptr : Picture(img.texturePath, true, tw, th);
  ShapeOutline(engine::Image::Shape::Rect, r, 0, 1, shape_);
  FillShape(shape_, r, m, Mesh::ToSdl(color), texture, 1.0f);
}

const TextLayoutResult& Renderer::Layout(const engine::Text& text, const TextLayoutParams& p, float pixelScale) {
  std::string key;
  key.reserve(text.text.size() + 64);
  key += text.text;
  key += '\x1f';
  char buf[160];
  std::snprintf(buf, sizeof buf, "%.2f|%.2f|%.2f|%.2f|%.3f|%d%d%d%d|%d|%.3f", p.width, p.height, p.fontSize,
                p.minSize, p.lineSpacing, p.wrap, p.bestFit, text.richText, text.bold,
                static_cast<int>(p.alignment), pixelScale);
  key += buf;
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    const auto runs = ParseRichText(text.text, text.bold, text.richText);
    FontMeasurer measurer(*fonts_);
    it = layouts_.emplace(std::move(key), LayoutEntry{LayoutText(runs, p, measurer, pixelScale), frame_}).first;
  }
  it->second.lastUse = frame_;
  return it->second.layout;
}

void Renderer::DrawText(const engine::GameObject& obj, const engine::Text& text, const Affine& m, float alpha) {
  if (!fonts_ || !fonts_->loaded() || text.text.empty()) return;
  const Rect r = obj.rect().rect();
  const float k = PixelScaleOf(m);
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
  const int px = FontLibrary::PixelSize(layout.fontSize * k);
  const bool axisAligned = std::abs(m.b) < 1e-4f && std::abs(m.c) < 1e-4f && m.a > 0 && m.d < 0;
  const int outline = text.outlineColor.a > 0 ? std::max(1, px / 16) : 0;
  const Affine inv = m.Inverse();
  for (const LayoutPiece& piece : layout.pieces) {
    Color color = piece.color.value_or(text.color);
    color.a *= alpha;
    if (color.a <= 0.001f) continue;  // transparent runs keep their place only
    if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
      const TextureEntry* tex = TextTexture(piece.text, px, piece.bold, pass == 0 ? outline : 0);
      if (!tex) continue;
      // Top-left in pixels; snapped to whole pixels when not rotated so that
      // glyphs land on the pixel grid.
      Vec2 topLeft = m.Apply({r.x + piece.x, r.y + r.height - piece.y});
      if (pass == 0) topLeft = topLeft - Vec2{static_cast<float>(outline), static_cast<float>(outline)};
      Vec2 corners[4];
      if (axisAligned) {
        topLeft = {std::round(topLeft.x), std::round(topLeft.y)};
        const float w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
        corners[0] = topLeft;
        corners[1] = topLeft + Vec2{w, 0};
        corners[2] = topLeft + Vec2{w, h};
        corners[3] = topLeft + Vec2{0, h};
      } else {
        // Rotated or mirrored: place the texture by the object's own axes.
        const Vec2 local = inv.Apply(topLeft);
        const float w = static_cast<float>(tex->width) / k, h = static_cast<float>(tex->height) / k;
        corners[0] = m.Apply(local);
        corners[1] = m.Apply(local + Vec2{w, 0});
        corners[2] = m.Apply(local + Vec2{w, -h});
        corners[3] = m.Apply(local + Vec2{0, -h});
      }
      static const Vec2 kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      Color c = color;
      if (pass == 0) {
        c = text.outlineColor;
        c.a *= alpha;
      }
      mesh_.AddQuad(corners, kUv, Mesh::ToSdl(c));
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
  for (const auto& p : line.points) points_.push_back(line.useWorldSpace ? view_.Apply(p.xy()) : m.Apply(p.xy()));
  const float width = line.width * (line.useWorldSpace ? viewScale_ : PixelScaleOf(m));
  mesh_.AddPolyline(points_, width, Mesh::ToSdl(color));
  mesh_.Draw(sdl_, nullptr);
}

void Renderer::DrawParticles(const engine::GameObject& obj, const engine::ParticleEffect& fx, const Affine& m,
                             float alpha) {
  if (!fx.isPlaying()) return;
  const float duration = fx.duration > 0 ? fx.duration : 1;
  float phase = fx.playTime() / duration;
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
    if (t <= 0 || t >= 1) continue;
    const Vec2 at = c + Vec2{std::cos(angle), std::sin(angle)} * (reach * speed * t);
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
  mesh_.Draw(sdl_, nullptr);
}

SDL_Texture* Renderer::Picture(const std::string& path, bool rawPath, int& w, int& h) {
  auto it = pictures_.find(path);
  if (it == pictures_.end()) {
    std::optional<std::filesystem::path> file;
    std::string p = path;
    if (rawPath && p.starts_with("file://")) p = p.substr(7);
    std::error_code ec;
    if (rawPath && std::filesystem::path(p).is_absolute()) {
      if (std::filesystem::is_regular_file(p, ec)) file = p;
    } else {
      file = engine::Resources::Find(p);
    }
    TextureEntry entry;
    if (!file) {
      engine::Log::Warning("Picture not found, drawn as flat colour: " + path);
    } else if (SDL_Surface* surface = IMG_Load(file->string().c_str())) {
      entry.texture = SDL_CreateTextureFromSurface(sdl_, surface);
      entry.width = surface->w;
      entry.height = surface->h;
      SDL_FreeSurface(surface);
      if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    } else {
      engine::Log::Warning("Picture could not be read, drawn as flat colour: " + file->string() + " (" +
                           IMG_GetError() + ")");
    }
    it = pictures_.emplace(path, entry).first;  // a failure is remembered and logged once
  }
  w = it->second.width;
  h = it->second.height;
  return it->second.texture;
}

const Renderer::TextureEntry* Renderer::TextTexture(const std::string& text, int pixelSize, bool bold,
                                                    int outline) {
  std::string key = text;
  key += '\x1f';
  key += std::to_string(pixelSize);
  key += bold ? 'b' : 'r';
  key += std::to_string(outline);
  auto it = textTextures_.find(key);
  if (it == textTextures_.end()) {
    TextureEntry entry;
    if (TTF_Font* font = fonts_->Face(pixelSize, bold, outline)) {
      // Glyphs are rasterised white and tinted when drawn, so one texture
      // serves every colour and alpha of the same text.
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
        entry.texture = SDL_CreateTextureFromSurface(sdl_, s);
        entry.width = s->w;
        entry.height = s->h;
        SDL_FreeSurface(s);
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
      }
    }
    it = textTextures_.emplace(std::move(key), entry).first;
  }
  it->second.lastUse = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void Renderer::EndFrame() {
  ++frame_;
  if (fonts_) fonts_->EndFrame();
  if (frame_ % 30 != 0) return;
  constexpr std::uint64_t kKeepFrames = 90;
  for (auto it = textTextures_.begin(); it != textTextures_.end();) {
    if (frame_ - it->second.lastUse > kKeepFrames) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textTextures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = layouts_.begin(); it != layouts_.end();) {
    if (frame_ - it->second.lastUse > kKeepFrames) {
      it = layouts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace desktop
