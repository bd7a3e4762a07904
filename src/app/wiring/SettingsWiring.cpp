#include "app/wiring/SettingsWiring.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/Automation.h"
#include "app/Settings.h"
#include "app/wiring/Wiring.h"
#include "economy/IAPManager.h"
#include "platform/desktop/SdlClipboard.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserServices.h"
#endif
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/Clipboard.h"
#include "platform/sdk/DeviceInfo.h"
#include "platform/sdk/SocialService.h"
#include "platform/engine/Time.h"
#include "services/AdjustEventManager.h"
#include "services/FacebookController.h"
#include "services/HandOff.h"
#include "services/LeaderBoardManager.h"
#include "services/RemoteContent.h"
#include "services/OrvelNotificationController.h"
#include "services/RateController.h"
#include "services/SettingsController.h"
#include "sound/SoundManager.h"
#include "words/LocalizationController.h"

namespace app::wiring {
namespace {

// Owns the clipboard, while the sdk layer gets just the raw pointer; the slot must therefore not
// be emptied while that pointer is installed. Null until InstallSettingsServices has run.
std::unique_ptr<sdk::Clipboard>& ClipboardSlot() {
  static std::unique_ptr<sdk::Clipboard> c;
  return c;
}
std::unique_ptr<sdk::JsonLinesAttribution>& AttributionSlot() {
  static std::unique_ptr<sdk::JsonLinesAttribution> a;
  return a;
}
// Held by its concrete type, because WireSettings sets the presenter on it and the automation uses
// its nextAnswer and requests.
std::unique_ptr<sdk::LocalSocialService>& SocialSlot() {
  static std::unique_ptr<sdk::LocalSocialService> s;
  return s;
}
// The social service's card answers once per question.
struct SocialCardState {
  // The callback of the question on screen. Non-empty means a question is waiting for its answer;
  // empty means the card is free.
  std::function<void(bool)> answer;
};
SocialCardState& SocialCard() {
  static SocialCardState s;
  return s;
}
std::unique_ptr<sdk::LocalReviewService>& ReviewSlot() {
  static std::unique_ptr<sdk::LocalReviewService> r;
  return r;
}

// The cross-promotion list's language id for the device's language.
std::string CrossPromoLanguageId() {
  // Pairs a two-letter language code with the id the list uses. The id is not simply the code in
  // capitals: "ja" gives "JP", "ko" gives "KR" and "zh" gives "CN".
  static const std::vector<std::pair<const char*, const char*>> ids = {
      {"en", "EN"}, {"ar", "AR"}, {"de", "DE"}, {"es", "ES"}, {"fr", "FR"}, {"id", "ID"}, {"it", "IT"},
      {"ja", "JP"}, {"ko", "KR"}, {"pl", "PL"}, {"pt", "PT"}, {"ru", "RU"}, {"th", "TH"}, {"tr", "TR"},
      {"vi", "VN"}, {"zh", "CN"}, {"cs", "CZ"}, {"hu", "HU"}, {"ro", "RO"}};
  // This is the usual order of precedence for locale variables, and the first one that is not
  // empty decides alone. With LC_ALL unset and LC_MESSAGES=de_DE.UTF-8 the code is "de" and the
  // result "DE", whatever LANG holds.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    const std::string code = std::string(value).substr(0, 2);
    for (const auto& [lang, id] : ids) {
      if (code == lang) return id;
    }
    // A language missing from the table ends the search instead of trying the next variable:
    // LC_ALL=sv_SE gives "" even when LANG is en_US.
    return "";
  }
  return "";
}

// A base address as the settings give it, with the "/" it must end in.
std::string Folder(std::string url) {
  // An empty address stays empty, so that callers can still tell that none was configured. "a/b"
  // becomes "a/b/", and "a/b/" is kept as it is.
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}

// Adds a listener to the button at the path; when there is no such button, the action is dropped.
void OnClick(SceneWiring& w, const std::string& path, std::function<void()> action) {
  if (auto* b = w.Get<engine::Button>(path, "Button")) b->onClick.AddListener(std::move(action));
}

}  // namespace

