// The window's translation of SDL events into the engine's, on SDL's dummy
// video driver (no display needed): the mouse is the finger through the
// letterbox, Escape and Backspace are the back key, minimising and focus
// loss send the app to the background, closing asks to quit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/desktop/Window.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/UI.h"

namespace {

// Counts the frames in which game code sees the back key.
class BackKeyWatcher : public engine::Component {
 public:
  int seen = 0;
  void Update() override { seen += engine::Input::GetBackKeyDown() ? 1 : 0; }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Engine::Get().Reset();
    auto scene = std::make_unique<engine::Scene>("Test");
    auto& canvas = scene->CreateRoot("Canvas");
    canvas.rect().anchorMin = {0, 0};
    canvas.rect().anchorMax = {1, 1};
    canvas.rect().sizeDelta = {0, 0};
    // A button in the top-left corner: canvas (0..100, 860..960).
    auto& b = canvas.CreateChild("Corner");
    b.rect().anchorMin = b.rect().anchorMax = {0, 1};
    b.rect().pivot = {0, 1};
    b.rect().anchoredPosition = {0, 0};
    b.rect().sizeDelta = {100, 100};
    b.AddComponent<engine::Image>();
    b.AddComponent<engine::Button>().onClick.AddListener([this] { ++clicks_; });
    watcher_ = &canvas.AddComponent<BackKeyWatcher>();
    engine::Engine::Get().SetScene(std::move(scene));
    std::string error;
    ASSERT_TRUE(window_.Open("test", nullptr, desktop::WindowSize{540, 960}, error)) << error;
  }
  void TearDown() override {
    window_.Close();
    engine::Engine::Get().Reset();
  }
  bool Send(const SDL_Event& e) {
    bool quit = false;
    window_.HandleEvent(e, quit);
    return quit;
  }
  static SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
  }
  static SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
  }

  desktop::DesktopWindow window_;
  int clicks_ = 0;
  BackKeyWatcher* watcher_ = nullptr;
};

TEST_F(WindowTest, TheMouseIsTheFingerThroughTheLetterbox) {
  // The dummy display is smaller than 540 x 960: the window takes the
  // largest portrait size that fits it, of the canvas's own shape.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.sdlWindow(), &w, &h);
  EXPECT_EQ(w * 16, h * 9);
  EXPECT_EQ(window_.WindowToCanvas(0, 0), engine::Vec2(0, 960));
  EXPECT_EQ(window_.WindowToCanvas(w, h), engine::Vec2(540, 0));
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  Send(Mouse(SDL_MOUSEBUTTONUP, 50, 50));
  engine::Engine::Get().Frame(1.0f / 60);
  EXPECT_EQ(clicks_, 1);
  // Pressed on the button, released far from it: no click.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  Send(Mouse(SDL_MOUSEBUTTONUP, 400, 800));
  engine::Engine::Get().Frame(1.0f / 60);
  EXPECT_EQ(clicks_, 1);
  // The right button is not a finger.
  SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 50, 50);
  right.button.button = SDL_BUTTON_RIGHT;
  Send(right);
  right.type = SDL_MOUSEBUTTONUP;
  Send(right);
  engine::Engine::Get().Frame(1.0f / 60);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(WindowTest, EscapeAndBackspaceAreTheBackKey) {
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_a}) {
    Send(Key(key));
    engine::Engine::Get().Frame(1.0f / 60);
    engine::Engine::Get().Frame(1.0f / 60);
  }
  EXPECT_EQ(watcher_->seen, 2);  // one frame each for Escape and Backspace, none for A
}

TEST_F(WindowTest, MinimiseAndFocusLossSendTheAppToTheBackground) {
  auto& engine = engine::Engine::Get();
  Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(engine.paused());
  Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(engine.paused());
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_TRUE(engine.paused());
  Send(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_TRUE(engine.paused());  // still minimised
  Send(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(engine.paused());
  EXPECT_FALSE(Send(WindowEvent(SDL_WINDOWEVENT_RESIZED)));
  EXPECT_TRUE(Send(WindowEvent(SDL_WINDOWEVENT_CLOSE)));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(Send(quit));
}

}  // namespace
