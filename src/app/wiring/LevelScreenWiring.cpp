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


}  // namespace

bool WireLevelScreen(SceneWiring& w) {
  const std::string top = "Canvas/GameplayScreen/TopBar/";
  const std::string board = "Canvas/GameplayScreen/BoardArea/";
  const std::string wheel = "Canvas/GameplayScreen/ControlsPanel/";
  const std::string fx = "Canvas/GameplayScreen/LevelEffects/";
  const std::string templates = "Canvas/Templates/LevelTemplates/";

  GameObject* systems = w.Object("Canvas/Systems");
  GameObject* canvas = w.Object("Canvas");

  // Templates carry the game components their copies need.
  GameObject* cellTemplate = w.Object(templates + "CellTemplate");
  GameObject* letterTemplate = w.Object(templates + "LetterButtonTemplate");
  if (cellTemplate) {
    if (!cellTemplate->GetComponent<wordplay::GridCellController>()) cellTemplate->AddComponent<wordplay::GridCellController>();
    if (!cellTemplate->GetComponent<wordplay::PooledObject>()) cellTemplate->AddComponent<wordplay::PooledObject>();
  }
  if (letterTemplate && !letterTemplate->GetComponent<wordplay::LetterButtonController>()) {
    letterTemplate->AddComponent<wordplay::LetterButtonController>();
  }

  auto level = std::make_unique<wordplay::LevelManager>();
  level->canvas = canvas;
  level->board.glg = w.Get<engine::GridLayoutGroup>(board + "Board", "GridLayoutGroup");
  level->board.CoinImage = w.Object(templates + "CoinTemplate");
  level->highlightImage = w.Object(templates + "HighlightTemplate");
  level->wordCheck.letterTemplate = w.Object(templates + "FlyingLetterTemplate");
  level->board.gamePlayBG = w.Get<engine::Image>("Canvas/BackgroundImage/gamePlayBG", "Image");
  level->board.gameplaybgRawImage = w.Get<engine::RawImage>("Canvas/BackgroundImage/gameplaybgRawImage", "RawImage");
  level->LevelNameText = w.Get<engine::Text>(top + "LevelButton/LevelNameText", "Text");
  level->ScoreText = w.Get<engine::Text>(top + "LevelButton/ScoreText", "Text");
  level->ShopButton = w.Object(top + "ShopButton");
  level->ShopCreditText = w.Get<engine::Text>(top + "ShopButton/CoinText", "Text");
  level->BackButton = w.Object(top + "BackButton");
  level->LevelButton = w.Object(top + "LevelButton");
  level->SettingsButton = w.Object(top + "SettingsButton");
  level->WordBagButton = w.Object(wheel + "WordBagButton");
  level->WordBagCountText = w.Get<engine::Text>(wheel + "WordBagButton/Count", "Text");
  level->ShuffleButton = w.Object(wheel + "ShuffleButton");
  level->ControlsPanel = w.Object("Canvas/GameplayScreen/ControlsPanel");
  level->wordCheck.CollectedStringPanel = w.Object(wheel + "CollectedStringArea/CollectedStringPanel");
  level->wordCheck.CollectedStringObjectsPanel = w.Object(fx + "CollectedStringObjectsPanel");
  level->wordCheck.CelebrationPanel = w.Object(fx + "CelebrationArea/CelebrationPanel");
  level->wordCheck.CelebrationText = w.Get<engine::Text>(fx + "CelebrationArea/CelebrationPanel/CelebrationText", "Text");
  level->wordCheck.WarningPanel = w.Object(fx + "WarningPanel");
  level->wordCheck.warningText = w.Get<engine::Text>(fx + "WarningPanel/warningText", "Text");
  level->extraWords.extraWordPanel = w.Object("Canvas/Panels/extraWordPanel");
  level->extraWords.extraWordPanelText = w.Get<engine::Text>("Canvas/Panels/extraWordPanel/ExtraWordsText", "Text");
  level->finisher.FinishLevelPanel = w.Object("Canvas/Panels/FinishLevelPanel");
  level->finisher.nextButton = w.Object("Canvas/Panels/FinishLevelPanel/nextButton");

  auto pool = std::make_unique<wordplay::BoardObjectPool>();
  pool->cellTemplate = cellTemplate;
  if (cellTemplate) {
    if (auto* image = cellTemplate->GetComponent<engine::Image>()) pool->defautlColor = image->color;
  }
  GameObject* poolObject = w.Object(board + "CellPool");
  level->board.pool = pool.get();

  auto letters = std::make_unique<wordplay::UILetterController>();
  letters->LetterContainer = w.Object(wheel + "LetterContainer");
  letters->LetterButtonTemplate = letterTemplate;
  letters->radialLayout = w.Get<engine::RadialLayout>(wheel + "LetterContainer", "RadialLayout");

  auto trace = std::make_unique<wordplay::TraceManager>();
  // Every word the player traces or types goes to the level screen's check.
  trace->WordSubmitted.AddListener([](const std::u16string& word) {
    if (auto* l = wordplay::LevelManager::instance) l->LookUpWordInPuzzle(word);
  });
  trace->lineconnectorGo = w.Object(wheel + "LineConnector");
  trace->lineRenderer = w.Get<engine::LineRenderer>(wheel + "LineConnector", "LineRenderer");
  trace->image = w.Object(wheel + "Follower");
  trace->CollectedText = w.Get<engine::Text>(wheel + "CollectedStringArea/CollectedStringPanel/CollectedText", "Text");

  auto shop = std::make_unique<economy::ShopController>();
  shop->coinposofshop = w.Object(top + "ShopButton/coinposofshop");

  auto dictionary = std::make_unique<words::DictionaryController>();
  dictionary->dictionaryButton = w.Object(wheel + "DictionaryButton");
  words::DictionaryController::currentLevelWords = [] {
    words::DictionaryController::LevelWords list;
    if (auto* level = wordplay::LevelManager::instance) {
      if (level->level) {
        for (const auto& word : level->level->PuzzleWords) list.levelWords.emplace_back(word.word, word.isFound);
      }
      list.extraWords = level->foundExtraWordsList;
    }
    return list;
  };

  if (!w.ok()) return false;

  words::LocalizationController::Load(engine::PlayerPrefs::GetString("language", "en"));

  // Creation order is start order: the progress store loads first, the
  // screen manager and the level opening come last.
  systems->AttachComponent(std::make_unique<progress::GameDataController>());
  AttachSoundManager();  // on its own object: it outlives this scene
  systems->AttachComponent(std::move(shop));
  systems->AttachComponent(std::move(dictionary));
  systems->AttachComponent(std::move(level));
  systems->AttachComponent(std::move(letters));
  systems->AttachComponent(std::move(trace));
  systems->AttachComponent(std::make_unique<screens::GameManager>());
  poolObject->AttachComponent(std::move(pool));

  auto* levelScreen = wordplay::LevelManager::instance;
  OnClick(w, wheel + "ShuffleButton", [] {
    if (auto* wheelController = wordplay::UILetterController::instance) wheelController->ShuffleLettersLikeWordSpace();
  });
  OnClick(w, wheel + "WordBagButton", [] {
    if (auto* l = wordplay::LevelManager::instance) l->ShowExtraWordsPanel();
  });
  OnClick(w, "Canvas/Panels/extraWordPanel/CloseWordBagButton", [] {
    if (auto* l = wordplay::LevelManager::instance) l->HideExtraWordsPanel();
  });
  OnClick(w, "Canvas/Panels/FinishLevelPanel/nextButton", [] {
    if (auto* l = wordplay::LevelManager::instance) l->OnClickNext();
  });
  OnClick(w, top + "BackButton", [] {
    if (auto* gm = screens::GameManager::instance) gm->Back();
  });
  OnClick(w, top + "ShopButton", [] {
    if (auto* s = economy::ShopController::instance) s->OpenShopPanel();
  });
  OnClick(w, wheel + "DictionaryButton", [] {
    if (auto* d = words::DictionaryController::instance) d->OpenDictionaryPanelIngameplay();
  });
  if (!levelScreen) w.Fail("Main scene: the level screen did not start");
  return w.ok();
}

}  // namespace app::wiring
