// The look of the screens as a player sees them, in all three languages:
// texts fit their boxes and the parts of a control do not run into each
// other, played headless with the game's own fonts (the dump's "look").
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <array>
#include <filesystem>
#include <sstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "progress/StaticGameDataController.h"
#include "support/HeadlessRun.h"
#include "support/TempFolders.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kLocales[][2] = {{"en", "en_US.UTF-8"}, {"es", "es_ES.UTF-8"}, {"pt", "pt_BR.UTF-8"}};

fs::path FreshDir(const std::string& name) {
  return gt_testing::FreshTempFolder("look", name);
}

void StoreProgress(const fs::path& dataDir, const std::map<std::string, int>& values) {
  engine::Log::SetEcho(false);
  engine::PlayerPrefs::Open(dataDir / "prefs.json");
  for (const auto& [key, value] : values) progress::StoreProgressValue(key.c_str(), value);
  engine::PlayerPrefs::Close();
  engine::Log::SetEcho(true);
}

gt_testing::HeadlessRun Play(const fs::path& dir, const std::string& locale, const std::string& script,
                             const std::string& extraArgs = "") {
  return gt_testing::RunHeadless(dir, dir / "data", script,
                                 "env -u LC_ALL -u LC_MESSAGES LANG=" + locale, 7, extraArgs);
}

using Box = std::array<float, 4>;  // left, bottom, right, top

Box BoxOf(const json& look, const std::string& path) {
  const json& b = look["boxes"].at(path);
  return {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
}
bool Overlap(const Box& a, const Box& b) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; }
// How far `inner` stays inside `outer` on its closest side (negative: out).
float Margin(const Box& inner, const Box& outer) {
  return std::min({inner[0] - outer[0], inner[1] - outer[1], outer[2] - inner[2], outer[3] - inner[3]});
}
std::string Show(const Box& b) {
  std::ostringstream s;
  s << "[" << b[0] << ", " << b[1] << ", " << b[2] << ", " << b[3] << "]";
  return s.str();
}

// The welcome screen and the level screen with the largest balance the game
// can hold: the number fits its pill at a readable size in each language's
// grouping, clear of the coin and the "+", and the top bar's pills, the
// score and the boosters' cost badges keep apart.
TEST(ScreenLook, TheLargestBalanceFitsTheCoinPillsAndTheTopBarKeepsApart) {
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const fs::path dir = FreshDir(std::string("pills-") + lang);
    StoreProgress(dir / "data", {{progress::kCreditKey, 2147483647}, {progress::kHighestPuzzleIndexKey, 9},
                                 {progress::kCurrentPuzzleIndexKey, 9}});
    const auto run = Play(dir, locale, "frames 200\ndump\ntap PlayButtonInMainScreen\nwait 3\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u);
    const json& welcome = run.dumps[0]["look"];
    const json& level = run.dumps[1]["look"];
    ASSERT_EQ(run.dumps[0]["ActiveScreen"], "WelcomeScreen");
    EXPECT_EQ(welcome["overflow"], json::array());
    EXPECT_EQ(level["overflow"], json::array());

    struct Pill {
      const json& look;
      std::string button, coin, text, plus;
    } pills[] = {
        {welcome, "Canvas/Panels/WellcomeScreenUI/ShopButtonInWelcomeScreen", "Coin", "CoinText", ""},
        {level, "Canvas/GameplayScreen/TopBar/ShopButton", "coinposofshop", "CoinText", "Plus"},
    };
    for (const Pill& pill : pills) {
      SCOPED_TRACE(pill.button);
      const Box button = BoxOf(pill.look, pill.button);
      const Box ink = BoxOf(pill.look, pill.button + "/" + pill.text + "#ink");
      const Box coin = BoxOf(pill.look, pill.button + "/" + pill.coin);
      EXPECT_GE(pill.look["sizes"][pill.button + "/" + pill.text].get<float>(), 16.0f)
          << "the balance is shrunk out of reading";
      EXPECT_GE(Margin(ink, button), 2.0f) << Show(ink) << " runs out of " << Show(button);
      EXPECT_FALSE(Overlap(ink, coin)) << Show(ink) << " runs over the coin " << Show(coin);
      if (!pill.plus.empty()) {
        const Box plus = BoxOf(pill.look, pill.button + "/" + pill.plus);
        EXPECT_FALSE(Overlap(ink, plus)) << Show(ink) << " runs under the + " << Show(plus);
        EXPECT_GE(Margin(plus, button), 4.0f) << "the + touches the pill's edge";
      }
    }

    const std::string top = "Canvas/GameplayScreen/TopBar/";
    const Box title = BoxOf(level, top + "LevelButton");
    const Box shop = BoxOf(level, top + "ShopButton");
    EXPECT_GE(shop[0] - title[2], 6.0f) << "the title and coin pills touch";
    EXPECT_GE(level["sizes"][top + "LevelButton/ScoreText"].get<float>(), 20.0f) << "the score is tiny";

    // Each booster's cost badge stays off the other boosters.
    const std::string hints = "Canvas/GameplayScreen/ControlsPanel/HintButtons/";
    const char* const boosters[] = {"RandomHintButton", "PickUpHintButton", "MultiHintButton"};
    for (const char* with : boosters) {
      const std::string badge = hints + with + "/CostText";
      if (!level["boxes"].contains(badge)) continue;
      for (const char* other : boosters) {
        if (std::string(other) == with || !level["boxes"].contains(hints + other)) continue;
        EXPECT_FALSE(Overlap(BoxOf(level, badge), BoxOf(level, hints + other))) << badge << " covers " << other;
      }
    }
  }
}

