// Wires the screen flow of the Main scene: which object each field of the
// screen manager, the finish panel and the language panel is, and which
// button calls what.
#include "app/wiring/FlowWiring.h"
#include "app/wiring/MapWiring.h"
#include "app/wiring/SettingsWiring.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "economy/ShopController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"
#include "screens/GameManager.h"
#include "screens/PassportController.h"
#include "services/LeaderBoardManager.h"
#include "services/RateController.h"
#include "wordplay/LevelFinish.h"
#include "wordplay/LevelManager.h"
#include "wordplay/SectionGiftAnimator.h"
#include "words/LocalizationController.h"

namespace app::wiring {

using engine::GameObject;
using json = nlohmann::json;

namespace {

// Both helpers read the static instance on each call, so no handler or dump field keeps a pointer
// to a manager. Each caller has to test the result for null.
screens::GameManager* Screens() { return screens::GameManager::instance; }
wordplay::LevelManager* Level() { return wordplay::LevelManager::instance; }

}  // namespace

// Adds a builder for the scene type "LocalizedText". The builder reports a bad description by
// filling `error` and returning false; otherwise it attaches the component to the object being
// built.
void RegisterFlowComponentTypes() {
  engine::ComponentFactory::Register("LocalizedText", [](GameObject& obj, const json& desc, std::string& error) {
    // A missing key and a key that is not a string fail alike, before anything is attached. That
    // check is also what lets the get<std::string>() below run without a type error.
    auto key = desc.find("key");
    if (key == desc.end() || !key->is_string()) {
      error = "a LocalizedText needs a \"key\" text";
      return false;
    }
    // Unknown fields are not fatal. A description with "type", "key" and "size" logs one warning
    // about 'size' and the component is still added.
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      if (it.key() != "type" && it.key() != "key") {
        engine::Log::Warning("LocalizedText on \"" + obj.Path() + "\": unknown field '" + it.key() + "' skipped");
      }
    }
    obj.AddComponent<words::LocalizedText>(key->get<std::string>());
    return true;
  });
}

