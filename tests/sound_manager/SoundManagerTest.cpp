// The SoundManager over a recorded output: which channel each sound goes to,
// delayed and timed sounds, the stored volumes, the music that follows the
// city, missing sounds, the one-per-run rule, and the output the app picks.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/wiring/SoundWiring.h"
#include "platform/desktop/audio/MixerAudio.h"
#include "platform/desktop/audio/RecordingAudio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/sdk/Audio.h"
#include "progress/GameDataController.h"
#include "progress/LevelData.h"
#include "progress/StaticGameDataController.h"
#include "sound/SoundManager.h"

namespace {

using desktop::AudioChannel;
using desktop::AudioEvent;
using services::SoundManager;
namespace fs = std::filesystem;

// Drives the SoundManager against a recorder in place of a sound device and checks the events,
// clips, volumes and stored settings that come out. A test sets up the store and, where it
// matters, the cities, then attaches the manager with Start, calls it, and steps the engine so
// that delayed sounds come due. The recorder, the engine, the installed output and the preference
// store are shared state, so SetUp resets them and TearDown releases them around each test. Values
// a manager picks up at its start, such as stored volumes, must be in place before Start. The last
// test leaves the fixture aside and checks which output the app installs.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test processes running at the same time out of each
    // other's stores.
    dir_ = fs::temp_directory_path() / ("gt-sound-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
    // A process id can come round again, so leftovers of an earlier run are cleared before the
    // store is opened.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::Engine::Get().Reset();
    progress::StaticGameDataController::ResetForNewRun();
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
    // The recorder is handed over by address and stays owned by the fixture. It goes in before
    // Start so that the volumes applied at start-up are recorded too.
    sdk::InstallAudio(&audio_);
  }
  void TearDown() override {
    // The engine goes first, while the output and the store it may still use are in place. The
    // output is then uninstalled because the recorder dies with the fixture, and the store is
    // closed before its directory is deleted.
    engine::Engine::Get().Reset();
    sdk::InstallAudio(nullptr);
    engine::PlayerPrefs::Close();
    fs::remove_all(dir_);
  }

  // Attaches a manager the way the app does and answers the one instance. The check is an EXPECT
  // because gtest's ASSERT macros only work in functions that return void.
  SoundManager& Start() {
    app::wiring::AttachSoundManager();
    EXPECT_NE(SoundManager::instance, nullptr);
    return *SoundManager::instance;
  }

  // A progress store whose cities are `cities`, one per 54 levels.
  progress::GameDataController& Cities(std::vector<std::string> cities) {
    auto data = std::make_unique<progress::GameDataController>();
    // The lists are set before the component is attached, so its start step already sees these
    // cities.
    data->SetSceneLists(std::move(cities), {"FFFFFF"});
    engine::Engine::Get().scene().CreateRoot("Data").AttachComponent(std::move(data));
    Frames(1);  // its start step
    // The pointer was moved into the scene, so the controller is reached through its static
    // instance from here on.
    return *progress::GameDataController::instance;
  }
  // Moves the progress to the first level of a city, counted from 0: city 2 starts at index 2 *
  // kLevelsPerCity. Needs a controller in the scene, so Cities comes first.
  void InCity(int city) { progress::GameDataController::instance->SetCurrentPuzzleIndex(city * progress::kLevelsPerCity); }

  // Steps the engine by a fixed 1/60 s without sleeping, so delays pass at once and fall on the
  // same frame in each run.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(1.0f / 60.0f);
  }
  // Adding a half before the cast rounds to the nearest frame, so a product just under a whole
  // number loses none: 0.2 s gives 12.5, cut to 12 frames.
  void Wait(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  // Counts from the last ClearEvents, or from SetUp if there was none. One-shots carry their own
  // op, so counting "play" leaves them out.
  int Count(const std::string& op, AudioChannel channel) const {
    int n = 0;
    for (const AudioEvent& e : audio_.Events()) n += e.op == op && e.channel == channel ? 1 : 0;
    return n;
  }

  fs::path dir_;
  desktop::RecordingAudio audio_;
};

// ---- channels ------------------------------------------------------------------

