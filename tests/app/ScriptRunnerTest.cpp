// The script runner in process, with a host that records what it is asked:
// every built-in command, the registries later features extend, and the
// errors that name the script line.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Automation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/UI.h"

namespace {

using app::ScriptRunner;

// Stands in for the app around the runner. Frames are really run on the engine, so taps reach real
// buttons, while restarts and shots are only noted and the dump output is kept in a string.
class RecordingHost : public app::ScriptHost {
 public:
  // Counts the frames itself as well as running them, so a test can compare its sum with the
  // engine's and set it back to zero between scripts without touching the engine.
  void RunFrames(long long count) override {
    frames += count;
    for (long long i = 0; i < count; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  // Only counts. The scene and the engine's frame number stay as they are, so a dump after a
  // scripted restart goes on from the old frame count here.
  void Restart() override { ++restarts; }
  bool Shot(const std::string& file, std::string& error) override {
    shots.push_back(file);
    if (file == "fail.png") {
      error = "cannot write fail.png";
      return false;
    }
    return true;
  }
  std::ostream& out() override { return stdout_; }

  long long frames = 0;
  int restarts = 0;
  std::vector<std::string> shots;
  std::ostringstream stdout_;
};

// One small scene serves most tests: a real button, a second object with the same name, a plain
// image to begin a press on, and a button inside a hidden panel. The offsets keep the touchable
// objects apart, so that a touch at the centre of one does not land on another.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    ScriptRunner::RegisterBuiltins();
    auto scene = std::make_unique<engine::Scene>("Test");
    auto& canvas = scene->CreateRoot("Canvas");
    auto& menu = canvas.CreateChild("Menu");
    auto& play = menu.CreateChild("Play");
    play.rect().anchoredPosition = {-150, 0};
    play.AddComponent<engine::Image>();
    auto& button = play.AddComponent<engine::Button>();
    button.onClick.AddListener([this] { ++clicks; });
    auto& shop = canvas.CreateChild("ShopPanel");
    // Makes the bare name "Play" ambiguous, so scripts must write Menu/Play. It has an Image but
    // no Button, which is why a dump's visible list holds "Play" only once, for the one in the
    // menu.
    auto& shopPlay = shop.CreateChild("Play");  // a second "Play"
    shopPlay.rect().anchoredPosition = {0, 150};
    shopPlay.AddComponent<engine::Image>();
    auto& close = shop.CreateChild("Close");
    close.rect().anchoredPosition = {150, 0};
    close.AddComponent<engine::Image>();
    auto& hidden = canvas.CreateChild("HiddenPanel");
    hidden.CreateChild("Ok").AddComponent<engine::Button>();
    // Hides the Ok button through its parent. Its full path then gives "is not active", while the
    // bare name gives "no active object", because a bare name is looked up among active objects
    // alone.
    hidden.SetActive(false);
    engine::Engine::Get().SetScene(std::move(scene));
  }
  // The setter registry outlives the test, and the "testValue" setter writes to a local variable
  // of the test that registered it, so it must not stay behind. This runs after every test,
  // including those that never registered it.
  void TearDown() override {
    app::TuningSetters::Unregister("testValue");
    engine::Engine::Get().Reset();
  }

  // Returns the script's exit code, 0 or 1 in these tests. Only the error text is cleared for each
  // run; the host's frames and output, the clicks and the engine's state carry on from one call to
  // the next, so later checks in a test see running totals.
  int Run(const std::string& script) {
    std::istringstream in(script);
    err_.str("");
    return runner_.Run(in, host_, err_);
  }

