// The game in its real window on a virtual X screen, driven by real X input
// events (XTest) and read back through screenshots, its log and its dump:
// the first window's place on two screen sizes, the finger and the keyboard
// on the level screen (Ñ and Ç from Spanish and Brazilian keyboards), one
// wheel notch on the shop and on the city list, minimising, the back key from
// the level to the exit question, and a start without a display.
//
// Screenshots go to build/window-shots/; GLYPHTREK_TEST_LANG (a locale such
// as es_ES.UTF-8) plays the language-neutral cases in another language.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/RealWindow.h"
#include "support/TempFolders.h"

namespace {

namespace fs = std::filesystem;
using realwindow::Game;
using realwindow::Point;
using realwindow::Rect;
using realwindow::Screen;
using realwindow::Sleep;
using nlohmann::json;

fs::path WorkDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("glyphtrek-window-" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  gt_testing::TempFolders::Get().Add(dir.parent_path());
  return dir;
}

fs::path ShotFile(const std::string& name) {
  const fs::path dir = fs::path(GT_BUILD_DIR) / "window-shots";
  fs::create_directories(dir);
  return dir / (name + ".png");
}

std::string TestLocale() {
  const char* lang = std::getenv("GLYPHTREK_TEST_LANG");
  return lang && *lang ? lang : "en_US.UTF-8";
}

std::string LangCode(const std::string& locale) { return locale.substr(0, 2); }

// The game's locale: every variable it reads, so the machine's own cannot win.
std::vector<std::pair<std::string, std::string>> Locale(const std::string& locale) {
  return {{"LC_ALL", locale}, {"LC_MESSAGES", locale}, {"LANG", locale}};
}

// Settings of a quiet start: no consent form in front of everything.
json QuietSettings() { return {{"consent.regulatedRegion", false}}; }

bool OnScreen(const json& d, const std::string& screen) {
  return d.is_object() && d.value("ActiveScreen", json()) == screen;
}

// The level is in front and its wheel takes input: no explanation on
// screen or waiting for its turn.
bool BoardReady(const json& d) {
  if (!OnScreen(d, "Gameplayscreen") || !d["levelScreen"].is_object()) return false;
  const json& explanations = d["explanations"];
  const bool explaining = explanations.is_object() && (explanations.value("current", std::string()) != "" ||
                                                       !explanations.value("waiting", json::array()).empty());
  const auto& visible = d.value("visible", json::array());
  return d["levelScreen"].value("boardReady", false) && d["levelScreen"].value("wheelTakesInput", false) &&
         !explaining && std::find(visible.begin(), visible.end(), "DictionaryTutorialPanel") == visible.end();
}

std::string Collected(const json& d) {
  if (!d.is_object()) return "?";
  return d["levelScreen"].is_object() ? d["levelScreen"].value("collectedString", std::string("?")) : "?";
}

bool WordFound(const json& d, const std::string& word) {
  if (!d.is_object() || !d["level"].is_object()) return false;
  for (const auto& w : d["level"]["PuzzleWords"]) {
    if (w["word"] == word) return w["isFound"].get<bool>();
  }
  return false;
}

// Lower-case Latin-1 letters of an upper-case word (what a player types).
std::u32string Typed(const std::string& utf8Word) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8Word.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8Word[i]);
    char32_t cp = c;
    if (c >= 0xC0 && i + 1 < utf8Word.size()) {
      cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8Word[i + 1]) & 0x3F);
      i += 2;
    } else {
      ++i;
    }
    if ((cp >= U'A' && cp <= U'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 0x20;
    out.push_back(cp);
  }
  return out;
}

// The screen point of each wheel letter, in the order of `word` (each
// button used once, as a finger would).
std::vector<Point> LettersOf(const Game& game, const json& d, const std::string& word) {
  std::vector<std::pair<std::string, Point>> buttons;
  for (const auto& l : d["layout"]["letters"]) {
    buttons.push_back({l["letter"], game.ToScreen(l["at"][0].get<double>(), l["at"][1].get<double>())});
  }
  std::vector<Point> out;
  std::vector<bool> used(buttons.size(), false);
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t len = static_cast<unsigned char>(word[i]) >= 0xC0 ? 2 : 1;
    const std::string letter = word.substr(i, len);
    i += len;
    for (std::size_t b = 0; b < buttons.size(); ++b) {
      if (!used[b] && buttons[b].first == letter) {
        used[b] = true;
        out.push_back(buttons[b].second);
        break;
      }
    }
  }
  return out;
}

