#pragma once
// Folders the tests make under the system's temporary folder. Each is removed
// when the test program ends, unless one of its tests failed (the folder then
// stays, to be looked at); a process the program forked never removes them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace gt_testing {

class TempFolders {
 public:
  static TempFolders& Get() {
    static TempFolders folders;
    return folders;
  }
  void Add(const std::filesystem::path& dir) {
    std::lock_guard lock(mutex_);
    dirs_.push_back(dir);
  }
  ~TempFolders() {
    if (::getpid() != owner_ || ::testing::UnitTest::GetInstance()->Failed()) return;
    std::error_code ignored;
    for (const auto& dir : dirs_) std::filesystem::remove_all(dir, ignored);
  }

 private:
  TempFolders() : owner_(::getpid()) {}
  pid_t owner_;
  std::mutex mutex_;
  std::vector<std::filesystem::path> dirs_;
};

// A new, empty folder "gt-KIND-PID-NAME" holding an empty data/ folder.
inline std::filesystem::path FreshTempFolder(const std::string& kind, const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gt-" + kind + "-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");
  TempFolders::Get().Add(dir);
  return dir;
}

}  // namespace gt_testing
