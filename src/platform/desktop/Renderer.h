#pragma once
// Draws the object tree through an SDL_Renderer: the window's renderer and,
// for screenshots without a display, a software renderer on a surface. Draw
// order is tree order (a parent before its children, children in order);
// inactive objects and their children are skipped; every graphic takes the
// alpha of the canvas groups above it.
//
// The canvas is placed in the output by a Letterbox; glyphs are rasterised at
// the real output size of each text, so text stays sharp at any window size
// and on HiDPI screens.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/Mesh.h"
#include "platform/desktop/TextLayout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"

namespace desktop {

class Renderer {
 public:
  // `fonts` may be nullptr or not loaded: texts are then skipped.
  Renderer(SDL_Renderer* sdl, FontLibrary* fonts);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the whole output to the bar colour, fills the canvas area with the
  // background colour and draws every root of the scene.
  void DrawScene(const engine::Scene& scene, const Letterbox& box);
  void SetBarColor(engine::Color c) { barColor_ = c; }
  void SetBackgroundColor(engine::Color c) { backgroundColor_ = c; }

  SDL_Renderer* sdl() const { return sdl_; }
  // Cache sizes (for benchmarks and tests of the caches).
  std::size_t cachedTextTextures() const { return textTextures_.size(); }
  std::size_t cachedLayouts() const { return layouts_.size(); }

 private:
  struct TextureEntry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUse = 0;
  };
  struct LayoutEntry {
    TextLayoutResult layout;
    std::uint64_t lastUse = 0;
  };

  void DrawTree(const engine::GameObject& obj);
  void DrawImage(const engine::GameObject& obj, const engine::Image& img, const engine::Affine& m,
                 float alpha);
  void DrawRawImage(const engine::GameObject& obj, const engine::RawImage& img, const engine::Affine& m,
                    float alpha);
  void DrawText(const engine::GameObject& obj, const engine::Text& text, const engine::Affine& m,
                float alpha);
  void DrawLine(const engine::LineRenderer& line, const engine::Affine& m, float alpha);
  void DrawParticles(const engine::GameObject& obj, const engine::ParticleEffect& fx,
                     const engine::Affine& m, float alpha);
  // The shape of an image in its own space (convex), before filling.
  void ShapeOutline(engine::Image::Shape shape, const engine::Rect& r, float cornerRadius, float pixelScale,
                    std::vector<engine::Vec2>& out) const;
  void FillShape(const std::vector<engine::Vec2>& local, const engine::Rect& uvRect, const engine::Affine& m,
                 SDL_Color color, SDL_Texture* texture, float feather);

  SDL_Texture* Picture(const std::string& path, bool rawPath, int& w, int& h);
  const TextureEntry* TextTexture(const std::string& text, int pixelSize, bool bold, int outline);
  const TextLayoutResult& Layout(const engine::Text& text, const TextLayoutParams& params, float pixelScale);
  void EndFrame();

  SDL_Renderer* sdl_;
  FontLibrary* fonts_;
  engine::Color barColor_ = engine::Color::Black();
  engine::Color backgroundColor_{0.12f, 0.14f, 0.2f, 1};
  engine::Affine view_;      // canvas -> output pixels
  float viewScale_ = 1;
  std::vector<SDL_Rect> clipStack_;
  Mesh mesh_;
  std::uint64_t frame_ = 0;
  std::unordered_map<std::string, TextureEntry> pictures_;
  std::unordered_map<std::string, TextureEntry> textTextures_;
  std::unordered_map<std::string, LayoutEntry> layouts_;
  // Reused buffers.
  std::vector<engine::Vec2> shape_, clipped_, points_, uv_;
};

}  // namespace desktop
