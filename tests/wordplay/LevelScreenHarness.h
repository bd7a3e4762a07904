#pragma once
// Plays the real Main scene in-process on the virtual clock: boots the game
// on a fresh preference store in a temporary folder, with progress values
// seeded before the start, and traces words through the `trace` command.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/GameBoot.h"
#include "platform/desktop/MediaLibraries.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Paths.h"
#include "platform/engine/PictureFile.h"
#include "platform/engine/Prefs.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/DictionaryTutorial.h"
#include "wordplay/LevelManager.h"

namespace wordplay::testing {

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

class LevelScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("gt-level-" + std::to_string(::getpid()) + "-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Engine::Get().Reset();
    progress::StaticGameDataController::ResetForNewRun();
    economy::RemoteConfigController::ResetToDefaults();
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
    engine::SetDataFolder(dir_);
    engine::SetPictureDecoder(desktop::DecodesPicture);
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    economy::RemoteConfigController::ResetToDefaults();
    engine::PlayerPrefs::Close();
    engine::SetDataFolder({});
    std::filesystem::remove_all(dir_);
  }

  // The furthest level reached, as a returning player's store holds it.
  void SeedHighest(int highest) { progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, highest); }

  // Boots the game and plays until the level's board is laid in.
  void Boot(float settleSeconds = 0.3f) {
    std::string error;
    ASSERT_TRUE(app::BootMainGame(error)) << error;
    Frames(2);
    auto* gm = screens::GameManager::instance;
    if (gm && gm->ActiveScreen == screens::GameManager::Screens::WelcomeScreen) {
      gm->Play();
    }
    for (int i = 0; i < 240 && !(Level() && Level()->boardReady()); ++i) Frames(1);
    ASSERT_TRUE(Level() && Level()->boardReady()) << "the level's board was not laid in";
    Wait(settleSeconds);  // the last word's pop-in
  }

  // Taps an object as the script's `tap` does: a finger at its centre, which
  // must reach it (else the ScriptError fails the test).
  void Tap(const std::string& name) {
    engine::GameObject& obj = app::ResolveObject(name);
    app::RequireFingerReaches(obj, "\"" + name + "\"");
    engine::Input::PressObject(obj);
    engine::Input::ReleasePointer();
    Frames(1);
  }

  // Closes the explanations that cover the wheel, as the player does once
  // they have popped up: the bonus word's (on top), the dictionary's and the
  // word bag's, each when it is open.
  void CloseExplanations() {
    Wait(0.5f);
    auto* gm = screens::GameManager::instance;
    const auto open = [](engine::GameObject* panel) { return panel && panel->activeInHierarchy(); };
    if (gm && open(gm->BonusWordInformPanel)) {
      Tap("BonusWordInformPanel/BG/CloseButton");
      Wait(0.5f);
    }
    if (auto* dictionary = screens::DictionaryTutorial::instance; dictionary && dictionary->isOpen()) {
      Tap("CloseDictionaryTutorialButton");
      Wait(0.5f);
    }
    if (gm && open(gm->ExtraWordInformPanel)) {
      Tap("ExtraWordInformPanel/BG/CloseButton");
      Wait(0.5f);
    }
  }

  // The pick-up hint's lesson that opens its first level, done as the
  // player does it: the hint button, then a hidden cell. The wheel waits
  // for it.
  void UseTheTaughtPickUpHint(int row, int column) {
    Tap("PickUpHintButton");
    Wait(1.0f);
    Command("tapcell", {std::to_string(row), std::to_string(column)});
    Wait(2.0f);
  }

  void Frames(int n) { host_.RunFrames(n); }
  void Wait(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  void Trace(const std::string& word) { Command("trace", {word}); }

  // Runs a command of the QA interface with its arguments.
  void Command(const std::string& name, const std::vector<std::string>& args) {
    const auto* handler = app::ScriptCommands::Find(name);
    ASSERT_NE(handler, nullptr) << name;
    app::ScriptLine line;
    line.command = name;
    line.args = args;
    for (const auto& a : args) line.rest += (line.rest.empty() ? "" : " ") + a;
    (*handler)(host_, line);
  }

  LevelManager* Level() const { return LevelManager::instance; }
  progress::GameDataController& Data() const { return *progress::GameDataController::instance; }

  int WordIndex(const std::u16string& word) const {
    const auto& words = Level()->level->PuzzleWords;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].word == word) return static_cast<int>(i);
    }
    return -1;
  }

  std::filesystem::path dir_;
  FrameHost host_;
};

}  // namespace wordplay::testing