// The splash's two title words stay whole on screen after their slide, in
// the languages whose title is longer than the English one, and the loading
// bar moves through the load instead of jumping from empty to the game.
TEST(ScreenLook, TheSplashTitleStaysOnScreenAndTheBarFillsAsTheSceneLoads) {
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const fs::path dir = FreshDir(std::string("splash-") + lang);
    std::string script = "frames 80\n";
    for (int i = 0; i < 40; ++i) script += "frames 1\ndump\n";
    const auto run = Play(dir, locale, script);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_FALSE(run.dumps.empty());
    const json& splash = run.dumps[0]["look"];
    EXPECT_EQ(splash["overflow"], json::array());
    for (const char* word : {"Canvas/Splash/GameName1", "Canvas/Splash/GameName2"}) {
      const Box ink = BoxOf(splash, std::string(word) + "#ink");
      EXPECT_GE(Margin(ink, {0, 0, 540, 960}), 4.0f) << word << " is cut at the screen's edge: " << Show(ink);
    }
    // Some frame of the load shows the bar part filled.
    const std::string fill = "Canvas/Splash/LoadingBar/Fill Area/Fill";
    const Box bar = BoxOf(splash, "Canvas/Splash/LoadingBar");
    bool partly = false;
    for (const json& d : run.dumps) {
      if (!d["look"]["boxes"].contains(fill)) continue;
      const Box f = BoxOf(d["look"], fill);
      const float share = (f[2] - f[0]) / (bar[2] - bar[0]);
      if (share > 0.05f && share < 0.9f) partly = true;
    }
    EXPECT_TRUE(partly) << "the bar never showed the load under way";
    EXPECT_EQ(run.dumps.back()["ActiveScreen"], "Gameplayscreen") << "the game did not come up after the load";
  }
}

// The brightness of the canvas point (x, y up from the bottom) in a shot.
float Brightness(const fs::path& png, float x, float y) {
  SDL_Surface* shot = IMG_Load(png.string().c_str());
  if (!shot) return -1;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(shot);
  const int px = static_cast<int>(x), py = rgba->h - 1 - static_cast<int>(y);
  Uint32 v = 0;
  std::memcpy(&v, static_cast<Uint8*>(rgba->pixels) + py * rgba->pitch + px * 4, 4);
  SDL_Color c;
  SDL_GetRGBA(v, rgba->format, &c.r, &c.g, &c.b, &c.a);
  SDL_FreeSurface(rgba);
  return (c.r + c.g + c.b) / 3.0f;
}

// During the first level's lesson the whole screen but the wheel and the
// lesson's text is dimmed: the boosters' pictures and the shop's coin too,
// not only the plates behind them.
TEST(ScreenLook, TheLessonDimsTheBoostersAndTheCoinWithTheRest) {
  const fs::path lesson = FreshDir("lesson");
  const auto during = Play(lesson, "en_US.UTF-8", "frames 200\ndump\nshot " + (lesson / "lesson.png").string() + "\n");
  ASSERT_EQ(during.exitCode, 0) << during.log;
  const fs::path later = FreshDir("no-lesson");
  const auto after = Play(later, "en_US.UTF-8",
                          "frames 200\ntap PlayButtonInMainScreen\nwait 3\ndump\nshot " + (later / "level.png").string() + "\n",
                          "--start-level 3");
  ASSERT_EQ(after.exitCode, 0) << after.log;
  ASSERT_EQ(during.dumps.size(), 1u);
  ASSERT_EQ(after.dumps.size(), 1u);
  ASSERT_EQ(after.dumps[0]["ActiveScreen"], "Gameplayscreen");
  for (const char* picture : {"Canvas/GameplayScreen/ControlsPanel/HintButtons/RandomHintButton/Icon",
                              "Canvas/GameplayScreen/TopBar/ShopButton/coinposofshop"}) {
    SCOPED_TRACE(picture);
    // The same point of the picture in both shots (the boosters stand
    // higher on the first level).
    auto at = [&](const json& dump, const fs::path& shot) {
      const Box box = BoxOf(dump["look"], picture);
      return Brightness(shot, (box[0] + box[2]) / 2, box[1] + (box[3] - box[1]) * 0.35f);
    };
    const float dimmed = at(during.dumps[0], lesson / "lesson.png");
    const float normal = at(after.dumps[0], later / "level.png");
    ASSERT_GT(normal, 60) << "the picture is not bright on the level screen";
    EXPECT_LT(dimmed, normal * 0.6f) << "the picture stays bright during the lesson";
  }
}

