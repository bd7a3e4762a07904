#include "words/DictionaryController.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "puzzle/Utf16.h"
#include "words/LocalizationController.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <memory>

#include "flow/ScreenState.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "sound/SoundManager.h"
#include "tuning/RemoteConfigController.h"

namespace words {

DictionaryController* DictionaryController::instance = nullptr;
std::function<DictionaryController::LevelWords()> DictionaryController::currentLevelWords;
std::function<bool()> DictionaryController::delayRead;

// The first controller to wake becomes the instance. A second one asks for its own destruction,
// and Start and OnDestroy compare against `instance` again so that it neither loads words nor
// clears the first one's pointer.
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
  // When the level data is reloaded for another language, the meanings
  // follow it: otherwise the panel would keep the old language's words
  // until the next start.
  if (auto* data = progress::GameDataController::instance) {
    levelDataSource_ = data;
    // The listener holds a Ref and tests it, because the event can fire when this controller is
    // already gone.
    levelDataListener_ = data->GameDataLoaded.AddListener([self = engine::Ref<DictionaryController>(this)](
                                                              const std::string& language) {
      if (self) self->StartCoroutine(self->LoadDictionary(language));
    });
  }
}

void DictionaryController::OnDestroy() {
  // A read still under way is asked to stop (quitting must not wait for a
  // large dictionary to be parsed) and ends within a word; what it found to
  // say so far (a damaged dictionary) is still logged.
  delayedLanguage_.reset();
  if (stopRead_) stopRead_->store(true);
  AwaitLoad();
  if (levelDataSource_ && levelDataSource_ == progress::GameDataController::instance) {
    levelDataSource_->GameDataLoaded.RemoveListener(levelDataListener_);
  }
  levelDataSource_ = nullptr;
  if (instance == this) instance = nullptr;
}

engine::Routine DictionaryController::LoadDictionary() {
  return LoadDictionary(engine::PlayerPrefs::GetString("language", "en"));
}

engine::Routine DictionaryController::LoadDictionary(std::string language) {
  // The text is read and parsed on a worker thread, so that no frame waits
  // for it; the finished words go in on the main thread. A load started
  // before (another language) is waited for and replaced.
  delayedLanguage_.reset();
  AwaitLoad();
  isdictonaryReady = false;
  if (language.empty()) language = "en";
  const std::uint64_t load = ++loads_;
  if (delayRead) {
    // Asked from the next frame on: the screen this one brings in is there.
    delayedLanguage_ = language;
    for (int frame = 0; frame == 0 || (frame < kMaxReadDelayFrames && delayRead()); ++frame) {
      co_await engine::NextFrame();
    }
    // Done meanwhile (a word was judged), replaced by a later load, or dropped.
    if (load != loads_ || delayedLanguage_ != language) co_return;
    delayedLanguage_.reset();
  }
  stopRead_ = std::make_shared<std::atomic<bool>>(false);
  pending_ = std::async(std::launch::async, [language, stop = stopRead_] { return ReadAndParse(language, stop.get()); });
  while (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    co_await engine::NextFrame();
  }
  AwaitLoad();
}

std::size_t DictionaryController::LoadNow(std::string_view language) {
  delayedLanguage_.reset();
  AwaitLoad();
  isdictonaryReady = false;
  return Install(ReadAndParse(std::string(language)));
}

namespace {

// Reads {"items": [{"key": "...", "value": "..."}, ...]} straight into the
// dictionary as the text is parsed, without building a JSON tree first (the
// tree of a large dictionary took longer to make than the rest of start-up).
// An item without a text key is skipped; a value that is not text is empty;
// anything else in the document is passed over.
class DictionarySax : public nlohmann::json_sax<nlohmann::json> {
 public:
  DictionarySax(PackedWords& out, std::vector<std::string>& notes,
                const std::atomic<bool>* stop)
      : out_(out), notes_(notes), stop_(stop) {}
  bool stopped() const { return stopped_; }

  // A document that parses but has no "items" array is refused too.
  bool ok() const { return !failed_ && sawItems_; }

