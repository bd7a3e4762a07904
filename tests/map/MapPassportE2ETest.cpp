// End-to-end games of the world map and the passport: the real glyphtrek
// binary plays headless under a script on a temporary data folder; the
// script's "map" and "passport" dumps and the stored stamp dates are checked.
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/HeadlessRun.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A missing or empty file gives an empty text, on which json::parse throws, so the test fails at
// the read rather than on a later comparison.
json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str());
}

// The path is relative to assets/LevelData of the source tree, so this reads the real lists even
// in a test whose game runs on a copied assets folder. A field that is not there comes out as
// null, and turning null into a vector throws.
std::vector<std::string> List(const fs::path& file, const std::string& field) {
  return ReadJson(fs::path(GT_SOURCE_DIR) / "assets/LevelData" / file)[field].get<std::vector<std::string>>();
}

std::vector<std::string> Pack() { return List("en/PuzzleWords.json", "PuzzleWords"); }

// The words of a level line (its first piece is the wheel's letters).
std::vector<std::string> WordsOf(const std::string& line) {
  // Commas and line ends both separate, and empty pieces are dropped, so a doubled or trailing
  // separator adds no empty word. "TEA,EAT,ATE\n" splits into TEA, EAT and ATE, of which EAT and
  // ATE are returned.
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : line) {
    if (c == ',' || c == '\n') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  // The last piece has no separator after it when the line does not end in one, so it is added
  // here.
  if (!piece.empty()) pieces.push_back(piece);
  // Skipping the first piece is only valid when there is one: for an empty line the offset is 0
  // and the result is an empty list.
  return {pieces.begin() + (pieces.empty() ? 0 : 1), pieces.end()};
}

// Without a separator find_first_of gives npos, and substr then returns the whole line.
std::string LettersOf(const std::string& line) { return line.substr(0, line.find_first_of(",\n")); }

// A copy of the assets whose English pack holds only its first `levels`
// levels (everything else linked to the real assets).
std::string AssetsWithPackOf(const fs::path& dir, const std::vector<std::string>& pack, std::size_t levels) {
  // Only the folders on the way to the changed file, LevelData and LevelData/en, are made as real
  // folders; their other entries are links. Were one of these two linked as a whole, writing the
  // pack below would land in the source tree.
  const fs::path source = fs::path(GT_SOURCE_DIR) / "assets";
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "LevelData" / "en");
  for (const auto& entry : fs::directory_iterator(source)) {
    if (entry.path().filename() != "LevelData") fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
  }
  for (const auto& entry : fs::directory_iterator(source / "LevelData")) {
    if (entry.path().filename() == "en") continue;
    if (entry.is_directory()) {
      fs::create_directory_symlink(entry.path(), assets / "LevelData" / entry.path().filename());
    } else {
      fs::create_symlink(entry.path(), assets / "LevelData" / entry.path().filename());
    }
  }
  for (const auto& entry : fs::directory_iterator(source / "LevelData" / "en")) {
    // The pack itself must not be linked, because opening it for writing further down would follow
    // the link and overwrite the real one.
    if (entry.path().filename() != "PuzzleWords.json") {
      fs::create_symlink(entry.path(), assets / "LevelData" / "en" / entry.path().filename());
    }
  }
  // `levels` may be at most the size of the pack, since the end of the range is not checked.
  // Passing exactly that size writes the whole pack, which is how a pack longer than the real one
  // gets installed.
  const std::vector<std::string> cut(pack.begin(), pack.begin() + static_cast<std::ptrdiff_t>(levels));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a game can be started on the folder.
  std::ofstream(assets / "LevelData" / "en" / "PuzzleWords.json") << json{{"PuzzleWords", cut}}.dump();
  return assets.string();
}

