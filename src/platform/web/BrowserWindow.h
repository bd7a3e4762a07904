#pragma once
// The game on a web page: SDL's window is the page's canvas, which fills the
// browser's viewport and follows its resizes and turns; the game's 9:16
// canvas is letterboxed inside it. The first finger on the screen is the
// game's finger (a second one is ignored while the first is down), the left
// mouse button is the finger too, and the keyboard works as on the desktop.
// A hidden page (another tab, the phone's home screen) sends the game to the
// background and writes what it keeps; frames run from the browser's
// animation frames.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/Renderer.h"

namespace web {

class BrowserWindow {
 public:
  BrowserWindow() = default;
  ~BrowserWindow();
  BrowserWindow(const BrowserWindow&) = delete;
  BrowserWindow& operator=(const BrowserWindow&) = delete;

  bool Open(desktop::FontLibrary* fonts, std::string& error);
  // One animation frame: events, the game's frame, drawing.
  void Frame();
  void Close();

  // The page became hidden (true) or visible again.
  void SetHidden(bool hidden);
  // Frames drawn so far (the page reports the first one).
  long long drawnFrames() const { return drawnFrames_; }

 private:
  void FollowViewport();
  engine::Vec2 ToCanvas(float pixelX, float pixelY) const;
  void HandleEvent(const SDL_Event& e);
  void FingerUp(engine::Vec2 at);
  void Draw();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<desktop::Renderer> renderer_;
  desktop::FontLibrary* fonts_ = nullptr;
  bool software_ = false;
  bool hidden_ = false;
  double lastTime_ = 0;
  int viewportW_ = 0, viewportH_ = 0;
  // Who holds the finger: none, the mouse, or the touch with this id.
  enum class Holder { None, Mouse, Touch } holder_ = Holder::None;
  SDL_FingerID finger_ = 0;
  long long drawnFrames_ = 0;
};

}  // namespace web
