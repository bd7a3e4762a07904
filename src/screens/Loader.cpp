#include "screens/Loader.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/UI.h"
#include "platform/sdk/DeviceLanguage.h"
#include "progress/LevelData.h"
#include "words/LocalizationController.h"

namespace screens {

Loader::SceneLoadStarter Loader::LoadSceneAsync;

void Loader::Awake() {
  SetLanguage();
  SetGameTitles();
}

void Loader::Start() { StartCoroutine(LoadAsyncScene()); }

void Loader::SetLanguage() {
  if (engine::PlayerPrefs::HasKey("language")) {
    // A stored language without a level pack (a damaged store or a language
    // that is no longer shipped) would open a board with no level; it is
    // chosen again as at a first start.
    const std::string stored = engine::PlayerPrefs::GetString("language", "");
    if (progress::IsPackLanguage(stored)) return;
    engine::Log::Warning("Loader: the stored language \"" + stored +
                         "\" has no level pack; choosing the language again from the system language");
  }
  std::string language = "en";
  switch (sdk::DeviceLanguage::Get()) {
    case sdk::SystemLanguage::Spanish: language = "es"; break;
    case sdk::SystemLanguage::Portuguese: language = "pt"; break;
    default: break;
  }
  engine::PlayerPrefs::SetString("language", language);
  engine::PlayerPrefs::Save();
  engine::Log::Info("Loader: interface language " + language + " chosen from the system language");
}

std::pair<std::string, std::string> Loader::TitleWords(const std::string& language) {
  // The splash shows the same two title words as the welcome screen, from
  // the interface table, so the game carries one name in each language.
  const std::string code = (language == "es" || language == "pt") ? language : "en";
  words::LocalizationController::Load(code);
  return {words::LocalizationController::GetLocalizedValue("title_word_1"),
          words::LocalizationController::GetLocalizedValue("title_word_2")};
}

void Loader::SetGameTitles() {
  const auto [first, second] = TitleWords(engine::PlayerPrefs::GetString("language", "en"));
  if (GameName1) GameName1->text = first;
  if (GameName2) GameName2->text = second;
}

float Loader::BarValue(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

engine::Routine Loader::LoadAsyncScene() {
  if (slider) slider->SetValue(0);
  co_await engine::WaitForSeconds(1.5f);
  if (!LoadSceneAsync) {
    engine::Log::Error("Loader: no scene loading in place; staying on the loading scene");
    co_return;
  }
  std::shared_ptr<SceneLoadOperation> operation = LoadSceneAsync("Main");
  if (!operation) {
    engine::Log::Error("Loader: the main scene could not be started loading");
    co_return;
  }
  while (!operation->isDone()) {
    if (slider) slider->SetValue(BarValue(operation->progress()));
    co_await engine::NextFrame();
  }
}

}  // namespace screens
