/*
 * Renders a scene into a memory surface through SDL's software renderer, then lets the result be
 * saved as PNG or read pixel by pixel. Render keeps the surface, the SDL renderer and the scene
 * Renderer between calls and rebuilds all three when the pixel size changes, so cached pictures
 * carry over between frames of equal size. A pointer from surface() must not be used after such a
 * rebuild.
 */
#include "platform/desktop/Offscreen.h"

#include "platform/desktop/MediaLibraries.h"

#include <cmath>
#include <cstring>

namespace desktop {

OffscreenCanvas::~OffscreenCanvas() { Release(); }

void OffscreenCanvas::Release() {
  renderer_.reset();  // its textures belong to sdl_
  // The software renderer draws into surface_, so it has to go before the surface does.
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
  sdl_ = nullptr;
  surface_ = nullptr;
}

bool OffscreenCanvas::Render(const engine::Scene& scene, engine::Vec2 size, float scale, std::string& error) {
  // At least one pixel each way, since a tiny size or scale could round to zero.
  const int w = std::max(1, static_cast<int>(std::lround(size.x * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(size.y * scale)));
  if (!surface_ || surface_->w != w || surface_->h != h) {
    Release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
      error = std::string("cannot make a drawing surface: ") + SDL_GetError();
      return false;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
      error = std::string("cannot make the software renderer: ") + SDL_GetError();
      Release();
      return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_, fonts_);
    renderer_->SetSoftwareTarget(surface_);
    renderer_->SetStillFrames(still_);
  }
  renderer_->DrawScene(scene, Letterbox::Fit(size, w, h));
  // Drawing commands may still be queued; presenting carries them out, so that SavePng and PixelAt
  // see the finished frame.
  SDL_RenderPresent(sdl_);
  return true;
}

bool OffscreenCanvas::SavePng(const std::filesystem::path& file, std::string& error) const {
  if (!surface_) {
    error = "nothing has been drawn";
    return false;
  }
  std::string why;
  const ImageLibrary* images = Images(why);
  if (!images) {
    error = "cannot write " + file.string() + ": " + why;
    return false;
  }
  if (images->SavePNG(surface_, file.string().c_str()) != 0) {
    error = std::string("cannot write ") + file.string() + ": " + SDL_GetError();
    return false;
  }
  return true;
}

SDL_Color OffscreenCanvas::PixelAt(int x, int y) const {
  SDL_Color c{0, 0, 0, 0};
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return c;
  // Rows are pitch bytes apart, which can be more than four times the width.
  const auto* row = static_cast<const Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
  Uint32 pixel = 0;
  std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
  SDL_GetRGBA(pixel, surface_->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace desktop
