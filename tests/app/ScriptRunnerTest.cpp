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

class RecordingHost : public app::ScriptHost {
 public:
  void RunFrames(long long count) override {
    frames += count;
    for (long long i = 0; i < count; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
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

class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    ScriptRunner::RegisterBuiltins();
    auto scene = std::make_unique<engine::Scene>("Test");
    auto& canvas = scene->CreateRoot("Canvas");
    auto& menu = canvas.CreateChild("Menu");
    auto& play = menu.CreateChild("Play");
    play.AddComponent<engine::Image>();
    auto& button = play.AddComponent<engine::Button>();
    button.onClick.AddListener([this] { ++clicks; });
    auto& shop = canvas.CreateChild("ShopPanel");
    shop.CreateChild("Play").AddComponent<engine::Image>();  // a second "Play"
    shop.CreateChild("Close").AddComponent<engine::Image>();
    auto& hidden = canvas.CreateChild("HiddenPanel");
    hidden.CreateChild("Ok").AddComponent<engine::Button>();
    hidden.SetActive(false);
    engine::Engine::Get().SetScene(std::move(scene));
  }
  void TearDown() override {
    app::TuningSetters::Unregister("testValue");
    engine::Engine::Get().Reset();
  }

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
  EXPECT_EQ(engine::Time::frameCount(), 34);
}

TEST_F(ScriptRunnerTest, TapsByPathTailOrUniqueNameAndEachInputRunsAFrame) {
  EXPECT_EQ(Run("tap Canvas/Menu/Play\ntap Menu/Play\n"), 0) << err_.str();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(host_.frames, 2);
  EXPECT_EQ(Run("press Menu/Play\nrelease\n"), 0) << err_.str();
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(Run("press Close\nenter Menu/Play\nrelease\nback\n"), 0) << err_.str();
  EXPECT_EQ(clicks, 3);  // a press begun elsewhere is no click
  EXPECT_EQ(host_.frames, 8);
}

TEST_F(ScriptRunnerTest, PauseResumeRestartShotAndDump) {
  EXPECT_EQ(Run("pause\n"), 0);
  EXPECT_TRUE(engine::Engine::Get().paused());
  EXPECT_EQ(Run("resume\nrestart\nshot out/a b.png\nframes 2\ndump\n"), 0) << err_.str();
  EXPECT_FALSE(engine::Engine::Get().paused());
  EXPECT_EQ(host_.restarts, 1);
  ASSERT_EQ(host_.shots.size(), 1u);
  EXPECT_EQ(host_.shots[0], "out/a b.png");  // the rest of the line is the file name
  const std::string out = host_.stdout_.str();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.find('\n'), out.size() - 1);  // one line
  const auto dump = nlohmann::json::parse(out);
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
      if (used == v.size()) return true;
    } catch (const std::exception&) {
    }
    error = "expected a number, got \"" + v + "\"";
    return false;
  });
  std::vector<std::string> traced;
  app::ScriptCommands::Register("trace", [&](app::ScriptHost&, const app::ScriptLine& l) { traced.push_back(l.rest); });
  app::DumpFields::Register("level", [] { return nlohmann::json{{"rowCount", 2}}; });

  EXPECT_EQ(Run("set testValue 2.5\ntrace TEA\ndump\n"), 0) << err_.str();
  EXPECT_FLOAT_EQ(tuned, 2.5f);
  EXPECT_EQ(traced, std::vector<std::string>{"TEA"});
  EXPECT_EQ(nlohmann::json::parse(host_.stdout_.str())["level"]["rowCount"], 2);

  EXPECT_EQ(Run("set testValue lots\n"), 1);
  EXPECT_EQ(err_.str(), "script line 1: set testValue: expected a number, got \"lots\"\n");

  app::ScriptCommands::Unregister("trace");
  app::DumpFields::Register("level", [] { return nlohmann::json(nullptr); });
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
      {"dump all\n", "script line 1: dump takes no argument"},
      {"set\n", "script line 1: set needs a tuning value's name and a value"},
      {"set nothing 1\n", "script line 1: set: unknown tuning value \"nothing\""},
      {"shot\n", "script line 1: shot needs a file name"},
      {"shot fail.png\n", "script line 1: shot: cannot write fail.png"},
      {"trace TEA\n", "script line 1: unknown command \"trace\""},
  };
  for (const auto& c : cases) {
    host_.frames = 0;
    EXPECT_EQ(Run(std::string(c.script) + "frames 100\n"), 1) << c.script;
    EXPECT_EQ(err_.str().rfind(c.error, 0), 0u) << c.script << " -> " << err_.str();
    EXPECT_LT(host_.frames, 100) << "the script went on after the error: " << c.script;
  }
  EXPECT_EQ(clicks, 0);
}

}  // namespace
