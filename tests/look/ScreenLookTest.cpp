// The look of the screens as a player sees them, in all three languages:
// texts fit their boxes and the parts of a control do not run into each
// other, played headless with the game's own fonts (the dump's "look").
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kLocales[][2] = {{"en", "en_US.UTF-8"}, {"es", "es_ES.UTF-8"}, {"pt", "pt_BR.UTF-8"}};

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("gt-look-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  return dir;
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

}  // namespace
