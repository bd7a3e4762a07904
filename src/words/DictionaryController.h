#pragma once
// The dictionary of meanings of the current language: word -> meaning, read
// from "LevelData/<language>/Dictionary" ({"items": [{"key", "value"}]}).
// The level screen asks it whether a traced string is a real word.
//
// The dictionary panel (word list, definition view) is not built yet: its
// open operations only log. Loading, the lookup and the in-game dictionary
// button are complete.
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace words {

class DictionaryController : public engine::Component {
 public:
  static DictionaryController* instance;

  // Word (UTF-16 code units, as the level data spells it) -> meaning (UTF-8).
  std::map<std::u16string, std::string> tdkdictionary;
  bool isdictonaryReady = false;
  bool forOneWord = false;
  // The in-game dictionary button (shown once a level has a found word).
  engine::GameObject* dictionaryButton = nullptr;

  const char* TypeName() const override { return "DictionaryController"; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Resumable: reloads the dictionary of the stored language.
  engine::Routine LoadDictionary();
  // The load itself, at once. A missing or broken asset leaves an empty
  // dictionary (every traced non-level word is then rejected) and logs why.
  // Returns the number of words read.
  std::size_t LoadNow(std::string_view language);
  // Builds the dictionary from the asset's JSON text.
  std::size_t LoadFromText(std::string_view json, std::string_view source);

  bool ContainsKey(std::u16string_view word) const;
  std::string getDefiniton(std::u16string_view word) const;

  void ShowDictionaryButton();
  void HideDictionaryButton();
  void OpenDefinitonInGame(std::u16string_view word);
  void OpenDictionaryPanelIngameplay();
  void OpenDictionaryPanel();
  void CloseDictionaryPanel();
};

}  // namespace words
