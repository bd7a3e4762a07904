#include "platform/desktop/Window.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/desktop/KeyEvents.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/desktop/MediaLibraries.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AppIdentity.h"
#include "platform/sdk/LocalNotifications.h"

namespace desktop {
namespace {

// Whether the machine has a GPU: a render node, or the device of a driver
// that brings none. Without one an OpenGL renderer would be the software
// OpenGL driver, which costs about 100 MB to load and draws no faster than
// SDL's own software renderer.
bool HasGpuRenderNode() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}

bool EnvironmentNames(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Set by SIGUSR1 (see OnDumpSignal), read between frames.
volatile std::sig_atomic_t dumpRequested = 0;

extern "C" void RequestDump(int) { dumpRequested = 1; }

constexpr int kMinWidth = 180, kMinHeight = 320;

// The window's own icon (title bar, task switcher): the application icon of
// the assets, the same picture the desktop entry shows. A missing icon only
// costs the icon.
void SetWindowIcon(SDL_Window* window) {
  const std::string name = std::string("Icons/") + sdk::kIconName + "-128";
  const auto file = engine::Resources::Find(name);
  std::string why;
  const ImageLibrary* images = file ? Images(why) : nullptr;
  SDL_Surface* icon = images ? images->Load(file->c_str()) : nullptr;
  if (!icon) {
    engine::Log::Warning("Window: no icon (" + (file ? (why.empty() ? std::string(SDL_GetError()) : why) : name + " is missing") + ")");
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace


bool DisplayNamed() {
  return EnvironmentNames("SDL_VIDEODRIVER") || EnvironmentNames("DISPLAY") || EnvironmentNames("WAYLAND_DISPLAY");
}

DesktopWindow::~DesktopWindow() {
  Close();
  if (dumpHandler_) std::signal(SIGUSR1, SIG_DFL);
}

void DesktopWindow::OnDumpSignal(std::function<void()> handler) {
  dumpHandler_ = std::move(handler);
  dumpRequested = 0;
  struct sigaction action {};
  action.sa_handler = dumpHandler_ ? RequestDump : SIG_DFL;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

void DesktopWindow::ServeDumpSignal() {
  if (!dumpRequested) return;
  dumpRequested = 0;
  if (dumpHandler_) dumpHandler_();
}

bool DesktopWindow::Open(const std::string& title, FontLibrary* fonts, std::optional<WindowSize> chosen,
                         std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // A touch screen's taps come to us as mouse events; a mouse is never a touch.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  const bool gpu = HasGpuRenderNode();
  if (!gpu) {
    // Draw in software from the start, and keep the window's own surface off
    // OpenGL too, so that the OpenGL driver is never loaded. SDL_RENDER_DRIVER
    // and SDL_FRAMEBUFFER_ACCELERATION in the environment still win.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
  noDisplay_ = false;
  if (!DisplayNamed()) {
    noDisplay_ = true;
    error = kNoDisplayMessage;
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open the display: ") + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  // SDL falls back to its invisible offscreen driver when the named display
  // cannot be opened; only an explicit SDL_VIDEODRIVER may run invisibly.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !EnvironmentNames("SDL_VIDEODRIVER") && driver && std::strcmp(driver, "offscreen") == 0) {
    noDisplay_ = true;
    error = kNoDisplayMessage;
    Close();
    return false;
  }
  // Hidden until it has its place: the frame's size is known once shown.
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kMinWidth, kMinHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    Close();
    return false;
  }
  SetWindowIcon(window_);  // before the window is shown, so that its first frame has it
  PlaceOnScreen(chosen);
  SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
  SDL_StartTextInput();  // typed letters arrive as text, in the keyboard's layout
  sdl_ = SDL_CreateRenderer(window_, -1, gpu ? SDL_RENDERER_ACCELERATED : 0);
  if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl_) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    Close();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdl_, fonts);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  engine::Log::Info(std::string("Window: drawing with the ") + (SDL_GetRendererInfo(sdl_, &info) == 0 ? info.name : "?") +
                    " renderer");
  return true;
}

void DesktopWindow::PlaceOnScreen(std::optional<WindowSize> chosen) {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
    SDL_GetDisplayBounds(display, &bounds);
  }
  const ScreenRect usable{bounds.x, bounds.y, bounds.w, bounds.h};
  const engine::Vec2 canvas = engine::Engine::Get().canvasSize();
  std::optional<engine::Vec2> wanted;
  if (chosen) wanted = engine::Vec2{static_cast<float>(chosen->width), static_cast<float>(chosen->height)};
  // A first guess without the frame, then the real place once the window
  // manager has framed the window.
  ScreenRect place = PlaceFirstWindow(usable, {}, canvas, wanted, kMinWidth, kMinHeight);
  SDL_SetWindowSize(window_, place.width, place.height);
  SDL_SetWindowPosition(window_, place.x, place.y);
  SDL_ShowWindow(window_);
  // The window manager tells the frame's size a moment after the window is
  // shown (a property SDL reads from its events); a desktop without one
  // never does, and a quarter of a second is then all the start loses.
  FrameExtents frame;
  bool framed = false;
  for (int attempt = 0; attempt < 25 && !framed; ++attempt) {
    SDL_PumpEvents();
    // A video driver that knows of no frames says so at once.
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) break;
    framed = (frame.top | frame.left | frame.bottom | frame.right) != 0;
    if (!framed) SDL_Delay(10);
  }
  if (!framed) frame = {};
  if (framed) {
    place = PlaceFirstWindow(usable, frame, canvas, wanted, kMinWidth, kMinHeight);
    SDL_SetWindowSize(window_, place.width, place.height);
    SDL_SetWindowPosition(window_, place.x, place.y);
  }
  char line[200];
  std::snprintf(line, sizeof line, "Window: %dx%d at %d,%d (frame %d,%d,%d,%d) on a usable area of %dx%d at %d,%d",
                place.width, place.height, place.x, place.y, frame.top, frame.left, frame.bottom, frame.right,
                usable.width, usable.height, usable.x, usable.y);
  engine::Log::Info(line);
}

void DesktopWindow::Close() {
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  sdl_ = nullptr;
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoStarted_ = false;
}

engine::Vec2 DesktopWindow::WindowToCanvas(int x, int y) const {
  int winW = 1, winH = 1, outW = 1, outH = 1;
  SDL_GetWindowSize(window_, &winW, &winH);
  SDL_GetRendererOutputSize(sdl_, &outW, &outH);
  const float sx = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1;
  const float sy = winH > 0 ? static_cast<float>(outH) / static_cast<float>(winH) : 1;
  const Letterbox box = Letterbox::Fit(engine::Engine::Get().canvasSize(), outW, outH);
  return box.ToCanvas({static_cast<float>(x) * sx, static_cast<float>(y) * sy});
}

void DesktopWindow::UpdateBackground() {
  const bool background = minimised_ || !focused_;
  auto& engine = engine::Engine::Get();
  if (background != engine.paused()) {
    engine::Log::Info(background ? "Window: app goes to the background" : "Window: app comes back");
    if (background && mouseDown_) {
      // A finger cannot stay down while the app is away.
      engine::Input::PointerUp(engine::Input::pointerPosition());
      mouseDown_ = false;
    }
    engine.SetPaused(background);
  }
}

void DesktopWindow::HandleEvent(const SDL_Event& e, bool& quit) {
  switch (e.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_CLOSE: quit = true; break;
        default: break;
      }
      UpdateBackground();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && !engine::Engine::Get().paused()) {
        mouseDown_ = true;
        engine::Input::PointerDown(WindowToCanvas(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        engine::Input::PointerUp(WindowToCanvas(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (!engine::Engine::Get().paused()) engine::Input::PointerMove(WindowToCanvas(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEWHEEL: {
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      // In notches (fractions from a smooth wheel or a touchpad); what scrolls
      // under the pointer turns them into distance. A "natural" scrolling
      // setting comes flipped: turn it back so the content follows it.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      engine::Input::Scroll(WindowToCanvas(mx, my), {flip * e.wheel.preciseX, flip * e.wheel.preciseY});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
      HandleKeyEvent(e);
      break;
    default:
      break;
  }
}

void DesktopWindow::Draw() {
  const Uint64 start = SDL_GetPerformanceCounter();
  // Without a GPU the renderer draws on the window's surface (which a resize
  // replaces): the renderer may blend large fills into it directly.
  auto& engine = engine::Engine::Get();
  renderer_->DrawSceneToWindow(engine.scene(), engine.canvasSize(), window_, software_);
  // Every ten seconds of frames, how long drawing took (a frame has 16.7 ms
  // at 60 frames per second).
  const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
  drawSeconds_ += seconds;
  worstDrawSeconds_ = std::max(worstDrawSeconds_, seconds);
  if (++drawnFrames_ == 600) {
    int outW = 1, outH = 1;
    SDL_GetRendererOutputSize(sdl_, &outW, &outH);
    char line[160];
    std::snprintf(line, sizeof line, "Window: drawing %dx%d took %.2f ms a frame on average, %.2f ms at most (%d frames)",
                  outW, outH, 1000 * drawSeconds_ / drawnFrames_, 1000 * worstDrawSeconds_, drawnFrames_);
    engine::Log::Info(line);
    drawSeconds_ = worstDrawSeconds_ = 0;
    drawnFrames_ = 0;
  }
}

void DesktopWindow::Run() {
  if (!window_) return;
  auto& engine = engine::Engine::Get();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  bool quit = false;
  while (!quit) {
    SDL_Event e;
    if (engine.paused()) {
      // In the background: no frames, just wait for the window to come back.
      // The reminders still keep their time: one due while the game is away
      // (the window minimised) is shown now, not withdrawn unseen on return.
      if (SDL_WaitEventTimeout(&e, 100)) HandleEvent(e, quit);
      while (SDL_PollEvent(&e)) HandleEvent(e, quit);
      if (auto* reminders = sdk::InstalledNotifications()) reminders->Update();
      ServeDumpSignal();
      last = SDL_GetPerformanceCounter();
      if (!engine.paused() && !quit) Draw();
      continue;
    }
    while (SDL_PollEvent(&e)) HandleEvent(e, quit);
    if (quit || engine.quitRequested()) break;
    ServeDumpSignal();
    const Uint64 now = SDL_GetPerformanceCounter();
    // A stall (a dragged window, a debugger) must not become one giant step.
    const float step = std::min(0.1f, static_cast<float>(static_cast<double>(now - last) / freq));
    last = now;
    engine.Frame(step);
    if (engine.quitRequested()) break;
    Draw();
    const int fps = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : 60;
    const double frameSeconds = 1.0 / fps;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
    if (spent < frameSeconds) {
      const double wait = frameSeconds - spent;
      // Sleep most of the gap, then spin the last millisecond for steady pacing.
      if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000));
      while (static_cast<double>(SDL_GetPerformanceCounter() - now) / freq < frameSeconds) {
      }
    }
  }
}

}  // namespace desktop
