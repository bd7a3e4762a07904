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
