#pragma once
// Plays the real Main scene in-process on the virtual clock, on a fresh
// preference store in a temporary folder, with the furthest level seeded
// before the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/Automation.h"
#include "app/GameBoot.h"
#include "economy/RemoteConfigController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Prefs.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LevelManager.h"

namespace help::testing {

class FrameHost : public app::ScriptHost {
 public:
  void RunFrames(long long count) override {
    for (long long i = 0; i < count; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  void Restart() override {}
  bool Shot(const std::string&, std::string&) override { return false; }
  std::ostream& out() override { return out_; }

 private:
  std::ostringstream out_;
};

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("gt-help-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Engine::Get().Reset();
    progress::StaticGameDataController::ResetForNewRun();
    economy::RemoteConfigController::ResetToDefaults();
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
    engine::PlayerPrefs::SetString("language", "en");
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    economy::RemoteConfigController::ResetToDefaults();
    engine::PlayerPrefs::Close();
    std::filesystem::remove_all(dir_);
  }

  void SeedHighest(int highest) {
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, highest);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, highest);
  }

  // Boots the game, leaves the welcome screen and plays until the board is in.
  void Boot() {
    std::string error;
    ASSERT_TRUE(app::BootMainGame(error)) << error;
    Frames(2);
    auto* gm = screens::GameManager::instance;
    if (gm && gm->ActiveScreen == screens::GameManager::Screens::WelcomeScreen) gm->Play();
    for (int i = 0; i < 240 && !(Level() && Level()->boardReady()); ++i) Frames(1);
    ASSERT_TRUE(Level() && Level()->boardReady()) << "the level's board was not laid in";
    Wait(0.5f);
  }

  void Frames(int n) { host_.RunFrames(n); }
  void Wait(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  wordplay::LevelManager* Level() const { return wordplay::LevelManager::instance; }
  progress::GameDataController& Data() const { return *progress::GameDataController::instance; }

  // Cells of word `w` whose letters are hidden.
  int HiddenIn(int w) const {
    int n = 0;
    const auto& word = Level()->level->PuzzleWords[static_cast<std::size_t>(w)].word;
    for (int k = 0; k < static_cast<int>(word.size()); ++k) {
      if (auto* cell = Level()->CellOf(w, k); cell && !wordplay::CellLetterShown(*cell)) ++n;
    }
    return n;
  }
  int HiddenCells() const { return static_cast<int>(Level()->FindAllAvailableCellForPickUpBooster().size()); }

  std::filesystem::path dir_;
  FrameHost host_;
};

}  // namespace help::testing