// Each test works in a folder of its own, in a fixed order: Seed writes the progress, Run plays a
// script on it, and the dumps or Store show the result. Several runs in one test share the data
// folder, so a later run goes on from what an earlier one left on disk.
class MapPassportE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep tests that run at the same time apart. Since ids come
    // round again, a folder left by an earlier process is removed first.
    dir_ = fs::temp_directory_path() / ("gt-e2e-map-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    pack_ = Pack();
  }
  void TearDown() override {
    // After a failure the folder stays, so that its data can be looked at. remove_all deletes
    // symbolic links without following them, so clearing a copied assets folder leaves the real
    // assets alone.
    if (!HasFailure()) fs::remove_all(dir_);
  }

  fs::path data() const { return dir_ / "data"; }

  // A player who has reached level `highest` + 1 and is playing it, and
  // has seen the one-time explanations already.
  void Seed(int highest) {
    // `highest` counts from zero: Seed(20) puts the player on level 21 and Seed(53) on level 54,
    // the last of the first city. Call it before Run, as the values are written to the file in the
    // data folder that the game is given.
    engine::PlayerPrefs::Open(data() / app::kPrefsFileName);
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, highest);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, highest);
    for (const char* seen : {"isFirstTimeBonusWord", "isFirstTimeExtraWord", "isFirstTimeDictionaryInformPnael",
                             "DontAskAgainRatePanel"}) {
      engine::PlayerPrefs::SetInt(seen, 1);
    }
    // The values are saved and the store closed in this process before the game is started on the
    // same folder.
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
  }

  // Meant for use after Run has returned. The snapshot is taken before the store is closed, and no
  // store stays open in the test between calls.
  std::map<std::string, engine::PlayerPrefs::Value> Store() {
    engine::PlayerPrefs::Open(data() / app::kPrefsFileName);
    auto snapshot = engine::PlayerPrefs::Snapshot();
    engine::PlayerPrefs::Close();
    return snapshot;
  }

  // With no assets given the environment gets no GLYPHTREK_ASSETS at all. The single quotes keep a
  // path with spaces in one piece.
  gt_testing::HeadlessRun Run(const std::string& script, const std::string& assets = "") {
    return gt_testing::RunHeadless(dir_, data(), script, assets.empty() ? "" : "GLYPHTREK_ASSETS='" + assets + "'");
  }

  // Traces every word of level `index` and waits for the finish panel.
  std::string PlayLevel(int index) const {
    // The words come from pack_, not from the game, so a test that plays another pack must replace
    // pack_ first when the level lies outside the original one; at() throws on such an index.
    // PlayLevel(19) plays level 20.
    std::string s;
    for (const auto& w : WordsOf(pack_.at(static_cast<std::size_t>(index)))) s += "trace " + w + "\nwait 1\n";
    return s + "wait 7\n";
  }

  fs::path dir_;
  std::vector<std::string> pack_;
};

constexpr const char* kStart = "wait 3\n";
// Names in this path count from 1 while the dumps count from 0: City1/Sections/Tile3 is Tile(dump,
// 0, 2).
const std::string kCities = "Canvas/Panels/MainMenuPanel/levelpanel/MainLevel/CityList/Viewport/CityContainer/";

// The reference points into the dump, so the run must outlive it. The indexes are not checked; a
// caller has to know that the list is long enough.
const json& Tile(const json& dump, int city, int tile) {
  return dump["map"]["cities"][static_cast<std::size_t>(city)]["tiles"][static_cast<std::size_t>(tile)];
}