void InstallSettingsServices(bool window, const std::filesystem::path& dataDir) {
#ifdef __EMSCRIPTEN__
  if (window) ClipboardSlot() = std::make_unique<web::BrowserClipboard>();
#else
  if (window) ClipboardSlot() = std::make_unique<desktop::SdlClipboard>();
#endif
  else ClipboardSlot() = std::make_unique<sdk::RecordingClipboard>();
  sdk::InstallClipboard(ClipboardSlot().get());
  ReviewSlot() = std::make_unique<sdk::LocalReviewService>(Settings::GetBool("review.available", false));
  sdk::InstallReviewService(ReviewSlot().get());
  const std::string model = Settings::GetString("device.model", "");
  sdk::DeviceInfo::OverrideModel(model.empty() ? std::nullopt : std::optional<std::string>(model));

  services::GameLinks& l = services::Links();
  const services::GameLinks defaults;
  l.supportAddress = Settings::GetString("links.supportAddress", defaults.supportAddress);
  l.storePage = Settings::GetString("links.storePage", defaults.storePage);
  l.sisterGameStorePage = Settings::GetString("links.sisterGameStorePage", defaults.sisterGameStorePage);
  l.shareLink = Settings::GetString("links.shareLink", defaults.shareLink);
  l.socialProfileName = Settings::GetString("links.socialProfileName", defaults.socialProfileName);
  l.socialWebProfile = Settings::GetString("links.socialWebProfile", defaults.socialWebProfile);
  l.termsUrl = Settings::GetString("privacy.termsUrl", defaults.termsUrl);
  l.privacyUrl = Settings::GetString("privacy.privacyUrl", defaults.privacyUrl);
  l.dataDir = dataDir;

  SocialSlot() = std::make_unique<sdk::LocalSocialService>();
  SocialSlot()->nextAnswer = Settings::GetString("social.answer", "ask");
  sdk::InstallSocialService(SocialSlot().get());
  AttributionSlot() = std::make_unique<sdk::JsonLinesAttribution>(dataDir / "attribution.jsonl");
  sdk::InstallAttribution(AttributionSlot().get());
  services::LeaderBoardManager::SetFile(dataDir / "leaderboard.json");
}

void UninstallSettingsServices() {
  // Each service is detached from the sdk layer before its slot destroys it, so no pointer to a
  // destroyed object stays installed.
  sdk::InstallClipboard(nullptr);
  sdk::InstallReviewService(nullptr);
  ClipboardSlot().reset();
  ReviewSlot().reset();
  sdk::InstallAttribution(nullptr);
  AttributionSlot().reset();
  sdk::InstallSocialService(nullptr);
  SocialSlot().reset();
  // A question still open holds a callback from the run that is ending; it is dropped here without
  // being answered.
  SocialCard() = {};
  services::LeaderBoardManager::SetFile({});
}

