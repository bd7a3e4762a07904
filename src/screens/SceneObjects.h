#pragma once

#include "platform/engine/Object.h"

namespace screens {

// The screens reach objects of the scene that a trimmed scene may lack: a
// missing object is left alone.
inline void SetActive(engine::GameObject* obj, bool active) {
  if (obj) obj->SetActive(active);
}

inline void SetScale(engine::GameObject* obj, float s) {
  if (obj) obj->transform().localScale = {s, s, s};
}

}  // namespace screens
