/*
 * Builds the main scene from one base file and a folder of JSON fragments, then connects its
 * components. BootMainGame loads first, then passes one SceneWiring through the wiring functions
 * in a fixed order and stops at the first that returns false, copying its message into `error`.
 * Prefetching and building take their paths from the same function, so the worker parses the very
 * files that AttachFragment later takes. Automation is registered last, once the wiring has
 * succeeded.
 */
#include "app/GameBoot.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/wiring/AdsWiring.h"
#include "app/wiring/GiftsWiring.h"
#include "app/wiring/EconomyWiring.h"
#include "app/wiring/ComingLater.h"
#include "app/wiring/ExplanationWiring.h"
#include "app/wiring/FlowWiring.h"
#include "app/wiring/LanguageWiring.h"
#include "app/wiring/LookAutomation.h"
#include "app/wiring/HelpWiring.h"
#include "app/wiring/ServicesWiring.h"
#include "app/wiring/MapWiring.h"
#include "app/wiring/Wiring.h"
#include "platform/engine/DataFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"

namespace app {

namespace {

// Each return of false comes before the first root is moved, so a refused fragment hands no object
// over to `main`.
bool AttachFragment(engine::Scene& main, const std::filesystem::path& file, std::string& error) {
  // Parsed ahead by the worker when the boot asked for it, else read now.
  const std::shared_ptr<const nlohmann::json> parsed = engine::SceneFiles::Take(file);
  // `doc` refers into the shared document, so `parsed` has to stay alive for as long as `doc` is
  // used.
  const nlohmann::json& doc = *parsed;
  const std::string label = "Scenes/Main/" + file.filename().string();
  if (doc.is_discarded()) {
    // Read again for the parser's own words (a syntax error, a number beyond
    // a double's range): only on this path, which ends the start.
    std::string why = "is not valid JSON";
    // When this second read fails too, `why` keeps its general wording and `readError` is dropped.
    std::string readError;
    if (const auto text = engine::Resources::ReadCapped(file, engine::Resources::kMaxAssetBytes, readError)) {
      engine::DataFile::ParseJson(*text, why);
    }
    error = label + ": " + why;
    return false;
  }
  if (!doc.is_object()) {
    error = label + ": not a JSON object";
    return false;
  }
  if (!doc.contains("parent") || !doc["parent"].is_string()) {
    error = label + ": no \"parent\" path";
    return false;
  }
  const std::string parentPath = doc["parent"].get<std::string>();
  engine::GameObject* parent = main.Find(parentPath);
  if (!parent) {
    error = label + ": no object at \"" + parentPath + "\" to attach to";
    return false;
  }
  std::string loadError;
  auto fragment = engine::SceneLoader::FromDocument(label, doc, loadError);
  if (!fragment) {
    error = loadError;
    return false;
  }
  // The pointers are copied first because ReleaseRoot takes a root out of the fragment, which
  // would change the list being walked.
  std::vector<engine::GameObject*> roots;
  for (const auto& r : fragment->roots()) roots.push_back(r.get());
  for (engine::GameObject* root : roots) {
    // Only the ownership moves, not the object, so the raw pointer `root` is still good for
    // SetParent after the scene has adopted it.
    std::unique_ptr<engine::GameObject> owned = fragment->ReleaseRoot(root);
    main.AdoptRoot(std::move(owned));
    root->SetParent(parent, false);
  }
  engine::SceneFiles::Release(parsed);
  return true;
}

}  // namespace

std::vector<std::filesystem::path> MainSceneFragmentFiles() {
  const std::filesystem::path folder = engine::Resources::Root() / "Scenes" / "Main";
  std::vector<std::filesystem::path> files;
  // With `ec`, a folder that cannot be opened gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // A directory is listed in no fixed order, so sorting keeps the attach order the same
  // everywhere. Names compare as text: "10.json" comes before "9.json".
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
  return files;
}

void PrefetchMainScene(std::function<void()> then) {
  engine::SceneFiles::Prefetch(MainSceneFragmentFiles(), std::move(then));
}

bool LoadMainScene(std::string& error) {
  wiring::RegisterFlowComponentTypes();
  wiring::RegisterMapComponentTypes();
  std::string loadError;
  auto scene = engine::SceneLoader::Load("Main", loadError);
  if (!scene) {
    error = "cannot load the scene \"Main\": " + loadError;
    return false;
  }
  auto& engine = engine::Engine::Get();
  // The new scene becomes the current one before its fragments are attached. If one fails, the
  // scene stays in place with the earlier fragments, and the previous scene is not restored.
  engine.SetScene(std::move(scene));
  const std::vector<std::filesystem::path> files = MainSceneFragmentFiles();
  for (const auto& file : files) {
    if (!AttachFragment(engine.scene(), file, error)) return false;
  }
  return true;
}

bool BootMainGame(std::string& error) {
  if (!LoadMainScene(error)) return false;
  wiring::SceneWiring w(engine::Engine::Get().scene());
  if (!wiring::WireLevelScreen(w)) {
    error = w.error();
    return false;
  }
  if (!wiring::WireEconomy(w)) {
    error = w.error();
    return false;
  }
  if (!wiring::WireHelp(w)) {
    error = w.error();
    return false;
  }
  if (!wiring::WireScreenFlow(w)) {
    error = w.error();
    return false;
  }
  // The || runs these from left to right and skips the rest after a failure, so w.error() belongs
  // to the one that failed.
  if (!wiring::WireLanguageChange(w) || !wiring::HideButtonsOfMissingFeatures(w) || !wiring::WireExplanationQueue(w)) {
    error = w.error();
    return false;
  }
  if (!wiring::WireAds(w)) {
    error = w.error();
    return false;
  }
  if (!wiring::WireGifts(w)) {
    error = w.error();
    return false;
  }
  if (!wiring::WireServices(w)) {
    error = w.error();
    return false;
  }
  if (!wiring::WireMap(w)) {
    error = w.error();
    return false;
  }
  // BootLoadingScene registers the help and look automation too, so on that path those two
  // functions run twice and must bear it.
  wiring::RegisterLevelScreenAutomation();
  wiring::RegisterHelpAutomation();
  wiring::RegisterScreenFlowAutomation();
  wiring::RegisterEconomyAutomation();
  wiring::RegisterLookAutomation();
  wiring::RegisterMapAutomation();
  return true;
}

}  // namespace app
