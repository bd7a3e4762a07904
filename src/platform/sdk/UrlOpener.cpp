/*
 * Checks a link, hands it to the installed opener and keeps a record of the answer. Url::Open runs
 * IsAllowed first, so a refused link reaches neither the opener nor the record. XdgUrlOpener turns
 * store links into web ones, starts its program with the link and waits briefly for an exit code.
 * The opener and the record sit in one static that is built at first use.
 */
#include "platform/sdk/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "platform/engine/Log.h"

extern char** environ;

namespace sdk {
namespace {

struct UrlState {
  UrlOpener* opener = nullptr;
  std::vector<HandedUrl> handed;
};
UrlState& TheUrls() {
  static UrlState s;
  return s;
}

// The text before the first colon, lower-cased: "HTTP:x" gives "http". Empty when there is no
// colon or nothing before it.
std::string LowerScheme(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

// How long Launch waits to hear whether the opener found a program for the
// link. A browser that is started keeps the opener running for longer; that
// counts as opened.
constexpr auto kVerdictWait = std::chrono::milliseconds(600);

}  // namespace

// `why` is written only on a refusal; after true it holds what it held before.
bool Url::IsAllowed(const std::string& url, std::string* why) {
  const auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (url.empty()) return refuse("the link is empty");
  // Read as unsigned, so the bytes of UTF-8 letters (0x80 and up) pass; as signed chars they would
  // be negative and count as control characters.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return refuse("the link holds a space or a control character");
  }
  const std::string scheme = LowerScheme(url);
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return refuse("the link has no scheme");
  // Lower-casing keeps the length, so the scheme's size also fits the original text; the 1 skips
  // the colon.
  const std::string rest = url.substr(scheme.size() + 1);
  if (scheme == "http" || scheme == "https") {
    // At least "//" and one character that is no slash: "//a" passes, "//" and "///x" do not.
    if (rest.size() < 3 || rest.compare(0, 2, "//") != 0 || rest[2] == '/') return refuse("the web link has no host");
    return true;
  }
  if (scheme == "mailto") {
    if (rest.empty()) return refuse("the mail link has no address");
    return true;
  }
  if (scheme == "market" || scheme == "itms-apps") {
    if (rest.empty()) return refuse("the store link is empty");
    return true;
  }
  return refuse("links of the scheme \"" + scheme + "\" are not opened");
}

bool Url::Open(const std::string& url) {
  std::string why;
  if (!IsAllowed(url, &why)) {
    engine::Log::Warning("Url --> Open() --> refused \"" + url + "\": " + why);
    return false;
  }
  UrlState& s = TheUrls();
  if (!s.opener) {
    engine::Log::Warning("Url --> Open() --> no opener on this machine for " + url);
    // With no opener the link is recorded too, as not opened.
    s.handed.push_back({url, false});
    return false;
  }
  const bool opened = s.opener->Launch(url);
  s.handed.push_back({url, opened});
  if (opened) {
    engine::Log::Info("Url --> Open() --> opened " + url);
  } else {
    engine::Log::Warning("Url --> Open() --> nothing opened " + url);
  }
  return opened;
}

void Url::Install(UrlOpener* opener) { TheUrls().opener = opener; }
UrlOpener* Url::Installed() { return TheUrls().opener; }
const std::vector<HandedUrl>& Url::Handed() { return TheUrls().handed; }
void Url::ClearHanded() { TheUrls().handed.clear(); }

std::string XdgUrlOpener::DesktopForm(const std::string& url) {
  const std::string scheme = LowerScheme(url);
  if (scheme == "market") {
    const std::string prefix = "market://details?";
    // Something must follow the "?"; other market links fall through and stay unchanged.
    if (url.size() > prefix.size() && url.compare(0, prefix.size(), prefix) == 0) {
      return "https://play.google.com/store/apps/details?" + url.substr(prefix.size());
    }
  }
  // Only the scheme is swapped: the 9 letters and the colon go, the "//host/path" after them
  // stays.
  if (scheme == "itms-apps") return "https:" + url.substr(scheme.size() + 1);
  return url;
}

bool XdgUrlOpener::Launch(const std::string& url) {
  const std::string target = DesktopForm(url);
  // Two arguments, no shell: whatever the link holds stays one argument.
  std::string program = program_;
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc is what gets logged.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    engine::Log::Warning("Url --> Launch() --> cannot start " + program_ + " (" + std::to_string(rc) +
                         "); is xdg-utils installed?");
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + kVerdictWait;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // With WNOHANG the call returns at once: 0 while the program runs, its pid once it has ended,
    // -1 on an error.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // A program ended by a signal has no exit code; it counts as a failure and is logged as -1.
      const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (!ok) {
        engine::Log::Warning("Url --> Launch() --> " + program_ + " found nothing to open " + target +
                             " with (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
      }
      return ok;
    }
    if (done < 0) return true;  // already reaped elsewhere: it was started
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Still running: a program took the link. Reap it when it ends.
  std::thread([pid] {
    int status = 0;
    // Without this wait the ended program would stay a zombie until the game ends. The thread is
    // detached, so Launch returns without it.
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace sdk
