// The time to draw one frame of the Main scene: on the level screen, and
// through the level-end animation (the board clearing, the finish panel
// popping in with its city picture, buildings and circling plane). Only the
// drawing is timed; the engine's frame between two drawings runs with the
// clock stopped.
//
// Software: SDL's software renderer over a 540 x 960 memory surface (what the
// headless `shot` command uses), and the same at 1080 x 1920 (a window twice
// the size). Window: a 540 x 960 window with its accelerated renderer (e.g.
// OpenGL through Mesa under Xvfb) and with SDL's software renderer (a machine
// without a GPU), present included; skipped when no display can be opened.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameBoot.h"
#include "economy/ShopController.h"
#include "platform/desktop/Fonts.h"
#include "platform/desktop/Offscreen.h"
#include "platform/desktop/Renderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "screens/PassportController.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/DictionaryTutorial.h"
#include "wordplay/LevelManager.h"

namespace {

namespace fs = std::filesystem;

// The level whose screen is drawn: 50 has a full board and a wheel of five
// letters, well past every tutorial.
constexpr int kLevel = 50;
// Frames of the level-end animation that are drawn before the level screen
// is opened again (five seconds: the clearing, the panel and its parts).
constexpr int kLevelEndFrames = 300;

desktop::FontLibrary& Fonts() {
  static desktop::FontLibrary fonts;
  static std::unique_ptr<desktop::FontMeasurer> measurer;
  if (!fonts.loaded()) {
    std::string error;
    if (fonts.Load(error)) {
      measurer = std::make_unique<desktop::FontMeasurer>(fonts);
      engine::SetTextMeasurer(measurer.get());
    }
  }
  return fonts;
}

void Frames(int n) {
  for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
}

wordplay::LevelManager* Level() { return wordplay::LevelManager::instance; }

// Boots the Main scene on a fresh store; a player who has reached `level`
// (0-based) when it is not negative.
bool BootGame(int level) {
  const fs::path dir = fs::temp_directory_path() / "gt-bench-render";
  engine::PlayerPrefs::Close();
  fs::remove_all(dir);
  fs::create_directories(dir);
  engine::Log::SetEcho(false);
  Fonts();
  engine::Engine::Get().Reset();
  progress::StaticGameDataController::ResetForNewRun();
  economy::RemoteConfigController::ResetToDefaults();
  engine::PlayerPrefs::Open(dir / "prefs.json");
  if (level >= 0) {
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, level);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, level);
  }
  std::string error;
  return app::BootMainGame(error);
}

// Boots the Main scene and opens the level screen; with `popUp` the one-time
// dictionary explanation (a pop-up over a shade) stays open, else it is
// closed.
bool OpenLevelScreen(bool popUp = false, int level = kLevel) {
  if (!BootGame(level)) return false;
  Frames(2);
  if (auto* gm = screens::GameManager::instance;
      gm && gm->ActiveScreen == screens::GameManager::Screens::WelcomeScreen) {
    gm->Play();
  }
  for (int i = 0; i < 300 && !(Level() && Level()->boardReady()); ++i) Frames(1);
  Frames(60);  // the board's entrance is over
  auto* explanation = screens::DictionaryTutorial::instance;
  if (popUp != (explanation && explanation->isOpen())) {
    if (!explanation || popUp) return false;
    explanation->CloseDictionaryPanel();
    Frames(60);
  }
  return Level() && Level()->boardReady();
}

void CloseGame() {
  engine::Engine::Get().Reset();
  engine::PlayerPrefs::Close();
}

// Where a frame is drawn.
class Target {
 public:
  virtual ~Target() = default;
  virtual bool ok() const = 0;
  virtual void Draw() = 0;
  virtual std::string label() const = 0;
};

