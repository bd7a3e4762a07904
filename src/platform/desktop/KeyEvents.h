#pragma once
// The keyboard as the game reads it, from SDL's events (the desktop window
// and the browser page share it): Escape and Backspace are the back key
// unless the game takes them, Enter sends, Space shuffles, and letters come
// as text in the keyboard's layout.
#include <SDL.h>

namespace desktop {

// Hands a key or text event to the engine's input; false for any other event.
bool HandleKeyEvent(const SDL_Event& e);

// Types the letters of one text-input event (UTF-8, as SDL gives them) into
// the engine's keyboard queue; spaces are left to the Space key.
void TypeText(const char* utf8);

}  // namespace desktop
