// The game on a web page: the data folder comes back from the browser's
// storage first, then the game starts as in a window and runs from the
// browser's animation frames. The page reads the game's state through
// window.glyphtrek.dump(fields), the same JSON text as the script's dump.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Automation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/web/BrowserStorage.h"
#include "platform/web/BrowserWindow.h"

namespace {

constexpr const char* kDataFolder = "/data";

struct Page {
  std::unique_ptr<app::App> game;
  web::BrowserWindow window;
  bool started = false;
  bool toldFirstFrame = false;
};

Page& ThePage() {
  static Page page;
  return page;
}

// Answers the page's dump: only the output stream is used.
class DumpHost : public app::ScriptHost {
 public:
  void RunFrames(long long) override { throw app::ScriptError("the page runs its own frames"); }
  void Restart() override { throw app::ScriptError("the page cannot restart the game"); }
  bool Shot(const std::string&, std::string& error) override {
    error = "the page takes its own screenshots";
    return false;
  }
  std::ostream& out() override { return text; }
  std::ostringstream text;
};

EM_JS(void, gt_page_first_frame, (), {
  if (window.glyphtrek && window.glyphtrek.onFirstFrame) window.glyphtrek.onFirstFrame();
});

EM_JS(void, gt_page_failed, (const char* why), {
  if (window.glyphtrek && window.glyphtrek.onFailure) window.glyphtrek.onFailure(UTF8ToString(why));
});

void Frame() {
  Page& page = ThePage();
  page.window.Frame();
  web::BrowserStorage::AfterFrame();
  if (!page.toldFirstFrame && page.window.drawnFrames() > 0) {
    page.toldFirstFrame = true;
    gt_page_first_frame();
  }
  if (const std::string& reason = engine::Engine::Get().startFailure(); !reason.empty()) {
    emscripten_cancel_main_loop();
    gt_page_failed(("the game cannot start: " + reason).c_str());
  }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  Page& page = ThePage();
  if (!page.started) return EM_FALSE;
  page.window.SetHidden(e->hidden);
  if (e->hidden) web::BrowserStorage::Sync();
  return EM_FALSE;
}

void StartGame() {
  Page& page = ThePage();
  app::Options options;
  std::string error;
  const std::vector<std::string> args = {"--data-dir", kDataFolder};
  if (!app::ParseOptions(args, options, error)) {
    gt_page_failed(error.c_str());
    return;
  }
  page.game = std::make_unique<app::App>(options);
  if (!page.game->Start(error) || !page.window.Open(&page.game->fonts(), error)) {
    engine::Log::Error(error);
    gt_page_failed(error.c_str());
    return;
  }
  page.started = true;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_main_loop(Frame, 0, EM_FALSE);
}

}  // namespace

// window.glyphtrek.dump(fields): the dump's JSON text, or an error's text
// starting with "error: " (a field it does not know, a game not started).
extern "C" EMSCRIPTEN_KEEPALIVE const char* gt_dump(const char* fields) {
  static std::string answer;
  if (!ThePage().started) return (answer = "error: the game has not started").c_str();
  app::ScriptLine line;
  line.command = "dump";
  line.rest = fields;
  std::istringstream words(line.rest);
  for (std::string w; words >> w;) line.args.push_back(w);
  DumpHost host;
  try {
    const auto* dump = app::ScriptCommands::Find("dump");
    if (!dump) return (answer = "error: no dump command").c_str();
    (*dump)(host, line);
  } catch (const std::exception& e) {
    return (answer = std::string("error: ") + e.what()).c_str();
  }
  answer = host.text.str();
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer.c_str();
}

int main() {
  web::BrowserStorage::Mount(kDataFolder, StartGame);
  return 0;
}