TEST_F(MapPassportE2E, ACitySectionAndLevelChosenOnTheMapArePlayedAndTheBackKeyRetracesTheWay) {
  Seed(20);
  // Tracing just one word leaves level 21 unfinished, which is the state the later resume is
  // checked against.
  const std::string word = WordsOf(pack_[20])[0];
  std::string script = kStart;
  // Level 21 with one word found, then the map from the level screen.
  script += "tap PlayButtonInMainScreen\nwait 2\ntrace " + word + "\nwait 1\n";
  script += "tap TopBar/LevelButton\nwait 1\ndump\n";                        // 0: the city list
  script += "tap " + kCities + "City1/Sections/Tile3\nwait 1.5\ndump\n";    // 1: section 19-27
  script += "tap PuzzleButton3\nwait 2\ndump\n";                            // 2: the saved level 21 again
  script += "back\nwait 1.5\ndump\n";                                       // 3: back to the section
  script += "tap PuzzleButton2\nwait 2\ndump\n";                            // 4: level 20, replayed
  script += PlayLevel(19) + "dump\n";                                       // 5: its finish
  script += "tap nextButton\nwait 3\ntap TopBar/LevelButton\nwait 1\ntap " + kCities + "City1/Sections/Tile3\nwait 1.5\n";
  script += "back\nwait 0.5\ndump\nback\nwait 1\ndump\n";                   // 6, 7: cities, welcome
  script += "tap PassportButtonInWelcomeScreen\nwait 1\ndump\n";                 // 8: no city finished yet
  const auto run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // The checks below pick dumps by the numbers noted in the script, so a missing dump must stop
  // the test here before an index runs past the end.
  ASSERT_EQ(run.dumps.size(), 9u) << run.log;

  const json& cities = run.dumps[0];
  EXPECT_EQ(cities["ActiveScreen"], "MainLevelScreen");
  EXPECT_EQ(cities["map"]["view"], "cities");
  const json& list = cities["map"]["cities"];
  const auto names = List("en/CityNames.json", "CityNames");
  ASSERT_EQ(list.size(), 32u) << "30 cities with levels and two coming soon";
  for (std::size_t k = 0; k < 30; ++k) {
    EXPECT_EQ(list[k]["name"], names[k]);
    EXPECT_FALSE(list[k]["comingSoon"]) << k;
  }
  for (std::size_t k = 30; k < 32; ++k) {
    EXPECT_EQ(list[k]["name"], names[k]);
    EXPECT_TRUE(list[k]["comingSoon"]) << k;
    EXPECT_EQ(list[k].value("clickHandlers", 0), 0) << "a coming-soon city reacts to no click";
  }
  EXPECT_FLOAT_EQ(cities["map"]["scroll"].get<float>(), 1.0f) << "the first city is in view";
  EXPECT_TRUE(Tile(cities, 0, 0)["complete"]);
  EXPECT_TRUE(Tile(cities, 0, 1)["complete"]);
  // The section holds levels 19 to 27. With level 21 as the one being played, levels 19 and 20 are
  // done: 2 of 9 is 22.2 percent, shown as 22%.
  EXPECT_EQ(Tile(cities, 0, 2)["percent"], "22%");
  EXPECT_FALSE(Tile(cities, 0, 2)["locked"]);
  EXPECT_TRUE(Tile(cities, 0, 3)["locked"]);
  EXPECT_TRUE(Tile(cities, 1, 0)["locked"]);

  const json& section = run.dumps[1];
  EXPECT_EQ(section["ActiveScreen"], "SubLevelScreen");
  EXPECT_EQ(section["map"]["view"], "section");
  EXPECT_EQ(section["map"]["header"], List("en/SectionNames.json", "SectionNames")[2]);
  const json& buttons = section["map"]["section"]["buttons"];
  ASSERT_EQ(buttons.size(), 9u);
  const std::string colour = List("SectionColors.json", "SectionColors")[2];
  for (std::size_t b = 0; b < 9; ++b) {
    SCOPED_TRACE("button " + std::to_string(b + 1));
    // The third section starts at index 2 * 9 = 18, so its buttons carry the indexes 18 to 26.
    // Index 20, the third button, is the level being played: open and highlighted, with every
    // later one locked.
    const int index = 18 + static_cast<int>(b);
    EXPECT_EQ(buttons[b]["index"], index);
    EXPECT_EQ(buttons[b]["locked"], index > 20);
    EXPECT_EQ(buttons[b]["highlighted"], index == 20);
    if (index <= 20) {
      EXPECT_EQ(buttons[b]["letters"], LettersOf(pack_[static_cast<std::size_t>(index)]));
    } else {
      EXPECT_EQ(buttons[b]["lockColor"], colour);
    }
  }

  const json& resumed = run.dumps[2];
  EXPECT_EQ(resumed["ActiveScreen"], "Gameplayscreen");
  EXPECT_EQ(resumed["currentPuzzleIndex"], 20);
  EXPECT_FALSE(resumed["map"]["open"]);
  int found = 0;
  for (const auto& w : resumed["level"]["PuzzleWords"]) found += w["isFound"].get<bool>() ? 1 : 0;
  EXPECT_EQ(found, 1) << "the level saved in progress goes on where it was left";

  EXPECT_EQ(run.dumps[3]["ActiveScreen"], "SubLevelScreen") << "the back key returns to the section's list";
  EXPECT_EQ(run.dumps[3]["map"]["section"]["start"], 18);

  const json& replay = run.dumps[4];
  EXPECT_EQ(replay["currentPuzzleIndex"], 19);
  EXPECT_EQ(replay["level"]["LettersInPuzzle"], LettersOf(pack_[19]));
  for (const auto& w : replay["level"]["PuzzleWords"]) EXPECT_FALSE(w["isFound"]) << w["word"];
  EXPECT_EQ(run.dumps[5]["ActiveScreen"], "LevelFinishPanel");
  // Finishing level 20 again, index 19, neither lowers the progress nor pushes it past level 21.
  EXPECT_EQ(run.dumps[5]["highestPuzzleIndex"], 20);

  EXPECT_EQ(run.dumps[6]["ActiveScreen"], "MainLevelScreen") << "back from a section: the cities";
  EXPECT_EQ(run.dumps[7]["ActiveScreen"], "WelcomeScreen") << "back from the cities: the welcome screen";
  EXPECT_FALSE(run.dumps[7]["map"]["open"]);
  const auto store = Store();
  const auto saved = store.find(progress::kPuzzleIndexToSaveKey);
  // Either outcome will do: no saved index at all, or one that is not 20. The end check comes
  // first so that a missing key is not dereferenced.
  EXPECT_TRUE(saved == store.end() || saved->second != engine::PlayerPrefs::Value(20))
      << "opening another level discarded the saved one";

  const json& book = run.dumps[8]["passport"];
  EXPECT_EQ(run.dumps[8]["ActiveScreen"], "PassportPanel");
  EXPECT_TRUE(book["open"]);
  EXPECT_TRUE(book["stamps"].empty()) << "no finished city, no stamp";
  EXPECT_EQ(book["pageShown"], 0) << "the book opens on its cover";
  EXPECT_FALSE(book["preInteractable"]);
  std::stringstream analytics;
  analytics << std::ifstream(data() / "analytics.jsonl").rdbuf();
  // The quotes belong to the searched text, so an event whose name merely begins the same way does
  // not match.
  EXPECT_NE(analytics.str().find("\"ce_passport_click_main\""), std::string::npos) << "opened from the welcome screen";
}