TEST_F(SoundManagerTest, EachSoundGoesToItsChannel) {
  SoundManager& sound = Start();
  // The lambdas hold the manager by reference, so a row acts only when the loop below calls it.
  // The op tells apart sounds laid over a channel as one-shots and those started as the channel's
  // own clip.
  const struct {
    const char* what;
    std::function<void()> play;
    const char* op;
    AudioChannel channel;
    const char* path;
    const char* remembered;
  } cases[] = {
      {"effect by name", [&] { sound.PlaySoundFx("pop"); }, "oneshot", AudioChannel::Effects, "Sounds/pop", "pop"},
      {"letter picked", [&] { sound.PicupLetter(); }, "oneshot", AudioChannel::Effects, "Sounds/letterpick", "letterpick"},
      {"letter released", [&] { sound.ReleaseLetter(); }, "oneshot", AudioChannel::Effects, "Sounds/letterrelease",
       "letterrelease"},
      {"correct word", [&] { sound.CorrectWord(); }, "oneshot", AudioChannel::Effects, "Sounds/correctword",
       "correctword"},
      {"wrong word", [&] { sound.WrongWord(); }, "oneshot", AudioChannel::Effects, "Sounds/wrongword", "wrongword"},
      {"splash word move", [&] { sound.PlayMove(); }, "oneshot", AudioChannel::Effects, "Sounds/moveword", "moveword"},
      {"splash music", [&] { sound.PlaySplash(); }, "oneshot", AudioChannel::Music, "Sounds/bgmusic", "bgmusic"},
      {"button click", [&] { sound.PlayButtonClick(); }, "play", AudioChannel::Click, "Sounds/buttonclick",
       "buttonclick"},
      {"coin rise", [&] { sound.PlayIncreaseCoin(0.25f); }, "play", AudioChannel::Coin, "Sounds/coin", "coin"},
      {"score tick", [&] { sound.PlayIncreasePoint(0.25f); }, "play", AudioChannel::Effects, "Sounds/click5",
       "click5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the events of start-up and of the row before, so that the single start expected below
    // belongs to this row.
    audio_.ClearEvents();
    c.play();
    std::vector<AudioEvent> started;
    for (const AudioEvent& e : audio_.Events()) {
      // Only starts are collected; a row may also record other events, such as a stop, without
      // failing.
      if (e.op == "play" || e.op == "oneshot") started.push_back(e);
    }
    // An ASSERT, since started[0] is read next and would not exist in an empty list.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].op, c.op);
    EXPECT_EQ(started[0].channel, c.channel);
    EXPECT_EQ(started[0].sound, c.path);
    // The manager remembers the bare name, while the output gets the path under Sounds/.
    EXPECT_EQ(sound.played().back(), c.remembered);
  }
}

TEST_F(SoundManagerTest, AlreadyFoundAndWordsToBoardReplaceTheEffectsClipAfterAQuarterSecond) {
  SoundManager& sound = Start();
  sound.CorrectWordButFound();
  // The clip is put on the channel at once; only its start is delayed.
  EXPECT_EQ(audio_.Clip(AudioChannel::Effects), "Sounds/wordalreadyfound");
  // 12 frames make 0.2 s, still silent; 6 more make 0.3 s, and the clip plays. The two checks
  // bracket the quarter second without depending on the exact frame.
  Wait(0.2f);
  EXPECT_FALSE(audio_.IsPlaying(AudioChannel::Effects));
  Wait(0.1f);
  EXPECT_TRUE(audio_.IsPlaying(AudioChannel::Effects));
  EXPECT_EQ(audio_.Played(AudioChannel::Effects), std::vector<std::string>{"Sounds/wordalreadyfound"});

  // The next delayed clip takes over the channel.
  sound.PlayWordsGoToPuzzle();
  // Putting the new clip on the channel silences the old one right away, not when the new delay
  // ends.
  EXPECT_FALSE(audio_.IsPlaying(AudioChannel::Effects));
  Wait(0.3f);
  EXPECT_EQ(audio_.Played(AudioChannel::Effects).back(), "Sounds/wordstopuzzle");
}

TEST_F(SoundManagerTest, DelayedEffectCountsRealTimeAndTheRoutineFormCountsGameTime) {
  SoundManager& sound = Start();
  engine::Time::SetTimeScale(0.0f);  // the game is frozen (a paused moment)
  // The third argument picks the routine form, which counts game time and so stands still at time
  // scale 0. The call after it leaves that out and counts real time.
  sound.PlaySoundFx("stamp", 0.5f, true);
  sound.PlaySoundFx("swap", 0.5f);
  Wait(0.6f);
  // 36 frames are 0.6 s of real time, past the 0.5 s delay, but no game time. Only the swap has
  // sounded, though the stamp was asked for first.
  EXPECT_EQ(audio_.Played(AudioChannel::Effects), std::vector<std::string>{"Sounds/swap"});
  engine::Time::SetTimeScale(1.0f);
  Wait(0.6f);
  // Another 0.6 s, now at normal speed, brings the stamp due. The swap that played in between did
  // not cancel it.
  EXPECT_EQ(audio_.Played(AudioChannel::Effects), (std::vector<std::string>{"Sounds/swap", "Sounds/stamp"}));
  EXPECT_EQ(audio_.Clip(AudioChannel::Effects), "Sounds/stamp");
}

TEST_F(SoundManagerTest, CoinAndScoreTickStopAfterTheirDuration) {
  SoundManager& sound = Start();
  sound.PlayIncreaseCoin(0.5f);
  sound.PlayIncreasePoint(0.5f);
  EXPECT_TRUE(audio_.IsPlaying(AudioChannel::Coin));
  EXPECT_TRUE(audio_.IsPlaying(AudioChannel::Effects));
  EXPECT_TRUE(audio_.Loop(AudioChannel::Effects)) << "the score tick repeats while the score counts up";
  // At 0.4 s of the 0.5 s both still run; the next wait takes the total to 0.6 s, past the end.
  Wait(0.4f);
  EXPECT_TRUE(audio_.IsPlaying(AudioChannel::Coin));
  Wait(0.2f);
  EXPECT_FALSE(audio_.IsPlaying(AudioChannel::Coin));
  EXPECT_FALSE(audio_.IsPlaying(AudioChannel::Effects));
  // The score tick shares this channel with the other effects, so a loop flag left on would make a
  // later clip repeat.
  EXPECT_FALSE(audio_.Loop(AudioChannel::Effects));
  // Nothing plays on the channel any more, yet the stop still reaches the output.
  sound.StopSoundFx();
  EXPECT_EQ(audio_.Events().back().op, "stop");
  EXPECT_EQ(audio_.Events().back().channel, AudioChannel::Effects);
}

TEST_F(SoundManagerTest, MissingOrNamelessSoundIsLoggedAndLeavesTheChannelsAlone) {
  SoundManager& sound = Start();
  // A delay of 0 goes through the delayed form, which leaves the swap as the channel's clip; the
  // frame after it lets the clip start before the events are counted.
  sound.PlaySoundFx("swap", 0.0f);
  Frames(1);
  const auto before = audio_.Events().size();
  engine::LogCapture log;
  // The same missing name goes through the immediate, the real-time and the game-time form, since
  // each could disturb the channel in its own way.
  sound.PlaySoundFx("nosuchsound");
  sound.PlaySoundFx("nosuchsound", 0.1f);
  sound.PlaySoundFx("nosuchsound", 0.1f, true);
  sound.PlaySoundFx("");
  // Longer than the 0.1 s delays, so a start or a replacement that came late would still show in
  // the event count.
  Wait(0.3f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Sound not found: Sounds/nosuchsound"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "without a name"));
  EXPECT_EQ(audio_.Events().size(), before) << "nothing was started, stopped or replaced";
  EXPECT_EQ(audio_.Clip(AudioChannel::Effects), "Sounds/swap");
  EXPECT_TRUE(audio_.IsPlaying(AudioChannel::Effects));
}

TEST_F(SoundManagerTest, WithoutAnOutputTheRequestsAreStillRemembered) {
  // Takes out the output SetUp installed before the manager starts. The recorder still exists but
  // is no longer connected, so its event list must stay empty.
  sdk::InstallAudio(nullptr);
  SoundManager& sound = Start();
  sound.PlaySoundFx("pop");
  sound.WrongWord();
  sound.PlayIncreaseCoin(0.1f);
  Wait(0.2f);
  EXPECT_EQ(std::vector<std::string>(sound.played().begin(), sound.played().end()),
            (std::vector<std::string>{"pop", "wrongword", "coin"}));
  EXPECT_TRUE(audio_.Events().empty());
}

// ---- one per run --------------------------------------------------------------

TEST_F(SoundManagerTest, TheFirstSoundManagerStaysAcrossScenesAndALaterOneRemovesItself) {
  SoundManager& first = Start();
  first.PlaySoundFx("pop");
  auto& engine = engine::Engine::Get();
  // Replaces the whole scene; the manager lives on only if it is carried over.
  engine.SetScene(std::make_unique<engine::Scene>("Next"));
  ASSERT_EQ(SoundManager::instance, &first) << "kept across the scene load";
  app::wiring::AttachSoundManager();
  // Gives the second manager's object a frame to go before the roots are counted.
  Frames(1);
  EXPECT_EQ(SoundManager::instance, &first);
  int holders = 0;
  for (const auto& root : engine.scene().roots()) holders += root->name() == "SoundManager" ? 1 : 0;
  EXPECT_EQ(holders, 1) << "the second SoundManager's object is gone";
  EXPECT_EQ(first.played().back(), "pop");
}

// ---- volumes ------------------------------------------------------------------

TEST_F(SoundManagerTest, FirstStartStoresAndAppliesTheDefaultVolumes) {
  Start();
  // The fallback of -1 is no valid volume, so a key that was never stored fails the check.
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("bgMusic", -1), 0.25f);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("soundEffects", -1), 1.0f);
  EXPECT_FLOAT_EQ(audio_.Volume(AudioChannel::Music), 0.25f);
  for (AudioChannel c : {AudioChannel::Effects, AudioChannel::Click, AudioChannel::Coin}) {
    EXPECT_FLOAT_EQ(audio_.Volume(c), 1.0f);
  }
}

