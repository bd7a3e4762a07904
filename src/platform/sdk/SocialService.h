#pragma once
// What the game needs of a social-login service: log in and out, and send
// an invite to friends who do not play yet. The desktop's stand-in (clearly
// labelled as such on screen) answers as it is told: log in, cancel, fail,
// or ask the player on a card of its own; while that card is up the game is
// told that the service covers it.
#include <functional>
#include <string>
#include <vector>

namespace sdk {

struct SocialLoginResult {
  bool loggedIn = false;
  bool cancelled = false;
  std::string error;
  std::string userId;
  std::vector<std::string> permissions;
};

struct SocialRequestResult {
  std::string raw;
  bool cancelled = false;
  std::string error;
};

class SocialService {
 public:
  virtual ~SocialService() = default;
  // `onHideGame(shown)`: false when the service covers the game, true when
  // the game is shown again.
  virtual void Init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideGame) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void ActivateApp() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void LogIn(std::function<void(const SocialLoginResult&)> done) = 0;
  virtual void LogOut() = 0;
  virtual void AppRequest(const std::string& message, const std::string& filter,
                          std::function<void(const SocialRequestResult&)> done) = 0;
};

// The stand-in. Answers: "ask" (its card asks the player; without a card,
// cancel), "ok", "cancel", "error".
class LocalSocialService : public SocialService {
 public:
  std::string nextAnswer = "ask";
  // The card: shows `question` and calls back with the player's choice.
  std::function<void(const std::string& question, std::function<void(bool ok)>)> presenter;

  void Init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideGame) override;
  bool IsInitialized() const override { return initialized_; }
  void ActivateApp() override {}
  bool IsLoggedIn() const override { return loggedIn_; }
  void LogIn(std::function<void(const SocialLoginResult&)> done) override;
  void LogOut() override { loggedIn_ = false; }
  void AppRequest(const std::string& message, const std::string& filter,
                  std::function<void(const SocialRequestResult&)> done) override;
  std::vector<std::string> requests;  // messages sent

 private:
  void Answer(const std::string& question, std::function<void(const std::string& outcome)> done);
  bool initialized_ = false;
  bool loggedIn_ = false;
  std::function<void(bool)> onHideGame_;
};

SocialService* InstalledSocialService();
void InstallSocialService(SocialService* service);

}  // namespace sdk
