#pragma once
// The running program around the game: data folder, log file, preference
// store, settings, random seed and fonts, the start and the quit of the game
// (Boot.h builds the scenes), the player's window, and the headless script
// host. One App lives for the whole process.
#include <filesystem>
#include <memory>
#include <string>

#include "app/Automation.h"
#include "app/DataFolderLock.h"
#include "app/Options.h"
#include "platform/desktop/Fonts.h"
#include "platform/desktop/Offscreen.h"
#include "platform/desktop/audio/Audio.h"

namespace app {

class App : public ScriptHost {
 public:
  explicit App(Options options);
  ~App() override;

  // Prepares the data folder, log, store, settings, seed and fonts, then
  // boots the game. False with `error` when the game cannot start.
  bool Start(std::string& error);
  // Quits the way the app quits: OnApplicationQuit everywhere, the store
  // written. Safe to call twice.
  void Shutdown();

  // The player's window until it is closed. Returns the exit code.
  int RunWindow();
  // The headless run of the script given on the command line.
  int RunScript();

  // ScriptHost
  void RunFrames(long long count) override;
  void Restart() override;
  bool Shot(const std::string& file, std::string& error) override;
  bool ShotScaled(const std::string& file, float scale, std::string& error) override;
  std::ostream& out() override;

  const std::filesystem::path& dataDir() const { return dataDir_; }
  desktop::FontLibrary& fonts() { return fonts_; }

 private:
  bool Boot(std::string& error);

  Options options_;
  std::filesystem::path dataDir_;
  DataFolderLock lock_;  // held for the whole run, restarts included
  desktop::FontLibrary fonts_;
  std::unique_ptr<desktop::FontMeasurer> measurer_;
  std::unique_ptr<desktop::OffscreenCanvas> offscreen_;
  std::unique_ptr<desktop::Audio> audio_;  // the installed sound output
  bool running_ = false;
};

}  // namespace app
