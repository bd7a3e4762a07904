// Wires the level screen of the Main scene: which object each field of the
// level screen's components is, which button calls what.
#include <memory>

#include "app/wiring/SoundWiring.h"
#include "app/wiring/Wiring.h"
#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "screens/GameManager.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LetterWheel.h"
#include "wordplay/LevelManager.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace app::wiring {

using engine::GameObject;

namespace {

// Builds the components of the level screen, fills their fields with objects looked up by path in
// the scene, and attaches them so that they start. WireLevelScreen runs the stages in a fixed
// order: ready the templates, find the objects, make the parts, test w.ok(), load the language,
// attach, then wire the buttons. LevelScreenParts carries everything between the stages and owns
// the components until they are attached. Later calls between components go through their static
// instance pointers, looked up at the moment of the call.
const std::string kBoard = "Canvas/GameplayScreen/BoardArea/";
const std::string kEffects = "Canvas/GameplayScreen/LevelEffects/";
const std::string kTemplates = "Canvas/Templates/LevelTemplates/";

// The level screen's components, made before any of them starts.
struct LevelScreenParts {
  // The plain pointers refer to scene objects and own nothing. The unique_ptrs own their
  // components until AttachLevelParts moves them out, after which they are empty.
  GameObject* cellTemplate = nullptr;
  GameObject* letterTemplate = nullptr;
  GameObject* poolObject = nullptr;
  // Made together with the struct because FindLevelObjects fills its fields before MakeLevelParts
  // runs; the other components stay null until MakeLevelParts.
  std::unique_ptr<wordplay::LevelManager> level = std::make_unique<wordplay::LevelManager>();
  std::unique_ptr<wordplay::BoardObjectPool> pool;
  std::unique_ptr<wordplay::UILetterController> letters;
  std::unique_ptr<wordplay::TraceManager> trace;
  std::unique_ptr<economy::ShopController> shop;
  std::unique_ptr<words::DictionaryController> dictionary;
};

// Templates carry the game components their copies need.
void PrepareTemplates(SceneWiring& w, LevelScreenParts& p) {
  p.cellTemplate = w.Object(kTemplates + "CellTemplate");
  p.letterTemplate = w.Object(kTemplates + "LetterButtonTemplate");
  // A null template is passed over here, so the wiring goes on to the w.ok() test in
  // WireLevelScreen.
  if (GameObject* cellTemplate = p.cellTemplate) {
    // Added only where absent, so a template that already carries the component does not get a
    // second one.
    if (!cellTemplate->GetComponent<wordplay::GridCellController>()) cellTemplate->AddComponent<wordplay::GridCellController>();
    if (!cellTemplate->GetComponent<wordplay::PooledObject>()) cellTemplate->AddComponent<wordplay::PooledObject>();
  }
  if (p.letterTemplate && !p.letterTemplate->GetComponent<wordplay::LetterButtonController>()) {
    p.letterTemplate->AddComponent<wordplay::LetterButtonController>();
  }
}

// The objects of the level screen that the level manager drives.
void FindLevelObjects(SceneWiring& w, wordplay::LevelManager& screen) {
  wordplay::LevelManager* level = &screen;
  level->canvas = w.Object("Canvas");
  // The component type is given twice, as template argument and as a name; change both together.
  level->board.glg = w.Get<engine::GridLayoutGroup>(kBoard + "Board", "GridLayoutGroup");
  level->board.CoinImage = w.Object(kTemplates + "CoinTemplate");
  level->highlightImage = w.Object(kTemplates + "HighlightTemplate");
  level->wordCheck.letterTemplate = w.Object(kTemplates + "FlyingLetterTemplate");
  level->board.gamePlayBG = w.Get<engine::Image>("Canvas/BackgroundImage/gamePlayBG", "Image");
  level->board.gameplaybgRawImage = w.Get<engine::RawImage>("Canvas/BackgroundImage/gameplaybgRawImage", "RawImage");
  level->LevelNameText = w.Get<engine::Text>(kTop + "LevelButton/LevelNameText", "Text");
  level->ScoreText = w.Get<engine::Text>(kTop + "LevelButton/ScoreText", "Text");
  level->ShopButton = w.Object(kTop + "ShopButton");
  level->ShopCreditText = w.Get<engine::Text>(kTop + "ShopButton/CoinText", "Text");
  level->BackButton = w.Object(kTop + "BackButton");
  level->LevelButton = w.Object(kTop + "LevelButton");
  level->SettingsButton = w.Object(kTop + "SettingsButton");
  level->WordBagButton = w.Object(kWheel + "WordBagButton");
  level->WordBagCountText = w.Get<engine::Text>(kWheel + "WordBagButton/Count", "Text");
  level->ShuffleButton = w.Object(kWheel + "ShuffleButton");
  level->ControlsPanel = w.Object("Canvas/GameplayScreen/ControlsPanel");
  // The collected word's panel sits under the wheel, while the panel for its flying objects sits
  // under the effects: two different parents, so moving one in the scene leaves the other's path
  // as it is.
  level->wordCheck.CollectedStringPanel = w.Object(kWheel + "CollectedStringArea/CollectedStringPanel");
  level->wordCheck.CollectedStringObjectsPanel = w.Object(kEffects + "CollectedStringObjectsPanel");
  level->wordCheck.CelebrationPanel = w.Object(kEffects + "CelebrationArea/CelebrationPanel");
  level->wordCheck.CelebrationText = w.Get<engine::Text>(kEffects + "CelebrationArea/CelebrationPanel/CelebrationText", "Text");
  level->wordCheck.WarningPanel = w.Object(kEffects + "WarningPanel");
  level->wordCheck.warningText = w.Get<engine::Text>(kEffects + "WarningPanel/warningText", "Text");
  level->extraWords.extraWordPanel = w.Object("Canvas/Panels/extraWordPanel");
  level->extraWords.extraWordPanelText = w.Get<engine::Text>("Canvas/Panels/extraWordPanel/ExtraWordsText", "Text");
  level->finisher.FinishLevelPanel = w.Object("Canvas/Panels/FinishLevelPanel");
  level->finisher.nextButton = w.Object("Canvas/Panels/FinishLevelPanel/nextButton");
}

// The board's pool, the wheel, the tracing, the shop and the dictionary.
void MakeLevelParts(SceneWiring& w, LevelScreenParts& p) {
  GameObject* cellTemplate = p.cellTemplate;
  GameObject* letterTemplate = p.letterTemplate;
  // A reference to the pointer, so that the assignment below also sets p.poolObject, which
  // AttachLevelParts uses.
  GameObject*& poolObject = p.poolObject;
  wordplay::LevelManager* level = p.level.get();
  auto pool = std::make_unique<wordplay::BoardObjectPool>();
  pool->cellTemplate = cellTemplate;
  if (cellTemplate) {
    // The pool takes its default colour from the template's picture; without an Image it keeps the
    // value it was constructed with.
    if (auto* image = cellTemplate->GetComponent<engine::Image>()) pool->defautlColor = image->color;
  }
  poolObject = w.Object(kBoard + "CellPool");
  // The level keeps a plain pointer to the pool. It stays valid while ownership moves to p.pool
  // and on to the pool object, since moving a unique_ptr does not move what it points to.
  level->board.pool = pool.get();

  auto letters = std::make_unique<wordplay::UILetterController>();
  letters->LetterContainer = w.Object(kWheel + "LetterContainer");
  letters->LetterButtonTemplate = letterTemplate;
  // The layout is read from the same object that holds the letters, so both paths must change
  // together.
  letters->radialLayout = w.Get<engine::RadialLayout>(kWheel + "LetterContainer", "RadialLayout");

  auto trace = std::make_unique<wordplay::TraceManager>();
  // Every word the player traces or types goes to the level screen's check.
  trace->WordSubmitted.AddListener([](const std::u16string& word) {
    // The level is looked up for each word instead of being captured; a word that arrives while
    // there is no level manager is dropped.
    if (auto* l = wordplay::LevelManager::instance) l->LookUpWordInPuzzle(word);
  });
  trace->lineconnectorGo = w.Object(kWheel + "LineConnector");
  trace->lineRenderer = w.Get<engine::LineRenderer>(kWheel + "LineConnector", "LineRenderer");
  trace->image = w.Object(kWheel + "Follower");
  // This text lies inside the CollectedStringPanel that FindLevelObjects gives to wordCheck, so
  // tracing and word check share one panel.
  trace->CollectedText = w.Get<engine::Text>(kWheel + "CollectedStringArea/CollectedStringPanel/CollectedText", "Text");

  auto shop = std::make_unique<economy::ShopController>();
  shop->coinposofshop = w.Object(kTop + "ShopButton/coinposofshop");

  auto dictionary = std::make_unique<words::DictionaryController>();
  dictionary->dictionaryButton = w.Object(kWheel + "DictionaryButton");
  // A static hook that captures nothing, so it does not depend on this call's locals. The list is
  // built afresh on every call, and each puzzle word is paired with its found flag as it stands
  // then.
  words::DictionaryController::currentLevelWords = [] {
    words::DictionaryController::LevelWords list;
    if (auto* level = wordplay::LevelManager::instance) {
      // With a manager but no level loaded, levelWords stays empty while extraWords is still
      // filled; without a manager both stay empty.
      if (level->level) {
        for (const auto& word : level->level->PuzzleWords) list.levelWords.emplace_back(word.word, word.isFound);
      }
      list.extraWords = level->foundExtraWordsList;
    }
    return list;
  };
  // The meanings are read once the first screen stands, and while a level
  // comes in only after its board stands: nothing there needs them (a word
  // traced or a meaning asked for earlier reads them at once), so those
  // frames do not share the machine with the read.
  words::DictionaryController::delayRead = [] {
    auto* screens = screens::ScreenState::instance;
    auto* level = wordplay::LevelManager::instance;
    // True only on the gameplay screen while the board is not ready, which includes having no
    // manager or no level yet. On another screen, or before ScreenState exists, it is false and
    // nothing is held back. boardReady is asked only once a level is loaded.
    return screens && screens->ActiveScreen == screens::ScreenState::Screens::Gameplayscreen &&
           !(level && level->level && level->boardReady());
  };
  // Ownership passes to p only here, once the fields are filled; the locals are empty afterwards.
  p.pool = std::move(pool);
  p.letters = std::move(letters);
  p.trace = std::move(trace);
  p.shop = std::move(shop);
  p.dictionary = std::move(dictionary);
}

// Creation order is start order: the progress store loads first, the
// screen manager and the level opening come last.
void AttachLevelParts(GameObject& systems, LevelScreenParts& p) {
  // The shop, dictionary and level attached below start after this store, so moving a line here
  // changes what is already there when a component starts.
  systems.AttachComponent(std::make_unique<progress::GameDataController>());
  AttachSoundManager();  // on its own object: it outlives this scene
  systems.AttachComponent(std::move(p.shop));
  systems.AttachComponent(std::move(p.dictionary));
  systems.AttachComponent(std::move(p.level));
  systems.AttachComponent(std::move(p.letters));
  systems.AttachComponent(std::move(p.trace));
  systems.AttachComponent(std::make_unique<screens::GameManager>());
  // The pool lives on its own CellPool object, not on systems. poolObject is used without a null
  // test, so this function may run only after w.ok() has been tested.
  p.poolObject->AttachComponent(std::move(p.pool));
}

// Connects the screen's buttons to their controllers. The handlers capture nothing: each looks up
// its controller's instance when clicked and does nothing if it is null, so no handler holds a
// pointer to a component that may be gone.
void WireLevelButtons(SceneWiring& w) {
  OnClick(w, kWheel + "ShuffleButton", [] {
    if (auto* wheelController = wordplay::UILetterController::instance) wheelController->ShuffleLettersLikeWordSpace();
  });
  OnClick(w, kWheel + "WordBagButton", [] {
    if (auto* l = wordplay::LevelManager::instance) l->ShowExtraWordsPanel();
  });
  OnClick(w, "Canvas/Panels/extraWordPanel/CloseWordBagButton", [] {
    if (auto* l = wordplay::LevelManager::instance) l->HideExtraWordsPanel();
  });
  // The same object as finisher.nextButton in FindLevelObjects; a renamed button has to be changed
  // in both places.
  OnClick(w, "Canvas/Panels/FinishLevelPanel/nextButton", [] {
    if (auto* l = wordplay::LevelManager::instance) l->OnClickNext();
  });
  // Back goes to the game manager, not to the level, unlike the word bag and next buttons.
  OnClick(w, kTop + "BackButton", [] {
    if (auto* gm = screens::GameManager::instance) gm->Back();
  });
  OnClick(w, kTop + "ShopButton", [] {
    if (auto* s = economy::ShopController::instance) s->OpenShopPanel();
  });
  OnClick(w, kWheel + "DictionaryButton", [] {
    if (auto* d = words::DictionaryController::instance) d->OpenDictionaryPanelIngameplay();
  });
}

}  // namespace

// Returns true only if the lookups, the start of the level and the button wiring all left w
// without a failure. The order of the calls matters: MakeLevelParts needs the templates from
// PrepareTemplates, and the attaching needs the parts.
bool WireLevelScreen(SceneWiring& w) {
  GameObject* systems = w.Object("Canvas/Systems");
  LevelScreenParts parts;
  PrepareTemplates(w, parts);
  FindLevelObjects(w, *parts.level);
  MakeLevelParts(w, parts);
  // Must stand before anything is attached or systems is dereferenced. On this return the parts
  // are destroyed with the struct and no component of theirs has started.
  if (!w.ok()) return false;

  // Loaded before the components are attached, so the chosen language is in place when they start;
  // "en" is used when no language is stored.
  words::LocalizationController::Load(engine::PlayerPrefs::GetString("language", "en"));
  AttachLevelParts(*systems, parts);
  // Read from the static instance because parts.level has been moved out by now; null here is
  // reported below as a level that did not start.
  auto* levelScreen = wordplay::LevelManager::instance;
  WireLevelButtons(w);
  if (!levelScreen) w.Fail("Main scene: the level screen did not start");
  // Asked again because the button wiring and the Fail above come after the first test.
  return w.ok();
}

}  // namespace app::wiring