TEST_F(SoundManagerTest, StoredVolumesAreReadAndApplied) {
  const struct {
    const char* what;
    std::function<void()> store;
    float music, sound;
  } cases[] = {
      {"player's values", [] {
         engine::PlayerPrefs::SetFloat("bgMusic", 0.6f);
         engine::PlayerPrefs::SetFloat("soundEffects", 0.3f);
       }, 0.6f, 0.3f},
      {"both muted", [] {
         engine::PlayerPrefs::SetFloat("bgMusic", 0.0f);
         engine::PlayerPrefs::SetFloat("soundEffects", 0.0f);
       }, 0.0f, 0.0f},
      {"out of range", [] {
         engine::PlayerPrefs::SetFloat("bgMusic", 7.0f);
         engine::PlayerPrefs::SetFloat("soundEffects", -2.0f);
       }, 1.0f, 0.0f},
      {"not numbers", [] {
         // A value that is not a number gives full volume, 1.0, not the 0.25 of a first start.
         engine::PlayerPrefs::SetString("bgMusic", "loud");
         engine::PlayerPrefs::SetInt("soundEffects", 1);
       }, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset the manager of the row before would stay as the one instance, and this
    // row's values would never be read.
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::DeleteAll();
    c.store();
    SoundManager& sound = Start();
    EXPECT_FLOAT_EQ(sound.musicVolumeValue, c.music);
    EXPECT_FLOAT_EQ(sound.soundVolumeValue, c.sound);
    EXPECT_FLOAT_EQ(audio_.Volume(AudioChannel::Music), c.music);
    for (AudioChannel ch : {AudioChannel::Effects, AudioChannel::Click, AudioChannel::Coin}) {
      EXPECT_FLOAT_EQ(audio_.Volume(ch), c.sound);
    }
    // The corrected value is written back: a stored 7.0 is read as 1.0 and is 1.0 in the store
    // afterwards.
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("bgMusic", -1), c.music) << "kept as read";
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("soundEffects", -1), c.sound);
  }
}

