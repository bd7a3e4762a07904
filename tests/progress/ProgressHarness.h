#pragma once
// A fresh engine and preference store on a temporary data folder for the
// progress-store tests, with a "restart" that quits, forgets every process
// value and starts again on the same folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"

namespace progress_test {

namespace fs = std::filesystem;

// A legacy store that holds what a test puts in it and counts its reads.
class FakeLegacyStore : public progress::LegacyProgressStore {
 public:
  std::map<std::string, int> values;
  int reads = 0;
  std::optional<int> GetInt(const std::string& key) override {
    ++reads;
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

// The level screen as far as the saved level needs it: the level on screen,
// its hint record and its extra words, handed to the store as a value.
struct FakeLevelScreen {
  std::optional<wordplay::PuzzleUncrossed> level;
  std::vector<int> hintWords, hintChars;
  std::vector<std::u16string> extra;
  progress::LevelInProgress Now() const {
    progress::LevelInProgress now;
    for (std::size_t i = 0; level && i < level->PuzzleWords.size(); ++i) {
      if (level->PuzzleWords[i].isFound) now.foundPuzzleWordIndexes.push_back(static_cast<int>(i));
    }
    now.HintWordIndexes = hintWords;
    now.HintWordCharcterIndexes = hintChars;
    now.foundExtraWords = extra;
    return now;
  }
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = engine::Resources::Root();
    UseAssets("assets");
    dir_ = fs::temp_directory_path() /
           ("gt_progress_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    NewRun();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::Close();
    progress::StaticGameDataController::SetLegacyStore(nullptr);
    NewProcessValues();
    engine::Resources::SetRoot(previousRoot_);
    fs::remove_all(dir_);
  }

  void UseAssets(const char* folder) {
    engine::Resources::SetRoot(fs::path(GT_TESTS_DIR) / "progress/fixtures" / folder);
  }
  fs::path prefsFile() const { return dir_ / "prefs.json"; }

  // Creates the scene's GameDataController and runs one frame (its Start).
  progress::GameDataController& StartGame() {
    auto& obj = engine::Engine::Get().scene().CreateRoot("GameDataController");
    auto& gdc = obj.AddComponent<progress::GameDataController>();
    engine::Engine::Get().Frame(1.0f / 60);
    return gdc;
  }
  // Quits the way the app quits and starts again on the same data folder.
  progress::GameDataController& Restart() {
    engine::Engine::Get().Quit();
    engine::PlayerPrefs::Close();
    NewRun();
    return StartGame();
  }

 private:
  static void NewProcessValues() {
    progress::StaticGameDataController::ResetForNewRun();
    economy::RemoteConfigController::ResetToDefaults();
    economy::FirebaseRemoteConfigController::ResetToDefaults();
  }
  void NewRun() {
    engine::Engine::Get().Reset();
    NewProcessValues();
    engine::PlayerPrefs::Open(prefsFile());
  }
  fs::path dir_;
  fs::path previousRoot_;
};

}  // namespace progress_test
