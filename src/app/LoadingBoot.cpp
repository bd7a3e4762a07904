#include "app/LoadingBoot.h"

#include <memory>

#include "app/GameBoot.h"
#include "app/wiring/HelpWiring.h"
#include "app/wiring/SoundWiring.h"
#include "app/wiring/Wiring.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"
#include "screens/Loader.h"
#include "screens/SplashAnimationController.h"

namespace app {

namespace {

// The background load of the main scene, one step per frame on the
// main-thread queue (outside every routine, so the switch may destroy the
// loading scene): the scene file is read and checked (0.45), its objects are
// ready (0.9), then it is built, wired and made the active scene (done).
class MainSceneLoad : public screens::SceneLoadOperation,
                      public std::enable_shared_from_this<MainSceneLoad> {
 public:
  float progress() const override { return progress_; }
  bool isDone() const override { return done_; }

  void Begin() { Next(); }

 private:
  void Next() {
    std::weak_ptr<MainSceneLoad> weak = weak_from_this();
    engine::Engine::Get().Post([weak] {
      if (auto self = weak.lock()) self->Step();
    });
  }
  void Step() {
    ++step_;
    if (step_ == 1) {
      std::string error;
      if (!engine::SceneLoader::Load("Main", error)) {
        engine::Engine::Get().FailStart("cannot load the scene \"Main\": " + error);
        return;
      }
      progress_ = 0.45f;
      Next();
    } else if (step_ == 2) {
      progress_ = 0.9f;
      Next();
    } else {
      std::string error;
      // Keeps this operation alive while the loading scene (and the loader
      // that holds it) goes away.
      auto keep = shared_from_this();
      if (!BootMainGame(error)) {
        engine::Engine::Get().FailStart(error);
        return;
      }
      progress_ = 1;
      done_ = true;
    }
  }
  float progress_ = 0;
  bool done_ = false;
  int step_ = 0;
};

}  // namespace

bool BootLoadingScene(std::string& error) {
  std::string loadError;
  auto scene = engine::SceneLoader::Load("Loading", loadError);
  if (!scene) {
    error = "cannot load the scene \"Loading\": " + loadError;
    return false;
  }
  auto& engine = engine::Engine::Get();
  engine.SetScene(std::move(scene));
  wiring::SceneWiring w(engine.scene());

  auto loader = std::make_unique<screens::Loader>();
  loader->slider = w.Get<engine::Slider>("Canvas/Splash/LoadingBar", "Slider");
  loader->GameName1 = w.Get<engine::Text>("Canvas/Splash/GameName1", "Text");
  loader->GameName2 = w.Get<engine::Text>("Canvas/Splash/GameName2", "Text");
  auto splash = std::make_unique<screens::SplashAnimationController>();
  splash->word1 = w.Object("Canvas/Splash/GameName1");
  splash->word2 = w.Object("Canvas/Splash/GameName2");
  splash->buildings = w.Object("Canvas/Splash/buildings");
  engine::GameObject* root = w.Object("Canvas/Splash");
  if (!w.ok()) {
    error = "Loading" + w.error().substr(4);  // "Main scene: ..." -> "Loading scene: ..."
    return false;
  }
  screens::Loader::LoadSceneAsync = [](const std::string& name) -> std::shared_ptr<screens::SceneLoadOperation> {
    if (name != "Main") {
      engine::Log::Error("Loader: no scene \"" + name + "\" to load");
      return nullptr;
    }
    auto operation = std::make_shared<MainSceneLoad>();
    operation->Begin();
    return operation;
  };
  // Scripts may set the boosters' tuning values before the main scene is in.
  wiring::RegisterHelpAutomation();
  wiring::AttachSoundManager();  // the splash plays through it; it stays for the Main scene
  root->AttachComponent(std::move(loader));
  root->AttachComponent(std::move(splash));
  return true;
}

}  // namespace app