TEST_F(SoundManagerTest, VolumeChangesApplyToTheirChannelsAndAreStored) {
  SoundManager& sound = Start();
  sound.setSoundEffectsVolume(0.4f);
  for (AudioChannel c : {AudioChannel::Effects, AudioChannel::Click, AudioChannel::Coin}) {
    EXPECT_FLOAT_EQ(audio_.Volume(c), 0.4f);
  }
  EXPECT_FLOAT_EQ(audio_.Volume(AudioChannel::Music), 0.25f) << "the music keeps its own volume";
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("soundEffects", -1), 0.4f);

  // Music slider at 0: resuming after an ad leaves the music silent.
  sound.setBgMusicVolume(0.0f);
  EXPECT_FLOAT_EQ(audio_.Volume(AudioChannel::Music), 0.0f);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("bgMusic", -1), 0.0f);
  sound.PauseBgMusic();
  // Taken after the pause, so the checks below count only what resuming adds: none at volume 0,
  // exactly one once the volume is 0.5.
  const int plays = Count("play", AudioChannel::Music);
  sound.PlayBgMusic();
  EXPECT_EQ(Count("play", AudioChannel::Music), plays);
  sound.setBgMusicVolume(0.5f);
  sound.PlayBgMusic();
  EXPECT_EQ(Count("play", AudioChannel::Music), plays + 1);
}