namespace {

// Both prefixes end in a slash, so a child's name can be appended directly.
const std::string kFinish = kPanels + "FinishLevelPanel/";
const std::string kLanguage = kPanels + "LanguagePanel/";

// The screen manager's screens and the welcome screen's controls.
void FindScreens(SceneWiring& w, screens::GameManager& screens) {
  // The fields are filled straight through with no check in between. WireScreenFlow tests w.ok()
  // once all lookups are done, so after a failure the screen manager may already hold some of its
  // objects.
  screens::GameManager* gm = &screens;
  gm->WellcomeScreen = w.Object(kPanels + "WellcomeScreen");
  gm->WellcomeScreenUI = w.Object(kPanels + "WellcomeScreenUI");
  gm->GameplayScreen = w.Object("Canvas/GameplayScreen");
  gm->BackgroundImage = w.Object("Canvas/BackgroundImage");
  gm->ShopButtonInWelcomeScreen = w.Object(kWelcome + "ShopButtonInWelcomeScreen");
  gm->ShopCreditTextInWelcomeScreen = w.Get<engine::Text>(kWelcome + "ShopButtonInWelcomeScreen/CoinText", "Text");
  gm->ScoreTextInMainScreen = w.Object(kWelcome + "ScoreTextInMainScreen");
  gm->PlayButtonInMainScreen = w.Object(kWelcome + "PlayButtonInMainScreen");
  gm->DailyPuzzleButtonInMainScreen = w.Object(kWelcome + "DailyPuzzleButtonInMainScreen");
  gm->FaceBookInviteButtonInWelcomeScreen = w.Object(kWelcome + "FaceBookInviteButtonInWelcomeScreen");
  gm->SettingsButtonInMainScreen = w.Object(kWelcome + "SettingsButtonInMainScreen");
  gm->classictext = w.Object(kWelcome + "classictext");
  gm->crossPromoOnMainScreen = w.Object(kWelcome + "crossPromoOnMainScreen");
  gm->exitConfirmPopUp = w.Object(kPanels + "exitConfirmPopUp");
  gm->BonusWordInformPanel = w.Object(kPanels + "BonusWordInformPanel");
  gm->ExtraWordInformPanel = w.Object(kPanels + "ExtraWordInformPanel");
  gm->SecondLevelInfoPanel = w.Object(kPanels + "SecondLevelInfoPanel");
}

// The level finish: its panel's parts and the section gift's animation.
std::unique_ptr<wordplay::FinishPanel> MakeFinishPanel(SceneWiring& w, wordplay::LevelManager& level) {
  // The section banner lies directly under kPanels, not inside the finish panel, and it is stored
  // in the level's finisher instead of in the parts returned here.
  level.finisher.sectionText = w.Get<engine::Text>(kPanels + "sectionText", "Text");
  auto parts = std::make_unique<wordplay::FinishPanel>();
  parts->FinishLevelPanelUpplerlevel = w.Get<engine::Text>(kFinish + "FinishLevelPanelUpplerlevel", "Text");
  parts->FinishLevelEpisodeText = w.Get<engine::Text>(kFinish + "FinishLevelEpisodeText", "Text");
  parts->World = w.Object(kFinish + "World");
  // World/Buildings and World/PlaneContainer each fill two fields, one with the object and one
  // with its RadialLayout, so both paths need the object and that component.
  parts->Buildings = w.Object(kFinish + "World/Buildings");
  parts->rlg = w.Get<engine::RadialLayout>(kFinish + "World/Buildings", "RadialLayout");
  parts->PlaneContainer = w.Object(kFinish + "World/PlaneContainer");
  parts->PlaneContainerrlg = w.Get<engine::RadialLayout>(kFinish + "World/PlaneContainer", "RadialLayout");
  parts->Plane = w.Get<engine::Image>(kFinish + "World/PlaneContainer/Plane", "Image");
  parts->PlaneRoute = w.Get<engine::Image>(kFinish + "World/PlaneRoute", "Image");
  parts->FinishPuzzleSlider = w.Get<engine::Slider>(kFinish + "FinishPuzzleSlider", "Slider");
  parts->FinishPuzzleSliderFillArea =
      w.Get<engine::Image>(kFinish + "FinishPuzzleSlider/Fill Area/FinishPuzzleSliderFillArea", "Image");
  parts->FinishPuzzleSliderText = w.Get<engine::Text>(kFinish + "FinishPuzzleSlider/FinishPuzzleSliderText", "Text");
  parts->crossPromoOnFinishScreen = w.Object(kFinish + "crossPromoOnFinishScreen");
  parts->SectionFinish = w.Object(kFinish + "SectionFinish");
  return parts;
}

// Sets just the box and the slider. The coin target, counter, template and canvas are filled in
// later by WireGifts, which reaches the animator through its static instance and fails when there
// is none.
std::unique_ptr<screens::SectionGiftAnimator> MakeSectionGift(SceneWiring& w) {
  auto gift = std::make_unique<screens::SectionGiftAnimator>();
  gift->SectionGiftBox = w.Object(kFinish + "SectionGiftArea/SectionGiftHolder/SectionGiftBox");
  gift->FinishPuzzleSlider = w.Object(kFinish + "FinishPuzzleSlider");
  return gift;
}

std::unique_ptr<words::LocalizationController> MakeLanguagePanel(SceneWiring& w) {
  auto loc = std::make_unique<words::LocalizationController>();
  loc->LanguagePanel = w.Object(kPanels + "LanguagePanel");
  // Index 0 is the English label, 1 the Spanish and 2 the Portuguese, the same order as the
  // languages table in WireFlowButtons.
  loc->LanguageButtonText = {w.Get<engine::Text>(kLanguage + "EnglishButton/Label", "Text"),
                             w.Get<engine::Text>(kLanguage + "SpanishButton/Label", "Text"),
                             w.Get<engine::Text>(kLanguage + "PortugueseButton/Label", "Text")};
  loc->CloseText = w.Get<engine::Text>(kLanguage + "LanguageConfirmButton/Label", "Text");
  return loc;
}

// The handlers look up their controller at the moment of the press instead of capturing a pointer.
// A button may therefore be wired before its controller exists, and a press does nothing while
// there is none.
void WireFlowButtons(SceneWiring& w) {
  OnClick(w, kWelcome + "PlayButtonInMainScreen", [] {
    if (auto* g = Screens()) g->Play();
  });
  OnClick(w, kWelcome + "ShopButtonInWelcomeScreen", [] {
    if (auto* s = economy::ShopController::instance) s->OpenShopPanel();
  });
  OnClick(w, kWelcome + "LeaderboardButtonInMainScreen", [] {
    if (auto* g = Screens()) g->OpenLeaderBoard();
  });
  OnClick(w, kPanels + "exitConfirmPopUp/BG/YesButton", [] {
    if (auto* g = Screens()) g->QuitGame();
  });
  OnClick(w, kPanels + "exitConfirmPopUp/BG/NoButton", [] {
    if (auto* g = Screens()) g->CloseExitConfirmPopUp();
  });
  OnClick(w, kPanels + "BonusWordInformPanel/BG/CloseButton", [] {
    if (auto* g = Screens()) g->CloseBonusWordInformPanel();
  });
  OnClick(w, kPanels + "ExtraWordInformPanel/BG/CloseButton", [] {
    if (auto* g = Screens()) g->CloseExtraWordInformPanel();
  });
  OnClick(w, kPanels + "SecondLevelInfoPanel/BG/CloseButton", [] {
    if (auto* g = Screens()) g->CloseSecondLevelInformPanel();
  });
  // The gift box's collect buttons (wired on each copy, see GiftsWiring) and
  // the kFinish panel's own back control go through the level screen's
  // kFinish-panel back action.
  OnClick(w, kFinish + "FinishBackButton", [] {
    if (auto* l = Level()) l->OnClickBackButton();
  });
  // Pairs a button's object name under kLanguage with the language code its press passes on.
  const std::pair<const char*, const char*> languages[] = {
      {"EnglishButton", "en"}, {"SpanishButton", "es"}, {"PortugueseButton", "pt"}};
  for (const auto& [button, code] : languages) {
    // The init-capture gives each handler its own copy of the code, so it does not depend on this
    // loop's variables. A press on SpanishButton calls OnClickLanguageButton("es").
    OnClick(w, kLanguage + button, [code = std::string(code)] {
      if (auto* l = words::LocalizationController::instance) l->OnClickLanguageButton(code);
    });
  }
  OnClick(w, kLanguage + "LanguageConfirmButton", [] {
    if (auto* l = words::LocalizationController::instance) l->CloseLanguagePanel();
  });
}

}  // namespace

