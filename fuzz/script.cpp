// The automation script: QA's and the tests' lines ("wait 2", "tap Name",
// "set Value 5", ...) read and run against a small scene. A malformed line
// stops the script with "script line N: ..."; it never takes the game down.
#include <sstream>

#include "FuzzSupport.h"
#include "app/Automation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

namespace {

// Runs a few frames at most: a script may rightly ask to wait for hours.
class Host : public app::ScriptHost {
 public:
  void RunFrames(long long count) override {
    for (long long i = 0; i < count && i < 3; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  void Restart() override {}
  bool Shot(const std::string&, std::string& error) override {
    error = "no pictures in this run";
    return false;
  }
  std::ostream& out() override { return out_; }
  std::ostringstream out_;
};

void SmallScene() {
  auto scene = std::make_unique<engine::Scene>("Fuzz");
  engine::GameObject& canvas = scene->CreateRoot("Canvas");
  canvas.rect().anchorMin = {0, 0};
  canvas.rect().anchorMax = {1, 1};
  engine::GameObject& button = canvas.CreateChild("PlayButton");
  button.rect().sizeDelta = {200, 80};
  button.AddComponent<engine::Image>();
  button.AddComponent<engine::Button>();
  canvas.CreateChild("Panel").CreateChild("CloseButton").AddComponent<engine::Button>();
  engine::Engine::Get().SetScene(std::move(scene));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  static const bool registered = [] {
    app::ScriptRunner::RegisterBuiltins();
    return true;
  }();
  (void)registered;
  SmallScene();
  Host host;
  std::istringstream script{std::string(fuzz::Text(data, size))};
  std::ostringstream err;
  app::ScriptRunner runner;
  (void)runner.Run(script, host, err);
  engine::Engine::Get().Reset();
  return 0;
}