bool WireSettings(SceneWiring& w) {
  using services::RateController;
  using services::SettingsController;
  const std::string sp = "Canvas/Panels/SettingsPanel";
  const std::string bg = sp + "/BG/";
  engine::GameObject* panel = w.Object(sp);
  if (!panel) return false;
  auto settings = std::make_unique<SettingsController>();
  SettingsController* s = settings.get();
  s->panel = panel;
  s->bg = w.Object(sp + "/BG");
  s->backdrop = w.Get<engine::Image>(sp, "Image");
  s->musicSlider = w.Get<engine::Slider>(bg + "MusicRow/MusicSlider", "Slider");
  s->soundSlider = w.Get<engine::Slider>(bg + "SoundRow/SoundSlider", "Slider");
  s->musicHandle = w.Get<engine::Image>(bg + "MusicRow/MusicIcon", "Image");
  s->soundHandle = w.Get<engine::Image>(bg + "SoundRow/SoundIcon", "Image");
  s->notificationImage = w.Get<engine::Image>(bg + "NotificationsRow/NotificationToggleButton", "Image");
  s->notificationLabel = w.Get<engine::Text>(bg + "NotificationsRow/NotificationToggleButton/Label", "Text");
  s->languageButton = w.Object(bg + "LanguageButtonOnSettings");
  s->restoreButton = w.Object(bg + "RestoreButton");
  // A restore the store carried out closes the settings panel it was asked
  // from (once wired for the whole run: the event outlives the scene).
  static const bool closesOnRestore = [] {
    economy::IAPManager::Restored().AddListener([] {
      auto* settings = services::SettingsController::instance;
      if (settings && settings->isOpen()) settings->CloseSettingsPanel();
    });
    return true;
  }();
  (void)closesOnRestore;
  for (const char* name : {"Title", "CloseSettingsButton", "MusicRow", "SoundRow", "NotificationsRow"}) {
    s->aboveLanguage.push_back(w.Object(bg + name));
  }
  for (const char* name : {"ShopButtonOnSettings", "SupportButtonOnSettings", "PrivacyPolicyButton", "TermsButton",
                           "SocialButton", "FacebookLoginButtonOnSettingsScreen", "RestoreButton"}) {
    s->belowLanguage.push_back(w.Object(bg + name));
  }
  if (!w.ok()) return false;
  for (auto [slider, path] : {std::pair{s->musicSlider, bg + "MusicRow/MusicSlider"},
                              std::pair{s->soundSlider, bg + "SoundRow/SoundSlider"}}) {
    auto input = std::make_unique<services::SliderInput>();
    input->slider = slider;
    w.Object(path)->AttachComponent(std::move(input));
  }
  // The panel's object is inactive until opened: the controller lives on
  // the always-active systems object.
  engine::GameObject* systems = w.Object("Canvas/Systems");
  if (!systems) return false;
  const engine::Ref<SettingsController> sref(s);
  systems->AttachComponent(std::move(settings));
  auto with = [sref](void (SettingsController::*f)()) {
    return [sref, f] {
      if (auto* c = sref.get()) (c->*f)();
    };
  };
  s->musicSlider->onValueChanged.AddListener([sref](float) {
    if (auto* c = sref.get()) c->OnMusicSliderChange();
  });
  s->soundSlider->onValueChanged.AddListener([sref](float) {
    if (auto* c = sref.get()) c->OnSoundSliderChange();
  });
  OnClick(w, bg + "CloseSettingsButton", with(&SettingsController::CloseSettingsPanel));
  OnClick(w, bg + "NotificationsRow/NotificationToggleButton", with(&SettingsController::ToggleNotificaton));
  // The language panel opens over the settings card, which steps aside
  // while it is up.
  if (auto* loc = words::LocalizationController::instance) loc->SettingsButtonContainer = s->bg;
  OnClick(w, bg + "LanguageButtonOnSettings", [] {
    if (auto* loc = words::LocalizationController::instance) loc->OpenLanguagePanel();
  });
  OnClick(w, bg + "ShopButtonOnSettings", with(&SettingsController::ShopButtonOnSettings));
  OnClick(w, bg + "SupportButtonOnSettings", with(&SettingsController::SendMail));
  OnClick(w, bg + "PrivacyPolicyButton", [sref] {
    if (auto* c = sref.get()) c->OpenURL(services::Links().privacyUrl);
  });
  OnClick(w, bg + "TermsButton", [sref] {
    if (auto* c = sref.get()) c->OpenURL(services::Links().termsUrl);
  });
  OnClick(w, bg + "SocialButton", with(&SettingsController::OnClick_TwitterButton));
  OnClick(w, "Canvas/Panels/WellcomeScreenUI/SettingsButtonInMainScreen", with(&SettingsController::OpenSettingsPanel));
  OnClick(w, "Canvas/GameplayScreen/TopBar/SettingsButton", with(&SettingsController::OpenSettingsPanel));

  const std::string rp = "Canvas/Panels/RatePanel";
  const std::string rbg = rp + "/BG/";
  auto rate = std::make_unique<RateController>();
  RateController* r = rate.get();
  r->panel = w.Object(rp);
  r->bg = w.Object(rp + "/BG");
  r->backdrop = w.Get<engine::Image>(rp, "Image");
  r->shareToast = w.Object("Canvas/ShareToast");
  for (int i = 0; i < 5; ++i) {
    r->stars[i] = w.Get<engine::Text>(rbg + "Stars/Star" + std::to_string(i + 1), "Text");
  }
  if (!w.ok()) return false;
  const engine::Ref<RateController> rref(r);
  systems->AttachComponent(std::move(rate));
  auto rwith = [rref](void (RateController::*f)()) {
    return [rref, f] {
      if (auto* c = rref.get()) (c->*f)();
    };
  };
  for (int i = 0; i < 5; ++i) {
    OnClick(w, rbg + "Stars/Star" + std::to_string(i + 1), [rref, i] {
      if (auto* c = rref.get()) c->ClickStarButton(i + 1);
    });
  }
  OnClick(w, rbg + "SendRateButton", rwith(&RateController::Send));
  OnClick(w, rbg + "CloseRateButton", rwith(&RateController::Close));
  OnClick(w, rbg + "ShareButtonOnRate", rwith(&RateController::shareMessage));
  OnClick(w, rbg + "SupportButtonOnRate", rwith(&RateController::SendMail));
  OnClick(w, rbg + "GotoStoreForLevelButton", rwith(&RateController::GotoStoreForLevelButton));
  engine::GameObject* toast = w.Object("Canvas/ShareToast");
  // Inviting friends: the invite panel, the social service's card.
  const std::string fp = "Canvas/Panels/FacebookInvitePanel";
  auto facebook = std::make_unique<services::FacebookController>();
  services::FacebookController* f = facebook.get();
  f->FacebookInvitePanel = w.Object(fp);
  f->bg = w.Object(fp + "/BG");
  f->backdrop = w.Get<engine::Image>(fp, "Image");
  f->InformText = w.Object(fp + "/BG/InformText");
  f->FacebookInviteButton = w.Object(fp + "/BG/FacebookInviteButton");
  f->loginLabel = w.Get<engine::Text>(bg + "FacebookLoginButtonOnSettingsScreen/Text", "Text");
  if (!w.ok()) return false;
  const engine::Ref<services::FacebookController> fref(f);
  systems->AttachComponent(std::move(facebook));
  auto fwith = [fref](void (services::FacebookController::*m)()) {
    return [fref, m] {
      if (auto* c = fref.get()) (c->*m)();
    };
  };
  OnClick(w, "Canvas/Panels/WellcomeScreenUI/FaceBookInviteButtonInWelcomeScreen",
          fwith(&services::FacebookController::OpenFacebookPanel));
  OnClick(w, fp + "/BG/FacebookInviteButton", fwith(&services::FacebookController::AppRequest));
  OnClick(w, fp + "/BG/CloseFacebookButton", fwith(&services::FacebookController::CloseFacebookPanel));
  OnClick(w, fp + "/BG/CopyLinkButton", [toast] { services::ShareGame(toast); });
  OnClick(w, bg + "FacebookLoginButtonOnSettingsScreen", fwith(&services::FacebookController::LoginButtonOnSettingsScreen));
  engine::GameObject* card = w.Object("Canvas/SocialCard");
  engine::Text* question = w.Get<engine::Text>("Canvas/SocialCard/Card/Question", "Text");
  if (!w.ok()) return false;
  auto answer = [card](bool ok) {
    auto pending = std::move(SocialCard().answer);
    SocialCard().answer = nullptr;
    card->SetActive(false);
    if (pending) pending(ok);
  };
  OnClick(w, "Canvas/SocialCard/Card/SocialOkButton", [answer] { answer(true); });
  OnClick(w, "Canvas/SocialCard/Card/SocialCancelButton", [answer] { answer(false); });
  if (auto& social = SocialSlot()) {
    social->presenter = [card, question](const std::string& kind, std::function<void(bool)> done) {
      if (SocialCard().answer) {  // one question at a time: the earlier one is cancelled
        auto earlier = std::move(SocialCard().answer);
        SocialCard().answer = nullptr;
        earlier(false);
      }
      question->text = words::LocalizationController::Get(kind == "login" ? "social_login_question" : "social_invite_question");
      SocialCard().answer = std::move(done);
      card->SetActive(true);
    };
  }
  // Remote content: one download queue for the city pictures and the sister
  // games' videos.
  engine::GameObject& remote = *systems;
  remote.AddComponent<services::DownloadQueue>();
  auto pictures = std::make_unique<services::RemoteImageDownloader>();
  pictures->baseUrl = Folder(Settings::GetString("remote.cityImagesBaseUrl", ""));
  remote.AttachComponent(std::move(pictures));
  auto promo = std::make_unique<services::CrossPromoController>();
  const std::string host = Folder(Settings::GetString("remote.crossPromoHost", ""));
  promo->listBaseUrl = host.empty() ? "" : host + "cross/android/";
  promo->videoBaseUrl = host.empty() ? "" : host + "cross/video/";
  promo->languageId = CrossPromoLanguageId();
  remote.AttachComponent(std::move(promo));
  auto sister = std::make_unique<services::ImageDownloader>();
  const std::string sisterHost = Folder(Settings::GetString("remote.sisterGamesHost", ""));
  sister->bannerBaseUrl = sisterHost.empty() ? "" : sisterHost + "android/";
  sister->dialogBaseUrl = sisterHost.empty() ? "" : sisterHost + "android/endDialog/";
  remote.AttachComponent(std::move(sister));
  // The two tiles show a sister game once its video is on the device.
  const char* lang = std::getenv("LC_ALL");
  if (!lang || !*lang) lang = std::getenv("LC_MESSAGES");
  if (!lang || !*lang) lang = std::getenv("LANG");
  const std::string languageCode = lang ? std::string(lang).substr(0, 2) : "";
  for (const std::string path : {"Canvas/Panels/WellcomeScreenUI/crossPromoOnMainScreen",
                                 "Canvas/Panels/FinishLevelPanel/crossPromoOnFinishScreen"}) {
    engine::GameObject* tile = w.Object(path);
    if (!tile) return false;
    auto script = std::make_unique<services::CrossPromoScript>();
    script->label = w.Get<engine::Text>(path + "/Label", "Text");
    script->group = &tile->AddComponent<engine::CanvasGroup>();
    script->languageCode = languageCode;
    if (auto* localized = tile->Find("Label")->GetComponent<words::LocalizedText>()) localized->SetEnabled(false);
    const engine::Ref<services::CrossPromoScript> ref(script.get());
    tile->AttachComponent(std::move(script));
    OnClick(w, path, [ref] {
      if (auto* c = ref.get()) c->OnClick();
    });
  }

  // The play-time gate of the milestones, after the progress store on the
  // same object.
  systems->AttachComponent(std::make_unique<services::FraudPreventionHelper>());

  const std::string lp = "Canvas/Panels/LeaderboardPanel";
  engine::GameObject* board = w.Object(lp);
  if (!board) return false;
  auto boardPanel = std::make_unique<services::LeaderboardPanel>();
  boardPanel->bestText = w.Get<engine::Text>(lp + "/BG/BestScoreText", "Text");
  boardPanel->lastText = w.Get<engine::Text>(lp + "/BG/LastScoreText", "Text");
  if (!w.ok()) return false;
  const engine::Ref<services::LeaderboardPanel> bref(boardPanel.get());
  // The panel's object is inactive until opened: the button reaches it
  // through this reference.
  services::LeaderboardPanel::instance = boardPanel.get();
  board->AttachComponent(std::move(boardPanel));
  OnClick(w, lp + "/BG/CloseLeaderboardButton", [bref] {
    if (auto* p = bref.get()) p->Close();
  });
  return w.ok();
}

