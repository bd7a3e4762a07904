#include "app/App.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/Boot.h"
#include "app/GameBoot.h"
#include "platform/engine/GameRandom.h"
#include "app/Settings.h"
#include "app/wiring/KillAutomation.h"
#include "app/wiring/AdsWiring.h"
#include "app/wiring/GiftsWiring.h"
#include "app/wiring/ServicesWiring.h"
#include "app/wiring/SoundWiring.h"
#include "platform/desktop/MediaLibraries.h"
#include "platform/desktop/Window.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/PictureFile.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"
#include "platform/engine/UI.h"
#include "progress/StaticGameDataController.h"
#include "progress/codec/Crypto.h"

namespace app {

App::App(Options options) : options_(std::move(options)) {}

App::~App() {
  Shutdown();
  engine::SceneFiles::Clear();  // the worker ends before the process does
  wiring::UninstallAudio();
  wiring::UninstallServices();
  wiring::UninstallAdNetworks();
  engine::SetTextMeasurer(nullptr);
}

bool App::Start(std::string& error) {
  if (!ResolveDataDir(options_.dataDir, dataDir_, error)) return false;
  // Before the log or the store is opened: a second game on this folder
  // stops here and touches nothing of the first one's.
  if (!lock_.Acquire(dataDir_, error)) return false;
  engine::SetDataFolder(dataDir_);
  engine::Log::SetFile(dataDir_ / kLogFileName);
  engine::Log::SetEchoInfo(false);  // until the settings say otherwise
  const auto settingsFile = options_.settingsFile.empty() ? dataDir_ / kSettingsFileName : options_.settingsFile;
  Settings::Load(settingsFile);
  engine::Log::SetEchoInfo(Settings::GetBool("logInfo", false));
  // Work the boot will need, done meanwhile on a worker thread: the main
  // scene's files parsed, then the crypto library made ready for the first
  // stored value.
  if (!Settings::GetBool("demoScene", false)) PrefetchMainScene([] { progress::codec::Crypto::Prepare(); });
  if (options_.seed) engine::GameRandom::Seed(*options_.seed);
  engine::Log::Info("Random seed " + std::to_string(engine::GameRandom::seed()));
  engine::Log::Info("Assets: " + engine::Resources::Root().string());
  // Pictures from outside the game are decoded once to be checked before
  // they count as kept or are shown.
  engine::SetPictureDecoder(desktop::DecodesPicture);
  if (fonts_.Load(error)) {
    measurer_ = std::make_unique<desktop::FontMeasurer>(fonts_);
    engine::SetTextMeasurer(measurer_.get());
  } else {
    // Without fonts the game still runs (texts are not drawn); say why.
    engine::Log::Error(error);
    error.clear();
  }
  engine::PlayerPrefs::Open(dataDir_ / kPrefsFileName);
  if (options_.startLevel) {
    // QA aid: the level becomes the one the player has reached and plays
    // next (also back to an earlier one).
    const int index = *options_.startLevel - 1;
    progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, index);
    progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, index);
    engine::Log::Info("Start level " + std::to_string(*options_.startLevel) + " (--start-level)");
  }
  ScriptRunner::RegisterBuiltins();
  // From the first frame on, the loading scene included: a kill can fall at
  // any frame of a run.
  wiring::RegisterKillAutomation();
  // Sound: the mixer in the window, the recorder when headless.
  if (!audio_) audio_ = wiring::InstallAudio(!options_.headless);
  wiring::RegisterSoundAutomation();
  wiring::InstallServices(!options_.headless, dataDir_);
  wiring::InstallAdNetworks(!options_.headless);
  wiring::RegisterAdsAutomation();
  wiring::InstallTrustedTime(!options_.headless);
  wiring::RegisterGiftsAutomation();
  wiring::RegisterServicesAutomation();
  if (!Boot(error)) return false;
  return true;
}

bool App::Boot(std::string& error) {
  // The boot saves like one frame: what its screens store is written once,
  // by the preference writer, when the boot is over.
  engine::PlayerPrefs::BeginFrame();
  const bool booted = BootGame(error);
  engine::PlayerPrefs::EndFrame();
  if (!booted) return false;
  running_ = true;
  return true;
}

