// Which assets folder a game starts with: GLYPHTREK_ASSETS when set, the
// installed assets beside an installed executable, else the build's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine/Resources.h"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

class ResourcesRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gt_resources_root_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // An installed tree: usr/games/glyphtrek beside usr/share/games/glyphtrek.
    fs::create_directories(dir_ / "usr" / "games");
    fs::create_directories(dir_ / "usr" / "share" / "games" / "glyphtrek" / "Scenes");
    // A folder whose share/games/glyphtrek holds no scenes (not an install).
    fs::create_directories(dir_ / "other" / "bin");
    fs::create_directories(dir_ / "other" / "share" / "games" / "glyphtrek");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ResourcesRoot, VariableThenInstalledAssetsThenTheBuildsOwn) {
  const fs::path installedGames = dir_ / "usr" / "games";
  const fs::path installedAssets = dir_ / "usr" / "share" / "games" / "glyphtrek";
  const fs::path buildOwn = GT_DEFAULT_ASSETS_DIR;
  const struct {
    const char* variable;
    fs::path executableFolder;
    fs::path expected;
  } cases[] = {
      {"/srv/my-assets", installedGames, "/srv/my-assets"},  // the variable wins over an install
      {"/srv/my-assets", "", "/srv/my-assets"},
      {"", installedGames, installedAssets},                 // an empty variable counts as unset
      {nullptr, installedGames, installedAssets},
      {nullptr, installedGames / ".", installedAssets},
      {nullptr, dir_ / "other" / "bin", buildOwn},           // no scenes there: not an install
      {nullptr, dir_ / "nowhere", buildOwn},                 // a build folder
      {nullptr, "", buildOwn},                               // the executable is unknown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable ? c.variable : "(unset)") + " " + c.executableFolder.string());
    EXPECT_EQ(Resources::DefaultRoot(c.variable, c.executableFolder), c.expected);
  }
}

TEST(ResourcesExecutable, IsTheFolderOfTheRunningProgram) {
  const fs::path folder = Resources::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::exists(folder / "test_engine")) << folder;
}

}  // namespace
