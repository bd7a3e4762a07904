#pragma once
// Looks objects of the scene up by path for the composition root and keeps
// the first path that was missing, so that a broken scene fails with one
// clear message instead of a crash later.
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"

namespace app::wiring {

// Paths of the scene's main holders that several wirings reach into.
inline const std::string kPanels = "Canvas/Panels/";
inline const std::string kWelcome = kPanels + "WellcomeScreenUI/";
inline const std::string kGameplay = "Canvas/GameplayScreen/";
inline const std::string kTop = kGameplay + "TopBar/";
inline const std::string kWheel = kGameplay + "ControlsPanel/";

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

// Runs `action` when the button at `path` is clicked; a missing object or
// one without a Button is the wiring's error.
inline void OnClick(SceneWiring& w, const std::string& path, std::function<void()> action) {
  if (auto* b = w.Get<engine::Button>(path, "Button")) b->onClick.AddListener(std::move(action));
}
// The same for a member of `owner` (or a callable taking it first), which
// runs only while the owner lives.
template <class T, class F>
void OnClick(SceneWiring& w, const std::string& path, T* owner, F f) {
  if (auto* b = w.Get<engine::Button>(path, "Button")) b->onClick.AddListener(owner, std::move(f));
}

// Wires the level screen: board, wheel, word check, word bag and the
// minimal services it calls. False (with the wiring's error) on a missing
// object.
bool WireLevelScreen(SceneWiring& w);
// Registers the `trace` command and the level screen's dump fields.
void RegisterLevelScreenAutomation();

}  // namespace app::wiring
