// The game's sound through the real glyphtrek binary run headless under a
// script: the "audio" dump shows what each of the four channels played, and
// the store on disk holds the volumes.
#include <unistd.h>
#include <gtest/gtest.h>

#include "support/HeadlessRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "platform/engine/Prefs.h"
#include "progress/GameDataController.h"
#include "progress/LevelData.h"
#include "progress/StaticGameDataController.h"
#include "sound/SoundManager.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class SoundE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("gt-e2e-sound-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path data() const { return dir_ / "data"; }

  // Runs the script; answers the exit code and the dumps (stdout lines that
  // are JSON objects).
  int Play(const std::string& script, std::vector<json>& dumps, std::string& output, fs::path dataDir = {}) {
    if (dataDir.empty()) dataDir = data();
    gt_testing::HeadlessRun run = gt_testing::RunHeadless(dir_, dataDir, script);
    dumps.insert(dumps.end(), run.dumps.begin(), run.dumps.end());
    output += run.output + run.log;
    return run.exitCode;
  }

  static int Count(const json& list, const std::string& value) {
    int n = 0;
    for (const auto& v : list) n += v == value ? 1 : 0;
    return n;
  }

  fs::path dir_;
};

TEST_F(SoundE2E, TracedWordsSoundOnTheEffectsChannelOverTheCitysMusic) {
  std::vector<json> dumps;
  std::string output;
  ASSERT_EQ(Play("wait 3\n"
                 "trace HE\n"
                 "wait 1\n"
                 "dump\n"
                 "trace HE\n"
                 "wait 1\n"
                 "dump\n",
                 dumps, output),
            0)
      << output;
  ASSERT_EQ(dumps.size(), 2u) << output;
  ASSERT_EQ(dumps[0]["currentPuzzleIndex"], 0);

  // A new word: two letters picked, the correct-word sound, then the word's
  // flight to the board, all on the effects channel.
  const json& found = dumps[0]["audio"];
  const json& fx = found["effects"]["played"];
  EXPECT_EQ(Count(fx, "Sounds/letterpick"), 2);
  EXPECT_EQ(Count(fx, "Sounds/correctword"), 1);
  EXPECT_EQ(Count(fx, "Sounds/wordstopuzzle"), 1);
  EXPECT_EQ(found["click"]["played"], json::array());
  EXPECT_EQ(found["coin"]["played"], json::array());
  EXPECT_EQ(Count(dumps[0]["sounds"], "correctword"), 1) << "the names asked for are still listed";

  // The first city's music loops at the first-start music volume.
  const json& music = found["music"];
  EXPECT_EQ(music["clip"], "Sounds/bgmusics/london");
  EXPECT_EQ(music["loop"], true);
  EXPECT_EQ(music["playing"], true);
  EXPECT_FLOAT_EQ(music["volume"].get<float>(), 0.25f);
  EXPECT_FLOAT_EQ(found["effects"]["volume"].get<float>(), 1.0f);

  // Found again: the already-found sound takes over the effects channel.
  const json& again = dumps[1]["audio"]["effects"];
  EXPECT_EQ(Count(again["played"], "Sounds/letterpick"), 4);
  EXPECT_EQ(Count(again["played"], "Sounds/wordalreadyfound"), 1);
  EXPECT_EQ(Count(again["played"], "Sounds/correctword"), 1);
  EXPECT_EQ(again["clip"], "Sounds/wordalreadyfound");
  // The loading scene's splash plays the menu track once on the music
  // channel; then the city's track starts and is never restarted.
  EXPECT_EQ(dumps[1]["audio"]["music"]["played"], json::array({"Sounds/bgmusic", "Sounds/bgmusics/london"}))
      << "never restarted";

  // The first start wrote both volumes to the store.
  engine::PlayerPrefs::Open(data() / app::kPrefsFileName);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("bgMusic", -1), 0.25f);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("soundEffects", -1), 1.0f);
  engine::PlayerPrefs::Close();
}

TEST_F(SoundE2E, AReturningPlayerHearsTheirCitysTrackAtTheirVolumes) {
  // A player in the second city who turned the music up and the effects down.
  const int level = progress::kLevelsPerCity + 3;
  engine::PlayerPrefs::Open(data() / app::kPrefsFileName);
  progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, level);
  engine::PlayerPrefs::SetFloat("bgMusic", 0.5f);
  engine::PlayerPrefs::SetFloat("soundEffects", 0.2f);
  engine::PlayerPrefs::Save();
  engine::PlayerPrefs::Close();

  progress::LevelData cities;
  cities.LoadSceneLists();
  const std::string city = cities.CityNameForSound(level);
  ASSERT_FALSE(city.empty());
  const std::string track = "Sounds/bgmusics/" + services::SoundManager::MusicNameForCity(city);

  // Whether the game opens on its welcome screen, tried on a copy of the store.
  const fs::path probe = dir_ / "probe";
  fs::copy(data(), probe, fs::copy_options::recursive);
  std::vector<json> dumps;
  std::string output;
  ASSERT_EQ(Play("wait 3\n"
                 "dump\n",
                 dumps, output, probe),
            0)
      << output;
  ASSERT_EQ(dumps.size(), 1u) << output;
  std::string into;
  if (dumps[0]["ActiveScreen"] == "WelcomeScreen") {
    // The menu: only the splash's menu track, no city music yet.
    EXPECT_EQ(dumps[0]["audio"]["music"]["played"], json::array({"Sounds/bgmusic"}));
    into = "tap PlayButtonInMainScreen\nframes 60\n";
  }
  dumps.clear();
  output.clear();
  ASSERT_EQ(Play("wait 3\n" + into + "wait 2\ndump\n", dumps, output), 0) << output;
  ASSERT_EQ(dumps.size(), 1u) << output;
  ASSERT_EQ(dumps[0]["levelScreen"]["boardReady"], true) << output;
  ASSERT_EQ(dumps[0]["currentPuzzleIndex"], level);
  const json& audio = dumps[0]["audio"];
  EXPECT_EQ(audio["music"]["clip"], track);
  EXPECT_EQ(audio["music"]["played"], json::array({"Sounds/bgmusic", track})) << "the splash, then the city";
  EXPECT_EQ(audio["music"]["loop"], true);
  EXPECT_FLOAT_EQ(audio["music"]["volume"].get<float>(), 0.5f);
  for (const char* channel : {"effects", "click", "coin"}) {
    EXPECT_FLOAT_EQ(audio[channel]["volume"].get<float>(), 0.2f) << channel;
  }
  if (!into.empty()) {
    EXPECT_EQ(Count(audio["effects"]["played"], "Sounds/start"), 1) << "the Play button's sound";
  }
}

}  // namespace
