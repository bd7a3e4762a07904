/*
 * Sets up the local consent service from the settings and joins it to the consent form, the game's
 * own consent panel and the ad policy's consent step. InstallPrivacy has to run before
 * WirePrivacy, which gives its form presenter only to a service that already exists. A form
 * request goes from the service through that presenter to the form in the scene, and the player's
 * answer returns through the callback passed along. The ticker, the new-run hook, the script
 * command and the dump field share one service through Service() and test it for null, since it
 * exists only between InstallPrivacy and UninstallPrivacy.
 */
#include "app/wiring/PrivacyWiring.h"

#include <memory>

#include "ads/ConsentStep.h"
#include "app/Automation.h"
#include "app/Settings.h"
#include "app/wiring/Wiring.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/LocalConsentService.h"
#include "services/OrvelGdprManager.h"
#include "services/PrivacyUi.h"

namespace app::wiring {
namespace {

namespace cs = sdk::consent;

// Hands out the owning pointer itself by reference, so that InstallPrivacy can fill it and
// UninstallPrivacy can empty it. Keeping it inside the function means it is constructed on first
// use, whatever the order of static initialisation.
std::unique_ptr<cs::LocalConsentService>& Service() {
  static std::unique_ptr<cs::LocalConsentService> service;
  return service;
}

// The ad policy's consent step is the consent manager.
class GdprConsentStep : public ads::ConsentStep {
 public:
  void Init(std::function<void()> onAdsMayStart) override {
    services::OrvelGdprManager::Instance()->Init(std::move(onAdsMayStart));
  }
  // Both answers are asked of the manager on each call and not kept here, so a changed choice is
  // seen at once.
  bool IsDoNotSell() const override { return services::OrvelGdprManager::IsDoNotSell(); }
  bool HasUserConsent() const override { return services::OrvelGdprManager::HasUserConsent(); }
};

// Runs the local consent service's frame.
class ConsentServiceTicker : public engine::Component {
 public:
  const char* TypeName() const override { return "ConsentServiceTicker"; }
  void Update() override {
    if (auto& s = Service()) s->Tick();
  }
};

// The value is never read; the constant exists so that its initialiser registers the hook during
// static initialisation. The hook looks the service up when it runs, as none exists yet at
// registration.
const bool g_localConsentServiceReset = [] {
  engine::Engine::Get().OnNewRun(engine::LongLived::LocalConsentService, [] {
    // A new run: reports still on their way belong to the old one.
    if (auto& s = Service()) s->Reset();
  });
  return true;
}();

void CmdConsent(ScriptHost&, const ScriptLine& line) {
  auto& service = Service();
  if (!service) throw ScriptError("consent: no consent service");
  // A reference into the running service, so the branches below change its behaviour in place
  // without rebuilding it.
  cs::LocalConsentBehaviour& b = service->behaviour();
  const auto& a = line.args;
  if (a.size() == 2 && a[0] == "region" && (a[1] == "eea" || a[1] == "other")) {
    b.regulatedRegion = a[1] == "eea";
  } else if (a.size() == 2 && a[0] == "update" && a[1] == "ok") {
    b.updateError.reset();
  } else if (a.size() >= 3 && a[0] == "update" && a[1] == "error") {
    // Takes the text from the raw line to keep its spacing. In "update error no network", "error"
    // is found at 7, and adding 6 skips the word and the space after it, leaving "no network". The
    // test for three arguments ensures that some text follows.
    b.updateError = line.rest.substr(line.rest.find("error") + 6);
  } else if (a.size() == 2 && a[0] == "answer" && cs::ParseFormAnswer(a[1])) {
    b.answer = *cs::ParseFormAnswer(a[1]);
  } else {
    throw ScriptError("consent needs \"region eea|other\", \"update ok\", \"update error TEXT\" or "
                      "\"answer ask|given|refused|error\", got \"" + line.rest + "\"");
  }
}

}  // namespace

void InstallPrivacy(bool window, const std::filesystem::path& dataDir) {
  cs::LocalConsentBehaviour b;
  // Without a setting, a run with a window acts as if in a regulated region and a run without one
  // does not.
  b.regulatedRegion = Settings::GetBool("consent.regulatedRegion", window);
  const std::string updateError = Settings::GetString("consent.updateError", "");
  if (!updateError.empty()) b.updateError = updateError;
  const std::string answer = Settings::GetString("consent.answer", "ask");
  if (auto parsed = cs::ParseFormAnswer(answer)) {
    b.answer = *parsed;
  } else {
    engine::Log::Warning("Settings: \"consent.answer\" should be ask, given, refused or error; using ask");
  }
  b.latencySeconds = static_cast<float>(Settings::GetNumber("consent.latencySeconds", 0.3));
  // Written as a negated range so that NaN, which fails every comparison, is replaced too. Values
  // such as -1 or 61 also become 0.3.
  if (!(b.latencySeconds >= 0 && b.latencySeconds <= 60)) b.latencySeconds = 0.3f;
  Service() = std::make_unique<cs::LocalConsentService>(dataDir / "consent.json", b);
  // Only a plain pointer is installed; ownership stays with Service().
  cs::InstallConsentService(Service().get());

  services::GdprSettings g;
  g.regionLookupUrl = Settings::GetString("privacy.regionLookupUrl", "");
  g.termsUrl = Settings::GetString("privacy.termsUrl", "https://glyphtrek.example/terms");
  g.privacyUrl = Settings::GetString("privacy.privacyUrl", "https://glyphtrek.example/privacy");
  g.testDeviceHashedId = Settings::GetString("privacy.testDeviceHashedId", "");
  services::OrvelGdprManager::Configure(g);
}

// The two installed hooks are cleared before the service is destroyed, so that neither the ad
// policy nor the consent interface is left pointing at a dead object.
void UninstallPrivacy() {
  ads::InstallConsentStep(nullptr);
  cs::InstallConsentService(nullptr);
  Service().reset();
}

namespace {

const std::string kPrivacyLayer = "Canvas/PrivacyLayer/";

// The local consent service's form. Its object stays inactive until it is
// asked for, so the presenter holds the component itself (nullptr: the
// wiring failed).
services::ConsentForm* WireConsentForm(SceneWiring& w) {
  using services::ConsentForm;
  engine::GameObject* formObject = w.Object(kPrivacyLayer + "ConsentForm");
  if (!formObject) return nullptr;
  const std::string card = kPrivacyLayer + "ConsentForm/Card/";
  auto form = std::make_unique<ConsentForm>();
  form->titleText = w.Get<engine::Text>(card + "Title", "Text");
  form->bodyText = w.Get<engine::Text>(card + "Body", "Text");
  form->agreeButton = w.Get<engine::Button>(card + "ConsentAgreeButton", "Button");
  form->refuseButton = w.Get<engine::Button>(card + "ConsentRefuseButton", "Button");
  // Tested before attaching, so an incomplete form never enters the scene.
  if (!form->titleText || !form->bodyText || !form->agreeButton || !form->refuseButton) return nullptr;
  // The plain pointer is taken before the move below empties `form`; the scene object owns the
  // component from then on.
  ConsentForm* made = form.get();
  formObject->AttachComponent(std::move(form));
  return made;
}

// The game's own consent panel (regions that call for it).
engine::GameObject* WireCustomPanel(SceneWiring& w) {
  using services::CustomGdpr;
  engine::GameObject* panelObject = w.Object(kPrivacyLayer + "CustomGdprPanel");
  if (!panelObject) return nullptr;
  const std::string bg = kPrivacyLayer + "CustomGdprPanel/BG/";
  auto panel = std::make_unique<CustomGdpr>();
  panel->headerText = w.Get<engine::Text>(bg + "Header", "Text");
  panel->descriptionText = w.Get<engine::Text>(bg + "Description", "Text");
  panel->consentText = w.Get<engine::Text>(bg + "DoNotSellRow/ConsentText", "Text");
  panel->acceptButton = w.Get<engine::Button>(bg + "AcceptButton", "Button");
  panel->acceptText = w.Get<engine::Text>(bg + "AcceptButton/Label", "Text");
  engine::GameObject* toggleObject = w.Object(bg + "DoNotSellRow/DoNotSellToggle");
  engine::GameObject* handle = w.Object(bg + "DoNotSellRow/DoNotSellToggle/Handle");
  // Every part is checked before the first component is attached, and the description's object is
  // reached through its text just below.
  if (!panel->headerText || !panel->descriptionText || !panel->consentText || !panel->acceptButton ||
      !panel->acceptText || !toggleObject || !handle) {
    return nullptr;
  }
  engine::GameObject* description = &panel->descriptionText->gameObject();
  auto links = std::make_unique<services::CustomGdprTermsAndPrivacyTMP>();
  links->text = panel->descriptionText;
  description->AttachComponent(std::move(links));
  auto toggle = std::make_unique<services::CustomGdprSwitchToggle>();
  toggle->toggle = w.Get<engine::Toggle>(bg + "DoNotSellRow/DoNotSellToggle", "Toggle");
  toggle->backgroundImage = w.Get<engine::Image>(bg + "DoNotSellRow/DoNotSellToggle", "Image");
  toggle->handle = handle;
  if (!toggle->toggle || !toggle->backgroundImage) return nullptr;
  toggleObject->AttachComponent(std::move(toggle));
  // The panel goes in last, after its links and toggle are in place.
  panelObject->AttachComponent(std::move(panel));
  return panelObject;
}

// The welcome screen's privacy button.
bool WirePrivacyButton(SceneWiring& w, engine::GameObject& customPanel) {
  engine::GameObject* panelObject = &customPanel;
  engine::GameObject* buttonObject = w.Object("Canvas/Panels/WellcomeScreenUI/PrivacySettingsButton");
  if (!buttonObject) return false;
  auto button = std::make_unique<services::PrivacySettingsButton>();
  button->button = w.Get<engine::Button>("Canvas/Panels/WellcomeScreenUI/PrivacySettingsButton", "Button");
  button->label = w.Get<engine::Text>("Canvas/Panels/WellcomeScreenUI/PrivacySettingsButton/Label", "Text");
  if (!button->button || !button->label) return false;

  // The manager learns of the panel only once the button's parts have been found.
  services::OrvelGdprManager::Instance()->customGdpr = panelObject;
  buttonObject->AttachComponent(std::move(button));
  return true;
}

}  // namespace

bool WirePrivacy(SceneWiring& w) {
  services::ConsentForm* form = WireConsentForm(w);
  if (!form) return false;
  engine::GameObject* panelObject = WireCustomPanel(w);
  if (!panelObject || !WirePrivacyButton(w, *panelObject)) return false;

  // The presenter may be called after the form's object is gone, so it keeps a Ref that can be
  // tested instead of the plain pointer.
  const engine::Ref<services::ConsentForm> formRef(form);
  engine::Engine::Get().scene().CreateRoot("LocalConsentService").AddComponent<ConsentServiceTicker>();
  if (auto& service = Service()) {
    service->SetFormPresenter([formRef](cs::FormKind kind, std::function<void(bool)> answer) {
      if (auto* f = formRef.get()) {
        f->Present(kind, std::move(answer));
      } else {
        engine::Log::Error("Consent form: no form in the scene; answered as refused");
        // The callback is answered even without a form, so that whoever asked is not left waiting;
        // a refusal is the answer that grants nothing.
        answer(false);
      }
    });
  }
  // Installed last, so a failed lookup above returns without putting this step in place.
  ads::InstallConsentStep(std::make_shared<GdprConsentStep>());
  return true;
}

void RegisterPrivacyAutomation() {
  ScriptCommands::Register("consent", CmdConsent);
  DumpFields::Register("privacy", []() -> nlohmann::json {
    nlohmann::json j;
    auto& service = Service();
    // The dump also works with no service: the status then reads "none", ads count as not allowed
    // and no forms as shown.
    j["status"] = service ? cs::ToString(service->GetConsentStatus()) : "none";
    j["canRequestAds"] = service && service->CanRequestAds();
    if (service && service->storedAnswer()) j["storedAnswer"] = *service->storedAnswer();
    else j["storedAnswer"] = nullptr;
    j["formsShown"] = service ? service->formsShown() : 0;
    j["formOpen"] = services::ConsentForm::IsAnyOpen();
    j["consentStepEnded"] = services::OrvelGdprManager::IsInitialized();
    j["hasUserConsent"] = services::OrvelGdprManager::HasUserConsent();
    j["GdprType"] = services::ToString(services::OrvelGdprManager::GdprType());
    j["IsCustomGdprRegion"] = services::OrvelGdprUtilities::IsCustomGdprRegion();
    j["regionLookupPending"] = services::OrvelGdprUtilities::LookupPending();
    j["IsDoNotSell"] = services::OrvelGdprManager::IsDoNotSell();
    return j;
  });
}

}  // namespace app::wiring