// Works in two stages: first every screen, panel part and label is looked up, then the new
// components are handed to the scene and the buttons are hooked up. A missing panel part therefore
// never leaves a half-filled component attached.
bool WireScreenFlow(SceneWiring& w) {
  auto* gm = Screens();
  auto* level = Level();
  // Has to come first, because FindScreens and MakeFinishPanel take both managers by reference.
  if (!gm || !level) {
    w.Fail("Main scene: the screen flow needs the screen manager and the level screen");
    return false;
  }
  GameObject* systems = w.Object("Canvas/Systems");
  FindScreens(w, *gm);
  auto parts = MakeFinishPanel(w, *level);
  GameObject* finishPanel = w.Object(kPanels + "FinishLevelPanel");
  auto gift = MakeSectionGift(w);
  auto loc = MakeLanguagePanel(w);
  // Up to here the three components belong to local unique_ptrs, so returning now destroys them.
  // Past this point `systems` and `finishPanel` can be used without a null test.
  if (!w.ok()) return false;

  // Ownership moves to the scene objects here; the local pointers are empty afterwards.
  systems->AttachComponent(std::move(loc));
  systems->AttachComponent(std::move(gift));
  // FinishPanelJson finds these parts again with GetComponent on the finisher's FinishLevelPanel,
  // so they belong on the panel object and not on Systems.
  finishPanel->AttachComponent(std::move(parts));
  WireFlowButtons(w);
  // Asks again because the button lookups come after the first check. False at this point means
  // the components are already attached.
  return w.ok();
}

