#include "platform/desktop/KeyEvents.h"

#include <unicode/utf8.h>

#include <cstring>

#include "platform/engine/Input.h"

namespace desktop {

void TypeText(const char* utf8) {
  // Decoded here rather than through SDL's iconv, which some C libraries
  // cannot serve; an ill-formed sequence is skipped, not typed.
  const auto length = static_cast<int32_t>(std::strlen(utf8));
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(utf8, i, length, c);
    if (c > 0 && c != U' ') engine::Input::TypeCharacter(static_cast<char32_t>(c));
  }
}

bool HandleKeyEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.repeat) return true;
      switch (e.key.keysym.sym) {
        case SDLK_AC_BACK: engine::Input::BackKey(); break;
        // Escape and Backspace are the back key unless the game takes them
        // (taking back typed letters).
        case SDLK_ESCAPE: engine::Input::PressKey(engine::Key::Escape); break;
        case SDLK_BACKSPACE: engine::Input::PressKey(engine::Key::Backspace); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: engine::Input::PressKey(engine::Key::Enter); break;
        case SDLK_SPACE: engine::Input::PressKey(engine::Key::Space); break;
        default: break;
      }
      return true;
    case SDL_TEXTINPUT:
      // Letters as the keyboard layout makes them (a dead key and a letter
      // arrive as one accented letter); the space comes as a key above.
      TypeText(e.text.text);
      return true;
    default:
      return false;
  }
}

}  // namespace desktop