// The dictionary card is as tall as what it shows: a list of the level's
// words or a short meaning is a small card, not a large empty page.
TEST(ScreenLook, TheDictionaryCardFitsWhatItShows) {
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const fs::path dir = FreshDir(std::string("dictionary-") + lang);
    const std::string pack = std::string(GT_SOURCE_DIR) + "/assets/LevelData/" + lang + "/PuzzleWords.json";
    std::ifstream in(pack);
    const json levels = json::parse(in)["PuzzleWords"];
    // The fourth level's shortest word.
    std::string line = levels.at(3).get<std::string>(), word;
    std::stringstream pieces(line.substr(line.find(',') + 1));
    for (std::string w; std::getline(pieces, w, ',');) {
      if (word.empty() || w.size() < word.size()) word = w;
    }
    const std::string list = "Canvas/Panels/DictionaryPanel/BG/ListView/Viewport/Content/";
    const auto run = Play(dir, locale,
                          "frames 200\ntap PlayButtonInMainScreen\nwait 3\ntap CloseDictionaryTutorialButton\nwait 1\n"
                          "trace " + word + "\nwait 2\ntap DictionaryButton\nwait 1.5\ndump\n"
                          "tap " + list + word + "\nwait 1\ndump\n",
                          "--start-level 4");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u);
    const std::string card = "Canvas/Panels/DictionaryPanel/BG";
    // The list: one row, the word found.
    const json& listed = run.dumps[0]["look"];
    const Box listCard = BoxOf(listed, card);
    const Box row = BoxOf(listed, list + word);
    EXPECT_LT(row[1] - listCard[1], 0.5f * (listCard[3] - listCard[1]))
        << "the card is mostly empty under its one word: row " << Show(row) << ", card " << Show(listCard);
    // The meaning.
    const json& meaning = run.dumps[1]["look"];
    const Box meaningCard = BoxOf(meaning, card);
    const Box text = BoxOf(meaning, card + "/DefinitionView/Viewport/Content/DefinitionText#ink");
    EXPECT_LT(text[1] - meaningCard[1], 0.5f * (meaningCard[3] - meaningCard[1]))
        << "the card is mostly empty under its meaning: text " << Show(text) << ", card " << Show(meaningCard);
    EXPECT_GE(Margin(text, meaningCard), 10.0f) << "the meaning runs out of its card";
    EXPECT_EQ(meaning["overflow"], json::array());
  }
}

// Every button the welcome screen shows does something when tapped: the
// buttons of features that are not in the game yet are not shown.
TEST(ScreenLook, EveryButtonOnTheWelcomeScreenAnswersATap) {
  const fs::path dir = FreshDir("welcome-buttons");
  StoreProgress(dir / "data", {{progress::kHighestPuzzleIndexKey, 5}, {progress::kCurrentPuzzleIndexKey, 5}});
  const auto first = Play(dir, "en_US.UTF-8", "frames 200\ndump\n");
  ASSERT_EQ(first.exitCode, 0) << first.log;
  ASSERT_EQ(first.dumps.at(0)["ActiveScreen"], "WelcomeScreen");
  const std::string ui = "Canvas/Panels/WellcomeScreenUI/";
  std::vector<std::string> buttons;
  for (const auto& [path, box] : first.dumps[0]["look"]["boxes"].items()) {
    const std::string rest = path.substr(0, ui.size()) == ui ? path.substr(ui.size()) : "";
    if (rest.empty() || rest.find('/') != std::string::npos || rest.find('#') != std::string::npos) continue;
    // Share hands its text to the clipboard, which a headless run has not:
    // nothing shows there, by design of the run, not of the button.
    if (rest == "FaceBookInviteButtonInWelcomeScreen") continue;
    for (const auto& shown : first.dumps[0]["visible"]) {
      if (shown == rest) buttons.push_back(path);  // a button or panel, not a picture
    }
  }
  ASSERT_FALSE(buttons.empty());
  for (const std::string& button : buttons) {
    SCOPED_TRACE(button);
    const fs::path run = FreshDir("welcome-tap");
    StoreProgress(run / "data", {{progress::kHighestPuzzleIndexKey, 5}, {progress::kCurrentPuzzleIndexKey, 5}});
    const auto tapped = Play(run, "en_US.UTF-8", "frames 200\ndump\ntap " + button + "\nwait 1\ndump\n");
    ASSERT_EQ(tapped.exitCode, 0) << tapped.log;
    ASSERT_EQ(tapped.dumps.size(), 2u);
    const json& before = tapped.dumps[0];
    const json& after = tapped.dumps[1];
    EXPECT_TRUE(before["ActiveScreen"] != after["ActiveScreen"] || before["visible"] != after["visible"])
        << "a tap changes nothing on screen";
  }
}