  bool null() override { return Scalar(); }
  bool boolean(bool) override { return Scalar(); }
  bool number_integer(number_integer_t) override { return Scalar(); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(); }
  bool binary(binary_t&) override { return Scalar(); }
  bool string(string_t& text) override {
    if (depth_ == 3) {
      if (field_ == Field::Key) {
        key_ = std::move(text);
        hasKey_ = true;
      } else if (field_ == Field::Value) {
        value_ = std::move(text);
      }
    }
    return Scalar();
  }
  bool key(string_t& name) override {
    if (depth_ == 1) rootKey_ = name;
    if (depth_ == 3) field_ = name == "key" ? Field::Key : name == "value" ? Field::Value : Field::Other;
    return true;
  }
  bool start_object(std::size_t) override {
    if (depth_ == 0) root_ = true;
    if (depth_ == 1 && rootKey_ == "items") itemsNotArray_ = true;
    if (depth_ == 2 && inItems_) {
      hasKey_ = false;
      key_.clear();
      value_.clear();
      field_ = Field::Other;
    }
    if (depth_ == 1) rootKey_.clear();
    ++depth_;
    return true;
  }
  bool end_object() override {
    --depth_;
    if (depth_ == 2 && inItems_ && hasKey_) {
      // The asset lists its words in order, so each goes in at the end.
      if (!out_.Add(wordplay::ToUtf16(key_), value_)) notes_.push_back(key_ + " kelimesi zaten var!!");
      // Asked to stop (the game quits): the parse ends after this word.
      if (stop_ && stop_->load(std::memory_order_relaxed)) {
        stopped_ = true;
        return false;
      }
    }
    if (depth_ == 3) field_ = Field::Other;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 1 && rootKey_ == "items") {
      // A later "items" replaces an earlier one, as a JSON object keeps the
      // last of two equal keys.
      out_.clear();
      inItems_ = true;
      sawItems_ = true;
      itemsNotArray_ = false;
    }
    if (depth_ == 1) rootKey_.clear();
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    if (depth_ == 1) inItems_ = false;
    if (depth_ == 3) field_ = Field::Other;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    failed_ = true;
    return false;
  }

  bool rootIsObject() const { return root_; }
  bool itemsNotArray() const { return itemsNotArray_; }

 private:
  enum class Field { Key, Value, Other };
  bool Scalar() {
    if (depth_ == 1 && rootKey_ == "items") itemsNotArray_ = true;
    if (depth_ == 1) rootKey_.clear();
    // A value uses up its field name, so a following string without a name of its own is not taken
    // for a key or a meaning.
    if (depth_ == 3) field_ = Field::Other;
    return true;
  }

  PackedWords& out_;
  std::vector<std::string>& notes_;
  const std::atomic<bool>* stop_;
  bool stopped_ = false;
  // The number of open objects and arrays. In {"items": [{"key": "at"}]} it is 1 at "items", 2
  // inside the array and 3 at "key"; text nested deeper than that fails the depth tests and is
  // ignored.
  int depth_ = 0;
  bool root_ = false, inItems_ = false, sawItems_ = false, itemsNotArray_ = false, failed_ = false;
  std::string rootKey_;
  Field field_ = Field::Other;
  bool hasKey_ = false;
  std::string key_, value_;
};

}  // namespace

template <typename Input>
DictionaryController::Parsed DictionaryController::ParseFrom(Input&& input, std::string_view source,
                                                            const std::atomic<bool>* stop) {
  Parsed p;
  DictionarySax sax(p.words, p.notes, stop);
  const bool parsed =
      nlohmann::json::sax_parse(std::forward<Input>(input), &sax, nlohmann::json::input_format_t::json, false);
  if (sax.stopped()) {
    p.words.clear();
    p.stopped = true;
    return p;
  }
  if (!parsed || !sax.ok() || !sax.rootIsObject() || sax.itemsNotArray()) {
    p.words.clear();
    p.error = "DictionaryController: " + std::string(source) + " is not a dictionary ({\"items\": [...]})";
  }
  // A dictionary out of order: its repeated words are found once it is sorted.
  for (const std::u16string& word : p.words.Finish()) p.notes.push_back(wordplay::ToUtf8(word) + " kelimesi zaten var!!");
  return p;
}

DictionaryController::Parsed DictionaryController::Parse(std::string_view json, std::string_view source,
                                                        const std::atomic<bool>* stop) {
  return ParseFrom(json, source, stop);
}

