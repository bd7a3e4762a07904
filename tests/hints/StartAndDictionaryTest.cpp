// The loader's language choice, title and progress bar, the system language
// of a desktop, and the dictionary's meanings and word lists.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "hints/HelpHarness.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/sdk/DeviceLanguage.h"
#include "screens/Loader.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace help::testing {
namespace {

using screens::Loader;
using sdk::DeviceLanguage;
using sdk::SystemLanguage;

// The bar is the progress divided by 0.9 and held between 0 and 1: 0.45 gives 0.5, 0.9 is already
// full, 1 would give 1.11 and stays at 1, and -0.2 stays at 0.
TEST(LoaderTest, TheBarFillsByLoadProgressOverNineTenths) {
  const std::pair<float, float> cases[] = {{0, 0}, {0.45f, 0.5f}, {0.9f, 1}, {1, 1}, {-0.2f, 0}};
  for (const auto& [progress, bar] : cases) EXPECT_FLOAT_EQ(Loader::BarValue(progress), bar) << progress;
}

// Only the language part decides, in either letter case and with either separator; region and
// encoding do not matter. Names without a supported language, the empty one included, give Other.
TEST(LoaderTest, LocaleNamesGiveTheirLanguage) {
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"es_ES.UTF-8", SystemLanguage::Spanish}, {"pt_BR.UTF-8", SystemLanguage::Portuguese},
      {"pt-PT", SystemLanguage::Portuguese},    {"en_GB.UTF-8", SystemLanguage::English},
      {"de_DE", SystemLanguage::Other},         {"C", SystemLanguage::Other},
      {"", SystemLanguage::Other},              {"ES_mx", SystemLanguage::Spanish}};
  for (const auto& [locale, language] : cases) EXPECT_EQ(DeviceLanguage::FromLocaleName(locale), language) << locale;
}

// Gives each test an empty preference file without booting the game, so the language choice can be
// checked alone.
class LanguageChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing one file.
    file_ = std::filesystem::temp_directory_path() / ("gt-help-language-" + std::to_string(::getpid()) + ".json");
    // A file left behind under the same name would make a first start look like a later one.
    std::filesystem::remove(file_);
    engine::PlayerPrefs::Open(file_);
  }
  void TearDown() override {
    // The override outlives the test object, so it is lifted here or later tests would see this
    // test's language.
    DeviceLanguage::Override(std::nullopt);
    // The preferences are closed before their file is deleted.
    engine::PlayerPrefs::Close();
    std::filesystem::remove(file_);
  }
  std::filesystem::path file_;
};

TEST_F(LanguageChoiceTest, TheFirstStartStoresTheSystemLanguageAndLaterStartsKeepIt) {
  // Other has no language of its own in the game and is stored as English.
  const std::pair<SystemLanguage, const char*> cases[] = {{SystemLanguage::Portuguese, "pt"},
                                                          {SystemLanguage::Spanish, "es"},
                                                          {SystemLanguage::English, "en"},
                                                          {SystemLanguage::Other, "en"}};
  for (const auto& [system, stored] : cases) {
    // Without this each pass after the first would find the previous choice and keep it: the
    // Spanish case would still read "pt".
    engine::PlayerPrefs::DeleteKey("language");
    DeviceLanguage::Override(system);
    Loader::SetLanguage();
    EXPECT_EQ(engine::PlayerPrefs::GetString("language"), stored);
  }
  // The stored language and the system's differ on purpose, so that overwriting the choice would
  // show up as "es".
  engine::PlayerPrefs::SetString("language", "pt");
  DeviceLanguage::Override(SystemLanguage::Spanish);
  Loader::SetLanguage();
  EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "pt") << "a stored choice is never changed here";
}

TEST(LoaderTest, TheTitleFollowsTheStoredLanguage) {
  EXPECT_EQ(Loader::TitleWords("en"), Loader::TitleWords("fr")) << "any other value uses the English form";
  EXPECT_NE(Loader::TitleWords("es"), Loader::TitleWords("en"));
  EXPECT_NE(Loader::TitleWords("pt"), Loader::TitleWords("en"));
  // With the two checks above, this makes the three titles differ pairwise.
  EXPECT_NE(Loader::TitleWords("pt"), Loader::TitleWords("es"));
}