// The praise after a word ("Well done!") shows in the middle of the wheel,
// over neither the board's cells nor the wheel's letters, also while the
// wheel leaves at the level's end.
TEST(ScreenLook, ThePraiseStaysOffTheBoardAndTheWheelsLetters) {
  const fs::path dir = FreshDir("praise");
  const std::string pack = std::string(GT_SOURCE_DIR) + "/assets/LevelData/en/PuzzleWords.json";
  std::ifstream in(pack);
  const std::string line = json::parse(in)["PuzzleWords"].at(2).get<std::string>();
  std::string script = "frames 200\ntap PlayButtonInMainScreen\nwait 3\n";
  std::stringstream pieces(line.substr(line.find(',') + 1));
  // The last word found finishes the level, which always brings the praise.
  for (std::string w; std::getline(pieces, w, ',');) script += "trace " + w + "\nwait 0.2\n";
  for (int i = 0; i < 6; ++i) script += "wait 0.1\ndump\n";
  const auto run = Play(dir, "en_US.UTF-8", script, "--start-level 3");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const std::string praise = "Canvas/GameplayScreen/LevelEffects/CelebrationArea/CelebrationPanel/CelebrationText#ink";
  bool seen = false;
  for (const json& d : run.dumps) {
    const json& look = d["look"];
    if (!look["boxes"].contains(praise)) continue;
    seen = true;
    const Box text = BoxOf(look, praise);
    for (const auto& [path, box] : look["boxes"].items()) {
      const bool cell = path.rfind("Canvas/GameplayScreen/BoardArea/Board/", 0) == 0;
      const bool letter = path.rfind("Canvas/GameplayScreen/ControlsPanel/LetterContainer/", 0) == 0;
      if (!(cell || letter) || path.find('#') != std::string::npos) continue;
      EXPECT_FALSE(Overlap(text, BoxOf(look, path))) << "the praise " << Show(text) << " covers " << path;
    }
  }
  EXPECT_TRUE(seen) << "no praise after the level's last word";
}

// The dictionary explanation's hand points at the dictionary button, which
// shows for it before any word of the level is found and goes again when
// the explanation closes (it comes back with the first word found).
TEST(ScreenLook, TheDictionaryExplanationPointsAtAButtonOnScreen) {
  const fs::path dir = FreshDir("dictionary-pointer");
  const auto run = Play(dir, "en_US.UTF-8",
                        "frames 200\ntap PlayButtonInMainScreen\nwait 3\ndump\n"
                        "tap CloseDictionaryTutorialButton\nwait 1\ndump\n",
                        "--start-level 4");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  ASSERT_EQ(run.dumps[0]["dictionaryTutorialOpen"], true);
  const std::string button = "Canvas/GameplayScreen/ControlsPanel/DictionaryButton";
  EXPECT_TRUE(run.dumps[0]["look"]["boxes"].contains(button)) << "the hand points at nothing";
  EXPECT_FALSE(run.dumps[1]["look"]["boxes"].contains(button)) << "no word is found yet";
}

// A script that opens level `index` (reached with --start-level index + 1,
// past the fourth level: its dictionary explanation comes first) from the
// welcome screen and traces its words, a second apart.
std::string PlayToTheEnd(const std::string& lang, int index) {
  std::ifstream in(fs::path(GT_SOURCE_DIR) / "assets/LevelData" / lang / "PuzzleWords.json");
  const std::string line = json::parse(in)["PuzzleWords"].at(index);
  std::string script = "tap PlayButtonInMainScreen\nwait 3\ntap CloseDictionaryTutorialButton\nwait 1\n";
  std::stringstream words(line.substr(line.find(',') + 1));
  for (std::string w; std::getline(words, w, ',');) script += "trace " + w + "\nwait 1\n";
  return script;
}

// The part of `box` inside `clip` (empty when none: left >= right).
Box Clipped(const Box& box, const Box& clip) {
  return {std::max(box[0], clip[0]), std::max(box[1], clip[1]), std::min(box[2], clip[2]), std::min(box[3], clip[3])};
}
bool Empty(const Box& b) { return b[0] >= b[2] || b[1] >= b[3]; }

