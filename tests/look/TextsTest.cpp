// The interface texts as the screens carry them: a label that shows one of
// the interface texts follows the language, and the game goes by one name
// in each language, on the splash, the welcome title and every text that
// names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "screens/Loader.h"
#include "words/LocalizationController.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kAssets = fs::path(GT_SOURCE_DIR) / "assets";

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str(), nullptr, false);
}

std::map<std::string, std::string> Table(const std::string& lang) {
  std::map<std::string, std::string> table;
  const json doc = ReadJson(kAssets / "Config" / "languages" / ("locdata_" + lang + ".json"));
  for (const auto& item : doc["items"]) table[item["key"].get<std::string>()] = item["value"].get<std::string>();
  return table;
}

// Upper case without spaces: "GLYPH" "TREK" spell "GlyphTrek".
std::string Folded(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c != ' ') out += static_cast<char>(std::toupper(c));
  }
  return out;
}

// A label whose scene text is an English interface text is that text's
// label: without a LocalizedText it stays English in every language (the
// word bag's and the dictionary explanation's "OK" did).
TEST(InterfaceTexts, LabelsShowingAnInterfaceTextFollowTheLanguage) {
  std::map<std::string, std::string> english;  // text -> key
  for (const auto& [key, value] : Table("en")) {
    if (value.size() > 1) english.emplace(value, key);
  }
  // The start, the level screen, its panels and explanations, the welcome
  // and finish screens.
  std::vector<fs::path> files{kAssets / "Scenes" / "Loading.json"};
  for (const char* fragment :
       {"10_LevelTopBar", "20_Board", "30_LetterWheel", "40_LevelEffects", "50_WordBagPanel", "60_FinishLevelPanel",
        "70_HintButtons", "71_PickUpBoosterPanel", "72_HintPointers", "73_Tutorial", "74_DictionaryTutorialPanel",
        "75_DictionaryPanel", "76_FinishDictionaryButton", "81_SectionBanner", "82_WelcomeScreen",
        "83_WelcomeScreenUI", "84_ExitConfirmPopUp", "85_BonusWordInformPanel", "86_ExtraWordInformPanel",
        "87_SecondLevelInfoPanel", "88_LanguagePanel", "90_LevelTemplates"}) {
    files.push_back(kAssets / "Scenes" / "Main" / (std::string(fragment) + ".json"));
  }
  // Labels the game writes itself, in the language of the moment.
  const std::set<std::string> written = {
      "/FinishLevelPanel/SectionGiftCollectButton/Label",                // collect and the amount
      "/LanguagePanel/LanguageConfirmButton/Label",                      // in the language chosen
  };
  int labels = 0;
  for (const fs::path& file : files) {
    const json doc = ReadJson(file);
    ASSERT_FALSE(doc.is_discarded()) << file;
    std::function<void(const json&, const std::string&)> walk = [&](const json& node, const std::string& path) {
      const std::string here = path + "/" + node.value("name", "?");
      bool localized = false;
      std::string text;
      for (const auto& c : node.value("components", json::array())) {
        if (c.value("type", "") == "LocalizedText") localized = true;
        if (c.value("type", "") == "Text") text = c.value("text", "");
      }
      if (const auto hit = english.find(text); hit != english.end() && !written.contains(here)) {
        ++labels;
        EXPECT_TRUE(localized) << file.filename().string() << here << " shows \"" << text
                               << "\" without following the language (key " << hit->second << ")";
      }
      for (const auto& child : node.value("children", json::array())) walk(child, here);
    };
    walk(doc.contains("root") ? doc["root"] : doc, "");
  }
  EXPECT_GT(labels, 10) << "the scene files were not read";
}

TEST(InterfaceTexts, TheGameGoesByOneNameInEachLanguage) {
  const auto en = Table("en");
  for (const char* lang : {"en", "es", "pt"}) {
    SCOPED_TRACE(lang);
    const auto table = Table(lang);
    const std::string name = table.at("game_name");
    // The title's two words spell the name.
    EXPECT_EQ(Folded(table.at("title_word_1") + table.at("title_word_2")), Folded(name));
    // The splash shows those two words.
    const auto [first, second] = screens::Loader::TitleWords(lang);
    EXPECT_EQ(first, table.at("title_word_1"));
    EXPECT_EQ(second, table.at("title_word_2"));
    // Every text that names the game names it so.
    for (const auto& [key, value] : en) {
      if (key == "game_name" || value.find(en.at("game_name")) == std::string::npos) continue;
      EXPECT_NE(table.at(key).find(name), std::string::npos) << key << ": " << table.at(key);
    }
    if (std::string(lang) != "en") {
      for (const auto& [key, value] : table) {
        EXPECT_EQ(value.find(en.at("game_name")), std::string::npos) << key << " keeps the English name: " << value;
      }
    }
  }
}

}  // namespace
