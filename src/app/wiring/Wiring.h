#pragma once
// Looks objects of the scene up by path for the composition root and keeps
// the first path that was missing, so that a broken scene fails with one
// clear message instead of a crash later.
#include <string>
#include <typeinfo>

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

namespace app::wiring {

class SceneWiring {
 public:
  explicit SceneWiring(engine::Scene& scene) : scene_(scene) {}

  engine::GameObject* Object(const std::string& path) {
    engine::GameObject* obj = scene_.Find(path);
    if (!obj) Fail("Main scene: no object at \"" + path + "\"");
    return obj;
  }
  template <class T>
  T* Get(const std::string& path, const char* typeName) {
    engine::GameObject* obj = Object(path);
    if (!obj) return nullptr;
    T* c = obj->GetComponent<T>();
    if (!c) Fail("Main scene: \"" + path + "\" has no " + typeName);
    return c;
  }
  void Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  engine::Scene& scene_;
  std::string error_;
};

// Wires the level screen: board, wheel, word check, word bag and the
// minimal services it calls. False (with the wiring's error) on a missing
// object.
bool WireLevelScreen(SceneWiring& w);
// Registers the `trace` command and the level screen's dump fields.
void RegisterLevelScreenAutomation();

}  // namespace app::wiring
