// A change of interface language, played headless: what the new language
// must reach besides the LocalizedText labels. The board on screen, the
// meanings behind it and the amounts formatted in the language's culture
// all follow at once, without a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"
#include "support/HeadlessRun.h"
#include "words/Culture.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kAssets = fs::path(GT_SOURCE_DIR) / "assets";

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str());
}

// The level line's words, shortest first, as the board lists them.
std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<std::string> pieces;
  std::stringstream in(line);
  for (std::string piece; std::getline(in, piece, ',');) {
    if (!piece.empty()) pieces.push_back(piece);
  }
  std::vector<std::string> words(pieces.begin() + 1, pieces.end());
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  return words;
}

std::string Level(const std::string& lang, int index) {
  return ReadJson(kAssets / "LevelData" / lang / "PuzzleWords.json")["PuzzleWords"].at(index).get<std::string>();
}

std::string Interface(const std::string& lang, const std::string& key) {
  const json table = ReadJson(kAssets / "Config/languages" / ("locdata_" + lang + ".json"));
  for (const auto& item : table["items"]) {
    if (item["key"] == key) return item["value"];
  }
  return "missingTextString";
}

// What the dictionary panel must show for `word` in `lang`.
std::string Meaning(const std::string& lang, const std::string& word) {
  const json dictionary = ReadJson(kAssets / "LevelData" / lang / "Dictionary.json");
  for (const auto& item : dictionary["items"]) {
    if (item["key"] != word) continue;
    std::string m = item.value("value", "");
    for (const std::string tag : {"<br/>", "<br>"}) {
      for (auto at = m.find(tag); at != std::string::npos; at = m.find(tag)) m.replace(at, tag.size(), "\n");
    }
    return m.find_first_not_of(" \n") == std::string::npos ? Interface(lang, "no_words_found") : m;
  }
  return Interface(lang, "no_words_found");
}

TEST(LanguageChange, TheBoardTheMeaningsAndTheAmountsFollowTheNewLanguage) {
  // One folder per test process: several checkouts may run the suite at once.
  const fs::path dir = fs::temp_directory_path() / ("gt-language-change-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  constexpr int kIndex = 2;
  constexpr int kCoins = 12345;  // five digits: grouped differently in each culture
  engine::PlayerPrefs::Open(dir / "data" / app::kPrefsFileName);
  progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, kIndex);
  progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, kIndex);
  progress::StoreProgressValue(progress::kCreditKey, kCoins);
  engine::PlayerPrefs::SetString("language", "en");
  engine::PlayerPrefs::Save();
  engine::PlayerPrefs::Close();

  const std::string es = WordsOf(Level("es", kIndex)).at(0);
  const std::string pt = WordsOf(Level("pt", kIndex)).at(0);
  const std::string script =
      "wait 3\n"
      // On the welcome screen, to Spanish.
      "languagepanel\ntap SpanishButton\ntap LanguageConfirmButton\nwait 1\ndump\n"
      // In the middle of a level, to Portuguese.
      "tap PlayButtonInMainScreen\nwait 2\ntrace " + es + "\nwait 1.5\n"
      "languagepanel\ntap PortugueseButton\ntap LanguageConfirmButton\nwait 2\ndump\n"
      // A word of the new board and its meaning, straight from its cells.
      "trace " + pt + "\nwait 1.5\ntapcell 0 0\nwait 0.6\ndump\n";
  const auto run = gt_testing::RunHeadless(dir, dir / "data", script);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 3u) << run.log;

  const std::string en = words::CultureForLanguage("en").N0(kCoins);
  const std::string esCoins = words::CultureForLanguage("es").N0(kCoins);
  const std::string ptCoins = words::CultureForLanguage("pt").N0(kCoins);
  ASSERT_NE(esCoins, en);
  ASSERT_NE(ptCoins, en);

  const json& welcome = run.dumps[0];
  EXPECT_EQ(welcome["language"], "es");
  EXPECT_EQ(welcome["amountLabels"]["welcomeCoins"], esCoins) << "the welcome screen's coins in the Spanish format";

  const json& level = run.dumps[1];
  EXPECT_EQ(level["language"], "pt");
  EXPECT_EQ(level["ActiveScreen"], "Gameplayscreen");
  EXPECT_EQ(level["currentPuzzleIndex"], kIndex) << "the same level number goes on";
  const std::string letters = Level("pt", kIndex).substr(0, Level("pt", kIndex).find(','));
  EXPECT_EQ(level["level"]["LettersInPuzzle"], letters) << "the board on screen is the Portuguese level";
  for (const auto& w : level["level"]["PuzzleWords"]) EXPECT_FALSE(w["isFound"]) << w["word"];
  for (const auto& row : level["board"]) {
    EXPECT_EQ(row.get<std::string>().find_first_not_of("# "), std::string::npos) << "no old letter stays: " << row;
  }
  EXPECT_EQ(level["amountLabels"]["levelCoins"], ptCoins) << "the level screen's coins in the Portuguese format";

  const json& meaning = run.dumps[2]["dictionary"];
  EXPECT_TRUE(meaning["open"]);
  EXPECT_EQ(meaning["title"], pt);
  EXPECT_EQ(meaning["definition"], Meaning("pt", pt)) << "the Portuguese dictionary answers";
  EXPECT_NE(meaning["definition"], Interface("pt", "no_words_found")) << "level words have meanings";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