  ScriptRunner runner_;
  RecordingHost host_;
  std::ostringstream err_;
  int clicks = 0;
};

TEST_F(ScriptRunnerTest, RunsFramesWaitsAndSkipsCommentsAndBlankLines) {
  EXPECT_EQ(Run("# a comment\n\nframes 3\n   \nwait 0.5\nwait 0.01\nframes 0\n"), 0) << err_.str();
  // 3 + 30 (half a second) + 1 (a part of a frame rounds up).
  EXPECT_EQ(host_.frames, 34);
  // Equal counts show that the runner asks the host for all its frames. Any it ran on the engine
  // by itself would make this number larger than the host's.
  EXPECT_EQ(engine::Time::frameCount(), 34);
}

TEST_F(ScriptRunnerTest, TapsByPathTailOrUniqueNameAndEachInputRunsAFrame) {
  EXPECT_EQ(Run("tap Canvas/Menu/Play\ntap Menu/Play\n"), 0) << err_.str();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(host_.frames, 2);
  // Press and release on the same object make one click, just as a tap does, but take two frames
  // where a tap takes one.
  EXPECT_EQ(Run("press Menu/Play\nrelease\n"), 0) << err_.str();
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(Run("press Close\nenter Menu/Play\nrelease\nback\n"), 0) << err_.str();
  EXPECT_EQ(clicks, 3);  // a press begun elsewhere is no click
  // Two taps, then press and release, then press, enter, release and back: 2 + 2 + 4 = 8 frames.
  EXPECT_EQ(host_.frames, 8);
}

TEST_F(ScriptRunnerTest, PauseResumeRestartShotAndDump) {
  // Run as a script of its own so that the paused state can be checked before the next script
  // resumes.
  EXPECT_EQ(Run("pause\n"), 0);
  EXPECT_TRUE(engine::Engine::Get().paused());
  EXPECT_EQ(Run("resume\nrestart\nshot out/a b.png\nframes 2\ndump\n"), 0) << err_.str();
  EXPECT_FALSE(engine::Engine::Get().paused());
  EXPECT_EQ(host_.restarts, 1);
  ASSERT_EQ(host_.shots.size(), 1u);
  EXPECT_EQ(host_.shots[0], "out/a b.png");  // the rest of the line is the file name
  const std::string out = host_.stdout_.str();
  ASSERT_FALSE(out.empty());
  // The first line break is also the last character, so the whole dump is one line that a reader
  // of the output can parse by itself.
  EXPECT_EQ(out.find('\n'), out.size() - 1);  // one line
  const auto dump = nlohmann::json::parse(out);
  // Only "frames 2" moved the count: pause, resume, restart and shot run no frame.
  EXPECT_EQ(dump["frame"], 2);
  EXPECT_TRUE(dump["ActiveScreen"].is_null());
  EXPECT_TRUE(dump["level"].is_null());
  // Buttons and panels that are active, in draw order; the hidden panel and
  // its button are not on screen.
  EXPECT_EQ(dump["visible"], nlohmann::json({"Play", "ShopPanel"}));
}

TEST_F(ScriptRunnerTest, RegistriesExtendCommandsDumpAndSet) {
  float tuned = 0;
  app::TuningSetters::Register("testValue", [&](const std::string& v, std::string& error) {
    try {
      std::size_t used = 0;
      tuned = std::stof(v, &used);
      // std::stof stops quietly at the first character it cannot use, so "2.5x" would pass as 2.5
      // without this check. Such a value and one that throws, like "lots", both fall through to
      // the same error below.
      if (used == v.size()) return true;
    } catch (const std::exception&) {
    }
    error = "expected a number, got \"" + v + "\"";
    return false;
  });
  std::vector<std::string> traced;
  app::ScriptCommands::Register("trace", [&](app::ScriptHost&, const app::ScriptLine& l) { traced.push_back(l.rest); });
  // Replaces the "level" field, which is null in this program until something registers a value
  // for it.
  app::DumpFields::Register("level", [] { return nlohmann::json{{"rowCount", 2}}; });

  EXPECT_EQ(Run("set testValue 2.5\ntrace TEA\ndump\n"), 0) << err_.str();
  EXPECT_FLOAT_EQ(tuned, 2.5f);
  EXPECT_EQ(traced, std::vector<std::string>{"TEA"});
  EXPECT_EQ(nlohmann::json::parse(host_.stdout_.str())["level"]["rowCount"], 2);
  // Named fields: those alone, in one line.
  host_.stdout_.str("");
  // The names are given as level, then frame, with two spaces between them. The output has frame
  // first, because nlohmann's json keeps object keys sorted, so the order asked for has no effect.
  EXPECT_EQ(Run("dump level  frame\n"), 0) << err_.str();
  EXPECT_EQ(host_.stdout_.str(), "{\"frame\":" + nlohmann::json(engine::Time::frameCount()).dump() +
                                     ",\"level\":{\"rowCount\":2}}\n");

  EXPECT_EQ(Run("set testValue lots\n"), 1);
  EXPECT_EQ(err_.str(), "script line 1: set testValue: expected a number, got \"lots\"\n");

  // The command holds a reference to the local list above, and the error test below relies on
  // "trace" being unknown.
  app::ScriptCommands::Unregister("trace");
  // Put back to null and not unregistered: other tests expect "level" to be a known field with a
  // null value, as in "dump level nothing", where only "nothing" may be reported.
  app::DumpFields::Register("level", [] { return nlohmann::json(nullptr); });
}

// `until` runs frames one at a time until a dump value (a field, or a key
// inside it) equals the value given, none when it holds already, and stops
// the script with the value last seen when the time runs out first.
TEST_F(ScriptRunnerTest, UntilRunsFramesUntilADumpValueHolds) {
  // Reads the host's count at each dump, so the value changes with every frame that `until` runs.
  // The frames member serves as a number to wait for and even as a condition that flips each
  // frame.
  app::DumpFields::Register("counter", [this] {
    return nlohmann::json{{"frames", host_.frames}, {"even", host_.frames % 2 == 0}};
  });
  // The time limit turns into frames at 60 a second: 2 s gives 120 and 0.1 s gives 6. A missing
  // key inside a known field reads as null and is waited for until the time is up, but an unknown
  // field or a malformed value fails before any frame runs.
  struct Case {
    const char* script;
    int exitCode;
    long long frames;
    const char* error;
  } cases[] = {
      {"until counter.frames 5\n", 0, 5, ""},
      {"until counter {\"frames\":3,\"even\":false}\n", 0, 3, ""},
      {"until counter.even true\n", 0, 0, ""},
      {"frames 1\nuntil counter.even true 1\nuntil counter.even true\n", 0, 2, ""},
      {"until counter.frames 500 2\n", 1, 120, "script line 1: until: counter.frames is 120, not 500, after 120 frames"},
      {"until counter.missing 1 0.1\n", 1, 6, "script line 1: until: counter.missing is null, not 1, after 6 frames"},
      {"until nothing.frames 1\n", 1, 0, "script line 1: until: unknown field \"nothing\""},
      {"until counter.frames yes\n", 1, 0, "script line 1: until: the value must be JSON"},
      {"until counter.frames 1 soon\n", 1, 0, "script line 1: until: the seconds must be a number"},
      {"until counter.frames\n", 1, 0, "script line 1: until needs a dump field"},
  };
  for (const auto& c : cases) {
    // The counter field reads this number, and the expected frames are totals from zero, so a
    // count left by the last case would spoil both.
    host_.frames = 0;
    err_.str("");
    EXPECT_EQ(Run(c.script), c.exitCode) << c.script << err_.str();
    EXPECT_EQ(host_.frames, c.frames) << c.script;
    EXPECT_EQ(err_.str().rfind(c.error, 0), 0u) << c.script << " -> " << err_.str();
  }
  // The field's function captures this fixture, which is gone once the test ends.
  app::DumpFields::Unregister("counter");
}

TEST_F(ScriptRunnerTest, ErrorsNameTheLineAndStopTheScript) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"frames 1\nbogus 3\n", "script line 2: unknown command \"bogus\""},
      {"\n# x\nframes ten\n", "script line 3: frames needs a whole number from 0 to 10000000, got \"ten\""},
      {"frames -1\n", "script line 1: frames needs a whole number"},
      {"frames 1 2\n", "script line 1: frames needs one whole number, got \"1 2\""},
      {"frames\n", "script line 1: frames needs one whole number"},
      {"wait soon\n", "script line 1: wait needs a number of seconds"},
      {"wait -0.5\n", "script line 1: wait needs a number of seconds"},
      {"wait nan\n", "script line 1: wait needs a number of seconds"},
      {"tap\n", "script line 1: tap needs an object name"},
      {"tap Nowhere\n", "script line 1: no active object \"Nowhere\""},
      {"press Canvas/Menu/Nothing\n", "script line 1: no active object \"Canvas/Menu/Nothing\""},
      {"tap Play\n", "script line 1: \"Play\" names 2 active objects: Canvas/Menu/Play, Canvas/ShopPanel/Play; use a path"},
      {"tap Canvas/HiddenPanel/Ok\n", "script line 1: object \"Canvas/HiddenPanel/Ok\" is not active"},
      {"enter Ok\n", "script line 1: no active object \"Ok\""},
      {"release now\n", "script line 1: release takes no argument, got \"now\""},
      {"dump all\n", "script line 1: dump: unknown field \"all\""},
      {"dump level nothing\n", "script line 1: dump: unknown field \"nothing\""},
      {"set\n", "script line 1: set needs a tuning value's name and a value"},
      {"set nothing 1\n", "script line 1: set: unknown tuning value \"nothing\""},
      {"shot\n", "script line 1: shot needs a file name"},
      {"shot fail.png\n", "script line 1: shot: cannot write fail.png"},
      {"trace TEA\n", "script line 1: unknown command \"trace\""},
  };
  for (const auto& c : cases) {
    host_.frames = 0;
    // The added line is bait. A runner that went on after the error would reach 100 frames, while
    // the scripts themselves run one frame at most before they fail.
    EXPECT_EQ(Run(std::string(c.script) + "frames 100\n"), 1) << c.script;
    // rfind with position 0 can match only at the start, so this is a prefix test. The table may
    // therefore give just the opening of a message, as it does for "frames -1".
    EXPECT_EQ(err_.str().rfind(c.error, 0), 0u) << c.script << " -> " << err_.str();
    EXPECT_LT(host_.frames, 100) << "the script went on after the error: " << c.script;
  }
  // The clicks add up over all cases, so one check covers the failing taps and presses together.
  EXPECT_EQ(clicks, 0);
}