TEST_F(MapPassportE2E, AFinishedCityIsStampedOnceAndKeepsItsDateWhenItsLastLevelIsReplayedLater) {
  Seed(53);
  std::string script = kStart;
  script += "clock 2024-03-05T10:00:00\n";
  // The city's last section is complete too: its gift, then the stamp.
  script += "tap PlayButtonInMainScreen\nwait 2\n" + PlayLevel(53) + "tap Coin/Collect\nwait 4.8\ndump\n";
  // The first dump, 4.8 seconds after Collect, has to fall while the passport is open but before
  // the stamp lands. This second one comes after it has closed again.
  script += "wait 5\ndump\n";                                                                          // 1
  // A month later: level 54 again from the map, and the passport leafed.
  script += "clock 2024-04-10T10:00:00\n";
  script += "tap TopBar/LevelButton\nwait 1\nscrollto " + kCities + "City1/Sections/Tile6\n";
  script += "tap " + kCities + "City1/Sections/Tile6\nwait 1.5\n";
  // The replay is left through nextButton, not through the gift's Collect as the first finish was.
  // The long wait leaves time for a second stamping to show up in the stored date if one took
  // place.
  script += "tap PuzzleButton9\nwait 2\n" + PlayLevel(53) + "tap nextButton\nwait 8\n";
  script += "tap TopBar/LevelButton\nwait 1\ntap PassportButtonInLevelPanel\nwait 1\ndump\n";  // 2
  const auto run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 3u) << run.log;

  const json& stamping = run.dumps[0]["passport"];
  EXPECT_TRUE(stamping["open"]) << "the passport slides in at the city's end";
  EXPECT_EQ(stamping["pageShown"], 1) << "London is on the first page";
  EXPECT_TRUE(run.dumps[0]["screenFlow"]["backButtonDisabled"]);
  EXPECT_FALSE(stamping["stamps"].contains("london")) << "not stamped before the stamp lands";

  const json& stamped = run.dumps[1];
  EXPECT_FALSE(stamped["passport"]["open"]);
  EXPECT_FALSE(stamped["screenFlow"]["backButtonDisabled"]);
  EXPECT_EQ(stamped["passport"]["stored"]["london"], "5-Mar-2024");
  EXPECT_EQ(stamped["passport"]["stored"].size(), 1u);

  const json& later = run.dumps[2]["passport"];
  EXPECT_TRUE(later["open"]);
  EXPECT_EQ(later["stored"]["london"], "5-Mar-2024") << "the replay kept the first stamp's date";
  EXPECT_EQ(later["stamps"]["london"]["date"], "5-Mar-2024");
  EXPECT_EQ(later["stamps"]["london"]["page"], "page1");
  EXPECT_EQ(later["stamps"].size(), 1u);
  EXPECT_FALSE(later["preInteractable"]) << "no page before the cover";
  EXPECT_TRUE(later["nextInteractable"]);
  // The date is also read straight from the preferences file, so the check does not rest only on
  // what the game reports about itself.
  EXPECT_EQ(Store().at("Stamped-london"), engine::PlayerPrefs::Value(std::string("5-Mar-2024")));
}