DictionaryController::Parsed DictionaryController::ReadAndParse(const std::string& language,
                                                               const std::atomic<bool>* stop) {
  const std::string path = "LevelData/" + language + "/Dictionary";
  Parsed p;
  const auto noDictionary = [&](const std::string& why) {
    if (!why.empty()) engine::Log::Error("Resource " + path + " " + why + "; it is not used");
    p.error = "DictionaryController: no dictionary at " + path + "; every extra word is refused";
    return p;
  };
  const std::optional<std::filesystem::path> file = engine::Resources::Find(path);
  if (!file) {
    engine::Log::Warning("Resource not found: " + path);
    return noDictionary("");
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(*file, ec);
  if (ec) return noDictionary("cannot be read (" + ec.message() + ")");
  if (size > engine::Resources::kMaxAssetBytes) {
    return noDictionary("is " + std::to_string(size) + " bytes, more than the " +
                        std::to_string(engine::Resources::kMaxAssetBytes) + " bytes allowed");
  }
  // The file is parsed as it is read, a buffer at a time: the whole text is
  // never held besides its words, and a read asked to stop (the game quits)
  // reads no further than the word it is at.
  std::ifstream in(*file, std::ios::binary);
  if (!in) return noDictionary("cannot be opened");
  p = ParseFrom(in, path, stop);
  if (p.stopped) p.notes.push_back("DictionaryController: the game quit while " + path + " was read; the read stopped");
  return p;
}

std::size_t DictionaryController::Install(Parsed parsed) {
  for (const std::string& note : parsed.notes) engine::Log::Info(note);
  if (!parsed.error.empty()) engine::Log::Error(parsed.error);
  if (parsed.stopped) return 0;  // the words already in stay
  tdkdictionary = std::move(parsed.words);
  isdictonaryReady = true;
  return tdkdictionary.size();
}

std::size_t DictionaryController::LoadFromText(std::string_view json, std::string_view source) {
  delayedLanguage_.reset();
  AwaitLoad();
  isdictonaryReady = false;
  return Install(Parse(json, source));
}

// Blocks until the background read is over and installs its result. get() leaves the future
// invalid, so a result goes in once however many callers come here.
void DictionaryController::AwaitLoad() {
  if (!pending_.valid()) return;
  // A word traced before the background read is over waits for it here.
  Install(pending_.get());
}

void DictionaryController::ReadDelayedNow() {
  if (!delayedLanguage_) return;
  const std::string language = *delayedLanguage_;
  delayedLanguage_.reset();
  Install(ReadAndParse(language));
}

bool DictionaryController::ContainsKey(std::u16string_view word) {
  ReadDelayedNow();
  AwaitLoad();
  return tdkdictionary.contains(word);
}

namespace {
// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty pattern matches everywhere.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}
}  // namespace

std::string DictionaryController::getDefiniton(std::u16string_view word) {
  ReadDelayedNow();
  AwaitLoad();
  const std::optional<std::string_view> found = tdkdictionary.meaning(word);
  if (!isdictonaryReady || !found) return LocalizationController::Get("no_words_found");
  std::string meaning(*found);
  // Many entries carry the word without a meaning (it is a valid word, but
  // nothing is known about it): an empty page would look broken.
  if (meaning.find_first_not_of(" \t\r\n") == std::string::npos) return LocalizationController::Get("no_words_found");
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
  // The zero scale is the starting point from which the next ShowDictionaryButton grows the
  // button.
  dictionaryButton->rect().localScale = {0, 0, 1};
}

// ---- the panel ----------------------------------------------------------------

namespace {
using Screens = screens::ScreenState::Screens;

void SetScreen(Screens screen) {
  if (auto* gm = screens::ScreenState::instance) gm->ActiveScreen = screen;
}
void PlayPop() {
  if (auto* sound = services::Sound()) sound->PlaySoundFx("pop");
}
void SetBackdropAlpha(engine::GameObject& panel, float alpha) {
  if (auto* img = panel.GetComponent<engine::Image>()) img->color.a = alpha;
}
}  // namespace

// With found "kar", unfound "kaz" and the extras "ar" and "kar", the result is "ar", "kar"; with
// `allWords` it is "ar", "kar", "kaz". The order is that of the UTF-16 code units.
std::vector<std::u16string> DictionaryController::ListWords(
    const std::vector<std::pair<std::u16string, bool>>& levelWords, const std::vector<std::u16string>& extraWords,
    bool allWords) {
  std::vector<std::u16string> words;
  for (const auto& [word, found] : levelWords) {
    if (allWords || found) words.push_back(word);
  }
  words.insert(words.end(), extraWords.begin(), extraWords.end());
  std::sort(words.begin(), words.end());
  // unique drops equal neighbours only, so it relies on the sort above.
  words.erase(std::unique(words.begin(), words.end()), words.end());
  std::erase_if(words, [](const std::u16string& w) { return w.empty(); });
  return words;
}

// The view to switch on and off is two levels above the container of the rows. Moving `content` in
// the scene changes which object this finds.
engine::GameObject* DictionaryController::listView() const {
  if (!content || !content->parent()) return nullptr;
  return content->parent()->parent();
}

engine::GameObject* DictionaryController::definitionView() const {
  engine::GameObject* o = definitionText ? &definitionText->gameObject() : nullptr;
  // The definition view sits three levels above its text; with fewer parents the result is null
  // and callers skip the switch.
  for (int i = 0; i < 3 && o; ++i) o = o->parent();
  return o;
}

bool DictionaryController::isPanelOpen() const { return DictionaryPanel && DictionaryPanel->activeSelf(); }

std::vector<std::string> DictionaryController::listedWords() const {
  std::vector<std::string> out;
  if (!content) return out;
  for (const auto& child : content->children()) {
    if (child->destroyed()) continue;
    // The `true` includes inactive labels, so rows are reported while the list view is hidden.
    if (auto* label = child->GetComponentInChildren<engine::Text>(true)) out.push_back(label->text);
  }
  return out;
}

std::string DictionaryController::SectionTitle() const {
  auto* data = progress::GameDataController::instance;
  return data ? data->GetSectionName(-1) : "";
}

void DictionaryController::SetBackShown(bool shown) {
  if (!DictionaryPanel) return;
  if (engine::GameObject* back = DictionaryPanel->Find("BG/Back")) back->SetActive(shown);
}

// The card takes the height of what it shows, between a small card and the
// whole panel: a short meaning or a list of two words is a small card, not a
// large empty page; a long meaning makes the card full height and scrolls.
namespace {
constexpr float kCardChrome = 170;  // the title row above the view and the margin below it
constexpr float kSmallestCard = 240;
constexpr float kLargestCard = 700;
}  // namespace

// Estimates the height of the definition by repeating the word wrap with the text measurer.
// "a\n\nb" counts as three lines, since an empty paragraph still takes one, and an empty text
// counts as one.
float DictionaryController::DefinitionHeight() const {
  if (!definitionText) return 0;
  const engine::Text& t = *definitionText;
  const float width = t.gameObject().rect().size().x;
  const engine::TextMeasurer& m = engine::GetTextMeasurer();
  const float lineHeight = m.Measure("Ag", t.fontSize, t.bold).y * t.lineSpacing;
  int lines = 0;
  std::size_t start = 0;
  // Each paragraph wraps at spaces into lines of the text's width.
  while (start <= t.text.size()) {
    // find returns npos for the last paragraph, which min turns into the text's end; `start` then
    // lands one past it and ends the loop.
    const std::size_t end = std::min(t.text.find('\n', start), t.text.size());
    const std::string paragraph = t.text.substr(start, end - start);
    ++lines;
    std::string line;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      std::size_t j = paragraph.find(' ', i);
      // The space stays with the word before it, so the pieces add up to the paragraph and `i`
      // moves forward on each round.
      j = j == std::string::npos ? paragraph.size() : j + 1;
      const std::string word = paragraph.substr(i, j - i);
      // A word too wide for an empty line is put there anyway; breaking before it would count a
      // line with nothing on it.
      if (!line.empty() && m.Measure(line + word, t.fontSize, t.bold).x > width) {
        ++lines;
        line = word;
      } else {
        line += word;
      }
      i = j;
    }
    start = end + 1;
  }
  return static_cast<float>(lines) * lineHeight + 8;
}

