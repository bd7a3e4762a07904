#pragma once
// The step that settles the player's privacy choices before any ad is asked
// for. The ad policy calls Init once at start-up; the step calls back once, on
// the main thread, when ads may be requested, and then answers what the
// player chose. The real consent flow installs itself here; until it exists
// the pass-through below lets ads start on the next frame and says that no
// consent was given.
#include <functional>
#include <memory>

namespace ads {

class ConsentStep {
 public:
  virtual ~ConsentStep() = default;
  virtual void Init(std::function<void()> onAdsMayStart) = 0;
  // The player's do-not-sell choice.
  virtual bool IsDoNotSell() const = 0;
  // Whether the player gave consent (false when ads started because the
  // consent could not be asked or updated).
  virtual bool HasUserConsent() const = 0;
};

// Calls back on the next frame; no consent, no do-not-sell.
class PassThroughConsentStep : public ConsentStep {
 public:
  void Init(std::function<void()> onAdsMayStart) override;
  bool IsDoNotSell() const override { return false; }
  bool HasUserConsent() const override { return false; }
};

// The installed step (the pass-through when none was installed).
ConsentStep& InstalledConsentStep();
// Installs `step` (shared; nullptr: back to the pass-through).
void InstallConsentStep(std::shared_ptr<ConsentStep> step);

}  // namespace ads