// ---- music --------------------------------------------------------------------

TEST_F(SoundManagerTest, CitiesPlayTheirOwnOrASharedTrack) {
  // Cities outside the sharing table keep their own name, as paris does. The lookup is case
  // sensitive: "vienna" gives munich, "Vienna" comes back unchanged.
  const struct {
    const char* city;
    const char* music;
  } cases[] = {
      {"london", "london"},       {"paris", "paris"},           {"budapest", "prague"},
      {"mexicocity", "havana"},   {"honolulu", "bali"},         {"porto", "buenos"},
      {"newyork", "sanfrancisco"}, {"toronto", "sanfrancisco"}, {"losangeles", "sanfrancisco"},
      {"maldives", "bangkok"},    {"washington", "london"},     {"dubai", "giza"},
      {"isfahan", "giza"},        {"seoul", "tokyo"},           {"taipei", "tokyo"},
      {"vienna", "munich"},       {"zurich", "munich"},         {"bruges", "amsterdam"},
      {"dubrovnik", "edinburgh"}, {"Vienna", "Vienna"},
  };
  for (const auto& c : cases) EXPECT_EQ(SoundManager::MusicNameForCity(c.city), c.music) << c.city;
}

TEST_F(SoundManagerTest, EveryCityOfTheLevelDataHasItsMusicTrack) {
  auto data = std::make_unique<progress::GameDataController>();
  // No lists are set here, so the controller brings the cities of the real level data.
  engine::Engine::Get().scene().CreateRoot("Data").AttachComponent(std::move(data));
  const auto& cities = progress::GameDataController::instance->levelData().CityNamesForCDN;
  // An empty list would let the loop below pass without checking a single track.
  ASSERT_FALSE(cities.empty());
  for (const std::string& city : cities) {
    const std::string track = "Sounds/bgmusics/" + SoundManager::MusicNameForCity(city);
    EXPECT_TRUE(engine::Resources::Exists(track)) << city << " has no " << track;
  }
}

TEST_F(SoundManagerTest, GameplayMusicFollowsTheCityAndMenuMusicPlaysOnceBetween) {
  Cities({"london", "vienna", "zurich", "paris"});
  SoundManager& sound = Start();
  // Start-up only loads the menu clip. It is not played, which is why the played lists below begin
  // with london.
  EXPECT_EQ(audio_.Clip(AudioChannel::Music), "Sounds/bgmusic");

  InCity(0);
  sound.PlayGamePlayBG();
  EXPECT_EQ(audio_.Clip(AudioChannel::Music), "Sounds/bgmusics/london");
  EXPECT_TRUE(audio_.Loop(AudioChannel::Music));
  EXPECT_TRUE(audio_.IsPlaying(AudioChannel::Music));
  EXPECT_EQ(sound.music(), "london");
  EXPECT_EQ(Count("stop", AudioChannel::Music), 1) << "the menu music stops first";

  // Vienna, then Zurich: one munich track, started once, never restarted.
  InCity(1);
  sound.PlayGamePlayBG();
  InCity(2);
  sound.PlayGamePlayBG();
  // Neither zurich nor the repeated call starts anything, because munich already plays: the track
  // is compared, not the city.
  sound.PlayGamePlayBG();
  EXPECT_EQ(audio_.Played(AudioChannel::Music),
            (std::vector<std::string>{"Sounds/bgmusics/london", "Sounds/bgmusics/munich"}));
  EXPECT_EQ(Count("stop", AudioChannel::Music), 1) << "city to city needs no stop";

  // To the menu: stopped, then the menu music once (not looped).
  sound.PlayGameMenuBG();
  EXPECT_EQ(audio_.Clip(AudioChannel::Music), "Sounds/bgmusic");
  EXPECT_FALSE(audio_.Loop(AudioChannel::Music));
  EXPECT_EQ(Count("stop", AudioChannel::Music), 2);
  EXPECT_EQ(audio_.Played(AudioChannel::Music).back(), "Sounds/bgmusic");
  sound.PlayGameMenuBG();
  // The three are london, munich and the menu music.
  EXPECT_EQ(audio_.Played(AudioChannel::Music).size(), 3u) << "already the menu music: nothing more";

  // Back to the same city: the menu music stops and the city's track loops.
  sound.PlayGamePlayBG();
  // The city is still zurich and its track is the last one that looped, but the menu music came
  // between, so munich has to start again.
  EXPECT_EQ(Count("stop", AudioChannel::Music), 3);
  EXPECT_EQ(audio_.Played(AudioChannel::Music).back(), "Sounds/bgmusics/munich");
  EXPECT_TRUE(audio_.Loop(AudioChannel::Music));
}

