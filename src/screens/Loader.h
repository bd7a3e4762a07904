#pragma once
// The loading scene's loader: on the very first start it stores the
// interface language from the device's system language, shows the game's
// title in that language, and loads the main scene "Main" in the background
// while the progress bar fills.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace screens {

// A scene being loaded in the background. progress() runs from 0 to 1, and
// reaches 0.9 when the scene is read and only waits to be switched to (the
// engine's convention); isDone() is true once it is the active scene.
class SceneLoadOperation {
 public:
  virtual ~SceneLoadOperation() = default;
  virtual float progress() const = 0;
  virtual bool isDone() const = 0;
};

class Loader : public engine::Component {
 public:
  // Starts the background load of a scene by name. The composition root
  // puts the engine's loading in place.
  using SceneLoadStarter = std::function<std::shared_ptr<SceneLoadOperation>(const std::string& scene)>;
  static SceneLoadStarter LoadSceneAsync;

  engine::Slider* slider = nullptr;
  engine::Text* GameName1 = nullptr;
  engine::Text* GameName2 = nullptr;

  const char* TypeName() const override { return "Loader"; }
  void Awake() override;
  void Start() override;

  // Stores "language" from the system language when the store has none
  // ("es" for Spanish, "pt" for Portuguese, "en" for anything else). A stored
  // choice is never changed here, unless it names a language with no level
  // pack: then it is chosen again the same way, with a warning.
  static void SetLanguage();
  void SetGameTitles();
  // The two title words in the form for a stored language.
  static std::pair<std::string, std::string> TitleWords(const std::string& language);
  // The bar's value for a load progress: progress / 0.9, within 0..1.
  static float BarValue(float progress);

 private:
  engine::Routine LoadAsyncScene();
};

}  // namespace screens
