// The log file of the data folder: kept to the current and one previous file
// of a fixed size, never written through a link, and free of bytes that are
// no UTF-8 whatever a damaged file made it echo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "support/FileBytes.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gt-logfile-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Log::SetEcho(false);
  }
  void TearDown() override {
    Log::SetFile({});
    Log::SetEcho(true);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(LogFile, KeepsTheCurrentAndOnePreviousFileOfAtMostAMegabyte) {
  const fs::path file = dir_ / "glyphtrek.log";
  Log::SetFile(file);
  const std::string line(1000, 'x');
  for (int i = 0; i < 3000; ++i) Log::Info(line + std::to_string(i));  // about 3 MB in all
  Log::SetFile({});
  EXPECT_LE(fs::file_size(file), 1u << 20);
  EXPECT_LE(fs::file_size(dir_ / "glyphtrek.log.1"), 1u << 20);
  EXPECT_FALSE(fs::exists(dir_ / "glyphtrek.log.2"));
  EXPECT_NE(gt_testing::ReadBytes(file).find(line + "2999\n"), std::string::npos) << "the newest line is in the current file";
}

TEST_F(LogFile, IsNeverWrittenThroughALinkAndEscapesBytesThatAreNotUtf8) {
  std::ofstream(dir_ / "outside.txt") << "keep";
  fs::create_symlink(dir_ / "outside.txt", dir_ / "linked.log");
  Log::SetFile(dir_ / "linked.log");
  Log::Warning("through the link");
  Log::SetFile({});
  EXPECT_EQ(gt_testing::ReadBytes(dir_ / "outside.txt"), "keep");

  Log::SetFile(dir_ / "plain.log");
  Log::Warning("read \"caf\xc3\xa9\xff\xfe\" from a damaged file");
  Log::SetFile({});
  EXPECT_EQ(gt_testing::ReadBytes(dir_ / "plain.log"), "[warning] read \"caf\xc3\xa9\\xff\\xfe\" from a damaged file\n");
}

}  // namespace
}  // namespace engine