// Sizes the card from whichever view is active, so callers must switch the views and set the text
// or rows first.
void DictionaryController::FitCard() {
  engine::GameObject* bg = DictionaryPanel ? DictionaryPanel->Find("BG") : nullptr;
  if (!bg) return;
  float needed = 0;
  engine::GameObject* def = definitionView();
  if (def && def->activeSelf() && definitionText) {
    const float text = DefinitionHeight();
    engine::RectTransform& r = definitionText->gameObject().rect();
    // The view scrolls through a long meaning: the text is as tall as it is.
    r.sizeDelta.y = std::max(text, 60.0f);
    needed = r.sizeDelta.y + 12;
  } else if (content) {
    float rows = 12;
    // Each row adds its height and a gap of 10: two rows of 60 give 12 + 140, and with the title
    // row the card is 322 high.
    for (std::size_t i = 0; i < content->childCount(); ++i) rows += content->GetChild(i)->rect().size().y + 10;
    needed = rows;
  }
  bg->rect().sizeDelta.y = std::clamp(needed + kCardChrome, kSmallestCard, kLargestCard);
}

void DictionaryController::ScrollDefinitionToTop() {
  if (definitionScroll) definitionScroll->SetVerticalNormalizedPosition(1);
}

void DictionaryController::BuildWordList(bool allWords) {
  if (!content) return;
  // Destroy the previous buttons; detached first so the new list is built
  // in a clean container this very frame.
  while (content->childCount() > 0) {
    engine::GameObject* old = content->GetChild(0);
    // Detaching lowers childCount at once, which is what ends this loop.
    old->SetParent(nullptr);
    engine::GameObject::Destroy(old);
  }
  const LevelWords onScreen = currentLevelWords ? currentLevelWords() : LevelWords{};
  if (!wordButtonTemplate) {
    engine::Log::Error("DictionaryController: no word button template; the list stays empty");
    return;
  }
  for (const std::u16string& word : ListWords(onScreen.levelWords, onScreen.extraWords, allWords)) {
    engine::GameObject& button = engine::GameObject::Instantiate(*wordButtonTemplate, content);
    button.SetName(wordplay::ToUtf8(word));
    button.SetActive(true);
    button.rect().localScale = {1, 1, 1};
    if (auto* label = button.GetComponentInChildren<engine::Text>(true)) label->text = wordplay::ToUtf8(word);
    if (auto* b = button.GetComponent<engine::Button>()) {
      engine::Ref<DictionaryController> self(this);
      // The word is captured by value, since the list it comes from is gone when this loop ends.
      b->onClick.AddListener([self, word] {
        if (self) self->OpenDefiniton(word);
      });
    }
  }
}

