#pragma once
// Handing the player over to another app: a web page, a mail to support, a
// store page. The game asks `Url::Open`; only http, https, mailto and store
// links ("market:", "itms-apps:") are handed on, anything else is refused
// and logged. What stands behind it is chosen by the app:
//   - in the window, the desktop's opener (`xdg-open`, started with an
//     argument vector: the link is one argument and never passes a shell);
//   - headless, a recorder that keeps every link and answers as told
//     (opened, unless a test says otherwise).
// Every link that was handed on is also kept in `Url::Handed()` for the
// headless runner's dump.
#include <string>
#include <vector>

namespace sdk {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Opens an already checked link; true when something was opened.
  virtual bool Launch(const std::string& url) = 0;
};

// The desktop's opener.
class XdgUrlOpener : public UrlOpener {
 public:
  // `program` is looked up on PATH ("xdg-open" on a Linux desktop).
  explicit XdgUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  bool Launch(const std::string& url) override;
  // The link as a desktop opens it: a store link becomes the store's web
  // page ("market://details?id=X" → the Play Store page of X); other links
  // stay as they are.
  static std::string DesktopForm(const std::string& url);

 private:
  std::string program_;
};

// Headless: keeps the links and answers `answer`.
class RecordingUrlOpener : public UrlOpener {
 public:
  bool Launch(const std::string& url) override {
    launched.push_back(url);
    return answer;
  }
  bool answer = true;
  std::vector<std::string> launched;
};

struct HandedUrl {
  std::string url;
  bool opened = false;
};

class Url {
 public:
  // True for a link of an allowed scheme with no spaces or control
  // characters in it; otherwise false with the reason in `why`.
  static bool IsAllowed(const std::string& url, std::string* why = nullptr);
  // Checks the link and hands it to the installed opener. False (and a
  // logged line) when it is refused, when no opener is installed or when the
  // opener opened nothing.
  static bool Open(const std::string& url);
  // The opener the game uses (not owned; nullptr uninstalls).
  static void Install(UrlOpener* opener);
  static UrlOpener* Installed();
  // Every allowed link handed on in this process, in order, with the answer.
  static const std::vector<HandedUrl>& Handed();
  static void ClearHanded();
};

}  // namespace sdk
