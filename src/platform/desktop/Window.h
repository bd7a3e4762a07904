#pragma once
// The player's window: portrait 540 x 960 logical pixels, resizable, HiDPI
// aware, the canvas letterboxed inside. It turns SDL's events into the
// engine's: the left mouse button is the finger (pointer 0), the wheel
// scrolls, Escape and Backspace are the device back key, minimising the
// window or losing focus sends the app to the background (Engine::SetPaused)
// and restoring or focusing brings it back. Closing the window (or the game
// asking to quit) ends Run; the caller then quits the engine its own way.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/KeyEvents.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/Renderer.h"

namespace desktop {

// What the player is told when there is no display at all.
inline constexpr const char* kNoDisplayMessage =
    "no display to open a window on: set DISPLAY or WAYLAND_DISPLAY, or run with --headless";

// Whether a window can be opened: a display is named by DISPLAY or
// WAYLAND_DISPLAY, or SDL_VIDEODRIVER asks for a driver explicitly (the
// offscreen or dummy one included).
bool DisplayNamed();

struct WindowSize {
  int width = 0, height = 0;
};

class DesktopWindow {
 public:
  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // `chosen`: the first size the player asked for, in screen points (kept
  // when it fits the screen); none: the largest that fits. False with
  // `error` when the window cannot open; noDisplay() then tells whether
  // there was no display to open it on.
  bool Open(const std::string& title, FontLibrary* fonts, std::optional<WindowSize> chosen, std::string& error);
  bool noDisplay() const { return noDisplay_; }
  SDL_Window* sdlWindow() const { return window_; }
  // QA aid: `handler` runs between two frames after the process receives
  // SIGUSR1 (also while the app is in the background).
  void OnDumpSignal(std::function<void()> handler);
  // Runs frames (input, Engine::Frame, drawing), paced to
  // Time::targetFrameRate(), until the window is closed or the game asks to
  // quit. While the app is in the background no frames run.
  void Run();
  void Close();

  // Window coordinates of a mouse event -> canvas coordinates.
  engine::Vec2 WindowToCanvas(int x, int y) const;
  // Turns one SDL event into the engine's; sets `quit` when the window is
  // to close. (Run calls it; tests feed it events directly.)
  void HandleEvent(const SDL_Event& e, bool& quit);

 private:
  void UpdateBackground();
  void Draw();
  void PlaceOnScreen(std::optional<WindowSize> chosen);
  void ServeDumpSignal();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  bool videoStarted_ = false;
  bool software_ = false;  // no GPU: SDL's software renderer on the window surface
  // Drawing time of the frames since the last report (see Draw).
  double drawSeconds_ = 0, worstDrawSeconds_ = 0;
  int drawnFrames_ = 0;
  bool minimised_ = false;
  bool focused_ = true;
  bool mouseDown_ = false;
  bool noDisplay_ = false;
  std::function<void()> dumpHandler_;
};

}  // namespace desktop
