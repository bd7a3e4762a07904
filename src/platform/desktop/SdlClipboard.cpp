/*
 * Puts text on the desktop's clipboard through SDL; on failure it logs SDL's error text and
 * returns false.
 */
#include "platform/desktop/SdlClipboard.h"

#include <SDL.h>

#include "platform/engine/Log.h"

namespace desktop {

bool SdlClipboard::SetText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    engine::Log::Warning(std::string("Clipboard: the text could not be put there: ") + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace desktop