void RegisterSettingsAutomation() {
  // Where the cross-promotion tiles stand (canvas units: left, bottom,
  // right, top) and how opaque they are: a tile slides in before a sister
  // game's video is on the device to show it, so its place is known first.
  DumpFields::Register("crossPromoTiles", []() -> nlohmann::json {
    nlohmann::json out = nlohmann::json::object();
    for (const char* path : {"Canvas/Panels/WellcomeScreenUI/crossPromoOnMainScreen",
                             "Canvas/Panels/FinishLevelPanel/crossPromoOnFinishScreen"}) {
      engine::GameObject* tile = engine::Engine::Get().scene().Find(path);
      if (!tile || !tile->activeInHierarchy()) continue;
      engine::Vec2 c[4];
      tile->rect().GetWorldCorners(c);
      nlohmann::json box = {std::min({c[0].x, c[1].x, c[2].x, c[3].x}), std::min({c[0].y, c[1].y, c[2].y, c[3].y}),
                            std::max({c[0].x, c[1].x, c[2].x, c[3].x}), std::max({c[0].y, c[1].y, c[2].y, c[3].y})};
      out[path] = {{"box", box}, {"alpha", engine::EffectiveAlpha(*tile)}};
    }
    return out;
  });
  DumpFields::Register("settings", []() -> nlohmann::json {
    auto* s = services::SettingsController::instance;
    if (!s) return nullptr;
    nlohmann::json j;
    j["open"] = s->isOpen();
    j["languageButton"] = s->languageButton && s->languageButton->activeSelf();
    j["AllowNotification"] = engine::PlayerPrefs::GetInt(services::kAllowNotificationKey, 1);
    if (auto* sound = services::SoundManager::instance) {
      j["music"] = sound->musicVolumeValue;
      j["sound"] = sound->soundVolumeValue;
    }
    j["twitterPending"] = s->twitterPending();
    return j;
  });
  DumpFields::Register("rate", []() -> nlohmann::json {
    auto* r = services::RateController::instance;
    nlohmann::json j;
    j["open"] = r && r->isOpen();
    j["Rate"] = r ? r->Rate : 0;
    j["requests"] = services::RateController::openRequests();
    j["DontAskAgainRatePanel"] = engine::PlayerPrefs::GetInt(services::kDontAskAgainRatePanelKey, 0);
    j["reviews"] = ReviewSlot() ? ReviewSlot()->launches : 0;
    return j;
  });
  DumpFields::Register("leaderboard", []() -> nlohmann::json {
    const auto e = services::LeaderBoardManager::Read();
    nlohmann::json j;
    j["open"] = services::LeaderboardPanel::instance && services::LeaderboardPanel::instance->gameObject().activeSelf();
    j["best"] = e ? e->best : 0;
    j["last"] = e ? e->last : 0;
    return j;
  });
  DumpFields::Register("remote", []() -> nlohmann::json {
    nlohmann::json j;
    if (auto* q = services::DownloadQueue::instance) {
      j["requests"] = q->requests();
      j["passedOver"] = q->passedOver();
      j["pending"] = q->pending();
    }
    if (auto* p = services::CrossPromoController::Instance) {
      nlohmann::json games = nlohmann::json::array();
      for (std::size_t i = 0; i < p->Names.size(); ++i) {
        games.push_back({{"name", p->Names[i]}, {"appId", p->AndroidAppBundleID[i]},
                         {"ready", p->IsReady(static_cast<int>(i))}});
      }
      j["crossPromo"] = games;
    }
    return j;
  });
  ScriptCommands::Register("social", [](ScriptHost&, const ScriptLine& line) {
    auto& social = SocialSlot();
    if (!social) throw ScriptError("social: no social service");
    const auto& a = line.args;
    if (a.size() == 2 && a[0] == "next" && (a[1] == "ask" || a[1] == "ok" || a[1] == "cancel" || a[1] == "error")) {
      social->nextAnswer = a[1];
    } else {
      throw ScriptError("social needs \"next ask|ok|cancel|error\", got \"" + line.rest + "\"");
    }
  });
  DumpFields::Register("social", []() -> nlohmann::json {
    nlohmann::json j;
    auto& social = SocialSlot();
    j["loggedIn"] = social && social->IsLoggedIn();
    j["invites"] = social ? static_cast<int>(social->requests.size()) : 0;
    j["cardOpen"] = static_cast<bool>(SocialCard().answer);
    j["panelOpen"] = services::FacebookController::instance && services::FacebookController::instance->isOpen();
    j["timeScale"] = engine::Time::timeScale();
    auto* f = services::FacebookController::instance;
    j["loginLabel"] = f && f->loginLabel ? f->loginLabel->text : "";
    return j;
  });
  DumpFields::Register("playTime", [] { return services::FraudPreventionHelper::PlayTimeSeconds(); });
  DumpFields::Register("clipboard", [] {
    nlohmann::json list = nlohmann::json::array();
    if (auto* rec = dynamic_cast<sdk::RecordingClipboard*>(ClipboardSlot().get())) {
      for (const auto& t : rec->texts) list.push_back(t);
    }
    return list;
  });
}

}  // namespace app::wiring
