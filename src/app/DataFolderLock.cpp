/*
 * Guards a data folder with a non-blocking flock on a file inside it, held through the open
 * descriptor fd_. Acquire opens the file, tries the lock, and either reads the holder's process id
 * for the error or writes its own.
 */
#include "app/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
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
  // A flock is shared by inherited descriptors, so without O_CLOEXEC a program started by the game
  // could keep the lock after the game ends.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because pread and close may change errno.
    const int err = errno;
    // The holder writes its process id into the file, for this message.
    char holder[32] = {};
    const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
    ::close(fd);
    if (err == EWOULDBLOCK) {
      std::string who = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : std::string();
      while (!who.empty() && (who.back() == '\n' || who.back() == ' ')) who.pop_back();
      error = "the data folder " + folder.string() + " is in use by another GlyphTrek" +
              (who.empty() ? std::string() : " (process " + who + ")") +
              "; close it first, or give another folder with --data-dir";
    } else {
      error = "cannot lock the data folder " + folder.string() + ": " + std::strerror(err);
    }
    return false;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Written only with the lock held, so a refused game never overwrites the holder's id. Without
  // the truncation, "678" over "12345" would leave a stray "5" line.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  // The former folder's lock is dropped only after the new one is taken, so a failed call keeps
  // it.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  folder_ = folder;
  return true;
}

}  // namespace app
