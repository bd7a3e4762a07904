#include "app/LoadingBoot.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameBoot.h"
#include "app/wiring/HelpWiring.h"
#include "app/wiring/LookAutomation.h"
#include "app/wiring/SoundWiring.h"
#include "app/wiring/Wiring.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "screens/Loader.h"
#include "screens/SplashAnimationController.h"

namespace app {

namespace {

// The background load of the main scene, one step per frame on the
// main-thread queue (outside every routine, so the switch may destroy the
// loading scene): the scene file is read and checked, then its fragment
// files in four frames (the bar moves with every step, up to 0.9), then the
// scene is built, wired and made the active scene (done).
class MainSceneLoad : public screens::SceneLoadOperation,
                      public std::enable_shared_from_this<MainSceneLoad> {
 public:
  float progress() const override { return progress_; }
  bool isDone() const override { return done_; }

  void Begin() { Next(); }

 private:
  // The next step runs in the next frame (a posted action alone would run
  // in this frame's drain), so the bar is drawn between the steps.
  void Next() {
    std::weak_ptr<MainSceneLoad> weak = weak_from_this();
    engine::Tween::DelayedCall(nullptr, 0, [weak] {
      engine::Engine::Get().Post([weak] {
        if (auto self = weak.lock()) self->Step();
      });
    });
  }
  void Step() {
    if (!checked_) {
      std::string error;
      if (!engine::SceneLoader::Load("Main", error)) {
        engine::Engine::Get().FailStart("cannot load the scene \"Main\": " + error);
        return;
      }
      checked_ = true;
      fragments_ = MainSceneFragmentFiles();
      Advance();
      Next();
    } else if (read_ < fragments_.size()) {
      // A quarter of the fragments per frame: reading them warms them for
      // the build and names a broken one early (the build then stops on it
      // with the exact fault), and the bar moves a step each frame.
      const std::size_t chunk = std::max<std::size_t>(1, (fragments_.size() + 3) / 4);
      // The boot's worker thread parses them ahead; a step waits only for
      // what it has not finished yet.
      for (std::size_t end = std::min(fragments_.size(), read_ + chunk); read_ < end; ++read_) {
        if (engine::SceneFiles::Get(fragments_[read_])->is_discarded()) {
          engine::Log::Warning("Loading: the scene fragment " + fragments_[read_].filename().string() +
                               " is not valid JSON");
        }
      }
      Advance();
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
  // Scene file and fragments read so far, as the share of 0.9 that the
  // loading bar shows as full.
  void Advance() {
    const float total = static_cast<float>(fragments_.size() + 1);
    progress_ = 0.9f * static_cast<float>(read_ + 1) / total;
  }
  float progress_ = 0;
  bool done_ = false;
  bool checked_ = false;
  std::size_t read_ = 0;
  std::vector<std::filesystem::path> fragments_;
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
  wiring::RegisterLookAutomation();
  wiring::AttachSoundManager();  // the splash plays through it; it stays for the Main scene
  root->AttachComponent(std::move(loader));
  root->AttachComponent(std::move(splash));
  return true;
}

}  // namespace app