class SoftwareTarget : public Target {
 public:
  explicit SoftwareTarget(float scale) : canvas_(&Fonts()), scale_(scale) { canvas_.SetStillFrames(false); }
  bool ok() const override { return true; }
  void Draw() override {
    std::string error;
    canvas_.Render(engine::Engine::Get().scene(), engine::Engine::Get().canvasSize(), scale_, error);
  }
  std::string label() const override {
    const SDL_Surface* s = canvas_.surface();
    return "software " + (s ? std::to_string(s->w) + "x" + std::to_string(s->h) : std::string("?"));
  }

 private:
  desktop::OffscreenCanvas canvas_;
  float scale_;
};

class WindowTarget : public Target {
 public:
  explicit WindowTarget(bool software) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    video_ = true;
    window_ = SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
    if (!window_) return;
    // No vsync: the figure is the time the frame takes, not the display rate.
    sdl_ = SDL_CreateRenderer(window_, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (!sdl_) return;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl_, &info) == 0) name_ = info.name;
    if (name_.starts_with("opengl")) {
      // Which OpenGL: a real GPU or Mesa's software one (llvmpipe).
      using GetString = const unsigned char* (*)(unsigned int);
      if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
        if (const unsigned char* gl = get(0x1F01 /* GL_RENDERER */)) name_ += std::string(" (") + reinterpret_cast<const char*>(gl) + ")";
      }
    }
    renderer_ = std::make_unique<desktop::Renderer>(sdl_, &Fonts());
    software_ = software;
  }
  ~WindowTarget() override {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ok() const override { return renderer_ != nullptr; }
  void Draw() override {
    int w = 1, h = 1;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    if (software_) {  // as the game's window does without a GPU
      SDL_Surface* surface = SDL_GetWindowSurface(window_);
      renderer_->SetSoftwareTarget(surface && surface->w == w && surface->h == h ? surface : nullptr);
    }
    auto& e = engine::Engine::Get();
    renderer_->DrawScene(e.scene(), desktop::Letterbox::Fit(e.canvasSize(), w, h));
    SDL_RenderPresent(sdl_);
  }
  std::string label() const override {
    const char* driver = SDL_GetCurrentVideoDriver();
    return "window " + name_ + " on " + (driver ? driver : "?");
  }

 private:
  bool video_ = false;
  bool software_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<desktop::Renderer> renderer_;
  std::string name_ = "?";
};

std::unique_ptr<Target> MakeTarget(int kind) {
  if (kind == 0) return std::make_unique<SoftwareTarget>(1.0f);
  if (kind == 1) return std::make_unique<SoftwareTarget>(2.0f);
  return std::make_unique<WindowTarget>(kind == 3);
}

// The level screen as a player saw it just before the last word (three
// frames drawn), then the last word: the level ends and its animation starts.
void EndTheLevel(Target& target) {
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    target.Draw();
  }
  Level()->GameOver();
}


void RenderLevelScreen(benchmark::State& state, bool popUp) {
  auto target = MakeTarget(static_cast<int>(state.range(0)));
  if (!target->ok()) {
    state.SkipWithError("no window renderer on this machine (no display)");
    return;
  }
  if (!OpenLevelScreen(popUp)) {
    state.SkipWithError("the level screen did not open");
    CloseGame();
    return;
  }
  target->Draw();  // pictures and glyphs loaded once, as on a running game
  for (auto _ : state) {
    state.PauseTiming();
    Frames(1);
    state.ResumeTiming();
    target->Draw();
  }
  state.SetLabel(target->label());
  CloseGame();
}

void BM_RenderLevelScreen(benchmark::State& state) { RenderLevelScreen(state, false); }
// The same with the dictionary explanation open over it.
void BM_RenderLevelScreenWithPopUp(benchmark::State& state) { RenderLevelScreen(state, true); }

