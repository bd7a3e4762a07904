#pragma once
// The pop-up animation shared by the game's small panels: on open the sound
// "pop", the panel's backdrop fades from alpha 0 to 0.5 and its child "BG"
// grows from 0 to 1 (ease-out back); on close the click sound, the reverse
// with an ease-in back curve, then the panel is hidden.
#include <functional>

#include "platform/engine/Object.h"

namespace screens {

class PopUpPanel {
 public:
  // `onStep` (optional) runs at every step of the fade-in and at its end.
  static void Open(engine::GameObject& panel, float duration, std::function<void()> onStep = nullptr);
  // `onClosed` (optional) runs once the panel is hidden.
  static void Close(engine::GameObject& panel, float duration, std::function<void()> onClosed = nullptr);
};

}  // namespace screens
