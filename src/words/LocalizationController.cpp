/*
 * Holds one process-wide table of interface texts, read from a JSON asset chosen by language code,
 * and carries out a change from one language to another. Static lookups go through TableNow, which
 * loads the stored language's table when none is there yet, so they need no instance. The
 * component adds the language panel: a pick is only pending until it is confirmed. The confirm
 * stores it, resets the puzzle state, rebuilds the table, waits for the level data, and only then
 * relabels the texts and raises LanguageChanged. Texts that start early wait for `isdictready`.
 */
#include "words/LocalizationController.h"

#include <nlohmann/json.hpp>

#include "flow/ScreenState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "sound/SoundManager.h"

namespace words {

LocalizationController* LocalizationController::instance = nullptr;

namespace {

using Table = std::map<std::string, std::string>;

// LoadTable sets both fields together. `language` is the code that was asked for, even when the
// table holds the English fallback.
struct Loaded {
  std::shared_ptr<const Table> table;
  std::string language;
};

// A function-local static is built on the first call, so a lookup made during static
// initialisation elsewhere still finds it constructed.
Loaded& Current() {
  static Loaded loaded;
  return loaded;
}

// The default covers a missing preference; the second check covers a stored empty one, which would
// otherwise give an asset path without a code.
std::string StoredLanguage() {
  std::string code = engine::PlayerPrefs::GetString("language", "en");
  return code.empty() ? "en" : code;
}

// The result is never null: a failure gives an empty table with `found` false. An asset whose
// "items" list is valid but empty counts as found, so it does not trigger the English fallback.
std::shared_ptr<const Table> ReadTable(const std::string& code, bool& found) {
  auto table = std::make_shared<Table>();
  found = false;
  const std::string path = "Config/languages/locdata_" + code;
  auto text = engine::Resources::LoadText(path);
  if (!text) return table;
  LocalizationData data;
  std::string error;
  if (!ParseLocalizationData(*text, data, error)) {
    engine::Log::Error("LocalizationController: " + path + ": " + error);
    return table;
  }
  // emplace leaves a key that is already there alone, which is what makes the first of two equal
  // keys win.
  for (auto& item : data.items) table->emplace(std::move(item.key), std::move(item.value));
  found = true;
  return table;
}

// Builds the table of `code`. Every reader expects a complete table, so a
// missing or broken one falls back to the English table (with an error).
void LoadTable(const std::string& code) {
  bool found = false;
  auto table = ReadTable(code, found);
  if (!found && code != "en") {
    engine::Log::Error("LocalizationController: no usable table for \"" + code + "\"; showing English texts");
    table = ReadTable("en", found);
  }
  // If the English table fails too, an empty table is stored. It is not null, so TableNow does not
  // try the assets again on every lookup, and each key reads kMissingText.
  Current().table = std::move(table);
  Current().language = code;
}

// The reference lasts only until the next LoadTable drops the table, so use it at once and do not
// keep it across a co_await.
const Table& TableNow() {
  if (!Current().table) LoadTable(StoredLanguage());
  return *Current().table;
}

// The search goes on behind the inserted text, so a `with` that contains the tag cannot loop for
// ever: "a{0}" with "{0}!" becomes "a{0}!" and the next search starts at 1 + 4 = 5, the end.
void Replace(std::string& text, const std::string& tag, const std::string& with) {
  for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + with.size())) {
    text.replace(at, tag.size(), with);
  }
}

}  // namespace

bool ParseLocalizationData(std::string_view json, LocalizationData& out, std::string& error) {
  // The last argument turns exceptions off; malformed text comes back as a discarded value
  // instead.
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) {
    error = "no \"items\" list";
    return false;
  }
  // Cleared only after the shape checks, so a failed parse leaves the caller's `out` as it was.
  out.items.clear();
  std::size_t skipped = 0;
  for (const auto& item : doc["items"]) {
    if (item.is_object() && item.contains("key") && item["key"].is_string() && item.contains("value") &&
        item["value"].is_string()) {
      out.items.push_back({item["key"].get<std::string>(), item["value"].get<std::string>()});
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) {
    engine::Log::Warning("LocalizationController: skipped " + std::to_string(skipped) +
                         " item(s) without a text key and value");
  }
  return true;
}

// ---- lookups ---------------------------------------------------------------

void LocalizationController::Load(std::string_view code) { LoadTable(std::string(code)); }