// A scripted touch lands where a finger at the object's centre would: what
// lies on top there takes it, and a touch the named object would not get
// stops the script. A small level screen: the Shuffle button on the board,
// and what may lie over it.
TEST_F(ScriptRunnerTest, TouchesReachOnlyWhatAFingerCouldReach) {
  // Plain pointers into a tree that the engine's scene owns. Each case fills in a new set and must
  // not use it after the engine is reset.
  struct Scene {
    engine::GameObject* board = nullptr;
    engine::GameObject* shuffle = nullptr;
    engine::GameObject* popUp = nullptr;  // a full-screen backdrop with its dialog
  };
  // Anchors at opposite corners with no extra size stretch the object over its whole parent.
  const auto fullScreen = [](engine::GameObject& o) {
    o.rect().anchorMin = {0, 0};
    o.rect().anchorMax = {1, 1};
    o.rect().sizeDelta = {0, 0};
  };
  // The group sits on the panel and the image on its child, so these cases also check that a
  // group's setting reaches the objects below it. The panel is added to the canvas after the board
  // and therefore lies over it.
  const auto dimmer = [&](Scene& sc, bool blocks) {
    auto& panel = sc.board->parent()->CreateChild("Dimmer");
    fullScreen(panel);
    panel.AddComponent<engine::CanvasGroup>().blocksRaycasts = blocks;
    auto& shade = panel.CreateChild("Shade");
    fullScreen(shade);
    shade.AddComponent<engine::Image>();
  };
  // The exit code and the clicks are separate answers. A button that is not interactable still
  // receives the finger, so its script succeeds with code 0 and no click; only a touch that cannot
  // reach the named object is an error.
  struct Case {
    const char* what;
    std::function<void(Scene&)> arrange;
    const char* script;
    int exitCode;
    const char* error;  // the start of the message; "" for none
    int shuffleClicks;
    int popUpClicks;
  } cases[] = {
      {"a free button", [](Scene&) {}, "tap Shuffle\n", 0, "", 1, 0},
      {"under a pop-up's full-screen backdrop", [](Scene& sc) { sc.popUp->SetActive(true); }, "frames 1\ntap Shuffle\n",
       1, "script line 2: \"Shuffle\" is covered by \"Canvas/ExitConfirmPopUp\"", 0, 0},
      {"the pop-up's own button above the backdrop", [](Scene& sc) { sc.popUp->SetActive(true); },
       "tap ExitConfirmPopUp/BG/NoButton\n", 0, "", 0, 1},
      {"pressed under the pop-up", [](Scene& sc) { sc.popUp->SetActive(true); }, "press Shuffle\n", 1,
       "script line 1: \"Shuffle\" is covered by \"Canvas/ExitConfirmPopUp\"", 0, 0},
      {"slid onto under the pop-up", [](Scene& sc) { sc.popUp->SetActive(true); },
       "press NoButton\nenter Shuffle\nrelease\n", 1,
       "script line 2: \"Shuffle\" is covered by \"Canvas/ExitConfirmPopUp\"", 0, 0},
      {"under a panel whose group blocks touches", [&](Scene& sc) { dimmer(sc, true); }, "tap Shuffle\n", 1,
       "script line 1: \"Shuffle\" is covered by \"Canvas/Dimmer/Shade\"", 0, 0},
      {"under a panel whose group lets touches through", [&](Scene& sc) { dimmer(sc, false); }, "tap Shuffle\n", 0,
       "", 1, 0},
      {"in a group that lets touches through",
       [](Scene& sc) { sc.board->AddComponent<engine::CanvasGroup>().blocksRaycasts = false; }, "tap Shuffle\n", 1,
       "script line 1: \"Shuffle\" cannot be touched: the canvas group on \"Canvas/Board\" lets touches through", 0,
       0},
      {"under an inactive pop-up", [](Scene&) {}, "tap Shuffle\n", 0, "", 1, 0},
      {"a button that is not interactable",
       [](Scene& sc) { sc.shuffle->GetComponent<engine::Button>()->interactable = false; }, "tap Shuffle\n", 0, "", 0,
       0},
      {"in a group that is not interactable",
       [](Scene& sc) { sc.board->AddComponent<engine::CanvasGroup>().interactable = false; }, "tap Shuffle\n", 0, "",
       0, 0},
      {"its label on top takes the touch for it",
       [](Scene& sc) { sc.shuffle->CreateChild("Label").AddComponent<engine::Image>(); }, "tap Shuffle\n", 0, "", 1,
       0},
      {"a label that takes no touch names its button",
       [](Scene& sc) {
         // The finger passes through the label to the button behind it. The script still fails,
         // because it named the label and the label is not what got the touch.
         sc.shuffle->CreateChild("Label").AddComponent<engine::Image>().raycastTarget = false;
       },
       "tap Shuffle/Label\n", 1,
       "script line 1: \"Shuffle/Label\" takes no touch of its own: a finger at its centre (270, 180) lands on "
       "\"Canvas/Board/Shuffle\", which holds it",
       0, 0},
      {"slid off the screen", [](Scene& sc) { sc.shuffle->rect().anchoredPosition = {0, -600}; }, "tap Shuffle\n", 1,
       "script line 1: \"Shuffle\" is off the screen: its centre is at (270, -120) on a screen of 540 x 960", 0, 0},
      {"scaled to nothing", [](Scene& sc) { sc.shuffle->rect().localScale = {0, 0, 1}; }, "tap Shuffle\n", 1,
       "script line 1: \"Shuffle\" cannot be touched: nothing at its centre (270, 180) takes a touch", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto scene = std::make_unique<engine::Scene>("Touch");
    auto& canvas = scene->CreateRoot("Canvas");
    fullScreen(canvas);
    Scene sc;
    sc.board = &canvas.CreateChild("Board");
    fullScreen(*sc.board);
    sc.shuffle = &sc.board->CreateChild("Shuffle");
    // The offset is from the centre of the 540 x 960 screen, with y pointing up: 270 + 0 and 480 -
    // 300 give the (270, 180) in the messages. The case that moves it to -600 gets 480 - 600 =
    // -120, below the screen.
    sc.shuffle->rect().anchoredPosition = {0, -300};
    sc.shuffle->AddComponent<engine::Image>();
    int shuffleClicks = 0, popUpClicks = 0;
    sc.shuffle->AddComponent<engine::Button>().onClick.AddListener([&] { ++shuffleClicks; });
    sc.popUp = &canvas.CreateChild("ExitConfirmPopUp");
    fullScreen(*sc.popUp);
    // This image is what catches touches all over the screen. The button is created beneath it in
    // the tree and so lies above it, which keeps it within reach while the board is covered.
    sc.popUp->AddComponent<engine::Image>();
    auto& no = sc.popUp->CreateChild("BG").CreateChild("NoButton");
    no.AddComponent<engine::Image>();
    no.AddComponent<engine::Button>().onClick.AddListener([&] { ++popUpClicks; });
    // Hidden unless a case shows it, so the cases that leave it alone also prove that an inactive
    // backdrop blocks nothing.
    sc.popUp->SetActive(false);
    // Changes the tree before the engine receives it. The pointers in sc stay good across the move
    // below, since only ownership of the scene passes on, not its objects.
    c.arrange(sc);
    engine::Engine::Get().SetScene(std::move(scene));

    EXPECT_EQ(Run(c.script), c.exitCode) << err_.str();
    // An empty expectation would match any text as a prefix, so successful cases are checked for
    // no message at all.
    if (*c.error) {
      EXPECT_EQ(err_.str().rfind(c.error, 0), 0u) << err_.str();
    } else {
      EXPECT_EQ(err_.str(), "");
    }
    EXPECT_EQ(shuffleClicks, c.shuffleClicks);
    EXPECT_EQ(popUpClicks, c.popUpClicks);
    // Each case begins from the same state as SetUp leaves. This matters after "slid onto under
    // the pop-up", whose script stops between press and release with the finger still down.
    engine::Engine::Get().Reset();
    ScriptRunner::RegisterBuiltins();
  }
}

}  // namespace
