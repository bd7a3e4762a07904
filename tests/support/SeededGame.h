// What the seeded games share on top of GameRun.h: a player seeded at a
// level, the level as the game opens it, an extra word for a level, and
// whether the screen the game says is in front is the one showing.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"
#include "support/GameRun.h"

namespace games {

namespace fs = std::filesystem;

// The way in from the welcome screen, and the explanations that greet a
// player past the third level, closed the way the player closes them.
constexpr const char* kStart = "wait 3\ntap PlayButtonInMainScreen\nwait 2\n";
constexpr const char* kCloseBonusExplanation = "tap BonusWordInformPanel/BG/CloseButton\nwait 0.5\n";
constexpr const char* kCloseDictionaryExplanation = "tap CloseDictionaryTutorialButton\nwait 0.5\n";
constexpr const char* kCloseWordBagExplanation = "tap ExtraWordInformPanel/BG/CloseButton\nwait 0.5\n";

// A folder whose player has reached level `index` + 1 with 200 coins.
inline fs::path Seeded(const std::string& name, int index) {
  const fs::path dir = FreshDir("seeded-" + name);
  if (index > 0) {
    engine::PlayerPrefs::Open(dir / "data" / app::kPrefsFileName);
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, index);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, index);
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
  }
  return dir;
}

// The level at `index` as the game opens it (read from a run of its own, in
// a folder of the running test's own, since tests run side by side).
inline json LevelOf(int index) {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const GameRun run = games::RunGame(Seeded("level-" + std::to_string(index) + "-" + test, index),
                                  std::string(index > 0 ? kStart : "wait 3\n") + "dump\n");
  return run.exitCode == 0 && run.dumps.size() == 1 ? run.dumps[0]["level"] : json();
}

// A dictionary word spelled from the level's wheel, of a length the level's
// words have, that is not one of them: an extra word.
inline std::string ExtraWordOf(const json& level, const std::string& language = "en") {
  const std::string letters = level["LettersInPuzzle"];
  std::set<std::string> words;
  std::set<std::size_t> lengths;
  for (const auto& w : level["PuzzleWords"]) {
    words.insert(w["word"].get<std::string>());
    lengths.insert(w["word"].get<std::string>().size());
  }
  const json dictionary = games::ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData" / language / "Dictionary.json");
  for (const auto& item : dictionary["items"]) {
    const std::string key = item["key"];
    if (!lengths.count(key.size()) || words.count(key)) continue;
    std::multiset<char> wheel(letters.begin(), letters.end());
    bool fits = true;
    for (char c : key) {
      auto it = wheel.find(c);
      if (it == wheel.end()) {
        fits = false;
        break;
      }
      wheel.erase(it);
    }
    if (fits) return key;
  }
  return {};
}

// "" when the screen `ActiveScreen` names is the one in front in the dump's
// visible list, else what is wrong.
inline std::string ScreenMismatch(const json& dump) {
  const std::string screen = dump["ActiveScreen"].is_string() ? dump["ActiveScreen"].get<std::string>() : "";
  auto shows = [&](const char* name) { return games::Visible(dump, name); };
  // What shows when each screen is in front, and what must not cover it.
  static const std::map<std::string, std::pair<std::string, std::set<std::string>>> kScreens = {
      {"Gameplayscreen", {"GameplayScreen", {"WellcomeScreen", "YesButton", "DictionaryPanel", "FinishLevelPanel",
                                             "DictionaryTutorialPanel", "ClosePickUpHintButton"}}},
      {"WelcomeScreen",
       {"WellcomeScreen",
        {"YesButton", "GameplayScreen", "BonusWordInformPanel", "ExtraWordInformPanel", "SecondLevelInfoPanel"}}},
      {"ExitConfirmPopUp", {"YesButton", {}}},
      {"DictionaryPanelMain", {"DictionaryPanel", {}}},
      {"DictionaryPanelSub", {"DictionaryPanel", {}}},
      {"DictionaryTutorialPanel", {"DictionaryTutorialPanel", {}}},
      {"PickUpHintScreen", {"ClosePickUpHintButton", {}}},
      {"LevelFinishPanel", {"GameplayScreen", {"WellcomeScreen", "ClosePickUpHintButton", "SecondLevelInfoPanel"}}},
  };
  const auto it = kScreens.find(screen);
  if (it == kScreens.end()) return "no check for ActiveScreen \"" + screen + "\"";
  if (!shows(it->second.first.c_str())) return screen + " is in front but " + it->second.first + " is not showing";
  for (const auto& cover : it->second.second) {
    if (shows(cover.c_str())) return screen + " is in front but " + cover + " shows";
  }
  return {};
}

}  // namespace games