TEST_F(MapPassportE2E, AStampSurvivesAKillRightAfterItLands) {
  Seed(53);
  std::string script = kStart;
  script += "clock 2024-03-05T10:00:00\n";
  // The timing is tight: 4.8 seconds after Collect the stamp must not be there yet, as the other
  // tests check, and at 5.4 it must already be on disk. A change to the length of the animation
  // means changing both waits.
  script += "tap PlayButtonInMainScreen\nwait 2\n" + PlayLevel(53) + "tap Coin/Collect\nwait 5.4\nkill\n";
  const auto killed = Run(script);
  EXPECT_NE(killed.exitCode, 0) << "the game was killed";
  // Nothing is seeded again, so whatever this second run shows was written before the kill.
  const auto run = Run(std::string(kStart) + "tap PassportButtonInWelcomeScreen\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u) << run.log;
  EXPECT_EQ(run.dumps[0]["highestPuzzleIndex"], 54);
  EXPECT_EQ(run.dumps[0]["passport"]["stored"]["london"], "5-Mar-2024");
  EXPECT_EQ(run.dumps[0]["passport"]["stamps"]["london"]["date"], "5-Mar-2024");
}

TEST_F(MapPassportE2E, TheSixthCityIsStampedOnTheSecondPageAndTheBookLeafsToItsLastPage) {
  // A city has 54 levels, so index 5 * 54 + 53 = 323 is the last level of the sixth city. With
  // five cities to a page, its stamp belongs on page 2.
  Seed(5 * 54 + 53);
  std::string script = kStart;
  script += "clock 2024-03-05T10:00:00\n";
  script += "tap PlayButtonInMainScreen\nwait 2\n" + PlayLevel(5 * 54 + 53) + "tap Coin/Collect\nwait 4.8\ndump\n";
  script += "wait 5\ndump\nback\nwait 1\n";  // to the welcome screen
  script += "tap PassportButtonInWelcomeScreen\nwait 1\n";
  for (int k = 0; k < 7; ++k) script += "tap PassportPanel/NextButton\nwait 0.7\n";  // cover and six pages
  script += "dump\nback\nwait 1\ndump\n";
  const auto run = Run(script);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 4u) << run.log;

  const json& stamping = run.dumps[0]["passport"];
  EXPECT_TRUE(stamping["open"]);
  EXPECT_EQ(stamping["pageShown"], 2) << "cover and page 1 turned: New York's page 2 is open";
  // Seed stores no stamp dates, so these five follow from the progress alone. That is also why
  // London's date is expected to be empty further down.
  EXPECT_EQ(stamping["stamps"].size(), 5u) << "the five cities before it show their stamps";
  EXPECT_FALSE(stamping["stamps"].contains("newyork"));

  const json& stamped = run.dumps[1]["passport"];
  // New York's stamp writes its date differently from London's, and the run of spaces is part of
  // the stored text, so it must match exactly.
  EXPECT_EQ(stamped["stored"]["newyork"], "5 Mar         2024");

  const json& leafed = run.dumps[2];
  EXPECT_EQ(leafed["ActiveScreen"], "PassportPanel");
  EXPECT_EQ(leafed["passport"]["pages"], 7) << "the cover and six pages of five cities";
  EXPECT_EQ(leafed["passport"]["pageShown"], 7) << "every page turned: the end of the book";
  EXPECT_FALSE(leafed["passport"]["nextInteractable"]) << "no page after the last";
  EXPECT_TRUE(leafed["passport"]["preInteractable"]);
  EXPECT_EQ(leafed["passport"]["stamps"]["newyork"]["date"], "5 Mar         2024");
  EXPECT_EQ(leafed["passport"]["stamps"]["newyork"]["page"], "page2");
  EXPECT_EQ(leafed["passport"]["stamps"]["london"]["date"], "") << "a city stamped before any date was kept";
  EXPECT_EQ(run.dumps[3]["ActiveScreen"], "WelcomeScreen") << "the back key closes the passport";
  EXPECT_FALSE(run.dumps[3]["passport"]["open"]);
}