std::string LocalizationController::CurrentLanguage() {
  // Called for its side effect: before the first load `Current().language` is still empty.
  TableNow();
  return Current().language;
}

std::string LocalizationController::GetLocalizedValue(const std::string& key) {
  const Table& table = TableNow();
  if (auto it = table.find(key); it != table.end()) return it->second;
  return kMissingText;
}

CultureInfo LocalizationController::GetCultureInfo() {
  return CultureForLanguage(instance ? instance->language : CurrentLanguage());
}

std::string LocalizationController::FormatN0(long long value) { return GetCultureInfo().N0(value); }
std::string LocalizationController::FormatP0(double fraction) { return GetCultureInfo().P0(fraction); }

std::string LocalizationController::Format(std::string format, const std::string& arg0) {
  Replace(format, "{0}", arg0);
  return format;
}

std::string LocalizationController::Format(std::string format, const std::string& arg0, const std::string& arg1) {
  Replace(format, "{0}", arg0);
  Replace(format, "{1}", arg1);
  return format;
}

// ---- component ---------------------------------------------------------------

void LocalizationController::Awake() {
  // A duplicate leaves before it touches the language, the table or `instance`.
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
  language = StoredLanguage();
  isdictready = false;
  LoadTable(language);
  isdictready = true;
  SetTitleSprite();
}

void LocalizationController::OnDestroy() {
  // The test matters for the duplicate that Awake destroys: without it, its end would clear the
  // pointer to the live controller.
  if (instance == this) instance = nullptr;
}

void LocalizationController::SetTitleSprite() {
  if (!ClassicTitle) return;
  // Index 0 serves English and any language without a picture of its own. A list too short for the
  // index leaves the image unchanged.
  std::size_t index = 0;
  if (language == "es") index = 1;
  if (language == "pt") index = 2;
  if (index < ClassicSprites.size()) ClassicTitle->sprite = ClassicSprites[index];
}

// The table is swapped without a suspension, but the level data routine is only started here, not
// awaited; ChangeLanguage polls IsLoadedGameData for its end. The callback looks the language up
// through `instance` when it is called, so it copes with a controller that has gone.
engine::Routine LocalizationController::LoadLocalizationData() {
  isdictready = false;
  LoadTable(language);
  isdictready = true;
  SetTitleSprite();
  if (auto* data = progress::GameDataController::instance) {
    data->StartCoroutine(data->LoadGameDataViaLanguage([] {
      return instance ? instance->language : std::string("en");
    }));
  }
  co_await engine::NextFrame();
}

engine::Routine LocalizationController::ChangeLanguage() {
  StartCoroutine(LoadLocalizationData());
  // The level data and the table are both in place before any label changes.
  while (progress::GameDataController::instance && !progress::GameDataController::instance->IsLoadedGameData) {
    co_await engine::NextFrame();
  }
  while (!isdictready) co_await engine::NextFrame();
  // Collected after the last wait on purpose: these are raw pointers, and an element could be
  // destroyed during a frame spent waiting.
  std::vector<LocalizedText*> texts;
  for (const auto& root : engine::Engine::Get().scene().roots()) {
    root->GetComponentsInChildren(texts, /*includeInactive=*/true);
  }
  for (auto* text : texts) text->SetLocalizedTextForChangingLanguage();
  engine::Log::Info("LocalizationController: language \"" + language + "\", " + std::to_string(texts.size()) +
                    " texts relabelled");
  LanguageChanged.Invoke(language);
}

// ---- language panel ---------------------------------------------------------

void LocalizationController::MarkLanguage(const std::string& code) {
  for (auto* label : LanguageButtonText) {
    if (!label) continue;
    Replace(label->text, "<b>", "");
    Replace(label->text, "</b>", "");
  }
  // Only the pending choice changes here; `language` stays until the panel is confirmed, so the
  // player can pick several times.
  selectedlanguage = code;
  // Marks one label bold and puts the confirm text in the picked language: "pt" gives index 2 and
  // "Confirmar". A code other than the three marks nothing.
  auto mark = [this](std::size_t index, const char* name, const char* confirm) {
    if (index < LanguageButtonText.size() && LanguageButtonText[index]) {
      LanguageButtonText[index]->text = std::string("<b>") + name + "</b>";
    }
    if (CloseText) CloseText->text = confirm;
  };
  if (code == "en") mark(0, "English", "Confirm");
  if (code == "es") mark(1, "Español", "Confirmar");
  if (code == "pt") mark(2, "Português", "Confirmar");
}

