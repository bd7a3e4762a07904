// The real glyphtrek binary, headless with no display, driven by script files
// in a temporary folder, on the desktop demo scene (chosen in the settings
// file of the data folder): the demo scene's buttons, the pop-up panel and the
// back key, a restart that keeps the preference store, shots, and the exit
// codes of bad scripts and command lines.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <cstring>
#include <sstream>

#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code = -1;
  std::string out, err;
  std::vector<nlohmann::json> dumps;
};

class HeadlessGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("gt_headless_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    // These runs play the desktop demo scene, not the game.
    std::ofstream(dir_ / "data" / "settings.json") << R"({"demoScene": true})";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs glyphtrek with `args` (the script, when given, is written first).
  Result Launch(const std::string& args, const std::string& script = "") {
    if (!script.empty()) std::ofstream(dir_ / "script.txt") << script;
    const gt_testing::HeadlessRun run = gt_testing::RunGame(dir_, args, "env -u DISPLAY -u WAYLAND_DISPLAY");
    Result r;
    r.code = run.exitCode;
    r.out = run.output;
    r.err = run.log;
    r.dumps = run.dumps;
    return r;
  }
  Result RunScript(const std::string& script, const std::string& extra = "") {
    return Launch("--headless --data-dir data --seed 7 --script script.txt " + extra, script);
  }

  fs::path dir_;
};

bool Has(const nlohmann::json& list, const std::string& name) {
  for (const auto& n : list) {
    if (n == name) return true;
  }
  return false;
}

TEST_F(HeadlessGameTest, PlaysTheDemoAndARestartKeepsThePreferences) {
  const Result r = RunScript(
      "# three clicks, by name and by path\n"
      "frames 2\n"
      "tap CountButton\n"
      "tap CountButton\n"
      "tap Canvas/CountButton\n"
      "dump\n"
      "restart\n"
      "dump\n"
      "tap PanelButton\n"
      "wait 0.5\n"
      "dump\n"
      "back\n"
      "wait 0.5\n"
      "dump\n"
      "shot closed.png\n");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 4u) << r.out;
  EXPECT_EQ(r.dumps[0]["demoClicks"], 3);
  EXPECT_EQ(r.dumps[0]["frame"], 5);
  // After the restart: a new run (frames from zero) on the same store.
  EXPECT_EQ(r.dumps[1]["demoClicks"], 3);
  EXPECT_EQ(r.dumps[1]["frame"], 0);
  EXPECT_EQ(r.dumps[2]["demoPanelOpen"], true);
  EXPECT_TRUE(Has(r.dumps[2]["visible"], "Close"));
  EXPECT_EQ(r.dumps[3]["demoPanelOpen"], false);
  EXPECT_FALSE(Has(r.dumps[3]["visible"], "Close"));
  EXPECT_TRUE(Has(r.dumps[3]["visible"], "CountButton"));
  EXPECT_TRUE(r.dumps[3]["level"].is_null());

  // A second process on the same data folder sees the stored count too.
  const Result again = RunScript("dump\n");
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.dumps.at(0)["demoClicks"], 3);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.json"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "glyphtrek.log"));
}

TEST_F(HeadlessGameTest, ShotWritesTheFrameAsPngWithNoDisplay) {
  const Result r =
      RunScript("frames 1\nshot menu.png\nshotx 2 menu large.png\ntap PanelButton\nwait 1\nshot panel.png\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // shotx draws the same frame at twice the size, as a 1080 x 1920 window.
  SDL_Surface* large = IMG_Load((dir_ / "menu large.png").string().c_str());
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(large->w, 1080);
  EXPECT_EQ(large->h, 1920);
  SDL_FreeSurface(large);
  SDL_Surface* menu = IMG_Load((dir_ / "menu.png").string().c_str());
  SDL_Surface* panel = IMG_Load((dir_ / "panel.png").string().c_str());
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(menu->w, 540);
  EXPECT_EQ(menu->h, 960);
  auto pixel = [](SDL_Surface* s, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    Uint32 v = 0;
    std::memcpy(&v, static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
    SDL_Color c;
    SDL_GetRGBA(v, rgba->format, &c.r, &c.g, &c.b, &c.a);
    SDL_FreeSurface(rgba);
    return c;
  };
  // The count button (#3FA96B) is centred at (145, 270) in the PNG, near its
  // left edge no text; the panel's white window covers the centre of the
  // screen once it has popped up, and the backdrop dims the rest.
  const SDL_Color button = pixel(menu, 45, 270);
  EXPECT_EQ(button.r, 0x3F);
  EXPECT_EQ(button.g, 0xA9);
  EXPECT_EQ(button.b, 0x6B);
  const SDL_Color window = pixel(panel, 75, 600);
  EXPECT_EQ(window.r, 255);
  EXPECT_EQ(window.g, 255);
  const SDL_Color dimmed = pixel(panel, 45, 270);
  EXPECT_NEAR(dimmed.g, 0xA9 / 2, 2);
  SDL_FreeSurface(menu);
  SDL_FreeSurface(panel);
}

TEST_F(HeadlessGameTest, BadScriptsFailNamingTheLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"frames 1\ndance\nshot never.png\n", "script line 2: unknown command \"dance\""},
      {"\nwait later\nshot never.png\n", "script line 2: wait needs a number of seconds"},
      {"tap Nobody\nshot never.png\n", "script line 1: no active object \"Nobody\""},
      {"# labels of two buttons\ntap Label\nshot never.png\n",
       "script line 2: \"Label\" names 2 active objects: Canvas/CountButton/Label, Canvas/PanelButton/Label"},
      {"tap Canvas/Panel/BG/Close\nshot never.png\n", "script line 1: object \"Canvas/Panel/BG/Close\" is not active"},
      {"set creditPrice 5\nshot never.png\n", "script line 1: set: unknown tuning value \"creditPrice\""},
      {"shotx 9 never.png\n", "script line 1: shotx: the scale must be a number from 1 to 4, got \"9\""},
      {"shotx never.png\n", "script line 1: shotx needs a scale and a file name"},
  };
  for (const auto& c : cases) {
    const Result r = RunScript(c.script);
    EXPECT_EQ(r.code, 1) << c.script;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.script << " -> " << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "never.png")) << c.script;
  }
}

TEST_F(HeadlessGameTest, CommandLineErrorsAreUsageErrors) {
  EXPECT_EQ(Launch("--headless --data-dir data").code, 2);
  EXPECT_EQ(Launch("--headless --script script.txt --seed many", "dump\n").code, 2);
  EXPECT_EQ(Launch("--bogus").code, 2);
  const Result missing = Launch("--headless --data-dir data --script nothere.txt");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("nothere.txt"), std::string::npos);
}

}  // namespace