TEST_F(SoundManagerTest, CityWithoutATrackKeepsTheMusicThatPlays) {
  Cities({"london", "atlantis", ""});
  SoundManager& sound = Start();
  InCity(0);
  sound.PlayGamePlayBG();
  engine::LogCapture log;
  // atlantis has no shared track, so its own name is looked up and no such sound is found.
  InCity(1);
  sound.PlayGamePlayBG();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Sound not found: Sounds/bgmusics/atlantis"));
  InCity(2);
  sound.PlayGamePlayBG();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No city"));
  EXPECT_EQ(audio_.Clip(AudioChannel::Music), "Sounds/bgmusics/london");
  EXPECT_TRUE(audio_.IsPlaying(AudioChannel::Music));
  // The name is only taken over when a track really starts, so it still matches what is heard.
  EXPECT_EQ(sound.music(), "london");
  EXPECT_EQ(audio_.Played(AudioChannel::Music).size(), 1u);
}

TEST_F(SoundManagerTest, MenuMusicWithNothingLoadedStaysSilent) {
  SoundManager& sound = Start();
  // An empty clip name stands for no menu music loaded; asking for it must not start anything.
  sound.bgclip.clear();
  sound.PlayGameMenuBG();
  EXPECT_TRUE(audio_.Played(AudioChannel::Music).empty());
}

// ---- the app's output ------------------------------------------------------------

TEST(SoundOutput, HeadlessRecordsAndTheWindowFallsBackWhenNoDeviceOpens) {
  // The caller owns the output and the sdk only points to it, so each one is uninstalled before
  // its owner goes out of scope.
  auto headless = app::wiring::InstallAudio(false);
  EXPECT_NE(dynamic_cast<desktop::RecordingAudio*>(headless.get()), nullptr);
  EXPECT_EQ(sdk::InstalledAudio(), headless.get());
  app::wiring::UninstallAudio();

  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the text getenv points to. The pointer itself is later
  // used only to tell a variable that was set from one that was not.
  const std::string saved = old ? old : "";
  // SDL knows no driver of this name, so opening the device fails on any machine, with or without
  // sound hardware.
  setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
  {
    engine::LogCapture log;
    auto window = app::wiring::InstallAudio(true);
    EXPECT_NE(dynamic_cast<desktop::RecordingAudio*>(window.get()), nullptr);
    EXPECT_EQ(sdk::InstalledAudio(), window.get());
    // One warning says it; the details stay information for the log file.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no audio device: playing without sound"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    app::wiring::UninstallAudio();
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Only noted here: an SDL built without the dummy driver falls back to the recorder, and the
  // skip has to wait until the environment is restored.
  bool mixer = false;
  {
    auto window = app::wiring::InstallAudio(true);
    mixer = dynamic_cast<desktop::MixerAudio*>(window.get()) != nullptr;
    EXPECT_EQ(sdk::InstalledAudio(), window.get());
    app::wiring::UninstallAudio();
  }
  if (old) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  EXPECT_EQ(sdk::InstalledAudio(), nullptr);
  if (!mixer) GTEST_SKIP() << "this system's SDL has no dummy audio device to open the mixer on";
}

}  // namespace
