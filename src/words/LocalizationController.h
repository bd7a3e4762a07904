#pragma once
// Interface texts by key, the number culture of the interface language, and
// the language panel.
//
// The table of a language is the text asset "Config/languages/locdata_" +
// code: {"items": [{"key": ..., "value": ...}, ...]}; when a key is listed
// twice the first text wins. A key the table lacks reads "missingTextString".
//
// LocalizationController is the scene's single instance (a later one
// destroys itself). The table itself is process-wide and replaced as a whole,
// so the static lookups below also answer before the scene exists (they
// load the stored language's table on first use) and a lookup during a
// reload sees either the old or the new table.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "words/Culture.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace words {

inline constexpr const char* kMissingText = "missingTextString";

struct LocalizationItem {
  std::string key;
  std::string value;
};
struct LocalizationData {
  std::vector<LocalizationItem> items;
};

// Reads the JSON text of a table. A text that is not such a table gives
// nothing and `error` says why; items without a text key or value are
// skipped.
bool ParseLocalizationData(std::string_view json, LocalizationData& out, std::string& error);

class LocalizationController : public engine::Component {
 public:
  static LocalizationController* instance;

  std::string language = "en";
  std::string selectedlanguage;
  bool isdictready = false;

  // ---- screen references (set by the composition root) -------------------
  // Labels of the language buttons: 0 English, 1 Spanish, 2 Portuguese.
  std::vector<engine::Text*> LanguageButtonText;
  engine::Text* CloseText = nullptr;
  engine::GameObject* LanguagePanel = nullptr;
  // The settings screen's button container and close button (hidden while
  // the language panel is open); may be absent.
  engine::GameObject* SettingsButtonContainer = nullptr;
  engine::GameObject* SettingsCloseButton = nullptr;
  // The welcome screen's title image and its picture per language
  // (0 English, 1 Spanish, 2 Portuguese).
  engine::Image* ClassicTitle = nullptr;
  std::vector<std::string> ClassicSprites;

  const char* TypeName() const override { return "LocalizationController"; }
  void Awake() override;
  void OnDestroy() override;

  // ---- lookups -------------------------------------------------------------
  static std::string GetLocalizedValue(const std::string& key);
  static std::string Get(const std::string& key) { return GetLocalizedValue(key); }
  // The culture of the current interface language.
  static CultureInfo GetCultureInfo();
  // Amount with the current culture's grouping, no decimals ("N0").
  static std::string FormatN0(long long value);
  // Whole-number percentage in the current culture ("P0").
  static std::string FormatP0(double fraction);
  // Puts `arg0` in place of every "{0}" of `format`.
  static std::string Format(std::string format, const std::string& arg0);
  static std::string Format(std::string format, const std::string& arg0, const std::string& arg1);
  // Loads the table of `language` at once (process-wide).
  static void Load(std::string_view language);
  // The interface language of the loaded table.
  static std::string CurrentLanguage();

  // ---- language panel ------------------------------------------------------
  void OpenLanguagePanel();
  void OnClickLanguageButton(const std::string& languagep);
  void CloseLanguagePanel();
  void CloseLanguagePanelForOpenSettingsPanel();
  // Reloads the table of `language`, then the level data of that language.
  engine::Routine LoadLocalizationData();
  // The change of language: reload, wait for the level data and the table,
  // then relabel every LocalizedText of the scene, hidden ones included.
  engine::Routine ChangeLanguage();

  // Raised at the end of a change of language, once every LocalizedText
  // shows the new table: what is drawn from the level data or formatted in
  // the language's culture (the board, the coin and score labels) follows.
  engine::Event<const std::string&> LanguageChanged;

  // Whether a panel close (and possibly a change of language) is running.
  bool closing() const { return closing_; }

 private:
  void SetTitleSprite();
  void MarkLanguage(const std::string& code);
  engine::Routine CloseLanguagePanelRoutine();
  bool closing_ = false;
};

// One text element's key: shows that key's text of the current language.
class LocalizedText : public engine::CloneableComponent<LocalizedText> {
 public:
  std::string key;

  LocalizedText() = default;
  explicit LocalizedText(std::string k) : key(std::move(k)) {}

  const char* TypeName() const override { return "LocalizedText"; }
  void Start() override;
  // Shows the text again once the table is ready (waits frame by frame).
  void SetLocalizedText();
  // Shows the text of the table now.
  void SetLocalizedTextForChangingLanguage();

 private:
  engine::Routine WaitAndSet();
};

}  // namespace words
