/*
 * Runs the privacy consent step before ads start and keeps the player's privacy choices. Init asks
 * the consent service for an update, shows a form if one is required, and ends in HandOver, which
 * starts the ads and wakes those who subscribed. Alongside it a web lookup finds out whether the
 * player is in a region with its own privacy panel; its answer is stored for later starts. State
 * is shared by the whole program and reset for a new run, with a generation number that lets late
 * reports be recognised. Consent service answers are queued through ThreadDispatcher before they
 * touch that state.
 */
#include "services/OrvelGdprManager.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/MaxAdManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/ConsentService.h"
#include "platform/sdk/WebClient.h"
#include "util/ThreadDispatcher.h"

namespace services {

namespace cs = sdk::consent;
using orvel::utilities::ThreadDispatcher;

namespace {

struct GdprState {
  GdprSettings settings;
  engine::Ref<OrvelGdprManager> instance;
  std::vector<std::function<void()>> onInitialized;
  bool isInitialized = false;
  bool isInitAdManagerCalled = false;
  // Empty until first asked for; IsDoNotSell then fills it from the preferences.
  std::optional<bool> isDoNotSell;
  // Counts consent steps: a report for an earlier run is dropped.
  int generation = 0;
};
GdprState& TheGdpr() {
  static GdprState s;
  return s;
}

struct Region {
  // Empty means not known yet, which differs from a known "not custom": an empty value lets
  // StartRegionLookup ask.
  std::optional<bool> cached;
  bool pending = false;
  sdk::WebRequest request;
  // Raised when the web lookup ends, with or without an answer. A region taken from the
  // preferences, or settled because no address is set, does not raise it.
  engine::Event<> known;
};
Region& R() {
  static Region r;
  return r;
}

// Registers the reset during static initialization, so a new run starts without the consent and
// region state of the last one.
const bool g_consentReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::Consent, [] {
    OrvelGdprManager::Reset();
    OrvelGdprUtilities::Reset();
  });
  return true;
}();

cs::ConsentService* InstalledConsent() { return cs::InstalledConsentService(); }

}  // namespace

const char* ToString(OrvelGdprType type) {
  switch (type) {
    case OrvelGdprType::Default: return "Default";
    case OrvelGdprType::Custom: return "Custom";
    case OrvelGdprType::None: return "None";
  }
  return "None";
}

// ---- the manager ---------------------------------------------------------------------------

OrvelGdprManager* OrvelGdprManager::Existing() { return TheGdpr().instance.get(); }

OrvelGdprManager* OrvelGdprManager::Instance() {
  if (auto* m = Existing()) return m;
  engine::GameObject& holder = engine::Engine::Get().scene().CreateRoot("OrvelGdprManager");
  return &holder.AddComponent<OrvelGdprManager>();
}

void OrvelGdprManager::Configure(GdprSettings settings) { TheGdpr().settings = std::move(settings); }
const GdprSettings& OrvelGdprManager::settings() { return TheGdpr().settings; }

