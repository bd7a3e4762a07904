// The window's translation of SDL events into the engine's, on SDL's dummy
// video driver (no display needed): the mouse is the finger through the
// letterbox, Escape and Backspace are the back key, minimising and focus
// loss send the app to the background, closing asks to quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// The wheel reaches the scroll view as notches (fractions from a smooth
// wheel), so the view's own distance per notch counts once.
TEST_F(WindowTest, TheWheelScrollsByNotches) {
  auto& root = *engine::Engine::Get().scene().roots().front();
  auto& view = root.CreateChild("List");
  view.rect().sizeDelta = {300, 300};  // the canvas's centre
  view.AddComponent<engine::Image>();
  auto& content = view.CreateChild("Content");
  content.rect().anchorMin = content.rect().anchorMax = {0.5f, 1};
  content.rect().pivot = {0.5f, 1};
  content.rect().sizeDelta = {300, 3000};
  auto& scroll = view.AddComponent<engine::ScrollRect>();
  scroll.content = &content;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.sdlWindow(), &w, &h);
  SDL_WarpMouseInWindow(window_.sdlWindow(), w / 2, h / 2);
  SDL_PumpEvents();
  struct Case {
    float preciseY;
    Uint32 direction;
    float moved;
  } cases[] = {
      {-1, SDL_MOUSEWHEEL_NORMAL, 50},      // one notch towards the player: one row further
      {-0.3f, SDL_MOUSEWHEEL_NORMAL, 15},   // a touchpad's part of a notch
      {1, SDL_MOUSEWHEEL_FLIPPED, 50},      // "natural" scrolling reports it flipped
      {1, SDL_MOUSEWHEEL_NORMAL, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preciseY);
    const float before = content.rect().anchoredPosition.y;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(c.preciseY);
    e.wheel.preciseY = c.preciseY;
    e.wheel.direction = c.direction;
    Send(e);
    engine::Engine::Get().Frame(1.0f / 60);
    EXPECT_NEAR(content.rect().anchoredPosition.y - before, c.moved, 1e-3f);
  }
}

// Typed text arrives as UTF-8; every letter reaches the keyboard queue as
// itself (Ñ and Ç included), spaces are left to the Space key, and a broken
// sequence is skipped.
TEST_F(WindowTest, TypedTextReachesTheKeyboardAsLetters) {
  std::u32string typed;
  const int id = engine::Input::AddKeyHandler([&](const engine::KeyPress& k) {
    if (k.key == engine::Key::Character) typed.push_back(k.character);
    return true;
  });
  struct Case {
    const char* utf8;
    std::u32string letters;
  } cases[] = {
      {"the", U"the"},
      {"\xC3\xB1", U"\u00F1"},              // ñ
      {"\xC3\x87" "a", U"\u00C7a"},        // Ça
      {"a b", U"ab"},
      {"\xC3(x\xE2\x82", U"(x"},            // a lead byte without its tail, a cut sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    typed.clear();
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", c.utf8);
    Send(e);
    engine::Engine::Get().Frame(1.0f / 60);
    EXPECT_EQ(typed, c.letters);
  }
  engine::Input::RemoveKeyHandler(id);
}

}  // namespace
