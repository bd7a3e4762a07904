#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/UI.h"

namespace wordplay {

// Makes the button on `button` usable or not; a missing object, or one
// without a button, is left alone.
inline void SetInteractable(engine::GameObject* button, bool on) {
  if (auto* b = button ? button->GetComponent<engine::Button>() : nullptr) b->interactable = on;
}

}  // namespace wordplay