// Over the level screen's banner, the shop opened from the top bar: every
// control and text of the card that shows (the list's items as far as its
// view shows them) stays above the banner; the list scrolls the rest.
TEST(ScreenLook, TheShopOverTheBannerKeepsEveryControlAboveIt) {
  const std::string card = "Canvas/Panels/EconomyPanels/ShopPanel/BG";
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const fs::path dir = FreshDir(std::string("shop-banner-") + lang);
    const auto run = Play(dir, locale,
                          "adnet all banner fill true\nframes 200\ntap PlayButtonInMainScreen\nwait 3\n"
                          "tap CloseDictionaryTutorialButton\nwait 1\ntap TopBar/ShopButton\nwait 1\ndump look ads\n",
                          "--start-level 30");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& look = run.dumps[0]["look"];
    ASSERT_FALSE(run.dumps[0]["ads"]["bannerOnScreen"].is_null()) << "no banner came up";
    const Box banner = BoxOf(look, "Canvas/LocalAds/LocalAdBanner");
    const Box list = BoxOf(look, card + "/ShopList");
    int checked = 0;
    for (const auto& [path, value] : look["boxes"].items()) {
      if (path.rfind(card + "/", 0) != 0) continue;
      Box box = BoxOf(look, path);
      if (path.find("/ShopList/Viewport/") != std::string::npos) box = Clipped(box, list);
      if (Empty(box)) continue;
      ++checked;
      EXPECT_FALSE(Overlap(box, banner)) << path << " " << Show(box) << " under the banner " << Show(banner);
    }
    EXPECT_GT(checked, 40);
    EXPECT_GE(BoxOf(look, card)[1], banner[3]) << "the card ends above the banner";
  }
}

// The "Copied!" toast of the invite panel, with the banner up since a level
// was played: the toast is read whole, above the banner.
TEST(ScreenLook, TheShareToastStandsAboveTheBanner) {
  const fs::path dir = FreshDir("toast-banner");
  const auto run = Play(dir, "en_US.UTF-8",
                        "adnet all banner fill true\nframes 200\ntap PlayButtonInMainScreen\nwait 3\n"
                        "tap CloseDictionaryTutorialButton\nwait 1\nback\nwait 2\n"
                        "tap FaceBookInviteButtonInWelcomeScreen\nwait 1\ntap CopyLinkButton\nframes 10\ndump look\n",
                        "--start-level 30");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 1u);
  const json& look = run.dumps[0]["look"];
  ASSERT_TRUE(look["boxes"].contains("Canvas/LocalAds/LocalAdBanner")) << "no banner came up";
  ASSERT_TRUE(look["boxes"].contains("Canvas/ShareToast")) << "no toast came up";
  const Box banner = BoxOf(look, "Canvas/LocalAds/LocalAdBanner");
  for (const char* part : {"Canvas/ShareToast", "Canvas/ShareToast/Label#ink"}) {
    EXPECT_FALSE(Overlap(BoxOf(look, part), banner)) << part << " " << Show(BoxOf(look, part));
  }
}

