#include "words/DictionaryController.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "wordplay/Utf16.h"
#include "words/LocalizationController.h"

namespace words {

DictionaryController* DictionaryController::instance = nullptr;

void DictionaryController::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
}

void DictionaryController::Start() {
  if (instance != this) return;
  isdictonaryReady = false;
  HideDictionaryButton();
  StartCoroutine(LoadDictionary());
}

void DictionaryController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

engine::Routine DictionaryController::LoadDictionary() {
  isdictonaryReady = false;
  co_await engine::NextFrame();
  LoadNow(engine::PlayerPrefs::GetString("language", "en"));
}

std::size_t DictionaryController::LoadNow(std::string_view language) {
  const std::string path = "LevelData/" + std::string(language) + "/Dictionary";
  tdkdictionary.clear();
  auto text = engine::Resources::LoadText(path);
  std::size_t count = 0;
  if (!text) {
    engine::Log::Error("DictionaryController: no dictionary at " + path + "; every extra word is refused");
  } else {
    count = LoadFromText(*text, path);
  }
  isdictonaryReady = true;
  return count;
}

std::size_t DictionaryController::LoadFromText(std::string_view json, std::string_view source) {
  tdkdictionary.clear();
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) {
    engine::Log::Error("DictionaryController: " + std::string(source) + " is not a dictionary ({\"items\": [...]})");
    return 0;
  }
  for (const auto& item : doc["items"]) {
    if (!item.is_object() || !item.contains("key") || !item["key"].is_string()) continue;
    const std::string key = item["key"].get<std::string>();
    std::string value = item.contains("value") && item["value"].is_string() ? item["value"].get<std::string>() : "";
    auto [it, inserted] = tdkdictionary.emplace(wordplay::ToUtf16(key), std::move(value));
    if (!inserted) engine::Log::Info(key + " kelimesi zaten var!!");
  }
  return tdkdictionary.size();
}

bool DictionaryController::ContainsKey(std::u16string_view word) const {
  return tdkdictionary.find(std::u16string(word)) != tdkdictionary.end();
}

namespace {
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}
}  // namespace

std::string DictionaryController::getDefiniton(std::u16string_view word) const {
  auto it = tdkdictionary.find(std::u16string(word));
  if (!isdictonaryReady || it == tdkdictionary.end()) return LocalizationController::Get("no_words_found");
  std::string meaning = it->second;
  ReplaceAll(meaning, "<br/>", "\n");
  ReplaceAll(meaning, "<br>", "\n");
  return meaning;
}

void DictionaryController::ShowDictionaryButton() {
  if (!dictionaryButton) return;
  dictionaryButton->SetActive(true);
  engine::Tween::Scale(*dictionaryButton, {1, 1, 1}, 0.35f);
}

void DictionaryController::HideDictionaryButton() {
  if (!dictionaryButton) return;
  dictionaryButton->SetActive(false);
  dictionaryButton->rect().localScale = {0, 0, 1};
}

// The panel itself comes with the dictionary screen; until then these only
// say what was asked.
void DictionaryController::OpenDefinitonInGame(std::u16string_view word) {
  forOneWord = true;
  engine::Log::Info("DictionaryController: meaning of " + wordplay::ToUtf8(word) + ": " + getDefiniton(word));
}
void DictionaryController::OpenDictionaryPanelIngameplay() { engine::Log::Info("DictionaryController: word list"); }
void DictionaryController::OpenDictionaryPanel() { engine::Log::Info("DictionaryController: word list of the level"); }
void DictionaryController::CloseDictionaryPanel() { forOneWord = false; }

}  // namespace words