// Both spellings of the line break tag become a newline, and the lookup distinguishes letter case:
// "tea" is not found although "TEA" is.
TEST(DictionaryTest, MeaningsBreakLinesAndUnknownWordsSayNoWordsFound) {
  // The texts are loaded first because the answer for an unknown word is itself a localized text.
  words::LocalizationController::Load("en");
  words::DictionaryController dictionary;
  dictionary.LoadFromText(R"({"items": [{"key": "TEA", "value": "a drink<br/>a meal<br>a plant"},
                                         {"key": "TEA", "value": "second meaning"},
                                         {"key": "ATE", "value": "past of eat"},
                                         {"key": "EAT", "value": ""},
                                         {"key": "TAE", "value": " \n "}]})",
                          "test");
  // The words are already in memory here; the flag alone must make the lookup answer as if there
  // were none.
  dictionary.isdictonaryReady = false;  // a lookup before the asset is read
  EXPECT_EQ(dictionary.getDefiniton(u"TEA"), words::LocalizationController::GetLocalizedValue("no_words_found"));
  dictionary.isdictonaryReady = true;
  EXPECT_EQ(dictionary.getDefiniton(u"TEA"), "a drink\na meal\na plant") << "the first meaning of a repeated word";
  EXPECT_EQ(dictionary.getDefiniton(u"tea"), words::LocalizationController::GetLocalizedValue("no_words_found"));
  // Makes sure the expected text really exists. If its key were missing, both sides of the
  // comparisons above could hold the same placeholder and still agree.
  EXPECT_NE(words::LocalizationController::GetLocalizedValue("no_words_found"), "missingTextString");
  // A word listed without a meaning is still a word, but its page says so
  // instead of staying blank.
  for (const char16_t* word : {u"EAT", u"TAE"}) {
    // Being a word and having a meaning are separate questions: an empty or blank meaning changes
    // only the page, so the word can still be accepted.
    EXPECT_TRUE(dictionary.ContainsKey(word));
    EXPECT_EQ(dictionary.getDefiniton(word), words::LocalizationController::GetLocalizedValue("no_words_found"));
  }
}

// Words listed out of order (and repeated apart) are all found, each with
// its first meaning, and every repeat is noted.
TEST(DictionaryTest, WordsOutOfOrderAreFoundAndTheirRepeatsNoted) {
  words::DictionaryController dictionary;
  engine::LogCapture log;
  EXPECT_EQ(dictionary.LoadFromText(R"({"items": [{"key": "TEA", "value": "drink"}, {"key": "ATE", "value": "ate"},
                                                 {"key": "ZOO", "value": "animals"}, {"key": "TEA", "value": "second"},
                                                 {"key": "BEE", "value": ""}, {"key": "ATE", "value": "again"}]})",
                                    "case"),
            4u);
  EXPECT_EQ(dictionary.tdkdictionary.meaning(u"TEA"), "drink");
  EXPECT_EQ(dictionary.tdkdictionary.meaning(u"ATE"), "ate");
  EXPECT_EQ(dictionary.tdkdictionary.meaning(u"ZOO"), "animals");
  EXPECT_EQ(dictionary.tdkdictionary.meaning(u"BEE"), "");
  EXPECT_FALSE(dictionary.tdkdictionary.meaning(u"BE").has_value());
  EXPECT_FALSE(dictionary.tdkdictionary.meaning(u"").has_value());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "TEA kelimesi zaten var"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ATE kelimesi zaten var"));
}

