// One frame of the level screen's logic (input, updates, routines, tweens,
// destroys, layout; no drawing) while ten words fly letter by letter into
// their rows and sixty cells pop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/GameBoot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LevelManager.h"

namespace {

namespace fs = std::filesystem;

struct LevelScreen {
  fs::path dir;
  std::vector<engine::GameObject*> extraCells;

  bool Open(int highest) {
    dir = fs::temp_directory_path() / "gt-bench-levelscreen";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Log::SetEcho(false);
    engine::Engine::Get().Reset();
    progress::StaticGameDataController::ResetForNewRun();
    economy::RemoteConfigController::ResetToDefaults();
    engine::PlayerPrefs::Open(dir / "prefs.json");
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, highest);
    std::string error;
    if (!app::BootMainGame(error)) return false;
    Frames(2);
    if (auto* gm = screens::GameManager::instance;
        gm && gm->ActiveScreen == screens::GameManager::Screens::WelcomeScreen) {
      gm->Play();
    }
    for (int i = 0; i < 300 && !(Level() && Level()->boardReady()); ++i) Frames(1);
    Frames(30);
    if (!Level() || !Level()->boardReady()) return false;
    // Sixty cells on the board to pop: the level's own and more from the pool.
    auto& level = *Level();
    for (const auto& row : level.board.GridCellObjects) {
      for (engine::Image* image : row) {
        if (image) extraCells.push_back(&image->gameObject());
      }
    }
    // The words fly again and again; marked found, they never end the level.
    for (auto& word : level.level->PuzzleWords) word.isFound = true;
    while (extraCells.size() < 60) {
      engine::GameObject& cell = level.board.pool->GetObject();
      cell.SetParent(&level.board.glg->gameObject(), false);
      extraCells.push_back(&cell);
    }
    return true;
  }
  void Close() {
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::Close();
    fs::remove_all(dir);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  static wordplay::LevelManager* Level() { return wordplay::LevelManager::instance; }

  // Ten word flights (the level's words in turn) and sixty pops.
  void StartWave() {
    auto& level = *Level();
    const int words = static_cast<int>(level.level->PuzzleWords.size());
    for (int i = 0; i < 10; ++i) level.StartCoroutine(level.PopulateWordInPuzzle(i % words));
  }
  // Sixty cells pulse the way an arriving letter makes its cell pulse.
  void StartPops() {
    for (engine::GameObject* cell : extraCells) {
      engine::Tween::Cancel(*cell);
      cell->rect().localScale = {1, 1, 1};
      engine::Tween::Scale(*cell, {1.2f, 1.2f, 1}, 0.15f).SetLoopPingPong(1);
    }
  }
};

void BM_LevelScreenFrameWithTenFlyingWords(benchmark::State& state) {
  LevelScreen screen;
  if (!screen.Open(50)) {  // RVNEE: EVEN, EVER, NEVER
    state.SkipWithError("the level screen did not open");
    return;
  }
  // Every 18 frames ten more words take off (their 0.25 s wait runs outside
  // the measurement) and sixty cells start an 18-frame pulse, so every
  // measured frame has ten to twenty words in the air and sixty cells
  // popping.
  int frame = 0;
  double inFlight = 0;
  for (auto _ : state) {
    if (frame % 18 == 0) {
      state.PauseTiming();
      engine::GameObject* collected = screen.Level()->wordCheck.CollectedStringPanel;
      engine::Tween::Cancel(collected ? *collected : screen.Level()->gameObject());
      screen.StartWave();
      LevelScreen::Frames(16);  // past the 0.25 s wait: letters now fly
      screen.StartPops();
      inFlight = static_cast<double>(engine::Tween::Count());
      state.ResumeTiming();
    }
    engine::Engine::Get().Frame(1.0f / 60.0f);
    ++frame;
  }
  state.counters["tweensRunning"] = inFlight;
  screen.Close();
}
BENCHMARK(BM_LevelScreenFrameWithTenFlyingWords)->Unit(benchmark::kMicrosecond);

void BM_OpenLevelAndLayTheBoardIn(benchmark::State& state) {
  LevelScreen screen;
  if (!screen.Open(50)) {
    state.SkipWithError("the level screen did not open");
    return;
  }
  for (auto _ : state) {
    screen.Level()->OpenLevel();
    while (!screen.Level()->boardReady()) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  screen.Close();
}
BENCHMARK(BM_OpenLevelAndLayTheBoardIn)->Unit(benchmark::kMicrosecond);


// A level end as the player sees it in the window: the last word of a
// section's last level (1602) is found with 27 extra words in the bag, and
// the board clears, the coins fly and the finish panel opens. Frames are
// paced at 60 per second as on a display (the pause between frames is not
// measured); each frame's game logic is timed on its own, including any
// wait for the preference writer, and the median, 90th percentile and worst
// frame are reported.
void BM_LevelEndFramesWhileCoinsFly(benchmark::State& state) {
  std::vector<double> micros;
  int saves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LevelScreen screen;
    if (!screen.Open(1601)) {
      state.SkipWithError("the level screen did not open");
      return;
    }
    auto& level = *screen.Level();
    auto& words = level.level->PuzzleWords;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) words[i].isFound = true;
    words.back().isFound = false;
    level.foundExtraWordsList.clear();
    for (int i = 0; i < 27; ++i) level.foundExtraWordsList.push_back(u"EXTRA" + std::u16string(1, u'A' + i % 26));
    const std::u16string last = words.back().word;
    const int savesBefore = engine::PlayerPrefs::SaveCount();
    level.LookUpWordInPuzzle(last);
    using Clock = std::chrono::steady_clock;
    for (int f = 0; f < 732; ++f) {
      const auto start = Clock::now();
      engine::Engine::Get().Frame(1.0f / 60.0f);
      const auto end = Clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
    }
    saves += engine::PlayerPrefs::SaveCount() - savesBefore;
    screen.Close();
    state.ResumeTiming();
  }
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
  state.counters["worst_us"] = micros.back();
  state.counters["files_written"] = saves / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelEndFramesWhileCoinsFly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