// Waits for the welcome screen's play button to settle and presses it.
void PressPlay(Screen& screen, Game& game) {
  json d = game.Until([&](const json& j) { return game.ButtonAt(j, "PlayButtonInMainScreen").has_value(); });
  ASSERT_TRUE(game.ButtonAt(d, "PlayButtonInMainScreen")) << d.dump();
  game.WaitGameSeconds(0.7);  // its pop-in ends
  screen.Click(*game.ButtonAt(game.Dump(), "PlayButtonInMainScreen"));
}

// From the welcome screen into the level, past the one-time dictionary
// explanation that a later level opens with; the level's dump.
json OpenLevel(Screen& screen, Game& game) {
  PressPlay(screen, game);
  int seen = 0;
  return game.Until([&](const json& j) {
    // Pressed once it has been on screen for a few dumps (its pop-in over).
    if (j.value("dictionaryTutorialOpen", false) && ++seen % 8 == 0) {
      if (auto close = game.ButtonAt(j, "CloseDictionaryTutorialButton")) screen.Click(*close);
    }
    return BoardReady(j);
  });
}

Point Centre(const std::array<float, 4>& box, const Game& game) {
  return game.ToScreen((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
}

// The first window's place: the largest portrait window of the canvas's
// shape that fits the screen with its title bar, centred, or the player's
// size when that fits; and a quiet start without a sound card.
TEST(RealWindow, FirstWindowFitsTheScreen) {
  struct Case {
    int screenW, screenH;
    json size;          // windowWidth/windowHeight in the settings
    int wantW, wantH;   // the window's own size; 0: the largest that fits
  } cases[] = {
      {1366, 768, json::object(), 0, 0},
      {1280, 1024, {{"windowWidth", 700}, {"windowHeight", 1400}}, 0, 0},  // too tall: fitted
      {1280, 1024, {{"windowWidth", 450}, {"windowHeight", 800}}, 450, 800},  // fits: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " " + c.size.dump());
    Screen screen(c.screenW, c.screenH);
    ASSERT_TRUE(screen.ok()) << screen.error();
    json settings = QuietSettings();
    settings.update(c.size);
    Game game(screen, WorkDir("fit"), settings, {}, Locale(TestLocale()));
    ASSERT_TRUE(game.ok()) << game.error();
    ASSERT_FALSE(game.Until(BoardReady).is_null());
    const Rect frame = screen.FrameRect(game.window());
    const Rect own = game.Area();
    // The frame (title bar included) lies wholly on the screen.
    EXPECT_GE(frame.y, 0);
    EXPECT_GE(frame.x, 0);
    EXPECT_LE(frame.y + frame.height, c.screenH);
    EXPECT_LE(frame.x + frame.width, c.screenW);
    EXPECT_LT(frame.y, own.y);
    // Centred.
    EXPECT_NEAR(frame.x + frame.width / 2.0, c.screenW / 2.0, 1.5);
    EXPECT_NEAR(frame.y + frame.height / 2.0, c.screenH / 2.0, 1.5);
    if (c.wantW) {
      EXPECT_EQ(own.width, c.wantW);
      EXPECT_EQ(own.height, c.wantH);
    } else {
      // The largest of the canvas's shape: the frame fills the screen's height.
      EXPECT_EQ(frame.height, c.screenH);
      EXPECT_NEAR(own.width * 16.0 / 9.0, own.height, 2.0);
    }
    if (c.screenW == 1366) {
      Screen::SavePng(screen.Shot(), ShotFile(LangCode(TestLocale()) + "-first-window-1366x768"));
      // Without a sound card: one line says so, and the sound library says nothing.
      const std::string err = game.Stderr();
      EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
      const auto first = err.find("no audio device: playing without sound");
      if (!fs::exists("/dev/snd")) {
        EXPECT_NE(first, std::string::npos) << err;
      }
      if (first != std::string::npos) {
        EXPECT_EQ(err.find("no audio device", first + 1), std::string::npos) << err;
      }
    }
    EXPECT_EQ(game.Stop(), 0);
  }
}

// The first level, as a player plays it: letters typed on the keyboard light
// the wheel (Backspace takes one back, Escape drops them), a drag over the
// wheel spells a word, and a typed word with Enter is sent.
TEST(RealWindow, FingerAndKeyboardOnTheLevelScreen) {
  Screen screen(1366, 768);
  ASSERT_TRUE(screen.ok()) << screen.error();
  Game game(screen, WorkDir("level"), QuietSettings(), {}, Locale(TestLocale()));
  ASSERT_TRUE(game.ok()) << game.error();
  json d = game.Until(BoardReady);
  ASSERT_TRUE(BoardReady(d)) << d.dump();
  // The shortest word is traced, the longest typed.
  std::vector<std::string> words;
  for (const auto& w : d["level"]["PuzzleWords"]) words.push_back(w["word"]);
  ASSERT_GE(words.size(), 2u);
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  const std::string traced = words.front(), typed = words.back();
  const std::u32string keys = Typed(typed);
  ASSERT_GE(keys.size(), 2u);
  // Collected letters are the typed ones in upper case; the letters of the
  // word's first two characters (Latin-1, one or two bytes each).
  auto prefix = [&](std::size_t letters) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < letters; ++n) i += static_cast<unsigned char>(typed[i]) >= 0xC0 ? 2 : 1;
    return typed.substr(0, i);
  };

  struct Step {
    const char* what;
    std::function<void()> act;
    std::string collected;
  } steps[] = {
      {"two letters typed", [&] { screen.Type(keys.substr(0, 2)); }, prefix(2)},
      {"Backspace", [&] { screen.Key(XK_BackSpace); }, prefix(1)},
      {"Escape", [&] { screen.Key(XK_Escape); }, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    d = game.Until([&](const json& j) { return Collected(j) == s.collected; }, 5);
    EXPECT_EQ(Collected(d), s.collected);
    if (s.collected.size() > 1) {
      Screen::SavePng(screen.Shot(), ShotFile(LangCode(TestLocale()) + "-level-typed"), game.Area());
    }
  }
  EXPECT_TRUE(OnScreen(d, "Gameplayscreen"));  // Escape took the letters, not the screen

  // A drag through the letters of the shortest word.
  const std::vector<Point> path = LettersOf(game, d, traced);
  ASSERT_FALSE(path.empty());
  screen.Drag(path);
  d = game.Until([&](const json& j) { return WordFound(j, traced); }, 10);
  EXPECT_TRUE(WordFound(d, traced)) << "traced " << traced << ": " << d["levelScreen"].dump();

  // The longest word typed and sent with Enter: the level is done.
  screen.Type(keys);
  screen.Key(XK_Return);
  d = game.Until([&](const json& j) { return WordFound(j, typed) || j.value("highestPuzzleIndex", 0) >= 1; }, 10);
  EXPECT_TRUE(WordFound(d, typed) || d.value("highestPuzzleIndex", 0) >= 1) << "typed " << typed;
  EXPECT_EQ(game.Stop(), 0);
}

// A letter that a Spanish or Brazilian keyboard has a key of its own for
// reaches the wheel as itself, and the word it is in can be sent.
TEST(RealWindow, EnyeAndCedillaFromTheirKeyboards) {
  struct Case {
    const char* locale;
    const char* layout;
    int level;          // a level whose wheel has the letter
    const char* word;   // a word of that level with it
  } cases[] = {
      {"es_ES.UTF-8", "es", 21, "AÑO"},
      {"pt_BR.UTF-8", "br", 210, "AÇO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    Screen screen(1366, 768);
    ASSERT_TRUE(screen.ok()) << screen.error();
    ASSERT_TRUE(screen.SetKeyboardLayout(c.layout));
    Game game(screen, WorkDir(c.layout), QuietSettings(), {"--start-level", std::to_string(c.level)},
              Locale(c.locale));
    ASSERT_TRUE(game.ok()) << game.error();
    json d = OpenLevel(screen, game);
    ASSERT_TRUE(BoardReady(d)) << d.value("ActiveScreen", json()).dump() << " " << d.value("visible", json()).dump();
    ASSERT_NE(d["level"]["LettersInPuzzle"].get<std::string>().find(std::string(c.word).substr(1, 2)),
              std::string::npos);
    const std::u32string keys = Typed(c.word);
    ASSERT_TRUE(screen.Type(keys.substr(0, 2)));  // the letter's own key, not a plain N or C
    d = game.Until([&](const json& j) { return Collected(j) == std::string(c.word).substr(0, 3); }, 5);
    EXPECT_EQ(Collected(d), std::string(c.word).substr(0, 3));
    Screen::SavePng(screen.Shot(), ShotFile(LangCode(c.locale) + "-level-typed-letter"), game.Area());
    ASSERT_TRUE(screen.Type(keys.substr(2)));
    screen.Key(XK_Return);
    d = game.Until([&](const json& j) { return WordFound(j, c.word); }, 10);
    EXPECT_TRUE(WordFound(d, c.word)) << d["level"].dump();
    EXPECT_EQ(game.Stop(), 0);
  }
}

// One notch of the mouse wheel moves a list by about one row and keeps it
// in its range; a list that fits its view does not move.
TEST(RealWindow, OneWheelNotchOnTheShopAndTheCityList) {
  Screen screen(1366, 768);
  ASSERT_TRUE(screen.ok()) << screen.error();
  Game game(screen, WorkDir("wheel"), QuietSettings(), {"--start-level", "3"}, Locale(TestLocale()));
  ASSERT_TRUE(game.ok()) << game.error();
  const std::string lang = LangCode(TestLocale());
  json d;
  auto view = [](const json& j, const std::string& name) -> json {
    for (const auto& [path, v] : j["scrollViews"].items()) {
      if (path.ends_with("/" + name)) return v;
    }
    return nullptr;
  };
  auto box = [](const json& v, const char* which) { return v[which].get<std::array<float, 4>>(); };
  auto overlaps = [&](const json& v) {
    const auto c = box(v, "content"), w = box(v, "view");
    return c[1] < w[3] && c[3] > w[1];
  };

  struct Case {
    const char* what;
    std::vector<std::string> openers;  // the buttons that lead to the list, in turn
    const char* list;                  // the scroll view
    const char* screen;                // ActiveScreen while it shows
    bool fits;                         // the content is shorter than its view
  } cases[] = {
      {"shop", {"ShopButtonInWelcomeScreen"}, "ShopList", "ShopPanel", true},
      {"city list", {"PlayButtonInMainScreen", "LevelButton"}, "CityList", "MainLevelScreen", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : c.openers) {
      d = game.Until([&](const json& j) { return game.ButtonAt(j, name).has_value(); }, 10);
      auto opener = game.ButtonAt(d, name);
      ASSERT_TRUE(opener) << name << ": " << d["buttons"].dump();
      game.WaitGameSeconds(0.5);  // what shows it has settled
      screen.Click(*game.ButtonAt(game.Dump(), name));
    }
    d = game.Until([&](const json& j) { return OnScreen(j, c.screen) && !view(j, c.list).is_null(); }, 10);
    ASSERT_FALSE(view(d, c.list).is_null()) << d.dump();
    game.WaitGameSeconds(1);  // the panel's opening animation ends
    d = game.Dump();
    const json before = view(d, c.list);
    const Point at = Centre(box(before, "view"), game);
    screen.Wheel(at, -1);  // one notch towards the player: further down the list
    game.WaitGameSeconds(0.2);
    d = game.Dump();
    const json after = view(d, c.list);
    const float moved = box(after, "content")[3] - box(before, "content")[3];
    EXPECT_TRUE(overlaps(after)) << after.dump();
    EXPECT_GE(after["vertical"].get<float>(), 0.0f);
    EXPECT_LE(after["vertical"].get<float>(), 1.0f);
    if (c.fits) {
      EXPECT_FLOAT_EQ(moved, 0.0f);
    } else {
      EXPECT_GE(moved, 40.0f);  // about one row, up: what lies below comes into view
      EXPECT_LE(moved, 80.0f);
    }
    Screen::SavePng(screen.Shot(), ShotFile(lang + "-" + (c.fits ? "shop" : "citylist") + "-after-notch"),
                    game.Area());
    // Back up by one notch: where it was.
    screen.Wheel(at, 1);
    game.WaitGameSeconds(0.2);
    d = game.Dump();
    EXPECT_NEAR(box(view(d, c.list), "content")[3], box(before, "content")[3], 0.5f);
    // The back key closes the list: the welcome screen again.
    screen.Key(XK_Escape);
    d = game.Until([](const json& j) { return OnScreen(j, "WelcomeScreen"); }, 10);
    EXPECT_TRUE(OnScreen(d, "WelcomeScreen"));
  }
  EXPECT_EQ(game.Stop(), 0);
}

// Minimising pauses the game and bringing the window back resumes it; the
// back key leads from the level to the welcome screen, then to the exit
// question.
TEST(RealWindow, MinimiseAndTheBackKeyChain) {
  Screen screen(1366, 768);
  ASSERT_TRUE(screen.ok()) << screen.error();
  Game game(screen, WorkDir("minimise"), QuietSettings(), {"--start-level", "3"}, Locale(TestLocale()));
  ASSERT_TRUE(game.ok()) << game.error();
  json d = OpenLevel(screen, game);
  ASSERT_TRUE(BoardReady(d));

  // The window's own lines about going away and coming back, in order.
  auto awayLines = [&game] {
    std::string out, line;
    std::istringstream log(game.Log());
    while (std::getline(log, line)) {
      if (line.find("Window: app ") != std::string::npos) out += line + "\n";
    }
    return out;
  };
  // Paused: the game's time stands still over half a second of wall time.
  auto standsStill = [&game] {
    const double t = game.Dump()["time"].get<double>();
    Sleep(0.5);
    return game.Dump()["time"].get<double>() == t;
  };
  screen.Minimise(game.window());
  bool paused = false;
  for (int i = 0; i < 20 && !paused; ++i) paused = standsStill();
  EXPECT_TRUE(paused) << awayLines();
  EXPECT_TRUE(game.WaitForLog("Window: app goes to the background", 10)) << awayLines();
  const double pausedAt = game.Dump()["time"].get<double>();
  screen.Activate(game.window());
  d = game.Until([&](const json& j) { return j["time"].get<double>() > pausedAt; }, 10);
  EXPECT_GT(d["time"].get<double>(), pausedAt) << awayLines();
  const std::string lines = awayLines();
  EXPECT_NE(lines.rfind("Window: app comes back"), std::string::npos) << lines;
  EXPECT_GT(lines.rfind("Window: app comes back"), lines.rfind("Window: app goes to the background")) << lines;

  struct Step {
    const char* screen;
  } chain[] = {{"WelcomeScreen"}, {"ExitConfirmPopUp"}};
  for (const Step& s : chain) {
    SCOPED_TRACE(s.screen);
    screen.Key(XK_Escape);
    d = game.Until([&](const json& j) { return OnScreen(j, s.screen); }, 10);
    EXPECT_TRUE(OnScreen(d, s.screen)) << d.value("ActiveScreen", json()).dump();
    game.WaitGameSeconds(0.5);  // the screen's animation
  }
  EXPECT_EQ(game.Stop(), 0);
}

// Without a display the game says so and stops with exit code 2, also when
// DISPLAY names a server that is not there (SDL would otherwise draw
// invisibly).
TEST(RealWindow, NoDisplayIsAClearError) {
  // A display number no server has and none of ours will take: X servers
  // started with -displayfd take the lowest free number, so a number far
  // above them stays unserved (a number one of our servers had and gave up
  // may be taken again by a window test running beside this one).
  std::string gone;
  {
    const std::string sockets = realwindow::ReadFile("/proc/net/unix");
    for (int n = 59000; n < 60000 && gone.empty(); ++n) {
      const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
      if (!fs::exists(name) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
          sockets.find(name + "\n") == std::string::npos) {
        gone = ":" + std::to_string(n);
      }
    }
    ASSERT_FALSE(gone.empty());
  }
  struct Case {
    const char* what;
    std::string display;
  } cases[] = {{"no DISPLAY", ""}, {"a display nobody serves", gone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = WorkDir("nodisplay");
    const pid_t pid = realwindow::Spawn({realwindow::GameProgram().string(), "--data-dir", dir.string()},
                                        {{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
                                        dir / "out.txt", dir / "err.txt");
    const auto code = realwindow::WaitExit(pid, 60);
    if (!code) realwindow::EndProcess(pid);
    ASSERT_TRUE(code) << "still running after 60 s";
    EXPECT_EQ(*code, 2);
    EXPECT_NE(realwindow::ReadFile(dir / "err.txt")
                  .find("no display to open a window on: set DISPLAY or WAYLAND_DISPLAY, or run with --headless\n"),
              std::string::npos)
        << realwindow::ReadFile(dir / "err.txt");
  }
}

}  // namespace