// The shop's items close up when some are not on offer (ads removed; a play
// pass, which leaves out the large packs and the super pack): rows follow
// each other with the usual gap, an item alone on its row stands in the
// middle, nothing overlaps, and the list ends under its last row.
TEST(ScreenLook, TheShopLeavesNoHoleForItemsNotOnOffer) {
  const std::string content = "Canvas/Panels/EconomyPanels/ShopPanel/BG/ShopList/Viewport/Content/";
  struct Case {
    const char* what;
    const char* before;
    std::size_t items;
  };
  const Case cases[] = {{"everything", "", 11}, {"ads removed", "removeads\n", 10}, {"a play pass", "playpass on\n", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshDir(std::string("shop-holes-") + std::to_string(c.items));
    const auto run = Play(dir, "en_US.UTF-8",
                          "frames 200\n" + std::string(c.before) + "tap ShopButtonInWelcomeScreen\nwait 1\ndump look\n",
                          "--start-level 5");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& look = run.dumps[0]["look"];
    std::vector<Box> items;
    for (const auto& [path, value] : look["boxes"].items()) {
      if (path.rfind(content, 0) == 0 && path.find('/', content.size()) == std::string::npos) items.push_back(BoxOf(look, path));
    }
    ASSERT_EQ(items.size(), c.items);
    std::sort(items.begin(), items.end(), [](const Box& a, const Box& b) { return a[3] > b[3] || (a[3] == b[3] && a[0] < b[0]); });
    const Box list = BoxOf(look, "Canvas/Panels/EconomyPanels/ShopPanel/BG/ShopList");
    const float middle = (list[0] + list[2]) / 2;
    EXPECT_NEAR(items.front()[3], list[3] - 5, 1) << "the first row at the list's top";
    for (std::size_t a = 0; a < items.size(); ++a) {
      for (std::size_t b = a + 1; b < items.size(); ++b) EXPECT_FALSE(Overlap(items[a], items[b])) << a << " " << b;
    }
    // Rows: items that share a top edge.
    std::vector<std::vector<Box>> rows;
    for (const Box& item : items) {
      if (rows.empty() || std::abs(rows.back()[0][3] - item[3]) > 1) rows.emplace_back();
      rows.back().push_back(item);
    }
    float lowest = rows.front()[0][1];
    for (std::size_t r = 0; r < rows.size(); ++r) {
      float left = rows[r].front()[0], right = rows[r].back()[2], bottom = rows[r].front()[1];
      for (const Box& b : rows[r]) bottom = std::min(bottom, b[1]);
      EXPECT_NEAR((left + right) / 2, middle, 1) << "row " << r << " stands in the middle";
      if (r > 0) {
        EXPECT_LE(lowest - rows[r][0][3], 16) << "no hole above row " << r;
      }
      lowest = bottom;
    }
  }
}

// The bundles' rows of a coin or booster icon and its count ("x16,000",
// "x20"): in every language each count keeps clear of its own icon and
// further clear of the next icon, and no part runs into the chest.
TEST(ScreenLook, TheBundleCountsKeepClearOfTheIcons) {
  const std::string content = "Canvas/Panels/EconomyPanels/ShopPanel/BG/ShopList/Viewport/Content/";
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const fs::path dir = FreshDir(std::string("shop-counts-") + lang);
    const auto run = Play(dir, locale, "frames 200\ntap ShopButtonInWelcomeScreen\nwait 1\ndump look\n", "--start-level 5");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& look = run.dumps[0]["look"];
    for (const char* bundle : {"StarterBundle", "DailyBundle", "WeeklyBundle", "SuperBundle"}) {
      SCOPED_TRACE(bundle);
      std::map<std::string, Box> parts;  // "Coin", "RandomHint", ... with "Icon" or "Count" after
      for (const char* group : {"Coin", "RandomHint", "MultiHint", "PickUpHint"}) {
        const std::string base = content + bundle + "/" + group;
        const std::string count = base + "Count#ink";
        const std::string icon = group == std::string("Coin") ? base + "Icon" : base + "CountIcon";
        ASSERT_TRUE(look["boxes"].contains(count) && look["boxes"].contains(icon)) << group;
        parts[std::string(group) + " count"] = BoxOf(look, count);
        parts[std::string(group) + " icon"] = BoxOf(look, icon);
      }
      parts["chest icon"] = BoxOf(look, content + bundle + "/Icon");
      for (const auto& [a, boxA] : parts) {
        for (const auto& [b, boxB] : parts) {
          if (a >= b) continue;
          const bool sameRow = boxA[1] < boxB[3] && boxB[1] < boxA[3];
          if (!sameRow) continue;
          const float gap = std::max(boxB[0] - boxA[2], boxA[0] - boxB[2]);
          const bool ownPair = a.substr(0, a.find(' ')) == b.substr(0, b.find(' '));
          EXPECT_GE(gap, ownPair ? 2.0f : 4.0f) << a << " " << Show(boxA) << " and " << b << " " << Show(boxB);
        }
      }
    }
  }
}

