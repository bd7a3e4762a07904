// The scene loader: the JSON text of a scene file (objects, their
// components and the references between them). A broken file fails the load
// with an error naming it; a load that succeeds is set up as the game's scene
// and torn down again.
#include "FuzzSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string error;
  std::unique_ptr<engine::Scene> scene = engine::SceneLoader::FromJsonText("Fuzz", std::string(fuzz::Text(data, size)), error);
  if (scene) {
    engine::Engine::Get().SetScene(std::move(scene));
    engine::Engine::Get().Frame(1.0f / 60.0f);
  } else if (error.empty()) {
    __builtin_trap();  // a failed load always says why
  }
  engine::Engine::Get().Reset();
  return 0;
}
