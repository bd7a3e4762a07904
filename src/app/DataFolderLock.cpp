#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"

namespace app {

namespace {

constexpr int kNotAFile = -2;

// The lock file opened (made when missing); kNotAFile when something else
// stands at its name, -1 with `error` when it cannot be opened.
int OpenLockFile(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == ELOOP) return kNotAFile;
    error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kNotAFile;
  }
  return fd;
}

}  // namespace

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file drops the lock
}

bool DataFolderLock::Acquire(const std::filesystem::path& folder, std::string& error) {
  if (fd_ >= 0 && folder == folder_) return true;
  const std::filesystem::path file = folder / kLockFileName;
  // Never through a link (the game would lock and write a file outside the
  // folder), never a FIFO or anything else that is not a plain file: such a
  // thing is set aside and a fresh lock file made in its place.
  int fd = OpenLockFile(file, error);
  if (fd == kNotAFile) {
    std::string why;
    const auto aside = engine::DataFile::SetAside(file, why);
    if (!aside) {
      error = "the lock file " + file.string() + " is not a regular file and cannot be set aside (" + why + ")";
      return false;
    }
    engine::Log::Warning("The lock file " + file.string() + " was not a regular file; set aside as " +
                         aside->filename().string());
    fd = OpenLockFile(file, error);
  }
  if (fd < 0) {
    if (fd == kNotAFile) error = "the lock file " + file.string() + " is not a regular file";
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
