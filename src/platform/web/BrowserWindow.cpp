/*
 * Runs the game on the page's canvas: Open builds the SDL window and renderer, then each Frame
 * matches the canvas to the viewport, handles waiting events, advances the engine and draws. Mouse
 * and touch share one pointer, and holder_ says which of them has it, so a press by one shuts out
 * the other until FingerUp. Pausing goes through SetHidden, which lets go of the pointer first.
 * Frame does nothing without a window, that is, before Open or after Close.
 */
#include "platform/web/BrowserWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/desktop/KeyEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace web {
namespace {

// Drawing more pixels than twice the page's points costs a phone's battery
// and gains nothing visible on a 540 x 960 canvas.
constexpr double kMaxPixelRatio = 2.0;

// At least 1, so a viewport that reports zero still gives a usable window size.
EM_JS(int, gt_viewport_width, (), { return Math.max(1, Math.floor(window.innerWidth)); });
EM_JS(int, gt_viewport_height, (), { return Math.max(1, Math.floor(window.innerHeight)); });

// A browser fires mouse events after a touch for pages that ignore touches;
// within this long after a finger lifts, a mouse press is that echo.
constexpr double kTouchEchoMs = 800;
// Starts far in the past, so a mouse press in the page's first 800 ms is not mistaken for the echo
// of a touch.
double lastTouchMs = -1e9;

}  // namespace

BrowserWindow::~BrowserWindow() { Close(); }

bool BrowserWindow::Open(desktop::FontLibrary* fonts, std::string& error) {
  fonts_ = fonts;
  // Touches are handled as touches; SDL must not turn them into a mouse too.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the page's video: ") + SDL_GetError();
    return false;
  }
  // The canvas's size on the page is the page's (its style fills the
  // viewport); its pixel size is set here, frame by frame, to match.
  window_ = SDL_CreateWindow("GlyphTrek", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, gt_viewport_width(),
                             gt_viewport_height(), 0);
  if (!window_) {
    error = std::string("cannot open the canvas: ") + SDL_GetError();
    Close();
    return false;
  }
  // Typed characters arrive as SDL text events only while text input is on; HandleEvent hands them
  // on through its default case.
  SDL_StartTextInput();
  sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!sdl_) {
    engine::Log::Info(std::string("Page: no WebGL renderer (") + SDL_GetError() + "), drawing in software");
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdl_) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    Close();
    return false;
  }
  renderer_ = std::make_unique<desktop::Renderer>(sdl_, fonts);
  SDL_RendererInfo info;
  // Asked of the renderer itself, not inferred from which call above succeeded; a failed query
  // counts as not software.
  software_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  engine::Log::Info(std::string("Page: drawing with the ") + (SDL_GetRendererInfo(sdl_, &info) == 0 ? info.name : "?") +
                    " renderer");
  lastTime_ = emscripten_get_now();
  FollowViewport();
  return true;
}

void BrowserWindow::Close() {
  // The drawing object uses sdl_, so it goes first, then the SDL renderer, then its window. The
  // null pointers afterwards let Close run again, as it does when the destructor follows a failed
  // Open.
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  sdl_ = nullptr;
  window_ = nullptr;
}

void BrowserWindow::FollowViewport() {
  const int w = gt_viewport_width(), h = gt_viewport_height();
  // A 390 x 844 viewport at ratio 3 is held to 2 and gets 780 x 1688 pixels; a ratio below 1
  // counts as 1.
  const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
  const int pixelW = static_cast<int>(std::lround(w * ratio));
  const int pixelH = static_cast<int>(std::lround(h * ratio));
  // Compared in pixels, so a change of ratio alone also resizes the canvas, while an unchanged
  // frame costs no SDL call.
  if (pixelW == viewportW_ && pixelH == viewportH_) return;
  viewportW_ = pixelW;
  viewportH_ = pixelH;
  SDL_SetWindowSize(window_, pixelW, pixelH);
  engine::Log::Info("Page: the canvas is " + std::to_string(w) + " x " + std::to_string(h) + " points, " +
                    std::to_string(pixelW) + " x " + std::to_string(pixelH) + " pixels");
}

engine::Vec2 BrowserWindow::ToCanvas(float pixelX, float pixelY) const {
  int outW = 1, outH = 1;
  SDL_GetRendererOutputSize(sdl_, &outW, &outH);
  return desktop::Letterbox::Fit(engine::Engine::Get().canvasSize(), outW, outH).ToCanvas({pixelX, pixelY});
}

