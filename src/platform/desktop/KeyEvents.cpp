#include "platform/desktop/KeyEvents.h"

#include "platform/engine/Input.h"

namespace desktop {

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
      if (Uint32* text = reinterpret_cast<Uint32*>(SDL_iconv_utf8_ucs4(e.text.text))) {
        for (const Uint32* c = text; *c; ++c) {
          if (*c != U' ') engine::Input::TypeCharacter(static_cast<char32_t>(*c));
        }
        SDL_free(text);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace desktop