// Every text a player sees after a change of language is the one a start in
// that language shows: the settings panel the change was made from (its
// notifications toggle and login button included) and the welcome screen
// under it.
TEST(LanguageChange, EveryShownTextIsTheNewLanguagesAtOnce) {
  const char* const kLocale[] = {"en_US.UTF-8", "es_ES.UTF-8", "pt_BR.UTF-8"};
  struct Case {
    int from, to;
    const char* button;
  };
  const Case cases[] = {{0, 1, "SpanishButton"}, {0, 2, "PortugueseButton"}, {1, 0, "EnglishButton"}};
  const std::string shown = "dump texts look\ntap CloseSettingsButton\nwait 1\ndump texts look\n";
  const auto play = [](const std::string& name, const char* locale, const std::string& script) {
    const fs::path dir = fs::temp_directory_path() / ("gt-language-texts-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    auto run = gt_testing::RunHeadless(dir, dir / "data", script, std::string("env -u LC_ALL -u LC_MESSAGES LANG=") + locale,
                                       7, "--start-level 3");
    fs::remove_all(dir);
    return run;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kLocale[c.from]) + " to " + kLocale[c.to]);
    const auto changed = play("changed", kLocale[c.from],
                              "wait 8\ntap SettingsButtonInMainScreen\nwait 1\ntap LanguageButtonOnSettings\nwait 1\n"
                              "tap " + std::string(c.button) + "\ntap LanguageConfirmButton\nwait 3\n" + shown);
    const auto fresh = play("fresh", kLocale[c.to], "wait 8\ntap SettingsButtonInMainScreen\nwait 1\n" + shown);
    ASSERT_EQ(changed.exitCode, 0) << changed.log;
    ASSERT_EQ(fresh.exitCode, 0) << fresh.log;
    ASSERT_EQ(changed.dumps.size(), 2u);
    ASSERT_EQ(fresh.dumps.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      int compared = 0;
      for (const auto& [key, box] : fresh.dumps[i]["look"]["boxes"].items()) {
        if (key.size() < 4 || key.substr(key.size() - 4) != "#ink") continue;
        const std::string path = key.substr(0, key.size() - 4);
        // The privacy button speaks the system's language, by design.
        if (path.find("PrivacySettingsButton") != std::string::npos) continue;
        ++compared;
        EXPECT_EQ(changed.dumps[i]["texts"].value(path, std::string("(none)")), fresh.dumps[i]["texts"][path].get<std::string>())
            << path;
      }
      EXPECT_GT(compared, 5) << "the screen shows texts";
    }
  }
}
