#pragma once
// The dictionary of meanings of the current language: word -> meaning, read
// from "LevelData/<language>/Dictionary" ({"items": [{"key", "value"}]}).
// The level screen asks it whether a traced string is a real word, and the
// dictionary panel shows the meanings: the list of the level's words (all of
// them from the level-end screen, the found ones from the level screen), each
// word's meaning, or one word's meaning straight from a tapped board cell.
#include <cstdint>
#include <functional>
#include <atomic>
#include <future>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "words/PackedWords.h"

namespace engine {
class ScrollRect;
class Text;
}  // namespace engine

namespace progress {
class GameDataController;
}  // namespace progress

namespace words {

class DictionaryController : public engine::Component {
 public:
  static DictionaryController* instance;

  // Word (UTF-16 code units, as the level data spells it) -> meaning (UTF-8).
  PackedWords tdkdictionary;
  bool isdictonaryReady = false;
  bool forOneWord = false;
  // The in-game dictionary button (shown once a level has a found word).
  engine::GameObject* dictionaryButton = nullptr;

  // The panel (its own image is the backdrop), its window "BG" with the back
  // control "BG/Back", the word button template (a button with a text
  // child), the list's content container, the title and the definition
  // text. The list view is the container's grandparent, the definition view
  // the definition text's great-grandparent; `definitionScroll` is the
  // definition view's scroll area.
  engine::GameObject* DictionaryPanel = nullptr;
  engine::GameObject* wordButtonTemplate = nullptr;
  engine::GameObject* content = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* definitionText = nullptr;
  engine::ScrollRect* definitionScroll = nullptr;

  const char* TypeName() const override { return "DictionaryController"; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Resumable: reloads the dictionary of the stored language, or of the
  // given one (after a change of language). The asset is read on a worker
  // thread; the routine ends when its words are in.
  engine::Routine LoadDictionary();
  engine::Routine LoadDictionary(std::string language);
  // The load itself, at once. A missing or broken asset leaves an empty
  // dictionary (every traced non-level word is then rejected) and logs why.
  // Returns the number of words read.
  std::size_t LoadNow(std::string_view language);
  // Builds the dictionary from the asset's JSON text.
  std::size_t LoadFromText(std::string_view json, std::string_view source);

  // Set, a background load waits a frame and then while this answers true
  // before it starts reading (at most kMaxReadDelayFrames frames): the game's
  // wiring sets it to "a level is coming in", which needs no meanings, so
  // those frames do not share the machine with the read. Unset, the read
  // starts at once.
  static std::function<bool()> delayRead;
  static constexpr int kMaxReadDelayFrames = 600;

  // Both wait for a load still under way (or do a delayed one at once), so a
  // word traced in the first frames is judged against the whole dictionary.
  bool ContainsKey(std::u16string_view word);
  std::string getDefiniton(std::u16string_view word);

  void ShowDictionaryButton();
  void HideDictionaryButton();
  void OpenDefinitonInGame(std::u16string_view word);
  void OpenDictionaryPanelIngameplay();
  void OpenDictionaryPanel();
  void CloseDictionaryPanel();
  // A word button: that word's meaning in the definition view.
  void OpenDefiniton(std::u16string_view word);
  // From the definition view back to the list.
  void Back();

  // The level on the level screen as the word list shows it: each of its
  // words with whether it is found, and the extra words found.
  struct LevelWords {
    std::vector<std::pair<std::u16string, bool>> levelWords;
    std::vector<std::u16string> extraWords;
  };
  // Asked each time the list is built (set by the game's wiring from the
  // level screen; unset, or with no level open, the list has no words).
  static std::function<LevelWords()> currentLevelWords;

  // The words the list shows: the level's words (all, or only the found
  // ones) followed by the found extra words, without repeats, sorted.
  static std::vector<std::u16string> ListWords(const std::vector<std::pair<std::u16string, bool>>& levelWords,
                                               const std::vector<std::u16string>& extraWords, bool allWords);

  bool isPanelOpen() const;
  // The words on the list's buttons, in order.
  std::vector<std::string> listedWords() const;
  engine::GameObject* listView() const;
  engine::GameObject* definitionView() const;

 private:
  // A dictionary read off the main thread: its words, the notes to log and
  // why it could not be read ("" when it could).
  struct Parsed {
    PackedWords words;
    std::vector<std::string> notes;
    std::string error;
    bool stopped = false;  // asked to stop before the end: nothing to install
  };
  static Parsed Parse(std::string_view json, std::string_view source, const std::atomic<bool>* stop = nullptr);
  template <typename Input>
  static Parsed ParseFrom(Input&& input, std::string_view source, const std::atomic<bool>* stop);
  static Parsed ReadAndParse(const std::string& language, const std::atomic<bool>* stop = nullptr);
  std::size_t Install(Parsed parsed);
  // Puts the words of a background read still under way in, waiting for it.
  void AwaitLoad();
  // A load whose read is still delayed is done now, on this thread.
  void ReadDelayedNow();
  std::optional<std::string> delayedLanguage_;  // a load waiting for delayRead
  std::uint64_t loads_ = 0;                     // loads started, the latest wins
  std::future<Parsed> pending_;
  std::shared_ptr<std::atomic<bool>> stopRead_;  // set to stop the read of pending_

  void ShowList(bool allWords);
  void BuildWordList(bool allWords);
  void AnimateIn();
  void SetBackShown(bool shown);
  void ScrollDefinitionToTop();
  void FitCard();
  float DefinitionHeight() const;
  std::string SectionTitle() const;

  // The progress store whose level data reloads this dictionary follows.
  progress::GameDataController* levelDataSource_ = nullptr;
  std::uint64_t levelDataListener_ = 0;
};

}  // namespace words