void BrowserWindow::FingerUp(engine::Vec2 at) {
  holder_ = Holder::None;
  engine::Input::PointerUp(at);
}

void BrowserWindow::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  auto& engine = engine::Engine::Get();
  engine::Log::Info(hidden ? "Page: hidden, the app goes to the background" : "Page: shown, the app comes back");
  // Let go before the pause, so no press stays held while the page is away. The real release may
  // come later and is then ignored, because holder_ is already None.
  if (hidden && holder_ != Holder::None) FingerUp(engine::Input::pointerPosition());
  engine.SetPaused(hidden);
  if (hidden) engine::PlayerPrefs::Flush();
  // Browsers hold back animation frames on a hidden page, so the last frame's time may be old; the
  // clock restarts here to keep that gap out of the next step.
  lastTime_ = emscripten_get_now();
}

void BrowserWindow::HandleEvent(const SDL_Event& e) {
  const bool paused = engine::Engine::Get().paused();
  int outW = 1, outH = 1;
  SDL_GetRendererOutputSize(sdl_, &outW, &outH);
  switch (e.type) {
    case SDL_FINGERDOWN:
      // Noted before the check below, so even a finger that is ignored holds off its mouse echo.
      lastTouchMs = emscripten_get_now();
      if (holder_ != Holder::None || paused) break;  // only the first finger plays
      holder_ = Holder::Touch;
      finger_ = e.tfinger.fingerId;
      // SDL gives finger positions as fractions of the window: 0.5 on an output 780 pixels wide
      // becomes 390 before ToCanvas.
      engine::Input::PointerDown(ToCanvas(e.tfinger.x * outW, e.tfinger.y * outH));
      break;
    case SDL_FINGERMOTION:
      if (holder_ == Holder::Touch && e.tfinger.fingerId == finger_) {
        engine::Input::PointerMove(ToCanvas(e.tfinger.x * outW, e.tfinger.y * outH));
      }
      break;
    case SDL_FINGERUP:
      lastTouchMs = emscripten_get_now();
      if (holder_ == Holder::Touch && e.tfinger.fingerId == finger_) {
        FingerUp(ToCanvas(e.tfinger.x * outW, e.tfinger.y * outH));
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // With a finger lifted at 5000 ms, a press at 5300 is dropped and one at 5900 counts.
      if (e.button.which == SDL_TOUCH_MOUSEID || emscripten_get_now() - lastTouchMs < kTouchEchoMs) break;
      if (e.button.button == SDL_BUTTON_LEFT && holder_ == Holder::None && !paused) {
        holder_ = Holder::Mouse;
        engine::Input::PointerDown(ToCanvas(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // Needs no echo check of its own: a dropped press never made the mouse the holder, so its
      // release does nothing here.
      if (e.button.button == SDL_BUTTON_LEFT && holder_ == Holder::Mouse) FingerUp(ToCanvas(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || holder_ == Holder::Touch || paused) break;
      engine::Input::PointerMove(ToCanvas(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEWHEEL: {
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      // The wheel's steps are scaled by 40, so a precise half step scrolls by 20.
      engine::Input::Scroll(ToCanvas(mx, my), {e.wheel.preciseX * 40.0f, e.wheel.preciseY * 40.0f});
      break;
    }
    default:
      desktop::HandleKeyEvent(e);
      break;
  }
}

void BrowserWindow::Draw() {
  auto& engine = engine::Engine::Get();
  renderer_->DrawSceneToWindow(engine.scene(), engine.canvasSize(), window_, software_);
  ++drawnFrames_;
}

void BrowserWindow::Frame() {
  if (!window_) return;
  // Comes before the events, so pointer positions are mapped with the size this frame draws at.
  FollowViewport();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  auto& engine = engine::Engine::Get();
  const double now = emscripten_get_now();
  // A stalled page (a debugger, a slow phone) must not become one giant step.
  const float step = static_cast<float>(std::min(0.1, (now - lastTime_) / 1000.0));
  // Moved on before the return below, so paused frames use up their own time. A 16 ms gap gives a
  // step of 0.016 s, a 2500 ms gap only 0.1 s.
  lastTime_ = now;
  if (engine.paused() || engine.quitRequested()) return;
  engine.Frame(step);
  Draw();
}

}  // namespace web
