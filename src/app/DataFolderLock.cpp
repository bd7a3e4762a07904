#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file drops the lock
}

bool DataFolderLock::Acquire(const std::filesystem::path& folder, std::string& error) {
  if (fd_ >= 0 && folder == folder_) return true;
  const std::filesystem::path file = folder / kLockFileName;
  // Never through a link (the game would lock and write a file outside the
  // folder), never a FIFO or anything else that is not a plain file.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno == ELOOP ? "the lock file " + file.string() + " is a symbolic link, which the game does not follow"
                           : "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "the lock file " + file.string() + " is not a regular file; remove it";
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    // The holder writes its process id into the file, for this message,
    // just after it took the lock: a moment is given for the whole line.
    std::string who;
    for (int tries = 0; tries < 50 && err == EWOULDBLOCK; ++tries) {
      char holder[32] = {};
      const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
      if (n > 1 && holder[n - 1] == '\n') {
        who.assign(holder, static_cast<std::size_t>(n - 1));
        break;
      }
      ::usleep(4000);
    }
    if (who.find_first_not_of("0123456789") != std::string::npos) who.clear();
    ::close(fd);
    if (err == EWOULDBLOCK) {
      error = "the data folder " + folder.string() + " is in use by another GlyphTrek" +
              (who.empty() ? std::string() : " (process " + who + ")") +
              "; close it first, or give another folder with --data-dir";
    } else {
      error = "cannot lock the data folder " + folder.string() + ": " + std::strerror(err);
    }
    return false;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  folder_ = folder;
  return true;
}

}  // namespace app
