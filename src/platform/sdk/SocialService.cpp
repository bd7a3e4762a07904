/*
 * Answers login and invite requests locally and holds the pointer to the service in use. LogIn and
 * AppRequest both hand their question to Answer, which settles on one outcome word, at once or
 * after the player's choice, and their callbacks turn that word into a result.
 */
#include "platform/sdk/SocialService.h"

#include "platform/engine/Log.h"

namespace sdk {

namespace {
SocialService* g_service = nullptr;
}  // namespace

SocialService* InstalledSocialService() { return g_service; }
// Only the pointer is kept, so the service must outlive its installation.
void InstallSocialService(SocialService* service) { g_service = service; }

void LocalSocialService::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
  onHideGame_ = std::move(onHideGame);
  initialized_ = true;
  if (onInitComplete) onInitComplete();
}

void LocalSocialService::Answer(const std::string& question, std::function<void(const std::string&)> done) {
  const std::string answer = nextAnswer;
  // A set answer, or "ask" without a presenter, finishes inside this call and sends no hide
  // reports. The set answer stays for later requests.
  if (answer != "ask" || !presenter) {
    done(answer == "ask" ? "cancel" : answer);
    return;
  }
  if (onHideGame_) onHideGame_(false);
  auto hide = onHideGame_;
  // The game is told it is shown again before the result arrives. The callbacks of LogIn and
  // AppRequest hold this object, so it must live until the card is answered.
  presenter(question, [done, hide](bool ok) {
    if (hide) hide(true);
    done(ok ? "ok" : "cancel");
  });
}

void LocalSocialService::LogIn(std::function<void(const SocialLoginResult&)> done) {
  Answer("login", [this, done](const std::string& outcome) {
    SocialLoginResult r;
    if (outcome == "ok") {
      loggedIn_ = true;
      r.loggedIn = true;
      r.userId = "local-player";
      r.permissions = {"public_profile"};
    } else if (outcome == "error") {
      r.error = "The local social service is unavailable";
    } else {
      // Any word other than "ok" and "error" counts as a cancel.
      r.cancelled = true;
    }
    if (done) done(r);
  });
}

void LocalSocialService::AppRequest(const std::string& message, const std::string& filter,
                                    std::function<void(const SocialRequestResult&)> done) {
  Answer("invite", [this, message, filter, done](const std::string& outcome) {
    SocialRequestResult r;
    if (outcome == "ok") {
      requests.push_back(message);
      r.raw = "{\"request\":\"local\",\"filter\":\"" + filter + "\"}";
    } else if (outcome == "error") {
      r.error = "The local social service is unavailable";
      r.raw = "{\"error\":\"unavailable\"}";
    } else {
      r.cancelled = true;
      r.raw = "{\"cancelled\":true}";
    }
    engine::Log::Info("Local social service: invite " + outcome);
    if (done) done(r);
  });
}

}  // namespace sdk
