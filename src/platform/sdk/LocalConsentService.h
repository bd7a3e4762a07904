#pragma once
// The local consent service: a stand-in, on this computer, for the consent
// management service of the first ad network. There is none here, and the
// game must still run every path a phone runs, so this plays one:
//   - the update says whether the player is where consent must be asked
//     (the "regulated region", as the EEA is), or fails with an error text;
//   - when consent must be asked, the consent form is shown: in the window
//     by the game's own small form (the app installs a presenter that opens
//     it), or answered at once by a preset answer (tests, the automation);
//   - the player's answer is kept in a file in the data folder, as a real
//     service keeps it on the device, so a player who answered is not asked
//     again at the next start;
//   - the privacy-options form (from the game's privacy button) lets the
//     player change the answer.
// Nothing reaches any network.
//
// Threads: calls come from the main thread. Like the real service it
// reports from another thread: Tick (main thread, once per frame) hands
// every due report to a worker thread and waits until the worker has
// delivered it, so the order of reports is fixed and a scripted run plays
// the same every time.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/ConsentService.h"

namespace sdk::consent {

// What the consent form answers.
enum class FormAnswer {
  Ask,      // wait for the player (the game's form; without one: an error)
  Given,    // the player consents
  Refused,  // the player dismisses the form without consent
  Error,    // the form cannot be shown
};
const char* ToString(FormAnswer answer);
std::optional<FormAnswer> ParseFormAnswer(const std::string& text);

struct LocalConsentBehaviour {
  bool regulatedRegion = false;            // consent must be asked here
  std::optional<std::string> updateError;  // the update fails with this text
  FormAnswer answer = FormAnswer::Ask;
  float latencySeconds = 0.3f;             // real time from a call to its report
};

enum class FormKind { Consent, PrivacyOptions };

class LocalConsentService : public ConsentService {
 public:
  // `stateFile` keeps the player's answer (empty: nothing is kept).
  LocalConsentService(std::filesystem::path stateFile, LocalConsentBehaviour behaviour);
  ~LocalConsentService() override;
  LocalConsentService(const LocalConsentService&) = delete;
  LocalConsentService& operator=(const LocalConsentService&) = delete;

  void Update(const RequestParameters& parameters, Completion done) override;
  void LoadAndShowConsentFormIfRequired(Completion done) override;
  bool CanRequestAds() const override;
  ConsentStatus GetConsentStatus() const override;
  bool IsConsentFormAvailable() const override;
  void LoadForm(Completion done) override;
  void ShowPrivacyOptionsForm(Completion done) override;
  bool HasPersonalisationConsent() const override;

  // The game's form: called on the main thread with the kind of form and a
  // function to call (once, on the main thread) with the player's answer
  // (true: consent). Without a presenter, Ask answers with an error.
  using FormPresenter = std::function<void(FormKind, std::function<void(bool consent)>)>;
  void SetFormPresenter(FormPresenter presenter);

  LocalConsentBehaviour& behaviour();
  // Main thread, once per frame.
  void Tick();
  // Drops pending reports (a new run of the app); the kept answer stays.
  void Reset();

  // The kept answer: true consented, false refused, none not asked yet.
  std::optional<bool> storedAnswer() const;
  // Consent forms shown in this process (each kind counts).
  int formsShown() const;

  // Engine-independent clock for tests of this class alone; by default the
  // engine's real time since start.
  void SetClock(std::function<double()> now);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sdk::consent