TEST(DictionaryTest, ReadsOnlyWellFormedDictionariesAndSkipsBadItems) {
  struct Case {
    const char* text;
    std::size_t words;       // words read
    const char* teaMeaning;  // what TEA means afterwards; null when it is not there
  };
  const Case cases[] = {
      {R"({"items": [{"key": "TEA", "value": "drink"}, {"key": "ATE", "value": "ate"}]})", 2, "drink"},
      {R"({"other": 1, "items": [{"value": "no key"}, {"key": 5}, {"key": "TEA", "value": 7}, "x", [1]]})", 1, ""},
      {R"({"items": [{"key": "TEA", "value": {"nested": ["deep", {"key": "ATE"}]}}]})", 1, ""},
      {R"({"items": [{"key": "ATE"}], "items": [{"key": "TEA", "value": "last items wins"}]})", 1,
       "last items wins"},
      {R"({"items": [{"key": "ATE", "value": "ate"}]})", 1, nullptr},
      {R"({"items": [{"key": "TEA", "value": "drink"})", 0, nullptr},  // cut short
      {R"([{"key": "TEA", "value": "drink"}])", 0, nullptr},
      {R"({"items": {"key": "TEA"}})", 0, nullptr},
      {R"({"items": [{"key": "TEA"}], "items": 3})", 0, nullptr},
      {R"({"words": []})", 0, nullptr},
      {"not json at all", 0, nullptr},
      {"", 0, nullptr},
  };
  for (const auto& c : cases) {
    words::DictionaryController dictionary;
    engine::LogCapture log;
    EXPECT_EQ(dictionary.LoadFromText(c.text, "case"), c.words) << c.text;
    EXPECT_EQ(dictionary.tdkdictionary.size(), c.words) << c.text;
    EXPECT_EQ(log.Contains(engine::LogLevel::Error, "is not a dictionary"), c.words == 0) << c.text;
    const auto tea = dictionary.tdkdictionary.meaning(u"TEA");
    if (c.teaMeaning) {
      ASSERT_TRUE(tea.has_value()) << c.text;
      EXPECT_EQ(*tea, c.teaMeaning) << c.text;
    } else {
      EXPECT_FALSE(tea.has_value()) << c.text;
    }
  }
}

TEST(DictionaryTest, TheListHoldsEachWordOnceSortedWithFoundExtraWords) {
  // Each level word is paired with whether it was found. TEA is both a level word and an extra
  // word, to show that it is listed once.
  const std::vector<std::pair<std::u16string, bool>> level = {{u"TEA", true}, {u"EAT", false}, {u"ATE", true}};
  const std::vector<std::u16string> extra = {u"TAE", u"TEA"};
  // The last argument decides on level words not found yet: true keeps EAT, false leaves it out.
  // Extra words are listed in both cases.
  EXPECT_EQ(words::DictionaryController::ListWords(level, extra, true),
            (std::vector<std::u16string>{u"ATE", u"EAT", u"TAE", u"TEA"}));
  EXPECT_EQ(words::DictionaryController::ListWords(level, extra, false),
            (std::vector<std::u16string>{u"ATE", u"TAE", u"TEA"}))
      << "the level screen's list leaves out the words not found yet";
  EXPECT_TRUE(words::DictionaryController::ListWords({}, {}, true).empty());
}

}  // namespace
}  // namespace help::testing

// The dictionary is read on a worker thread so that no frame waits for it; a
// word asked about before the read is over (a word traced in the first
// frames) waits for the words instead of being refused.
TEST(DictionaryTest, AWordAskedWhileTheDictionaryIsReadInTheBackgroundWaitsForIt) {
  engine::Log::SetEcho(false);
  engine::Engine::Get().Reset();
  words::DictionaryController::delayRead = nullptr;
  engine::GameObject& holder = engine::Engine::Get().scene().CreateRoot("Dictionary");
  auto& dictionary = holder.AddComponent<words::DictionaryController>();
  dictionary.StartCoroutine(dictionary.LoadDictionary(std::string("en")));
  EXPECT_FALSE(dictionary.isdictonaryReady) << "the words are still being read off the main thread";
  EXPECT_TRUE(dictionary.ContainsKey(u"HOUSE")) << "the question waited for the read";
  EXPECT_TRUE(dictionary.isdictonaryReady);
  // The routine ends quietly in a later frame, and a second load (another
  // language) replaces the words.
  for (int i = 0; i < 3; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  dictionary.StartCoroutine(dictionary.LoadDictionary(std::string("es")));
  EXPECT_FALSE(dictionary.ContainsKey(u"HOUSE"));
  EXPECT_TRUE(dictionary.ContainsKey(u"CASA"));
  engine::Engine::Get().Reset();
}

// The read waits while the game says the first screen is coming in; a word
// asked about meanwhile is read at once, and a quit meanwhile reads nothing.
TEST(DictionaryTest, TheReadWaitsForTheFirstScreenUnlessAWordIsAskedFor) {
  engine::Log::SetEcho(false);
  auto frames = [](int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  };
  bool firstScreen = true;
  words::DictionaryController::delayRead = [&firstScreen] { return firstScreen; };
  {
    engine::Engine::Get().Reset();
    auto& dictionary = engine::Engine::Get().scene().CreateRoot("Dictionary").AddComponent<words::DictionaryController>();
    dictionary.StartCoroutine(dictionary.LoadDictionary(std::string("en")));
    frames(30);
    EXPECT_FALSE(dictionary.isdictonaryReady) << "read while the first screen came in";
    EXPECT_TRUE(dictionary.tdkdictionary.empty());
    firstScreen = false;
    for (int i = 0; i < 600 && !dictionary.isdictonaryReady; ++i) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(dictionary.isdictonaryReady) << "never read once the first screen stood";
    EXPECT_TRUE(dictionary.ContainsKey(u"HOUSE"));
  }
  {
    firstScreen = true;
    engine::Engine::Get().Reset();
    auto& dictionary = engine::Engine::Get().scene().CreateRoot("Dictionary").AddComponent<words::DictionaryController>();
    dictionary.StartCoroutine(dictionary.LoadDictionary(std::string("en")));
    frames(2);
    EXPECT_TRUE(dictionary.ContainsKey(u"HOUSE")) << "a word traced on the first screen is judged by the whole dictionary";
    EXPECT_FALSE(dictionary.ContainsKey(u"HOUSEZZ"));
    // The routine still waiting finds the words in and does not read them again.
    const std::size_t words = dictionary.tdkdictionary.size();
    firstScreen = false;
    frames(5);
    EXPECT_EQ(dictionary.tdkdictionary.size(), words);
    EXPECT_TRUE(dictionary.isdictonaryReady);
  }
  {
    firstScreen = true;
    engine::LogCapture log;
    engine::Engine::Get().Reset();
    auto& dictionary = engine::Engine::Get().scene().CreateRoot("Dictionary").AddComponent<words::DictionaryController>();
    dictionary.StartCoroutine(dictionary.LoadDictionary(std::string("en")));
    frames(2);
    engine::Engine::Get().Reset();  // the quit
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "the read stopped")) << "nothing was being read";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  }
  words::DictionaryController::delayRead = nullptr;
  engine::Engine::Get().Reset();
}