TEST_F(MapPassportE2E, TheEndOfATwoCityPackShowsTheEndPanelThenPlayStartsAtLevelOne) {
  // 108 levels are two cities of 54, which makes index 107 the last level of the pack.
  const std::string assets = AssetsWithPackOf(dir_, pack_, 108);
  Seed(107);
  std::string script = kStart;
  script += "clock 2024-03-05T10:00:00\n";
  script += "tap PlayButtonInMainScreen\nwait 2\n" + PlayLevel(107) + "tap Coin/Collect\nwait 23.5\ndump\n";  // 0
  script += "tap OKButton\nwait 1.5\ndump\n";                                                            // 1
  script += "tap PlayButtonInMainScreen\nwait 2\ndump\n";                                                // 2
  // Next day: the last level replayed from the map runs the end again but
  // keeps Paris's first date.
  script += "clock 2024-03-06T10:00:00\n";
  script += "tap TopBar/LevelButton\nwait 1\ndump\n";  // 3
  script += "tap " + kCities + "City2/Sections/Tile6\nwait 1.5\ndump\n";  // 4
  script += "tap PuzzleButton9\nwait 2\n" + PlayLevel(107) + "tap nextButton\nwait 22\ndump\n";  // 5
  const auto run = Run(script, assets);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 6u) << run.log;

  const json& end = run.dumps[0];
  const json& panel = end["passport"]["gameOver"];
  const auto names = List("en/CityNames.json", "CityNames");
  EXPECT_TRUE(panel["open"]);
  EXPECT_EQ(end["passport"]["stored"]["paris"], "05-03-2024");
  EXPECT_EQ(panel["city1"]["name"], names[2]);
  EXPECT_EQ(panel["city2"]["name"], names[3]);
  EXPECT_EQ(panel["city1"]["picture"], "Sprites/stamp_rome");
  EXPECT_FLOAT_EQ(panel["city1"]["scale"].get<float>(), 1.0f) << "stamped";
  EXPECT_FLOAT_EQ(panel["comingSoonScale"].get<float>(), 1.0f);
  EXPECT_GE(panel["okScale"].get<float>(), 1.0f);
  EXPECT_EQ(panel["date"], "3/5/2024");
  EXPECT_FALSE(panel["finish"].get<std::string>().empty());
  EXPECT_EQ(panel["finish"].get<std::string>().find("<color"), std::string::npos) << "typed to its end";
  EXPECT_FALSE(panel["cong"].get<std::string>().empty());
  EXPECT_EQ(end["currentPuzzleIndex"], 0);
  // The highest index now equals the size of the pack, one past the last level. No button has
  // index 108, which is why the section dumped later shows every level open and none highlighted.
  EXPECT_EQ(end["highestPuzzleIndex"], 108);

  EXPECT_EQ(run.dumps[1]["ActiveScreen"], "WelcomeScreen");
  EXPECT_FALSE(run.dumps[1]["passport"]["gameOver"]["open"]);
  EXPECT_FALSE(run.dumps[1]["screenFlow"]["backButtonDisabled"]);
  const json& again = run.dumps[2];
  EXPECT_EQ(again["currentPuzzleIndex"], 0);
  EXPECT_EQ(again["level"]["LettersInPuzzle"], LettersOf(pack_[0]));
  EXPECT_EQ(again["highestPuzzleIndex"], 108);

  const json& list = run.dumps[3]["map"]["cities"];
  ASSERT_EQ(list.size(), 4u) << "two cities and two coming soon; the rest hidden";
  EXPECT_FALSE(list[1]["comingSoon"]);
  EXPECT_TRUE(list[2]["comingSoon"]);
  EXPECT_TRUE(list[3]["comingSoon"]);
  // Tile 5 of the second city covers the indexes 54 + 45 = 99 to 107, all below the highest index
  // of 108.
  EXPECT_TRUE(Tile(run.dumps[3], 1, 5)["complete"]) << "the last section of the pack is complete";

  const json& last = run.dumps[4]["map"]["section"]["buttons"];
  ASSERT_EQ(last.size(), 9u);
  for (const auto& b : last) {
    EXPECT_FALSE(b["locked"]) << b["index"];
    EXPECT_FALSE(b["highlighted"]) << "nothing is left to play: " << b["index"];
  }

  const json& replayed = run.dumps[5];
  EXPECT_TRUE(replayed["passport"]["gameOver"]["open"]);
  EXPECT_EQ(replayed["passport"]["stored"]["paris"], "05-03-2024") << "the first date holds";
  // The panel shows the day of this run, month first, while the stamp keeps the day of the first
  // finish, written day first.
  EXPECT_EQ(replayed["passport"]["gameOver"]["date"], "3/6/2024");
  EXPECT_EQ(replayed["highestPuzzleIndex"], 108);
}