namespace {

// Keeps a missing text apart from an empty one: null for no object, "" for an object with no text.
json TextOf(engine::Text* text) { return text ? json(text->text) : json(nullptr); }

// Gives null until the level screen and its finish panel exist. The fields from "city" to
// "barShown" are left out altogether when the panel has no FinishPanel component.
json FinishPanelJson() {
  auto* level = Level();
  if (!level || !level->finisher.FinishLevelPanel) return nullptr;
  json out;
  out["open"] = level->finisher.FinishLevelPanel->activeInHierarchy();
  out["ReturnWithSectionCompletionGift"] = level->finisher.ReturnWithSectionCompletionGift;
  // 0 is also the answer when there is no button, so it does not by itself prove that the button
  // was scaled down. The same goes for sectionTextScale.
  out["nextButtonScale"] = level->finisher.nextButton ? level->finisher.nextButton->transform().localScale.x : 0.0f;
  out["sectionText"] = TextOf(level->finisher.sectionText);
  out["sectionTextScale"] = level->finisher.sectionText ? level->finisher.sectionText->transform().localScale.x : 0.0f;
  if (auto* p = level->finisher.FinishLevelPanel->GetComponent<wordplay::FinishPanel>()) {
    out["city"] = TextOf(p->FinishLevelPanelUpplerlevel);
    out["section"] = TextOf(p->FinishLevelEpisodeText);
    out["bar"] = TextOf(p->FinishPuzzleSliderText);
    out["barValue"] = p->FinishPuzzleSlider ? p->FinishPuzzleSlider->value : 0.0f;
    // Counts as shown when the slider's own active flag is set and its x scale is above one half:
    // 1.0 gives true, 0.5 or 0.0 false. The flag ignores the parents, so this can be true while
    // "open" is false.
    out["barShown"] = p->FinishPuzzleSlider && p->FinishPuzzleSlider->gameObject().activeSelf() &&
                      p->FinishPuzzleSlider->transform().localScale.x > 0.5f;
  }
  return out;
}

// Every LocalizedText of the scene, shown or hidden: key and current text.
json LocalizedTextsJson() {
  std::vector<words::LocalizedText*> texts;
  for (const auto& root : engine::Engine::Get().scene().roots()) root->GetComponentsInChildren(texts, true);
  // Starting from an array makes a scene without such texts dump as [] and not as null.
  json out = json::array();
  for (auto* t : texts) {
    // An object without a Text component is still listed, with "" as its text.
    auto* text = t->gameObject().GetComponent<engine::Text>();
    out.push_back({{"path", t->gameObject().Path()}, {"key", t->key}, {"text", text ? text->text : ""}});
  }
  return out;
}

}  // namespace

// Commands and fields look up their controllers when they are run, so registering them does not
// need a wired scene. Until the controllers exist the command throws and the fields give null or
// 0.
void RegisterScreenFlowAutomation() {
  // Until the settings screen offers it, scripts open the language panel.
  ScriptCommands::Register("languagepanel", [](ScriptHost& host, const ScriptLine& line) {
    if (!line.args.empty()) throw ScriptError("languagepanel takes no argument");
    auto* loc = words::LocalizationController::instance;
    if (!loc) throw ScriptError("languagepanel: there is no language panel");
    loc->OpenLanguagePanel();
    // One frame passes before the command ends, so the next script line meets the scene after that
    // frame.
    host.RunFrames(1);
  });
  DumpFields::Register("language", []() -> json {
    auto* loc = words::LocalizationController::instance;
    return loc ? json(loc->language) : json(nullptr);
  });
  DumpFields::Register("screenFlow", []() -> json {
    auto* g = Screens();
    if (!g) return nullptr;
    json out;
    // PreScreen and prescreen are two separate members whose names differ only in case. The first
    // is written as a screen name, the second as its number.
    out["PreScreen"] = screens::ScreenName(g->PreScreen);
    out["prescreen"] = static_cast<int>(g->prescreen);
    out["backButtonDisabled"] = g->backButtonDisabled;
    // These flags are true only if the object and all its parents are active. An object that was
    // never set reads as false, not as null.
    out["welcome"] = g->WellcomeScreen && g->WellcomeScreen->activeInHierarchy();
    out["exitConfirm"] = g->exitConfirmPopUp && g->exitConfirmPopUp->activeInHierarchy();
    out["bonusWordInform"] = g->BonusWordInformPanel && g->BonusWordInformPanel->activeInHierarchy();
    out["extraWordInform"] = g->ExtraWordInformPanel && g->ExtraWordInformPanel->activeInHierarchy();
    out["secondLevelInform"] = g->SecondLevelInfoPanel && g->SecondLevelInfoPanel->activeInHierarchy();
    out["quitRequested"] = engine::Engine::Get().quitRequested();
    out["welcomeCoins"] = g->ShopCreditTextInWelcomeScreen ? json(g->ShopCreditTextInWelcomeScreen->text) : json(nullptr);
    return out;
  });
  DumpFields::Register("finishPanel", [] { return FinishPanelJson(); });
  DumpFields::Register("localizedTexts", [] { return LocalizedTextsJson(); });
  DumpFields::Register("placeholders", []() -> json {
    json out;
    auto* gift = screens::SectionGiftAnimator::instance;
    // Without an animator the count is 0, the same as when no box has been opened.
    out["sectionGiftBoxes"] = gift ? gift->boxesOpened() : 0;
    out["passportStamps"] = PassportRequestsSoFar().stamps;
    out["gameOverPanels"] = PassportRequestsSoFar().gameOverPanels;
    out["ratePanels"] = RatePanelRequests();
    out["leaderboardScore"] = services::LeaderBoardManager::lastReportedScore();
    return out;
  });
}

}  // namespace app::wiring