void App::Shutdown() {
  if (!running_) return;
  running_ = false;
  engine::Engine::Get().Quit();  // writes the store once its quit handlers have run
}

void App::Restart() {
  Shutdown();
  engine::PlayerPrefs::Close();
  wiring::HoldServicesForRestart();
  engine::Engine::Get().Reset();
  // A new run starts from the program's own defaults: the process-wide
  // progress values and every tuning value, as a fresh start would.
  progress::StaticGameDataController::ResetForNewRun();
  economy::RemoteConfigController::ResetToDefaults();
  economy::FirebaseRemoteConfigController::ResetToDefaults();
  engine::PlayerPrefs::Open(dataDir_ / kPrefsFileName);
  if (!Settings::GetBool("demoScene", false)) PrefetchMainScene([] { progress::codec::Crypto::Prepare(); });
  std::string error;
  if (!Boot(error)) throw ScriptError("restart: " + error);
}

void App::RunFrames(long long count) {
  auto& engine = engine::Engine::Get();
  for (long long i = 0; i < count && engine.startFailure().empty(); ++i) {
    engine.Frame(1.0f / 60.0f);
    // No renderer ends these frames: the faces that measured this frame's
    // texts are aged here, as a drawn frame would.
    fonts_.EndFrame();
  }
}

bool App::Shot(const std::string& file, std::string& error) { return ShotScaled(file, 1.0f, error); }

bool App::ShotScaled(const std::string& file, float scale, std::string& error) {
  if (!offscreen_) offscreen_ = std::make_unique<desktop::OffscreenCanvas>(&fonts_);
  auto& engine = engine::Engine::Get();
  if (!offscreen_->Render(engine.scene(), engine.canvasSize(), scale, error)) return false;
  return offscreen_->SavePng(file, error);
}

std::ostream& App::out() { return std::cout; }

int App::RunWindow() {
  desktop::DesktopWindow window;
  std::string error;
  // A size in the settings is the player's choice; without one the window
  // takes the largest that fits the screen.
  std::optional<desktop::WindowSize> chosen;
  if (Settings::Raw().contains("windowWidth") || Settings::Raw().contains("windowHeight")) {
    const engine::Vec2 canvas = engine::Engine::Get().canvasSize();
    chosen = desktop::WindowSize{Settings::GetInt("windowWidth", static_cast<int>(canvas.x), 100, 16384),
                                 Settings::GetInt("windowHeight", static_cast<int>(canvas.y), 100, 16384)};
  }
  // Before the window shows: a test may ask as soon as it sees the window.
  if (!options_.dumpFile.empty()) {
    window.OnDumpSignal([file = options_.dumpFile] {
      // Written whole under another name, then renamed: a reader never sees
      // half a dump.
      std::filesystem::path part = file;
      part += ".part";
      {
        std::ofstream out(part, std::ios::trunc);
        out << DumpFields::Dump().dump() << "\n";
      }
      std::error_code ec;
      std::filesystem::rename(part, file, ec);
      if (ec) engine::Log::Warning("cannot write the dump to " + file.string() + ": " + ec.message());
    });
  }
  if (!window.Open("GlyphTrek", &fonts_, chosen, error)) {
    if (window.noDisplay()) {
      std::cerr << error << std::endl;
      return 2;
    }
    engine::Log::Error(error);
    return 1;
  }
  window.Run();
  window.Close();
  if (const std::string& reason = engine::Engine::Get().startFailure(); !reason.empty()) {
    std::cerr << "glyphtrek: the game cannot start: " << reason << std::endl;
    return 1;
  }
  return 0;
}

int App::RunScript() {
  ScriptRunner runner;
  if (options_.scriptFile == "-") return runner.Run(std::cin, *this, std::cerr);
  std::ifstream in(options_.scriptFile);
  if (!in) {
    std::cerr << "cannot read the script " << options_.scriptFile.string() << std::endl;
    return 2;
  }
  return runner.Run(in, *this, std::cerr);
}

}  // namespace app