// The definition is switched off before FitCard, which would otherwise measure it in place of the
// new rows.
void DictionaryController::ShowList(bool allWords) {
  SetBackShown(false);
  if (titleText) titleText->text = SectionTitle();
  if (auto* list = listView()) list->SetActive(true);
  if (auto* def = definitionView()) def->SetActive(false);
  BuildWordList(allWords);
  if (titleText) titleText->gameObject().SetActive(true);
  FitCard();
}

void DictionaryController::AnimateIn() {
  if (!DictionaryPanel) return;
  DictionaryPanel->SetActive(true);
  DictionaryPanel->rect().localScale = {1, 1, 1};
  engine::GameObject* bg = DictionaryPanel->Find("BG");
  SetBackdropAlpha(*DictionaryPanel, 0);
  // A closing fade may still be running, and its end would switch off the panel that is being
  // opened.
  engine::Tween::Cancel(*DictionaryPanel);
  engine::Ref<engine::GameObject> panel(DictionaryPanel);
  engine::Tween::Value(DictionaryPanel, 0, 0.5f, 0.4f, [panel](float a) {
    if (panel) SetBackdropAlpha(*panel, a);
  });
  if (!bg) return;
  engine::Tween::Cancel(*bg);
  // The card starts flat at zero; its own leftover closing tween is cancelled first, or both would
  // write the scale.
  bg->rect().localScale = {0, 0, 1};
  engine::Ref<engine::GameObject> window(bg);
  engine::Ref<DictionaryController> self(this);
  // OutBack overshoots the target before settling, so the end callback sets the scale to exactly
  // 1. The scroll position is set once the card has its full size.
  engine::Tween::Scale(*bg, {1, 1, 1}, 0.4f).SetEase(engine::Ease::OutBack).SetOnComplete([window, self] {
    if (window) window->rect().localScale = {1, 1, 1};
    if (self) self->ScrollDefinitionToTop();
  });
}

