// The level screen's operations that belong to the level finish and the
// in-game watch offer. Each does the least that keeps the level flow
// right until its own code replaces this file:
// - the level finish records the completion, pays score and extra-word coins
//   on a first completion, clears the board and shows the next button; Next
//   builds the following level;
// - the watch offer never shows.
#include <algorithm>

#include "ads/MyAdManager.h"
#include "economy/RemoteConfigController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "screens/GameManager.h"
#include "screens/TutorialController.h"
#include "services/SoundManager.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LetterWheel.h"
#include "wordplay/LevelManager.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace wordplay {

using engine::GameObject;
using engine::Tween;

// ---- level finish -----------------------------------------------------------------

void LevelManager::GameOver() {
  engine::Log::Info("level_complete " + std::to_string(Data().currentPuzzleIndex() + 1));
  DisableGamePlayButtons(false);
  Data().ResetPuzzleState();
  StartCoroutine(OpenFinishLevel());
}

void LevelManager::InitFinishPanel() {
  if (nextButton) {
    Tween::Cancel(*nextButton);
    nextButton->rect().localScale = {0, 0, 1};
  }
  if (sectionText) sectionText->text.clear();
}

void LevelManager::CloseFinishLevel() {
  if (FinishLevelPanel) FinishLevelPanel->SetActive(false);
  if (gamePlayBG) gamePlayBG->color = engine::Color::White();
  if (gameplaybgRawImage) gameplaybgRawImage->color = engine::Color::White();
}

engine::Routine LevelManager::OpenFinishLevel() {
  auto& data = Data();
  InitFinishPanel();
  const bool firstCompletion = data.currentPuzzleIndex() == data.highestPuzzleIndex();
  const int finished = data.currentPuzzleIndex();
  data.IncreaseCurrentPuzzleIndex();
  if (auto* gm = screens::GameManager::instance) gm->ActiveScreen = screens::GameManager::Screens::LevelFinishPanel;
  if (extraWordPanel) extraWordPanel->rect().localScale = {0, 0, 1};
  StartCoroutine(HideButtons());
  if (auto* dictionary = words::DictionaryController::instance) dictionary->HideDictionaryButton();
  if (!firstCompletion && WordBagButton) HideButton(WordBagButton);
  co_await engine::WaitForSeconds(1.2f);
  if (auto* sound = services::Sound()) sound->PlaySoundFx("finishpuzzle");
  HideControlsPanel();
  co_await clearGridAnimate();
  StartCoroutine(clearGrid());
  ads::MyAdManager::ShowInterstitial({});
  if (firstCompletion) {
    data.SetScore(data.score() + data.GetScore(finished));
    if (ScoreText) ScoreText->text = words::LocalizationController::FormatN0(data.score());
    co_await UpdateCreditWithFoundWords();
  }
  if (FinishLevelPanel) FinishLevelPanel->SetActive(true);
  co_await ScaleUpNextButton();
}

engine::Routine LevelManager::UpdateScore() { co_return; }

engine::Routine LevelManager::UpdateCreditWithFoundWords() {
  // One coin per extra word of a first completion, paid at once.
  if (!foundExtraWordsList.empty()) {
    auto& data = Data();
    data.SetCredit(data.credit() + static_cast<int>(foundExtraWordsList.size()));
    ShowCreditLabel();
  }
  if (WordBagCountText) WordBagCountText->text.clear();
  co_return;
}

engine::Routine LevelManager::ScaleUpNextButton() {
  if (nextButton) {
    nextButton->SetActive(true);
    Tween::Scale(*nextButton, {1, 1, 1}, 0.3f).SetEase(engine::Ease::OutBack);
  }
  co_return;
}

void LevelManager::OnClickNext() { StartCoroutine(Next()); }

void LevelManager::OnClickBackButton() { engine::Log::Info("LevelManager: finish panel back (not built yet)"); }

engine::Routine LevelManager::Next() {
  co_await engine::NextFrame();
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  CloseFinishLevel();
  auto& data = Data();
  DisableGamePlayButtons(true);
  if (data.highestPuzzleIndex() == 1) {
    if (auto* gm = screens::GameManager::instance) gm->OpenSecondLevelInformPanel();
  }
  foundExtraWordsList.clear();
  if (auto* sound = services::Sound()) sound->PlayGamePlayBG();
  setWordBagButton();
  ads::MyAdManager::ShowBanner();
  ShowCreditLabel();
  if (WordBagCountText) WordBagCountText->text.clear();
  try {
    level = data.getCurrentPuzzle();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("LevelManager: no level can be built: ") + e.what());
    level.reset();
    co_return;
  }
  setLevelColor();
  StartCoroutine(SetBackgroundImage());
  if (LevelNameText) LevelNameText->text = data.GetSectionName(-1);
  StartCoroutine(ShowButtons());
  InitializeBoard();
  if (auto* wheel = UILetterController::instance) wheel->InitLettersForGame();
  if (auto* trace = TraceManager::instance) trace->InitTraceManger();
  ShowControlsPanel();
  if (data.isFirstTimeDictionaryInformPnael()) screens::DictionaryTutorial::OpenDictionaryPanelInGame();
  if (auto* gm = screens::GameManager::instance) gm->backButtonDisabled = false;
  for (GameObject* g : {SettingsButton, ShopButton}) {
    if (g) {
      if (auto* button = g->GetComponent<engine::Button>()) button->interactable = true;
    }
  }
}

void LevelManager::OnCityFinishWatch2XButtonClicked() {
  engine::Log::Info("LevelManager: section gift double collect (not built yet)");
}

// ---- in-game watch offer -------------------------------------------------------------

void LevelManager::ShowWatchButtonInGame() {}
void LevelManager::WatchvideoInGame() { engine::Log::Info("LevelManager: watch offer (not built yet)"); }

}  // namespace wordplay