void OrvelGdprManager::Awake() {
  GdprState& s = TheGdpr();
  // The first manager stays in charge; a later one removes itself and leaves the shared state
  // alone.
  if (s.instance.get() && s.instance.get() != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  s.instance = engine::Ref<OrvelGdprManager>(this);
  // Consent answers can arrive after a scene change, and they are bound to this component.
  gameObject().DontDestroyOnLoad();
}

void OrvelGdprManager::OnDestroy() {
  if (TheGdpr().instance.get() == this) TheGdpr().instance = nullptr;
}

void OrvelGdprManager::Reset() {
  GdprState& s = TheGdpr();
  const GdprSettings keep = s.settings;
  const int generation = s.generation;
  s = GdprState{};
  // The settings come from Configure, not from the run, so they are carried over.
  s.settings = keep;
  // The number must go on growing. Starting again from 0 could make a late report of the old run
  // match the new one and start its ads.
  s.generation = generation + 1;
}

void OrvelGdprManager::Init(std::function<void()> initAdManager) {
  GdprState& s = TheGdpr();
  initAdManager_ = std::move(initAdManager);
  // Started first because it does not depend on the consent answer; GdprType can use the region
  // once it is known.
  OrvelGdprUtilities::StartRegionLookup();
  CloseCustomGdpr();
  cs::ConsentService* service = InstalledConsent();
  if (!service) {
    engine::Log::Error("OrvelGdprManager --> no consent service installed; ads start without consent");
    // Without a service no answer would ever come, so the step ends here; otherwise the
    // subscribers would wait for the whole run.
    HandOver();
    return;
  }
  cs::RequestParameters parameters;
  parameters.tagForUnderAgeOfConsent = false;
  // A test device is treated as being in the EEA, so that the consent form can be tried from
  // elsewhere.
  if (!s.settings.testDeviceHashedId.empty()) {
    parameters.debug.testDeviceHashedIds.push_back(s.settings.testDeviceHashedId);
    parameters.debug.geographyEea = true;
  }
  const int generation = s.generation;
  const auto done = engine::Bind(this, [generation](OrvelGdprManager& me, bool failed, const std::string& message) {
    // A report from before a Reset carries the older number and is dropped.
    if (generation != TheGdpr().generation) return;
    if (failed) engine::Log::Error("Consent information update error: " + message);
    me.OnUpdateDone(failed);
  });
  service->Update(parameters, [done](std::optional<cs::FormError> error) {
    // The message is copied out here because the queued action runs after this callback has
    // returned.
    const bool failed = error.has_value();
    const std::string message = failed ? error->message : std::string();
    ThreadDispatcher::AddAction([done, failed, message] { done(failed, message); });
  });
}

void OrvelGdprManager::OnUpdateDone(bool failed) {
  // A failed update does not hold the ads back: the step ends without a form.
  if (failed) {
    HandOver();
    return;
  }
  cs::ConsentService* service = InstalledConsent();
  if (!service) return;
  const int generation = TheGdpr().generation;
  const auto done = engine::Bind(this, [generation](OrvelGdprManager& me, bool failed, const std::string& message) {
    if (generation != TheGdpr().generation) return;
    if (failed) engine::Log::Error("Consent form error: " + message);
    cs::ConsentService* svc = InstalledConsent();
    // A form error ends the step as well. Without an error the service has the last word: if it
    // does not permit ad requests, no hand-over happens here.
    if (failed || (svc && svc->CanRequestAds())) me.HandOver();
  });
  service->LoadAndShowConsentFormIfRequired([done](std::optional<cs::FormError> error) {
    const bool failed = error.has_value();
    const std::string message = failed ? error->message : std::string();
    ThreadDispatcher::AddAction([done, failed, message] { done(failed, message); });
  });
  // When the service already permits ad requests, ads need not wait for the form's callback. If
  // that callback reports later, HandOver finds its flag set and does nothing.
  if (service->CanRequestAds()) HandOver();
}

void OrvelGdprManager::HandOver() {
  GdprState& s = TheGdpr();
  // Several paths lead here, sometimes two in one run; the ads must be started only once.
  if (s.isInitAdManagerCalled) return;
  s.isInitAdManagerCalled = true;
  // Set before any callback runs, so one that calls SubscribeOnInitialize is served at once
  // instead of joining a list that is already being emptied.
  s.isInitialized = true;
  engine::Log::Info("OrvelGdprManager --> the consent step has ended; ads may start");
  // Ads come before the subscribers, who may count on the ad start having been called.
  if (initAdManager_) initAdManager_();
  // The list is moved out so that the loop does not walk a shared vector the callbacks could
  // change. Clearing it afterwards puts the moved-from vector in a known state.
  auto waiting = std::move(s.onInitialized);
  s.onInitialized.clear();
  for (auto& f : waiting) {
    if (f) f();
  }
}

void OrvelGdprManager::SubscribeOnInitialize(std::function<void()> onInitialized) {
  if (!onInitialized) return;
  // Latecomers are called immediately, within this call; earlier ones wait for HandOver. An empty
  // function is ignored.
  if (TheGdpr().isInitialized) {
    onInitialized();
    return;
  }
  TheGdpr().onInitialized.push_back(std::move(onInitialized));
}

bool OrvelGdprManager::IsInitialized() { return TheGdpr().isInitialized; }
bool OrvelGdprManager::IsInitAdManagerCalled() { return TheGdpr().isInitAdManagerCalled; }

bool OrvelGdprManager::IsDoNotSell() {
  GdprState& s = TheGdpr();
  // Only a stored 1 means yes; a missing key counts as no.
  if (!s.isDoNotSell) s.isDoNotSell = engine::PlayerPrefs::GetInt(DO_NOT_SELL_KEY, 0) == 1;
  return *s.isDoNotSell;
}

void OrvelGdprManager::SetIsDoNotSell(bool value) {
  GdprState& s = TheGdpr();
  // Skips the write only when the value is already in memory. Before the first read the choice is
  // written even if the preferences hold the same.
  if (s.isDoNotSell && *s.isDoNotSell == value) return;
  s.isDoNotSell = value;
  engine::PlayerPrefs::SetInt(DO_NOT_SELL_KEY, value ? 1 : 0);
  // Kept at once: the choice must survive a kill.
  engine::PlayerPrefs::Save();
}

bool OrvelGdprManager::HasUserConsent() {
  cs::ConsentService* service = InstalledConsent();
  // No service means no consent, the cautious answer.
  return service && service->HasPersonalisationConsent();
}

// Obtained consent gives Default whatever the region. The region matters only when consent is not
// required: a custom region then gives Custom, another or unknown one None.
OrvelGdprType OrvelGdprManager::GdprType() {
  cs::ConsentService* service = InstalledConsent();
  if (!service) return OrvelGdprType::None;
  switch (service->GetConsentStatus()) {
    case cs::ConsentStatus::Obtained: return OrvelGdprType::Default;
    case cs::ConsentStatus::NotRequired:
      return OrvelGdprUtilities::IsCustomGdprRegion() ? OrvelGdprType::Custom : OrvelGdprType::None;
    case cs::ConsentStatus::Required:
    case cs::ConsentStatus::Unknown: return OrvelGdprType::None;
  }
  return OrvelGdprType::None;
}

void OrvelGdprManager::ShowPrivacyOptionsForm() {
  cs::ConsentService* service = InstalledConsent();
  if (!service) return;
  // Looks the service up again because it may run much later, after the form has loaded.
  auto show = [] {
    cs::ConsentService* svc = InstalledConsent();
    if (!svc) return;
    svc->ShowPrivacyOptionsForm([](std::optional<cs::FormError> error) {
      if (!error) {
        // The player may have changed their answer: the ads already started
        // ask with the new one from now on (a withdrawal stops personalised
        // ads at once, not at the next start).
        ThreadDispatcher::AddAction([] {
          // The player can answer before any ads were started; then there is nothing to update.
          if (auto* ads = ads::AdManager::Existing(); ads && ads->maxAdManager()) {
            ads->maxAdManager()->SetHasUserConsent(HasUserConsent());
          }
          engine::Log::Info(std::string("Privacy options answered; personalised ads ") +
                            (HasUserConsent() ? "allowed" : "off"));
        });
        return;
      }
      const std::string message = error->message;
      ThreadDispatcher::AddAction([message] { engine::Log::Error("Show privacy options form with error: " + message); });
    });
  };
  // A form that is ready is shown at once; otherwise it is loaded first, and a failed load ends
  // with a log entry.
  if (service->IsConsentFormAvailable()) {
    show();
    return;
  }
  service->LoadForm([show](std::optional<cs::FormError> error) {
    const bool failed = error.has_value();
    const std::string message = failed ? error->message : std::string();
    ThreadDispatcher::AddAction([show, failed, message] {
      if (failed) {
        engine::Log::Error("Loading consent form with error: " + message);
        return;
      }
      show();
    });
  });
}

void OrvelGdprManager::OpenCustomGdpr() {
  if (auto* m = Existing(); m && m->customGdpr) m->customGdpr->SetActive(true);
}

void OrvelGdprManager::CloseCustomGdpr() {
  if (auto* m = Existing(); m && m->customGdpr) m->customGdpr->SetActive(false);
}

engine::Event<>& OrvelGdprManager::RegionKnown() { return R().known; }

// ---- the region ----------------------------------------------------------------------------

std::optional<bool> OrvelGdprUtilities::RegionFromAnswer(const std::string& body) {
  // No value means the answer is unusable; false means a valid answer for another region. The
  // caller stores the second but not the first. US with California gives true, US with Texas
  // false, and a missing region no value. The names must match exactly, including capitals.
  std::string why;
  const std::optional<nlohmann::json> parsed = engine::DataFile::ParseJson(body, why);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const nlohmann::json& doc = *parsed;
  const auto country = doc.find("country");
  const auto region = doc.find("region");
  if (country == doc.end() || region == doc.end() || !country->is_string() || !region->is_string()) {
    return std::nullopt;
  }
  const std::string c = country->get<std::string>();
  const std::string r = region->get<std::string>();
  return c == "US" && (r == "California" || r == "Virginia");
}

// Does not start a lookup. While the region is unknown it answers false without caching it, so a
// later answer still counts.
bool OrvelGdprUtilities::IsCustomGdprRegion() {
  Region& g = R();
  if (g.cached) return *g.cached;
  if (engine::PlayerPrefs::HasKey(IsCustomGdprRegionKey)) {
    const int stored = engine::PlayerPrefs::GetInt(IsCustomGdprRegionKey, -1);
    // Any other stored number is ignored, and StartRegionLookup asks for the region again.
    if (stored == 0 || stored == 1) {
      g.cached = stored == 1;
      return *g.cached;
    }
  }
  return false;
}

bool OrvelGdprUtilities::LookupPending() { return R().pending; }

void OrvelGdprUtilities::StartRegionLookup() {
  Region& g = R();
  // One lookup at a time, and none once the region is settled for this run.
  if (g.pending || g.cached) return;
  if (engine::PlayerPrefs::HasKey(IsCustomGdprRegionKey)) {
    const int stored = engine::PlayerPrefs::GetInt(IsCustomGdprRegionKey, -1);
    if (stored == 0 || stored == 1) {
      g.cached = stored == 1;
      return;
    }
    engine::Log::Warning(std::string("\"") + IsCustomGdprRegionKey + "\" holds " + std::to_string(stored) +
                         "; the region is looked up again");
  }
  const std::string url = OrvelGdprManager::settings().regionLookupUrl;
  if (url.empty()) {
    // No region service is set for this installation: nothing to ask, and
    // the region counts as not custom (no custom panel is offered).
    engine::Log::Info("No region lookup address is set (\"privacy.regionLookupUrl\"); the region counts as not custom");
    // Held in memory only, so a later run with an address set will still ask.
    g.cached = false;
    return;
  }
  // Set before the request starts: if the callback ran straight away, setting it afterwards would
  // leave the lookup pending for good.
  g.pending = true;
  sdk::WebRequestOptions options;
  options.timeoutSeconds = 10;
  options.maxBodyBytes = 64 * 1024;
  // The handle is kept so that Reset can abort a lookup still under way.
  g.request = sdk::WebClient::Get(url, options, [](const sdk::WebResponse& response) {
    Region& r = R();
    r.pending = false;
    std::string why;
    std::optional<bool> answer;
    // Three failures are told apart for the log: no completed exchange, a bad status, and a body
    // that cannot be used. All three leave the answer empty.
    if (!response.completed()) {
      why = std::string(sdk::WebErrorName(response.error)) +
            (response.errorText.empty() ? "" : ": " + response.errorText);
    } else if (!response.ok()) {
      why = "the region service answered with status " + std::to_string(response.status);
    } else {
      answer = RegionFromAnswer(response.body);
      if (!answer) why = "the region service's answer has no \"country\" and \"region\" texts";
    }
    if (!answer) {
      // Counted as not custom for this run; nothing is stored, so the next
      // start asks again.
      engine::Log::Error("Exception : " + why);
      // Settled before the listeners run, so that those asking IsCustomGdprRegion get the final
      // value; the success path keeps the same order.
      r.cached = false;
      r.known.Invoke();
      return;
    }
    engine::PlayerPrefs::SetInt(IsCustomGdprRegionKey, *answer ? 1 : 0);
    engine::PlayerPrefs::Save();
    r.cached = *answer;
    engine::Log::Info(std::string("Region looked up: ") + (*answer ? "custom privacy region" : "not a custom privacy region"));
    r.known.Invoke();
  });
}

void OrvelGdprUtilities::Reset() {
  Region& g = R();
  // The request is aborted while its handle is still held; the handle is replaced below. The
  // region stored in the preferences stays, so the next run can use it without asking the web.
  if (g.request.valid()) g.request.Abort();
  g.cached.reset();
  g.pending = false;
  g.request = {};
  // Listeners belong to the ended run and must not be called by a lookup of the next.
  g.known.RemoveAllListeners();
}

}  // namespace services