// The passport with twelve cities stamped, leafed from the closed cover to
// its last page in each language: nothing of the pages shows beside the
// closed cover; on every spread each stamp and its date lie whole on their
// page, both pages of a spread carry stamps (two on the left-hand page, the
// rest on the right-hand one), no date runs into another date
// or stamp, the page number stays clear of them; the book is as wide as the
// screen allows and stands in the middle.
TEST(ScreenLook, ThePassportShowsEveryStampAndDateWholeOnItsPage) {
  const std::string book = "Canvas/Panels/PassportPanel/passport/";
  const json stems = json::parse(std::ifstream(fs::path(GT_SOURCE_DIR) / "assets/LevelData/CityNamesForCDN.json"))["CityNamesForCDN"];
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const fs::path dir = FreshDir(std::string("passport-") + lang);
    StoreProgress(dir / "data", {{progress::kHighestPuzzleIndexKey, 12 * 54}, {progress::kCurrentPuzzleIndexKey, 12 * 54}});
    engine::PlayerPrefs::Open(dir / "data" / "prefs.json");
    for (int k = 0; k < 12; ++k) {
      // The longest dates of each pattern: the tenth and later days.
      const std::string stem = stems.at(k);
      const std::string day = std::to_string(10 + k);
      const bool spaced = stem == "moscow" || stem == "sanfrancisco" || stem == "newyork";
      const bool dashed = stem == "istanbul" || stem == "paris";
      engine::PlayerPrefs::SetString("Stamped-" + stem, spaced ? day + " Mar         2027" : dashed ? day + "-03-2027" : day + "-Mar-2027");
    }
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    std::string script = "frames 200\ntap PassportButtonInWelcomeScreen\nwait 1\ndump look passport\n";
    for (int page = 1; page <= 3; ++page) script += "tap PassportPanel/NextButton\nwait 1\ndump look passport\n";
    const auto run = Play(dir, locale, script);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 4u);
    const json& closed = run.dumps[0]["look"]["boxes"];
    for (const auto& [path, box] : closed.items()) {
      EXPECT_EQ(path.find(book + "page"), std::string::npos) << path << " shows beside the closed cover";
    }
    const Box cover = BoxOf(run.dumps[0]["look"], book + "cover");
    EXPECT_NEAR((cover[0] + cover[2]) / 2, 270, 2) << "the closed book in the middle";
    int stampsSeen = 0;
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      const json& look = run.dumps[page]["look"];
      const std::string prefix = book + "page" + std::to_string(page) + "/";
      const Box right = BoxOf(look, book + "page" + std::to_string(page));
      const Box left = BoxOf(look, prefix + "LeftArt");
      EXPECT_GE(right[2] - left[0], 0.9f * 540) << "the open book as wide as the screen allows";
      EXPECT_NEAR((left[0] + right[2]) / 2, 270, 2) << "the open book in the middle";
      std::vector<std::pair<std::string, Box>> parts;  // stamps and dates
      int onLeft = 0, onRight = 0;
      for (const auto& [path, value] : look["boxes"].items()) {
        if (path.rfind(prefix, 0) != 0) continue;
        const std::string rest = path.substr(prefix.size());
        if (rest.find_first_of("/#") == std::string::npos && rest != "LeftArt") {
          const Box stamp = BoxOf(look, path);
          const std::string dateKey = path + "/Date#ink";
          ASSERT_TRUE(look["boxes"].contains(dateKey)) << rest << " shows no date";
          const Box date = BoxOf(look, dateKey);
          const bool isLeft = (stamp[0] + stamp[2]) / 2 < left[2];
          (isLeft ? onLeft : onRight)++;
          const Box& half = isLeft ? left : right;
          for (const Box& b : {stamp, date}) {
            EXPECT_GE(Margin(b, half), 2) << rest << " " << Show(b) << " leaves its page " << Show(half);
          }
          parts.emplace_back(rest, stamp);
          parts.emplace_back(rest + " date", date);
        }
      }
      stampsSeen += onLeft + onRight;
      // Filled in reading order: the left-hand page first, two stamps.
      EXPECT_EQ(onLeft, std::min(2, onLeft + onRight)) << "the left-hand page carries stamps";
      EXPECT_EQ(onRight, std::max(0, onLeft + onRight - 2)) << "the right-hand page carries the rest";
      for (std::size_t a = 0; a < parts.size(); ++a) {
        for (std::size_t b = a + 1; b < parts.size(); ++b) {
          const bool ownDate = parts[b].first == parts[a].first + " date";
          if (!ownDate) {
            EXPECT_FALSE(Overlap(parts[a].second, parts[b].second)) << parts[a].first << " and " << parts[b].first;
          }
        }
      }
      ASSERT_TRUE(look["boxes"].contains(prefix + "Number#ink"));
      for (const auto& [name, box] : parts) {
        EXPECT_FALSE(Overlap(BoxOf(look, prefix + "Number#ink"), box)) << "the page number on " << name;
      }
    }
    EXPECT_EQ(stampsSeen, 12);
  }
}

// The daily gift's coins won: the big coin stands in the card's upper half
// and clear of "Congratulations!" and of the collect buttons, in each
// language.
TEST(ScreenLook, TheDailyGiftsCoinLeavesTheCongratulationsFree) {
  const std::string card = "Canvas/Panels/DailyGift/DailyGiftPanel/BG";
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const fs::path dir = FreshDir(std::string("daily-won-") + lang);
    const auto run = Play(dir, locale,
                          "adnet all rewarded fill true\ntrustedtime 2026-12-22T10:00:00\nwait 5\nrestart\n"
                          "trustedtime 2026-12-23T10:00:00\nwait 14\ntap Box2\nwait 5\ndump look\n",
                          "--start-level 3");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& look = run.dumps[0]["look"];
    ASSERT_TRUE(look["boxes"].contains(card + "/CoinImagBig/Coin")) << "no coin won";
    const Box coin = BoxOf(look, card + "/CoinImagBig/Coin");
    const Box bg = BoxOf(look, card);
    EXPECT_GT((coin[1] + coin[3]) / 2, (bg[1] + bg[3]) / 2) << "the coin in the card's upper half";
    for (const char* part : {"/CongText#ink", "/CollectButton", "/DoubleCollectButton"}) {
      ASSERT_TRUE(look["boxes"].contains(card + part)) << part;
      EXPECT_FALSE(Overlap(coin, BoxOf(look, card + part))) << "the coin " << Show(coin) << " covers " << part;
    }
  }
}

