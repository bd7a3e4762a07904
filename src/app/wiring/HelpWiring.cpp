// Wires the boosters, the screen locks, the tutorials and the dictionary
// panel of the Main scene.
#include "app/wiring/HelpWiring.h"

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"
#include "wordplay/BlockUIController.h"
#include "wordplay/DictionaryTutorial.h"
#include "wordplay/LevelManager.h"
#include "wordplay/MultiHintController.h"
#include "wordplay/PickUpHintController.h"
#include "wordplay/RandomHintController.h"
#include "wordplay/TutorialController.h"
#include "words/DictionaryController.h"

namespace app::wiring {

using engine::GameObject;

namespace {

// Passes a null object through as a null button. The lookup of an optional object can therefore go
// straight in, and its absence is not recorded as a wiring error.
engine::Button* ButtonOf(GameObject* obj) { return obj ? obj->GetComponent<engine::Button>() : nullptr; }

// The button, its lock, badge, free-use label and cost label.
void WireHintButton(SceneWiring& w, wordplay::HintButtonController& hint, const std::string& path) {
  // The path must name the button object itself, because the other parts are found by appending
  // child names to it. With kHints + "RandomHintButton", the free-use label is looked up at
  // HintButtons/RandomHintButton/RedCircle/FreeCountText under the wheel.
  hint.button = w.Object(path);
  hint.Lock = w.Object(path + "/Lock");
  hint.RedCircle = w.Object(path + "/RedCircle");
  hint.FreeCountText = w.Get<engine::Text>(path + "/RedCircle/FreeCountText", "Text");
  hint.CostText = w.Get<engine::Text>(path + "/CostText/Label", "Text");
  // The box is the parent of the label found just above, so the two fields refer to different
  // objects.
  hint.CostBox = w.Object(path + "/CostText");
}

// These two prefixes end in a slash, so a child name is appended directly. The two dictionary
// paths below name the panels themselves and have no trailing slash, so their users add "/..." for
// a child.
const std::string kHints = kWheel + "HintButtons/";
const std::string kPointers = kGameplay + "HintPointers/";
const std::string kDictionaryTutorial = "Canvas/Panels/DictionaryTutorialPanel";
const std::string kDictionaryPanel = "Canvas/Panels/DictionaryPanel";

// The helpers of the level screen, made before any of them starts.
struct HelpParts {
  // Until WireHelp attaches them, the components are owned here. If it returns early, they are
  // destroyed with this struct and none of them reaches the scene.
  std::unique_ptr<wordplay::BlockUIController> block;
  std::unique_ptr<wordplay::RandomHintController> random;
  std::unique_ptr<wordplay::MultiHintController> multi;
  std::unique_ptr<wordplay::PickUpHintController> pick;
  // A plain pointer to a scene object, kept beside the component because the tutorial is attached
  // to this object and not to the one that takes the others.
  GameObject* tutorialObject = nullptr;
  std::unique_ptr<screens::TutorialController> tutorial;
  std::unique_ptr<screens::DictionaryTutorial> explanation;
};

// The screen lock: what it greys out and stops while a booster or a
// tutorial has the screen.
std::unique_ptr<wordplay::BlockUIController> MakeScreenLock(SceneWiring& w) {
  // Lookups are not checked one by one. A failed one is noted in the wiring, and WireHelp tests
  // that before the lock is attached.
  auto block = std::make_unique<wordplay::BlockUIController>();
  block->Plate = w.Get<engine::Image>(kWheel + "LetterContainerBG", "Image");
  block->LetterContainerCanvasGroup = w.Get<engine::CanvasGroup>(kWheel + "LetterContainer", "CanvasGroup");
  block->ShopButton = w.Get<engine::Button>(kTop + "ShopButton", "Button");
  block->BackButton = w.Get<engine::Button>(kTop + "BackButton", "Button");
  block->LevelButton = w.Get<engine::Button>(kTop + "LevelButton", "Button");
  block->SettingsButton = w.Get<engine::Button>(kTop + "SettingsButton", "Button");
  block->WordBagButton = w.Get<engine::Button>(kWheel + "WordBagButton", "Button");
  block->ShuffleButton = w.Get<engine::Button>(kWheel + "ShuffleButton", "Button");
  block->DictionaryButton = w.Get<engine::Button>(kWheel + "DictionaryButton", "Button");
  // These labels are children of their buttons, or of the word bag button, and are looked up
  // separately because the lock holds them as fields of their own.
  block->ShopText = w.Get<engine::Text>(kTop + "ShopButton/CoinText", "Text");
  block->WordBagText = w.Get<engine::Text>(kWheel + "WordBagButton/Count", "Text");
  block->LevelNameText = w.Get<engine::Text>(kTop + "LevelButton/LevelNameText", "Text");
  block->Background1 = w.Get<engine::Image>("Canvas/BackgroundImage/gamePlayBG", "Image");
  block->Background2 = w.Get<engine::RawImage>("Canvas/BackgroundImage/gameplaybgRawImage", "RawImage");
  // The in-game watch button comes with the watch offer; it is locked too
  // once it is in the scene.
  if (auto* scene = &engine::Engine::Get().scene()) block->WatchButton = ButtonOf(scene->Find(kGameplay + "WatchButtonInGame"));
  return block;
}

// Builds the three boosters and only fills their fields. They share the button parts set by
// WireHintButton; the multi and pick-up boosters also get a warning panel and a pointer.
void MakeBoosters(SceneWiring& w, HelpParts& p) {
  auto random = std::make_unique<wordplay::RandomHintController>();
  WireHintButton(w, *random, kHints + "RandomHintButton");

  auto multi = std::make_unique<wordplay::MultiHintController>();
  WireHintButton(w, *multi, kHints + "MultiHintButton");
  multi->WarningPanel = w.Object(kHints + "MultiHintWarningPanel");
  multi->WarningPanelText = w.Get<engine::Text>(kHints + "MultiHintWarningPanel/Text", "Text");
  // The pointer lives under HintPointers on the gameplay screen, not under the button as the
  // warning panel's sibling group does.
  multi->pointer = w.Object(kPointers + "MultiHintPointer");

  auto pick = std::make_unique<wordplay::PickUpHintController>();
  WireHintButton(w, *pick, kHints + "PickUpHintButton");
  pick->WarningPanel = w.Object(kHints + "PickUpHintWarningPanel");
  pick->WarningPanelText = w.Get<engine::Text>(kHints + "PickUpHintWarningPanel/Text", "Text");
  pick->pointer = w.Object(kPointers + "PickUpHintPointer");
  pick->PickUpBoosterpanel = w.Object(kGameplay + "PickUpBoosterpanel");
  // Held as a field only; the click on this button is connected later, in WireHelpButtons.
  pick->ClosePickUpHintButton = w.Object(kGameplay + "PickUpBoosterpanel/ClosePickUpHintButton");
  p.random = std::move(random);
  p.multi = std::move(multi);
  p.pick = std::move(pick);
}

// The first level's tutorial and the dictionary's explanation.
void MakeTutorials(SceneWiring& w, HelpParts& p) {
  // Kept for WireHelp, which dereferences it only after the wiring has been found free of errors.
  p.tutorialObject = w.Object(kGameplay + "Tutorial");
  auto tutorial = std::make_unique<screens::TutorialController>();
  tutorial->tutorialPanel = w.Object(kGameplay + "Tutorial/tutorialPanel");
  tutorial->pointer = w.Object(kGameplay + "Tutorial/TutorialPointer");
  tutorial->LetterContainer = w.Object(kWheel + "LetterContainer");
  tutorial->text1 = w.Get<engine::Text>(kGameplay + "Tutorial/tutorialPanel/Text1Box/text1", "Text");
  tutorial->text2 = w.Get<engine::Text>(kGameplay + "Tutorial/tutorialPanel/Text2Box/text2", "Text");
  tutorial->lineho = w.Object(kGameplay + "Tutorial/tutorialPanel/lineho");
  tutorial->linehw = w.Object(kGameplay + "Tutorial/tutorialPanel/linehw");
  tutorial->linewo = w.Object(kGameplay + "Tutorial/tutorialPanel/linewo");

  auto explanation = std::make_unique<screens::DictionaryTutorial>();
  explanation->DictionaryTutorialPanel = w.Object(kDictionaryTutorial);
  explanation->pointer = w.Object(kDictionaryTutorial + "/DictionaryTutorialPointer");
  explanation->from = w.Object(kDictionaryTutorial + "/BG/from");
  // The end point is the real dictionary button on the wheel, outside the explanation panel, while
  // the start point is a marker inside it.
  explanation->to = w.Object(kWheel + "DictionaryButton");
  p.tutorial = std::move(tutorial);
  p.explanation = std::move(explanation);
}

// The dictionary panel's objects, handed to the dictionary made with the
// level screen.
bool WireDictionaryPanel(SceneWiring& w, words::DictionaryController& dict) {
  words::DictionaryController* dictionary = &dict;
  // Everything is looked up into locals first, so a missing object leaves the dictionary's fields
  // as they were.
  GameObject* wordTemplate = w.Object("Canvas/Templates/HelpTemplates/DictionaryWordButton");
  GameObject* listContent = w.Object(kDictionaryPanel + "/BG/ListView/Viewport/Content");
  engine::Text* title = w.Get<engine::Text>(kDictionaryPanel + "/BG/DictionaryTitle", "Text");
  engine::Text* definition = w.Get<engine::Text>(kDictionaryPanel + "/BG/DefinitionView/Viewport/Content/DefinitionText", "Text");
  engine::ScrollRect* definitionScroll = w.Get<engine::ScrollRect>(kDictionaryPanel + "/BG/DefinitionView", "ScrollRect");
  GameObject* panelObject = w.Object(kDictionaryPanel);
  // The wiring keeps its error, so this also catches lookups that failed earlier, in the lock, the
  // boosters or the tutorials. It must come before panelObject is used below.
  if (!w.ok()) return false;
  dictionary->DictionaryPanel = panelObject;
  dictionary->wordButtonTemplate = wordTemplate;
  dictionary->content = listContent;
  dictionary->titleText = title;
  dictionary->definitionText = definition;
  dictionary->definitionScroll = definitionScroll;
  panelObject->SetActive(false);
  return true;
}

// The handlers capture nothing and read the static instance at the time of the click, so a click
// while that instance is null does nothing.
void WireHelpButtons(SceneWiring& w) {
  OnClick(w, kHints + "RandomHintButton", [] {
    if (auto* h = wordplay::RandomHintController::instance) h->OnClickRandomHintButton();
  });
  OnClick(w, kHints + "MultiHintButton", [] {
    if (auto* h = wordplay::MultiHintController::instance) h->OnClickMultiHintButton();
  });
  OnClick(w, kHints + "PickUpHintButton", [] {
    if (auto* h = wordplay::PickUpHintController::instance) h->OnClickPickUpHintButton();
  });
  OnClick(w, kGameplay + "PickUpBoosterpanel/ClosePickUpHintButton", [] {
    if (auto* h = wordplay::PickUpHintController::instance) h->ClosePickUpBooster();
  });
  OnClick(w, kDictionaryTutorial + "/BG/CloseDictionaryTutorialButton", [] {
    // This closes the explanation, not the dictionary: both classes have a method of this name,
    // and the dictionary's own is called by the next handler.
    if (auto* t = screens::DictionaryTutorial::instance) t->CloseDictionaryPanel();
  });
  OnClick(w, kDictionaryPanel + "/BG/DictionaryCloseButton", [] {
    if (auto* d = words::DictionaryController::instance) d->CloseDictionaryPanel();
  });
  // The level-end screen's dictionary control: every word of the level.
  OnClick(w, "Canvas/Panels/FinishLevelPanel/FinishDictionaryButton", [] {
    if (auto* d = words::DictionaryController::instance) d->OpenDictionaryPanel();
  });
  OnClick(w, kDictionaryPanel + "/BG/Back", [] {
    if (auto* d = words::DictionaryController::instance) d->Back();
  });
}

}  // namespace

// Works in two phases: make and fill every helper, then attach them and connect the clicks.
// Anything missing in the first phase ends the call before a component is attached.
bool WireHelp(SceneWiring& w) {
  GameObject* systems = w.Object("Canvas/Systems");
  auto* level = wordplay::LevelManager::instance;
  auto* dictionary = words::DictionaryController::instance;
  // Recording the error does not stop the function. The lookups below still run, and the check
  // inside WireDictionaryPanel then makes the result false. The level pointer itself is not used
  // further.
  if (!level) w.Fail("Main scene: the level screen is not wired before its helpers");
  if (!dictionary) w.Fail("Main scene: the dictionary is not wired before its panel");
  HelpParts p;
  p.block = MakeScreenLock(w);
  MakeBoosters(w, p);
  MakeTutorials(w, p);
  // The null test comes first because the dictionary is dereferenced in the next call. Past this
  // line, systems and the tutorial object are known to be present.
  if (!dictionary || !WireDictionaryPanel(w, *dictionary) || !w.ok()) return false;

  // Ownership moves to the scene object here, so p's pointers are empty afterwards.
  systems->AttachComponent(std::move(p.block));
  systems->AttachComponent(std::move(p.random));
  systems->AttachComponent(std::move(p.multi));
  systems->AttachComponent(std::move(p.pick));
  systems->AttachComponent(std::move(p.explanation));
  p.tutorialObject->AttachComponent(std::move(p.tutorial));
  WireHelpButtons(w);
  // Read again because connecting the clicks also goes through the wiring. A false result at this
  // point does not detach the components attached above.
  return w.ok();
}

}  // namespace app::wiring
