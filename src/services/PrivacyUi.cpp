/*
 * Puts the privacy choices on screen and passes the player's answers on. The settings button, the
 * custom panel and the do-not-sell switch keep no consent state of their own: they read it from
 * OrvelGdprManager and write changes back there, and the button looks again when the consent step
 * ends or the region becomes known. The consent form works apart from the manager: Present stores
 * a callback, and holding that callback is what makes the form count as open.
 */
#include "services/PrivacyUi.h"

#include <cctype>
#include <cstdlib>

#include "ads/AppOpenAdManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/UrlOpener.h"
#include "services/OrvelGdprManager.h"
#include "words/LocalizationController.h"

namespace services {

namespace {

// The language part of the device's locale ("es_ES.UTF-8" -> "es").
std::string SystemLanguageCode() {
  // The first variable that is set and not empty decides, even if it yields no letters. The copy
  // stops at the first non-letter and is lower-cased, so "pt_BR.UTF-8" gives "pt", while "C" gives
  // "c", which matches no label and ends up as English.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string code;
    for (const char* p = value; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p) {
      code += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return code;
  }
  return "";
}

struct PanelTexts {
  const char* header;
  const char* accept;
  const char* consent;
  const char* leadIn;
  const char* firstLink;
  const char* joiner;
  const char* secondLink;
};

const PanelTexts& TextsFor(const std::string& language) {
  static const PanelTexts en{"Welcome!",
                             "ACCEPT AND CONTINUE",
                             "Do not sell/share/target my personal information",
                             "By tapping Accept and Continue, you are confirming that you reviewed and accepted our",
                             "Terms of Use",
                             "and",
                             "Privacy Policy"};
  static const PanelTexts es{"¡Te damos la bienvenida!",
                             "ACEPTAR Y CONTINUAR",
                             "No vender/compartir/dirigir mi información personal",
                             "Al tocar Aceptar y continuar, confirmas que leíste y aceptaste nuestros",
                             "Términos de uso",
                             "y nuestra",
                             "Política de privacidad."};
  static const PanelTexts pt{"Bem-vindo!",
                             "ACEITAR E CONTINUAR",
                             "Não vender/compartilhar/direcionar minhas informações pessoais",
                             "Ao clicar em Aceitar e Continuar, você confirma que leu e aceitou nossos",
                             "Termos de Uso",
                             "e",
                             "Política de Privacidade."};
  if (language == "es") return es;
  if (language == "pt") return pt;
  return en;
}

// The address sits in the tag itself, since OnPointerClick opens just what LinkAt reads back from
// the clicked spot.
std::string LinkText(const std::string& url, const std::string& label) {
  return "<link=" + url + "><color=#E54C5DFF>" + label + "</color></link>";
}

}  // namespace

// Compares whole codes, so a full locale such as "es_ES" would fall through to English;
// SystemLanguageCode cuts it to "es" first.
std::string PrivacySettingsLabel(const std::string& code) {
  if (code == "cs") return "Nastavení soukromí";
  if (code == "fr") return "Paramètres de confidentialité";
  if (code == "de") return "Datenschutzeinstellungen";
  if (code == "id" || code == "in") return "Pengaturan Privasi";
  if (code == "it") return "Impostazioni privacy";
  if (code == "pl") return "Ustawienia prywatności";
  if (code == "pt") return "Configurações de privacidade";
  if (code == "ru") return "Настройки конфиденциальности";
  if (code == "es") return "Configuración de privacidad";
  if (code == "vi") return "Cài đặt quyền riêng tư ";
  return "Privacy Settings";
}

// ---- the privacy-settings button ---------------------------------------------------------

void PrivacySettingsButton::Awake() {
  if (!button) button = gameObject().GetComponent<engine::Button>();
  if (!label) {
    if (auto* child = gameObject().Find("Label")) label = child->GetComponent<engine::Text>();
  }
  if (button) button->onClick.AddListener(this, &PrivacySettingsButton::OnClick);
  OrvelGdprManager::Instance();
  if (autoLocalization && label) label->text = PrivacySettingsLabel(SystemLanguageCode());
  // Sets the state now, because the subscription below may not call back until the consent step
  // ends, and until then the button must stay hidden.
  Refresh();
  OrvelGdprManager::SubscribeOnInitialize(engine::Bind(this, &PrivacySettingsButton::Refresh));
  // A region that becomes known later in the run may call for the button.
  OrvelGdprManager::RegionKnown().AddListener(this, &PrivacySettingsButton::Refresh);
}

void PrivacySettingsButton::Refresh() {
  const bool wanted = OrvelGdprManager::IsInitialized() && OrvelGdprManager::GdprType() != OrvelGdprType::None;
  gameObject().SetActive(wanted);
}

// Asks for the type at the moment of the click, as a region answer may have changed it since the
// last Refresh.
void PrivacySettingsButton::OnClick() {
  switch (OrvelGdprManager::GdprType()) {
    case OrvelGdprType::Default: OrvelGdprManager::ShowPrivacyOptionsForm(); break;
    case OrvelGdprType::Custom: OrvelGdprManager::OpenCustomGdpr(); break;
    case OrvelGdprType::None: break;
  }
}

// ---- the custom panel ---------------------------------------------------------------------

std::string CustomGdprDescription(const std::string& language, const std::string& termsUrl,
                                  const std::string& privacyUrl) {
  const PanelTexts& t = TextsFor(language);
  return std::string(t.leadIn) + " " + LinkText(termsUrl, t.firstLink) + " " + t.joiner + " " +
         LinkText(privacyUrl, t.secondLink);
}

void CustomGdpr::Awake() {
  if (acceptButton) acceptButton->onClick.AddListener([] { OrvelGdprManager::CloseCustomGdpr(); });
  // The taker stays registered while the panel is hidden, hence the activity check: a hidden panel
  // returns false and leaves the key to others, an open one closes and returns true.
  backKeyTaker_ = engine::Input::AddBackKeyTaker(engine::BindOr(
      this,
      [](CustomGdpr& me) {
        if (!me.gameObject().activeInHierarchy()) return false;
        OrvelGdprManager::CloseCustomGdpr();
        return true;
      },
      false));
}

void CustomGdpr::OnDestroy() { engine::Input::RemoveBackKeyTaker(backKeyTaker_); }

// Read at each showing, so a language changed since the last one is picked up; with none stored
// the panel is English.
void CustomGdpr::OnEnable() { SetTexts(engine::PlayerPrefs::GetString("language", "en")); }

void CustomGdpr::SetTexts(const std::string& language) {
  const PanelTexts& t = TextsFor(language);
  if (headerText) headerText->text = t.header;
  if (acceptText) acceptText->text = t.accept;
  if (consentText) consentText->text = t.consent;
  if (descriptionText) {
    const GdprSettings& s = OrvelGdprManager::settings();
    descriptionText->text = CustomGdprDescription(language, s.termsUrl, s.privacyUrl);
  }
}

// ---- the do-not-sell switch -----------------------------------------------------------------

void CustomGdprSwitchToggle::Awake() {
  if (!toggle) toggle = gameObject().GetComponent<engine::Toggle>();
  // Must be read before OnChanged below moves the knob: the scene's position counts as off, and
  // the on position is derived from it.
  if (handle) knobOff_ = handle->transform().anchoredPosition;
  if (toggle) {
    toggle->onValueChanged.AddListener(this, &CustomGdprSwitchToggle::OnChanged);
    const bool on = OrvelGdprManager::IsDoNotSell();
    // Set silently and then applied by hand, so the background and knob are drawn even when the
    // stored value equals the toggle's present one. SetIsDoNotSell only gets back the value just
    // read.
    toggle->SetIsOnWithoutNotify(on);
    OnChanged(on);
  }
}

void CustomGdprSwitchToggle::OnChanged(bool on) {
  OrvelGdprManager::SetIsDoNotSell(on);
  if (backgroundImage) backgroundImage->color = on ? onBackground : offBackground;
  // The on position is the off position with both signs turned: off at (-20, 0) gives on at (20,
  // 0).
  if (handle) handle->transform().anchoredPosition = on ? engine::Vec2{-knobOff_.x, -knobOff_.y} : knobOff_;
}

// ---- the links -----------------------------------------------------------------------------

void CustomGdprTermsAndPrivacyTMP::Awake() {
  if (!text) text = gameObject().GetComponent<engine::Text>();
  if (text) text->raycastTarget = true;
}

void CustomGdprTermsAndPrivacyTMP::OnPointerClick(const engine::PointerEventData& e) {
  if (!text) return;
  const std::string link = text->LinkAt(e.position);
  if (link.empty()) return;
  ads::AppOpenAdManager::SetSafeExit(0);
  // Nothing opened: the player did not leave, so the next return keeps its
  // rightful app-open ad.
  if (!sdk::Url::Open(link)) ads::AppOpenAdManager::SetIsSafeExit(false);
}

// ---- the local consent service's form ---------------------------------------------------------

namespace {
// Counts the forms that hold an answer_; code that sets or clears answer_ must move this with it,
// or IsAnyOpen goes wrong.
int g_openForms = 0;
}  // namespace

bool ConsentForm::IsAnyOpen() { return g_openForms > 0; }

// May run twice, from Present and from the engine when the object is first activated; wired_ keeps
// the second run from adding the listeners and the back-key taker again.
void ConsentForm::Awake() {
  if (wired_) return;
  wired_ = true;
  backKeyTaker_ = engine::Input::AddBackKeyTaker(engine::BindOr(this, &ConsentForm::isOpen, false));
  if (agreeButton) agreeButton->onClick.AddListener(this, [](ConsentForm& me) { me.Answer(true); });
  if (refuseButton) refuseButton->onClick.AddListener(this, [](ConsentForm& me) { me.Answer(false); });
}

// A form destroyed while waiting drops its callback without calling it, so the asker gets no
// answer; only the count is put right.
void ConsentForm::OnDestroy() {
  if (backKeyTaker_) engine::Input::RemoveBackKeyTaker(backKeyTaker_);
  if (answer_) --g_openForms;
  answer_ = nullptr;
}

void ConsentForm::Present(sdk::consent::FormKind kind, std::function<void(bool)> answer) {
  Awake();  // the buttons answer even before the object was first shown
  if (answer_) {
    // One form at a time: the earlier question is answered as refused.
    auto earlier = std::move(answer_);
    answer_ = nullptr;
    --g_openForms;
    earlier(false);
  }
  // The answer must be callable, since isOpen, the two buttons and the count's way back down all
  // depend on it.
  answer_ = std::move(answer);
  ++g_openForms;
  const bool options = kind == sdk::consent::FormKind::PrivacyOptions;
  if (titleText) {
    titleText->text = words::LocalizationController::Get(options ? "consent_options_title" : "consent_title");
  }
  if (bodyText) bodyText->text = words::LocalizationController::Get("consent_text");
  gameObject().SetActive(true);
  engine::Log::Info(std::string("Consent form shown (") + (options ? "privacy options" : "consent") + ")");
}

// Clears the state and hides the form before calling back, so the callback may present the form
// again; hiding it afterwards would close the new question. A second press finds no answer_ and
// does nothing.
void ConsentForm::Answer(bool consent) {
  if (!answer_) return;
  auto answer = std::move(answer_);
  answer_ = nullptr;
  --g_openForms;
  gameObject().SetActive(false);
  answer(consent);
}

}  // namespace services