// The level end's cross-promotion tile, slid in after the sixth level:
// it keeps clear of every button of the finish panel, the next button
// included at the largest size of its pulse, in each language.
TEST(ScreenLook, TheCrossPromotionTileKeepsClearOfTheFinishButtons) {
  const std::string panel = "Canvas/Panels/FinishLevelPanel/";
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const std::string script = "frames 200\ncloud nextfetch success {\"show_crosspromo_levelend\": true}\ncloud fetch\n"
                               "frames 30\n" + PlayToTheEnd(lang, 5) + "wait 7\ndump look crossPromoTiles finishPanel\n";
    const fs::path dir = FreshDir(std::string("cross-promo-") + lang);
    const auto run = Play(dir, locale, script, "--start-level 6");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    const json& tiles = run.dumps[0]["crossPromoTiles"];
    ASSERT_TRUE(tiles.contains(panel + "crossPromoOnFinishScreen")) << tiles.dump();
    const json& t = tiles[panel + "crossPromoOnFinishScreen"]["box"];
    const Box tile{t[0].get<float>(), t[1].get<float>(), t[2].get<float>(), t[3].get<float>()};
    const json& look = run.dumps[0]["look"];
    EXPECT_LE(tile[2], 540) << "on screen";
    int buttons = 0;
    for (const auto& [path, value] : look["boxes"].items()) {
      if (path.rfind(panel, 0) != 0 || path.find('/', panel.size()) != std::string::npos) continue;
      if (path == panel + "Backdrop") continue;  // the dimmed screen behind it all
      Box b = BoxOf(look, path);
      if (path == panel + "nextButton") {
        // The pulse grows the button to 1.15 about its middle.
        const float cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2, w = (b[2] - b[0]) / 2, h = (b[3] - b[1]) / 2;
        const float grow = 1.15f / std::max(0.01f, run.dumps[0]["finishPanel"].value("nextButtonScale", 1.0f));
        b = {cx - w * grow, cy - h * grow, cx + w * grow, cy + h * grow};
      }
      ++buttons;
      EXPECT_FALSE(Overlap(tile, b)) << "the tile " << Show(tile) << " covers " << path << " " << Show(b);
    }
    EXPECT_GE(buttons, 2);
  }
}

// The settings panel, the welcome screen's coin pill and the rating panel's
// small buttons in each language: the labels that shrank to a tiny size
// ("Política de privacidad") keep a readable size and stay inside their
// buttons, the close control is the round close button with its icon that
// every panel has, the two sliders have handles, and the welcome screen's
// coin pill has the "+" badge of the level screen's, clear of the number.
TEST(ScreenLook, TheSettingsTheCoinPillAndTheRatingButtonsLookFinished) {
  for (const auto& [lang, locale] : kLocales) {
    SCOPED_TRACE(lang);
    const std::string script = "frames 200\ntap SettingsButtonInMainScreen\nwait 1\ndump look\ntap CloseSettingsButton\n"
                               "wait 1\n" + PlayToTheEnd(lang, 3) + "wait 8\ndump look\n";
    const fs::path dir = FreshDir(std::string("finished-") + lang);
    const auto run = Play(dir, locale, script, "--start-level 4");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u);
    const json& look = run.dumps[0]["look"];
    const std::string bg = "Canvas/Panels/SettingsPanel/BG/";
    const auto readable = [](const json& look, const std::string& button, float size) {
      const std::string label = button + "/Label";
      ASSERT_TRUE(look["sizes"].contains(label)) << label;
      EXPECT_GE(look["sizes"][label].get<float>(), size) << label;
      EXPECT_GE(Margin(BoxOf(look, label + "#ink"), BoxOf(look, button)), 4) << label << " runs to its button's edge";
    };
    for (const char* b : {"PrivacyPolicyButton", "TermsButton"}) readable(look, bg + b, 16);
    EXPECT_TRUE(look["boxes"].contains(bg + "CloseSettingsButton/Icon")) << "the round close button's icon";
    EXPECT_FALSE(look["boxes"].contains(bg + "CloseSettingsButton/Label#ink")) << "no text X";
    for (const char* slider : {"MusicRow/MusicSlider", "SoundRow/SoundSlider"}) {
      EXPECT_TRUE(look["boxes"].contains(bg + slider + "/Fill/Handle")) << slider << " has a handle";
    }
    const std::string pill = "Canvas/Panels/WellcomeScreenUI/ShopButtonInWelcomeScreen/";
    ASSERT_TRUE(look["boxes"].contains(pill + "Plus")) << "the coin pill's + badge";
    EXPECT_FALSE(Overlap(BoxOf(look, pill + "Plus"), BoxOf(look, pill + "CoinText#ink")));
    const json& rate = run.dumps[1]["look"];
    const std::string rbg = "Canvas/Panels/RatePanel/BG/";
    ASSERT_TRUE(rate["boxes"].contains(rbg + "GotoStoreForLevelButton")) << "the rating panel at the fourth level";
    for (const char* b : {"ShareButtonOnRate", "SupportButtonOnRate", "GotoStoreForLevelButton"}) readable(rate, rbg + b, 16);
  }
}

}  // namespace