void LocalizationController::OpenLanguagePanel() {
  // Resets the pending choice to the current language, so opening and confirming without a pick
  // changes nothing.
  MarkLanguage(language);
  if (SettingsButtonContainer) SettingsButtonContainer->SetActive(false);
  if (SettingsCloseButton) SettingsCloseButton->SetActive(false);
  if (auto* sound = services::Sound()) sound->PlaySoundFx("pop");
  if (LanguagePanel) {
    LanguagePanel->SetActive(true);
    // Stops a shrink that an earlier close may have left running, so that two scales do not work
    // on the panel together.
    engine::Tween::Cancel(*LanguagePanel);
    engine::Tween::Scale(*LanguagePanel, {1, 1, 1}, 0.35f).SetEase(engine::Ease::OutBack);
  }
  if (auto* gm = screens::ScreenState::instance) {
    gm->PreScreen = gm->ActiveScreen;
    gm->ActiveScreen = screens::ScreenState::Screens::LanguageScreen;
  }
}

void LocalizationController::OnClickLanguageButton(const std::string& languagep) { MarkLanguage(languagep); }

void LocalizationController::CloseLanguagePanel() {
  // A second confirm while the first is still changing the language would
  // run the change twice and restore the screens twice.
  if (closing_) return;
  closing_ = true;
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  StartCoroutine(CloseLanguagePanelRoutine());
}

engine::Routine LocalizationController::CloseLanguagePanelRoutine() {
  co_await engine::NextFrame();
  if (!selectedlanguage.empty() && selectedlanguage != language) {
    language = selectedlanguage;
    // Stored and reset before ChangeLanguage, which reloads the table and the level data from the
    // new `language`.
    engine::PlayerPrefs::SetString("language", language);
    if (auto* data = progress::GameDataController::instance) data->ResetPuzzleState();
    co_await ChangeLanguage();
  }
  if (SettingsButtonContainer) SettingsButtonContainer->SetActive(true);
  if (SettingsCloseButton) SettingsCloseButton->SetActive(true);
  if (LanguagePanel) {
    engine::Tween::Cancel(*LanguagePanel);
    // The callback runs after the 0.35 s shrink, so it tests this handle before it hides the
    // panel.
    engine::Ref<engine::GameObject> panel(LanguagePanel);
    engine::Tween::Scale(*LanguagePanel, {0, 0, 0}, 0.35f).SetEase(engine::Ease::InBack).SetOnComplete([panel] {
      if (panel) panel->SetActive(false);
    });
  }
  if (auto* gm = screens::ScreenState::instance) {
    gm->ActiveScreen = gm->PreScreen;
    gm->PreScreen = screens::ScreenState::Screens::WelcomeScreen;
  }
  // Cleared only after the whole change, which can take many frames; the shrink may still be
  // running by then.
  closing_ = false;
}

void LocalizationController::CloseLanguagePanelForOpenSettingsPanel() {
  if (!LanguagePanel) return;
  engine::Tween::Cancel(*LanguagePanel);
  // Scale 0 lets the next OpenLanguagePanel grow the panel from nothing. Unlike a confirmed close,
  // this leaves the screen state and the settings controls alone.
  LanguagePanel->transform().localScale = {0, 0, 0};
  LanguagePanel->SetActive(false);
}

// ---- LocalizedText ------------------------------------------------------------

void LocalizedText::Start() { SetLocalizedText(); }

void LocalizedText::SetLocalizedText() {
  // A hidden element starts no wait of its own; the sweep in ChangeLanguage includes inactive
  // objects and still reaches it.
  if (!gameObject().activeInHierarchy()) return;
  StartCoroutine(WaitAndSet());
}

engine::Routine LocalizedText::WaitAndSet() {
  // Both tests are needed: a text may start before the controller's Awake has set `instance`.
  while (!LocalizationController::instance || !LocalizationController::instance->isdictready) {
    co_await engine::NextFrame();
  }
  SetLocalizedTextForChangingLanguage();
}

void LocalizedText::SetLocalizedTextForChangingLanguage() {
  if (auto* text = gameObject().GetComponent<engine::Text>()) {
    text->text = LocalizationController::GetLocalizedValue(key);
  }
}

}  // namespace words
