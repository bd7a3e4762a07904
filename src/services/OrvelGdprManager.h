#pragma once
// The consent step before any ad is requested. The manager asks the consent
// service whether consent is needed, lets it show its form when required,
// and then hands over the game's ad start-up exactly once. It also keeps the
// player's do-not-sell choice (handed to the mediation network when the ads
// start) and decides what the privacy-settings button offers: the service's
// privacy-options form, the custom panel for players in California or
// Virginia, or nothing.
//
// Everything here runs on the main thread: the service's reports are moved
// over through ThreadDispatcher before they are looked at, the done flag is
// set before the waiting subscribers are called (so a subscriber that asks
// again is answered at once), and the region lookup runs in the background
// without holding up a frame (until it answers, the region counts as not
// custom).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace services {

enum class OrvelGdprType { Default = 0, Custom = 1, None = 2 };
const char* ToString(OrvelGdprType type);

// Addresses and the test device, from the settings file.
struct GdprSettings {
  std::string regionLookupUrl;  // JSON with "country" and "region"; empty: no lookup
  std::string termsUrl;
  std::string privacyUrl;
  std::string testDeviceHashedId;  // 32 upper-case hex digits, or empty
};

class OrvelGdprManager : public engine::Component {
 public:
  static constexpr const char* DO_NOT_SELL_KEY = "com.orvelgdpr.doNotSell";

  // The custom panel's object (set by the composition root; may be none).
  engine::GameObject* customGdpr = nullptr;

  // The registered manager; when none is, a scene object "OrvelGdprManager"
  // carrying one is made.
  static OrvelGdprManager* Instance();
  static OrvelGdprManager* Existing();

  static void Configure(GdprSettings settings);
  static const GdprSettings& settings();

  // Starts the consent step; `initAdManager` runs once, on the main thread,
  // when ads may be requested.
  void Init(std::function<void()> initAdManager);
  // Runs `onInitialized` when the consent step has ended (at once if it has).
  static void SubscribeOnInitialize(std::function<void()> onInitialized);
  static bool IsInitialized();
  // The ad start-up was handed over.
  static bool IsInitAdManagerCalled();

  static bool IsDoNotSell();
  // Stored (and saved) at once when it changes.
  static void SetIsDoNotSell(bool value);
  // The consent service says the player consented.
  static bool HasUserConsent();

  static OrvelGdprType GdprType();
  static void ShowPrivacyOptionsForm();
  static void OpenCustomGdpr();
  static void CloseCustomGdpr();

  // Raised when the region lookup has answered (the privacy button looks
  // again whether it is wanted).
  static engine::Event<>& RegionKnown();

  // A new run of the program.
  static void Reset();

  const char* TypeName() const override { return "OrvelGdprManager"; }
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnUpdateDone(bool failed);
  void HandOver();
  std::function<void()> initAdManager_;
};

// Whether the player is in one of the US states with their own privacy law.
class OrvelGdprUtilities {
 public:
  static constexpr const char* IsCustomGdprRegionKey = "com.orvel.isCustomGdprRegion";
  // The cached or stored answer; false while the lookup has not answered or
  // when it failed (then the next start asks again).
  static bool IsCustomGdprRegion();
  // Starts the lookup unless the answer is known (the consent step's Init).
  static void StartRegionLookup();
  // A lookup is on its way.
  static bool LookupPending();
  // The answer of a region service's body: true for "US" with "California"
  // or "Virginia"; nothing when the body is not a JSON object whose
  // "country" and "region" are both strings.
  static std::optional<bool> RegionFromAnswer(const std::string& body);
  static void Reset();
};

}  // namespace services
