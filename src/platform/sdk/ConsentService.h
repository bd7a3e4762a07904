#pragma once
// What the game needs of a consent-management service: whether the player
// must be asked before ads are requested, its own consent form, and the
// privacy-options form where the player can change the answer later.
//
// Threads: the service may report (every completion below) on a thread
// other than the main thread; whoever listens moves its work to the main
// thread. Calls into the service are made on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk::consent {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* ToString(ConsentStatus status);

struct FormError {
  int code = 0;
  std::string message;
};
using Completion = std::function<void(std::optional<FormError>)>;

struct DebugSettings {
  // Devices (hashed ids) that the service treats as if they were in the EEA.
  std::vector<std::string> testDeviceHashedIds;
  bool geographyEea = false;
};

struct RequestParameters {
  bool tagForUnderAgeOfConsent = false;
  DebugSettings debug;
};

class ConsentService {
 public:
  virtual ~ConsentService() = default;
  // Asks where the player stands; `done` once, with an error when the
  // service could not be reached.
  virtual void Update(const RequestParameters& parameters, Completion done) = 0;
  // Loads the consent form and shows it when the status is Required; `done`
  // once, when it was dismissed (or at once when it is not needed).
  virtual void LoadAndShowConsentFormIfRequired(Completion done) = 0;
  virtual bool CanRequestAds() const = 0;
  virtual ConsentStatus GetConsentStatus() const = 0;
  // Whether the player's answer lets the ads be personalised. A player who
  // withdrew consent in the privacy-options form has made a choice (the
  // status stays Obtained: nothing is asked again) but gives no consent.
  virtual bool HasPersonalisationConsent() const { return GetConsentStatus() == ConsentStatus::Obtained; }
  virtual bool IsConsentFormAvailable() const = 0;
  virtual void LoadForm(Completion done) = 0;
  virtual void ShowPrivacyOptionsForm(Completion done) = 0;
};

// The service the app installed (not owned; nullptr when none).
ConsentService* InstalledConsentService();
void InstallConsentService(ConsentService* service);

}  // namespace sdk::consent
