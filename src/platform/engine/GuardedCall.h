#pragma once

#include <exception>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace engine {

// Runs one lifecycle callback of a component; a failure is logged with the
// component and its object so that one faulty component cannot take the
// whole frame down.
template <class F>
void GuardedCall(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " of " + c->TypeName() + " on '" + c->gameObject().Path() +
               "' failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " of " + c->TypeName() + " on '" + c->gameObject().Path() + "' failed");
  }
}

}  // namespace engine
