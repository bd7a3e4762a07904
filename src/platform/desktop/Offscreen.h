#pragma once
// Drawing a frame with no display: the same Renderer on SDL's software
// renderer over a memory surface, saved as PNG. Needs no video subsystem, so
// it works headless (no DISPLAY, no window).
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/Renderer.h"
#include "platform/engine/Scene.h"

namespace desktop {

class OffscreenCanvas {
 public:
  explicit OffscreenCanvas(FontLibrary* fonts) : fonts_(fonts) {}
  // Screenshots are still frames (the default); a canvas that stands in for
  // a running window draws moving frames (see Renderer::SetStillFrames).
  void SetStillFrames(bool still) {
    still_ = still;
    if (renderer_) renderer_->SetStillFrames(still);
  }
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  // Draws `scene` on a canvas of `size` logical pixels at `scale` output
  // pixels per logical pixel. False (with `error`) when the surface or the
  // software renderer cannot be made.
  bool Render(const engine::Scene& scene, engine::Vec2 size, float scale, std::string& error);
  // Writes the last rendered frame as PNG.
  bool SavePng(const std::filesystem::path& file, std::string& error) const;
  // The last rendered frame (ARGB8888), or nullptr.
  SDL_Surface* surface() const { return surface_; }
  // The colour of one pixel of the last frame (r, g, b, a bytes).
  SDL_Color PixelAt(int x, int y) const;
  // Pictures the renderer has made and keeps (shapes, resampled sprites).
  std::size_t cachedPictures() const { return renderer_ ? renderer_->cachedShapes() : 0; }
  std::size_t madePixels() const { return renderer_ ? renderer_->madePixels() : 0; }
  // Pictures read from files and still held.
  std::size_t heldPictures() const { return renderer_ ? renderer_->heldPictures() : 0; }
  bool holdsPicture(const std::string& path) const { return renderer_ && renderer_->HoldsPicture(path); }

 private:
  void Release();
  FontLibrary* fonts_;
  bool still_ = true;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace desktop