void BM_RenderLevelEndAnimation(benchmark::State& state) {
  auto target = MakeTarget(static_cast<int>(state.range(0)));
  if (!target->ok()) {
    state.SkipWithError("no window renderer on this machine (no display)");
    return;
  }
  int frame = kLevelEndFrames;
  double worst = 0;  // the slowest frame of the animation, milliseconds
  for (auto _ : state) {
    state.PauseTiming();
    if (frame >= kLevelEndFrames) {
      // Every word found: the level ends and its animation starts over.
      if (!OpenLevelScreen()) {
        state.SkipWithError("the level screen did not open");
        break;
      }
      EndTheLevel(*target);
      frame = 0;
    }
    Frames(1);
    ++frame;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    target->Draw();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["worstFrameMs"] = worst;
  state.SetLabel(target->label());
  CloseGame();
}

// The CPU time of this thread in milliseconds: frame times of the map are
// taken this way, so that other work on a shared machine does not count.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The resident memory of this process, in MiB.
double ResidentMiB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The world map of a player at the last level (1620): its first frame on a
// renderer that has drawn nothing of it yet, then a fast scroll from the last
// city to the first and back (every frame drawn), then the map closed and
// the level screen drawn for two seconds. The iteration's time is the first
// frame; the counters give the slowest and the median of the later frames
// and the resident memory of the process with the map open (the most) and
// after it was closed, as the map's pictures were given back or not. Frame
// times are this thread's CPU time (see ThreadCpuMs).
void BM_RenderWorldMap(benchmark::State& state) {
  constexpr int kLastLevel = 1619;
  constexpr int kScrollFrames = 90;  // one way, a second and a half
  std::vector<double> later;
  double openMiB = 0, closedMiB = 0, beforeMiB = 0;
  std::string label;
  for (auto _ : state) {
    auto target = MakeTarget(static_cast<int>(state.range(0)));
    if (!target->ok()) {
      state.SkipWithError("no window renderer on this machine (no display)");
      return;
    }
    if (!OpenLevelScreen(false, kLastLevel)) {
      state.SkipWithError("the level screen did not open");
      break;
    }
    target->Draw();  // the level screen, as the player saw it
    beforeMiB = ResidentMiB();
    auto* gm = screens::GameManager::instance;
    gm->OpenMainLevelPanel();
    Frames(1);
    double start = ThreadCpuMs();
    target->Draw();
    state.SetIterationTime((ThreadCpuMs() - start) / 1e3);
    for (int i = 1; i <= 2 * kScrollFrames; ++i) {
      const float t = static_cast<float>(i <= kScrollFrames ? i : 2 * kScrollFrames - i) / kScrollFrames;
      if (gm->scrollRect) gm->scrollRect->SetVerticalNormalizedPosition(t);
      Frames(1);
      start = ThreadCpuMs();
      target->Draw();
      later.push_back(ThreadCpuMs() - start);
      openMiB = std::max(openMiB, ResidentMiB());
    }
    gm->BackButtonOnMainMenuPanel();  // to the welcome screen
    for (int i = 0; i < 120; ++i) {
      Frames(1);
      target->Draw();
    }
    closedMiB = ResidentMiB();
    label = target->label();
    CloseGame();
  }
  state.counters["worstLaterMs"] = later.empty() ? 0 : *std::max_element(later.begin(), later.end());
  state.counters["medianLaterMs"] = Median(later);
  state.counters["beforeMiB"] = beforeMiB;
  state.counters["openMiB"] = openMiB;
  state.counters["closedMiB"] = closedMiB;
  state.SetLabel(label);
}
BENCHMARK(BM_RenderWorldMap)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The memory of a start in the software renderer at 540 x 960: a first start
// (0: the first level with its tutorial) and a returning player's (1: level
// 400 reached, the welcome screen, then the level screen), each drawn for
// two seconds. The counters give the resident memory of this process after
// each screen, less what it held before the game was booted; run one
// argument per process (--benchmark_filter) for figures of its own.
void BM_RenderStartMemory(benchmark::State& state) {
  const bool returning = state.range(0) == 1;
  double welcomeMiB = 0, levelMiB = 0;
  for (auto _ : state) {
    const double before = ResidentMiB();
    auto target = MakeTarget(0);
    if (!BootGame(returning ? 399 : -1)) {
      state.SkipWithError("the game did not boot");
      break;
    }
    for (int i = 0; i < 120; ++i) {
      Frames(1);
      target->Draw();
    }
    welcomeMiB = ResidentMiB() - before;
    if (auto* gm = screens::GameManager::instance;
        gm && gm->ActiveScreen == screens::GameManager::Screens::WelcomeScreen) {
      gm->Play();
    }
    for (int i = 0; i < 120; ++i) {
      Frames(1);
      target->Draw();
    }
    levelMiB = ResidentMiB() - before;
    CloseGame();
  }
  state.counters["firstScreenMiB"] = welcomeMiB;
  state.counters["levelScreenMiB"] = levelMiB;
  state.SetLabel(returning ? "returning player" : "first start");
}
BENCHMARK(BM_RenderStartMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The frames of a panel opening over the level screen (0: the passport,
// 1: the shop) in the software renderer at 540 x 960: the iteration's time
// is the panel's first frame on a renderer that has drawn the level screen
// only; the counters give the slowest first frame of the iterations and the
// slowest and the median of the next second's
// frames (the pop-in). CPU time of this thread, as for the map.
void BM_RenderPanelOpening(benchmark::State& state) {
  std::vector<double> later;
  double worstFirst = 0;
  for (auto _ : state) {
    auto target = MakeTarget(0);
    if (!OpenLevelScreen()) {
      state.SkipWithError("the level screen did not open");
      break;
    }
    for (int i = 0; i < 3; ++i) {
      Frames(1);
      target->Draw();
    }
    if (state.range(0) == 0) {
      if (auto* passport = screens::PassportController::instance) passport->OpenPassPortPanel();
    } else if (auto* shop = economy::ShopController::instance) {
      shop->OpenShopPanel();
    }
    Frames(1);
    double start = ThreadCpuMs();
    target->Draw();
    const double first = ThreadCpuMs() - start;
    worstFirst = std::max(worstFirst, first);
    state.SetIterationTime(first / 1e3);
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      start = ThreadCpuMs();
      target->Draw();
      later.push_back(ThreadCpuMs() - start);
    }
    CloseGame();
  }
  state.counters["worstFirstMs"] = worstFirst;
  state.counters["worstLaterMs"] = later.empty() ? 0 : *std::max_element(later.begin(), later.end());
  state.counters["medianLaterMs"] = Median(later);
  state.SetLabel(state.range(0) == 0 ? "passport" : "shop");
}
BENCHMARK(BM_RenderPanelOpening)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The level end of level 1602 (a bonus-word level far into the game: its
// coins fly to the counter) in the software renderer at 540 x 960: five
// seconds of frames from the last word, CPU time of this thread each. The
// iteration's time is the median frame; the counter the slowest.
void BM_RenderLevelEndAtLevel1602(benchmark::State& state) {
  std::vector<double> frames;
  for (auto _ : state) {
    auto target = MakeTarget(0);
    if (!OpenLevelScreen(false, 1601)) {
      state.SkipWithError("the level screen did not open");
      break;
    }
    EndTheLevel(*target);
    std::vector<double> these;
    for (int i = 0; i < kLevelEndFrames; ++i) {
      Frames(1);
      const double start = ThreadCpuMs();
      target->Draw();
      these.push_back(ThreadCpuMs() - start);
    }
    state.SetIterationTime(Median(these) / 1e3);
    frames.insert(frames.end(), these.begin(), these.end());
    CloseGame();
  }
  state.counters["worstFrameMs"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
  state.counters["medianFrameMs"] = Median(frames);
}
BENCHMARK(BM_RenderLevelEndAtLevel1602)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// 0: software 540 x 960, 1: software 1080 x 1920, 2: the window's
// accelerated renderer, 3: the window with SDL's software renderer.
BENCHMARK(BM_RenderLevelScreen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLevelScreenWithPopUp)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLevelEndAnimation)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