namespace help::testing {
namespace {

// Bytes this process has read from files so far (all its threads).
long long BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

// Quitting while a large dictionary is still read in the background: the
// read is stopped (within a word) instead of being waited for to its end,
// and the log says so. The file itself is not read to its end either: it is
// parsed as it is read, so the quit waits neither for the parse nor for the
// reading of the rest of the file.
TEST(DictionaryTest, QuittingStopsABackgroundReadInsteadOfWaitingForIt) {
  namespace fs = std::filesystem;
  engine::Log::SetEcho(false);
  const fs::path root = fs::temp_directory_path() / ("gt-dictionary-quit-" + std::to_string(::getpid()));
  fs::create_directories(root / "LevelData" / "en");
  {
    // Some twenty megabytes (below the largest asset the game reads): far more
    // than is read before the quit below.
    std::ofstream out(root / "LevelData" / "en" / "Dictionary.json");
    out << "{\"items\": [";
    for (int i = 0; i < 250000; ++i) {
      out << (i ? "," : "") << "{\"key\": \"WORD" << i << "\", \"value\": \"a meaning of the word, long enough "
          << "to take some reading\"}";
    }
    out << "]}";
  }
  const fs::path oldRoot = engine::Resources::Root();
  engine::Resources::SetRoot(root);
  engine::LogCapture log;
  engine::Engine::Get().Reset();
  words::DictionaryController::delayRead = nullptr;
  engine::GameObject& holder = engine::Engine::Get().scene().CreateRoot("Dictionary");
  auto& dictionary = holder.AddComponent<words::DictionaryController>();
  const auto fileBytes = static_cast<long long>(fs::file_size(root / "LevelData" / "en" / "Dictionary.json"));
  const long long readBefore = BytesReadByProcess();
  ASSERT_GE(readBefore, 0) << "no /proc/self/io";
  dictionary.StartCoroutine(dictionary.LoadDictionary(std::string("en")));
  engine::Engine::Get().Reset();  // the quit: the component is destroyed
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "the read stopped"))
      << "the quit waited for the whole dictionary instead of stopping its read";
  EXPECT_LT(BytesReadByProcess() - readBefore, fileBytes / 2)
      << "the quit waited for the dictionary's file to be read to its end";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "a stopped read is not a damaged dictionary";
  engine::Resources::SetRoot(oldRoot);
  fs::remove_all(root);
}

}  // namespace
}  // namespace help::testing
