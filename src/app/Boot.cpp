/*
 * Chooses the scene the program opens with and wires the demo scene by hand. Without "demoScene",
 * BootGame hands over to BootLoadingScene or BootMainGame. Otherwise it puts the Demo scene into
 * the engine and looks up its parts through one Wiring, which remembers the first failure, so the
 * lookups run in a row and are judged once. Components are attached and dump fields registered
 * only after that check.
 */
#include "app/Boot.h"

#include <memory>

#include "app/Automation.h"
#include "app/Demo.h"
#include "app/LoadingBoot.h"
#include "app/GameBoot.h"
#include "app/Settings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

namespace app {
namespace {

// Looks up objects of the scene by path and collects the first missing one.
class Wiring {
 public:
  Wiring(engine::Scene& scene, std::string sceneName) : scene_(scene), sceneName_(std::move(sceneName)) {}
  engine::GameObject* Object(const std::string& path) {
    engine::GameObject* obj = scene_.Find(path);
    // Later failures leave error_ as it is, so the message names the first path that was missing.
    if (!obj && error_.empty()) error_ = sceneName_ + " scene: no object at \"" + path + "\"";
    return obj;
  }
  template <class T>
  T* Get(const std::string& path) {
    engine::GameObject* obj = Object(path);
    if (!obj) return nullptr;
    T* c = obj->GetComponent<T>();
    // Covers an object that exists but lacks a T; for a missing object, Object has already set
    // error_.
    if (!c && error_.empty()) error_ = sceneName_ + " scene: \"" + path + "\" has no " + typeid(T).name();
    return c;
  }
  bool ok(std::string& error) const {
    if (error_.empty()) return true;
    error = error_;
    return false;
  }

 private:
  engine::Scene& scene_;
  std::string sceneName_;
  std::string error_;
};

}  // namespace

bool BootGame(std::string& error) {
  // The game starts in its loading scene, which moves on to "Main";
  // "skipLoadingScene": true in the settings opens "Main" at once. The demo
  // scene stays reachable with "demoScene": true.
  if (!Settings::GetBool("demoScene", false)) {
    if (Settings::GetBool("skipLoadingScene", false)) return BootMainGame(error);
    return BootLoadingScene(error);
  }
  std::string loadError;
  auto scene = engine::SceneLoader::Load("Demo", loadError);
  if (!scene) {
    error = "cannot load the scene \"Demo\": " + loadError;
    return false;
  }
  auto& engine = engine::Engine::Get();
  // The switch comes before the lookups, which search the engine's current scene. A failed lookup
  // therefore returns false with the Demo scene already in place.
  engine.SetScene(std::move(scene));
  Wiring w(engine.scene(), "Demo");

  auto demo = std::make_unique<DemoController>();
  demo->clicksText = w.Get<engine::Text>("Canvas/ClicksText");
  demo->countButton = w.Get<engine::Button>("Canvas/CountButton");
  demo->panelButton = w.Get<engine::Button>("Canvas/PanelButton");
  demo->closeButton = w.Get<engine::Button>("Canvas/Panel/BG/Close");
  demo->panel = w.Object("Canvas/Panel");
  demo->backdrop = w.Get<engine::Image>("Canvas/Panel/Backdrop");
  demo->panelWindow = w.Object("Canvas/Panel/BG");
  engine::GameObject* drawArea = w.Object("Canvas/DrawArea");
  engine::LineRenderer* line = w.Get<engine::LineRenderer>("Canvas/DrawArea/Line");
  engine::GameObject* root = w.Object("Canvas");
  // Must come before the attaching: drawArea and root are dereferenced below, and
  // DemoController::Awake uses its pointers without null tests.
  if (!w.ok(error)) return false;

  auto drag = std::make_unique<DragLine>();
  drag->line = line;
  drawArea->AttachComponent(std::move(drag));
  root->AttachComponent(std::move(demo));

  // demo has been moved from by now, so the field reads DemoController::instance, which OnDestroy
  // clears; the dump then shows null.
  DumpFields::Register("demoClicks", [] {
    return DemoController::instance ? nlohmann::json(DemoController::instance->clicks()) : nlohmann::json(nullptr);
  });
  DumpFields::Register("demoPanelOpen", [] {
    return DemoController::instance ? nlohmann::json(DemoController::instance->panelOpen()) : nlohmann::json(nullptr);
  });
  DumpFields::Register("demoLinePoints", [line = engine::Ref<engine::LineRenderer>(line)] {
    return line ? nlohmann::json(line->positionCount()) : nlohmann::json(nullptr);
  });
  return true;
}

}  // namespace app