TEST_F(MapPassportE2E, APackOfThirtyOneCitiesShowsOnlyTheNextCityThereIsOnTheEndPanel) {
  // The full pack and one city more (its levels borrowed from the first
  // city): the list of names holds one coming-soon city, not two.
  std::vector<std::string> longer = pack_;
  // The levels are copied from pack_ and not from `longer` itself, because growing a vector can
  // invalidate iterators into it.
  longer.insert(longer.end(), pack_.begin(), pack_.begin() + 54);
  const int last = static_cast<int>(longer.size()) - 1;
  const std::string assets = AssetsWithPackOf(dir_, longer, longer.size());
  // PlayLevel looks its words up in pack_, and index `last` exists only in the longer pack.
  pack_ = longer;
  Seed(last);
  std::string script = kStart;
  script += "tap PlayButtonInMainScreen\nwait 2\n" + PlayLevel(last) + "tap Coin/Collect\nwait 23.5\ndump\n";
  script += "tap OKButton\nwait 1.5\ntap PlayButtonInMainScreen\nwait 2\ntap TopBar/LevelButton\nwait 1\ndump\n";
  const auto run = Run(script, assets);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u) << run.log;
  const auto names = List("en/CityNames.json", "CityNames");
  const json& panel = run.dumps[0]["passport"]["gameOver"];
  EXPECT_TRUE(panel["open"]);
  // Asserted before the name is read, since a place on the panel can be null, as the second one is
  // here.
  ASSERT_TRUE(panel["city1"].is_object());
  EXPECT_EQ(panel["city1"]["name"], names[31]);
  EXPECT_TRUE(panel["city2"].is_null()) << "no 33rd city: its place stays empty";
  EXPECT_NE(run.log.find("no city 33 to show on the end panel"), std::string::npos);

  const json& list = run.dumps[1]["map"]["cities"];
  // 31 cities with levels and the one coming-soon city that still has a name make 32 entries, as
  // many as with the normal pack, where the split is 30 and two.
  ASSERT_EQ(list.size(), 32u);
  EXPECT_FALSE(list[30]["comingSoon"]) << "the 31st city has levels";
  EXPECT_TRUE(list[31]["comingSoon"]);
  EXPECT_NE(run.log.find("coming-soon city 33"), std::string::npos) << "the missing second coming-soon entry is reported";
}

}  // namespace