void DictionaryController::OpenDictionaryPanel() {
  PlayPop();
  if (auto* gm = screens::ScreenState::instance) {
    // The current screen is saved before it is overwritten; closing restores it.
    gm->PreScreen = gm->ActiveScreen;
    gm->ActiveScreen = Screens::DictionaryPanelMain;
  }
  ShowList(true);
  AnimateIn();
  economy::RemoteConfigController::SendFirebaseData("ce_dictionary_click_level_end");
}

void DictionaryController::OpenDictionaryPanelIngameplay() {
  PlayPop();
  if (auto* gm = screens::ScreenState::instance) {
    gm->PreScreen = gm->ActiveScreen;
    gm->ActiveScreen = Screens::DictionaryPanelMain;
  }
  // During play just the found words are listed, so the panel does not give away the rest of the
  // level.
  ShowList(false);
  AnimateIn();
  economy::RemoteConfigController::SendFirebaseData("ce_dictionary_click_game");
}

// Opens a word from the list. PreScreen is left alone, so closing from here still returns to the
// screen from which the panel was opened.
void DictionaryController::OpenDefiniton(std::u16string_view word) {
  SetScreen(Screens::DictionaryPanelSub);
  ScrollDefinitionToTop();
  SetBackShown(true);
  if (auto* list = listView()) list->SetActive(false);
  if (auto* def = definitionView()) def->SetActive(true);
  if (titleText) titleText->text = wordplay::ToUtf8(word);
  if (definitionText) definitionText->text = getDefiniton(word);
  FitCard();
}

void DictionaryController::OpenDefinitonInGame(std::u16string_view word) {
  forOneWord = true;
  PlayPop();
  if (auto* gm = screens::ScreenState::instance) gm->PreScreen = gm->ActiveScreen;
  AnimateIn();
  if (auto* gm = screens::ScreenState::instance) {
    // Closing leads back to the game screen, whatever screen was active when the word was opened.
    gm->PreScreen = Screens::Gameplayscreen;
    gm->ActiveScreen = Screens::DictionaryPanelSub;
  }
  // This way in does not build the list, so there is nothing to go back to and the button is
  // hidden.
  SetBackShown(false);
  if (auto* list = listView()) list->SetActive(false);
  if (auto* def = definitionView()) def->SetActive(true);
  if (titleText) {
    titleText->text = wordplay::ToUtf8(word);
    titleText->gameObject().SetActive(true);
  }
  if (definitionText) definitionText->text = getDefiniton(word);
  FitCard();
  economy::RemoteConfigController::SendFirebaseData("ce_dictionary_swipe");
}

// The rows built by ShowList are still in place, so the list is shown again without a rebuild and
// FitCard can measure them.
void DictionaryController::Back() {
  SetScreen(Screens::DictionaryPanelMain);
  SetBackShown(false);
  if (auto* list = listView()) list->SetActive(true);
  if (auto* def = definitionView()) def->SetActive(false);
  if (titleText) titleText->text = SectionTitle();
  FitCard();
}

void DictionaryController::CloseDictionaryPanel() {
  forOneWord = false;
  // The screen changes back at once, while the panel stays active, and isPanelOpen stays true,
  // until the fade ends 0.4 seconds later.
  if (auto* gm = screens::ScreenState::instance) gm->ActiveScreen = gm->PreScreen;
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  if (!DictionaryPanel) return;
  engine::Ref<engine::GameObject> panel(DictionaryPanel);
  engine::Tween::Cancel(*DictionaryPanel);
  // The fade starts at 0.5, the value AnimateIn ends on, and lasts as long as the card's
  // shrinking, so the panel is switched off when both are done.
  engine::Tween::Value(DictionaryPanel, 0.5f, 0, 0.4f, [panel](float a) {
    if (panel) SetBackdropAlpha(*panel, a);
  }).SetOnComplete([panel] {
    if (panel) panel->SetActive(false);
  });
  if (engine::GameObject* bg = DictionaryPanel->Find("BG")) {
    engine::Tween::Cancel(*bg);
    engine::Tween::Scale(*bg, {0, 0, 1}, 0.4f).SetEase(engine::Ease::InBack);
  }
}

}  // namespace words
