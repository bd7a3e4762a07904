// A headless game run from the test with its script on a pipe, so that the
// test can feed it lines, read its dumps, and kill it from outside at any
// moment it chooses.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Hardening.h"

extern char** environ;

namespace hardening {

// A game running on `dir`/data with its script on a pipe. Its log goes to a
// file of the work folder.
class LiveGame {
 public:
  LiveGame(const fs::path& dir, const std::string& logName) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string logFile = (dir / logName).string();
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // An English system, whatever the machine's locale.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.starts_with("LC_ALL=") || v.starts_with("LC_MESSAGES=") || v.starts_with("LANG=")) continue;
      env.push_back(v);
    }
    env.push_back("LANG=en_US.UTF-8");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string binary = std::string(GT_BUILD_DIR) + "/glyphtrek";
    const std::string data = (dir / "data").string();
    std::vector<std::string> args = {binary, "--headless", "--data-dir", data, "--seed", "7", "--script", "-"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toGame_ = in[1];
    fromGame_ = out[0];
  }
  ~LiveGame() {
    Kill();
    if (toGame_ >= 0) ::close(toGame_);
    if (fromGame_ >= 0) ::close(fromGame_);
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void Send(const std::string& lines) {
    std::size_t done = 0;
    while (done < lines.size()) {
      const ssize_t n = ::write(toGame_, lines.data() + done, lines.size() - done);
      if (n <= 0) return;  // the game is gone
      done += static_cast<std::size_t>(n);
    }
  }
  // The game's state now; null when the game ended first.
  json Dump() {
    Send("dump\n");
    for (;;) {
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (!line.empty() && line.front() == '{') return json::parse(line, nullptr, false);
        continue;
      }
      pollfd p{fromGame_, POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0) return nullptr;
      char chunk[65536];
      const ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
      if (n <= 0) return nullptr;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // SIGKILL now (if it still runs) and the status it ended with.
  int Kill() {
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGKILL);
    return Wait();
  }
  // Waits for the game to end by itself (after its last line).
  int Wait() {
    if (pid_ <= 0) return status_;
    if (toGame_ >= 0) {
      ::close(toGame_);
      toGame_ = -1;
    }
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int toGame_ = -1, fromGame_ = -1;
  int status_ = -1;
  std::string buffer_;
};

}  // namespace hardening
