#pragma once
// The system clipboard, for "share": the desktop's clipboard in the window,
// a recorder in headless runs.
#include <string>
#include <vector>

namespace sdk {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // True when the text is on the clipboard.
  virtual bool SetText(const std::string& text) = 0;
};

class RecordingClipboard : public Clipboard {
 public:
  bool SetText(const std::string& text) override {
    texts.push_back(text);
    return true;
  }
  std::vector<std::string> texts;
};

Clipboard* InstalledClipboard();
void InstallClipboard(Clipboard* clipboard);

// The store's in-app review: prepared first, then launched. The desktop's
// stand-in is unavailable unless the settings say otherwise, so the store
// page is what a player normally gets.
class ReviewService {
 public:
  virtual ~ReviewService() = default;
  // Empty string: ready; else the error's name.
  virtual std::string RequestReviewFlow() = 0;
  virtual std::string LaunchReviewFlow() = 0;
};

class LocalReviewService : public ReviewService {
 public:
  explicit LocalReviewService(bool available) : available(available) {}
  std::string RequestReviewFlow() override { return available ? "" : "PlayStoreNotFound"; }
  std::string LaunchReviewFlow() override {
    if (!available) return "PlayStoreNotFound";
    ++launches;
    return "";
  }
  bool available;
  int launches = 0;
};

ReviewService* InstalledReviewService();
void InstallReviewService(ReviewService* service);

}  // namespace sdk
