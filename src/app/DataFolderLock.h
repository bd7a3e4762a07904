#pragma once
// One game per data folder. The running game holds an exclusive lock on
// "glyphtrek.lock" in its data folder for as long as it runs (the system
// drops it when the process ends, also when it is killed), so that a second
// game started on the same folder sees that it is in use and stops before
// it reads or writes any saved progress.
#include <filesystem>
#include <string>

namespace app {

inline constexpr const char* kLockFileName = "glyphtrek.lock";

class DataFolderLock {
 public:
  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock of `folder`. False with `error` when another game holds
  // it ("... is in use by another GlyphTrek (process N)") or when the lock
  // file cannot be made. Taking it again in the same process is a no-op.
  bool Acquire(const std::filesystem::path& folder, std::string& error);
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::filesystem::path folder_;
};

}  // namespace app
