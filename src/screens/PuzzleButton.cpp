/*
 * Fills one level button and reacts to its click. Set-up finds the child objects by name, asks the
 * level rules whether the level is locked, open or next, and shows either the lock or a circle of
 * letters copied from a template. Only buttons that are not locked get a click listener here. A
 * click selects the level in the game data, opens it through the level manager and moves the game
 * manager to the gameplay screen.
 */
#include "screens/PuzzleButton.h"

#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "screens/LevelSelectionRules.h"
#include "sound/SoundManager.h"
#include "wordplay/LevelManager.h"

namespace screens {

namespace {

void SetColor(engine::GameObject* obj, engine::Color color) {
  if (!obj) return;
  if (auto* image = obj->GetComponent<engine::Image>()) image->color = color;
}

}  // namespace

void PuzzleButton::Awake() { Bind(); }

void PuzzleButton::Bind() {
  engine::GameObject& self = gameObject();
  buttonComponent = self.GetComponent<engine::Button>();
  lockImage = self.Find("lockImage");
  engine::GameObject* letters = self.Find("Letters");
  radialLayout = letters ? letters->GetComponent<engine::RadialLayout>() : nullptr;
  letterPrefab = self.Find("LetterTemplate");
}

void PuzzleButton::setUp(int i, float delay) {
  Bind();
  StartCoroutine(SetUpRoutine(i, delay));
}

void PuzzleButton::ClearRadialLayout() {
  if (!radialLayout) return;
  engine::GameObject& holder = radialLayout->gameObject();
  // Walks from the last child to the first, so the indexes still to visit stay valid even if a
  // destroyed child leaves the list at once. With three children it visits 2, 1, 0.
  for (std::size_t k = holder.childCount(); k-- > 0;) engine::GameObject::Destroy(holder.GetChild(k));
}

int PuzzleButton::letterCount() const {
  if (!radialLayout) return 0;
  int n = 0;
  for (const auto& child : radialLayout->gameObject().children()) {
    // A destroyed child can still be in the list, so it is skipped to count just the live letters.
    if (!child->destroyed()) ++n;
  }
  return n;
}

engine::Routine PuzzleButton::SetUpRoutine(int i, float delay) {
  Index = i;
  // The button starts at zero size and stays so through the frame wait below, until the closing
  // tween grows it. Index is stored before that wait as well, because the letters are looked up by
  // it.
  transform().localScale = {0, 0, 0};
  const auto* data = progress::GameDataController::instance;
  // The look depends on this level's index, the highest puzzle index recorded and the number of
  // levels, which counts as 0 while there is no game data.
  const int highest = progress::StaticGameDataController::highestPuzzleIndex();
  const int levels = data ? data->LevelCount() : 0;
  const LevelButtonLook look = LevelButtonFor(i, highest, levels);

  if (look == LevelButtonLook::Locked) {
    const engine::Color colour = data ? data->GetLevelColor(i) : engine::Color{0, 0, 0, 1};
    if (lockImage) {
      lockImage->SetActive(true);
      SetColor(lockImage, colour);
      SetColor(lockImage->Find("Lock"), colour);
    }
    if (radialLayout) radialLayout->gameObject().SetActive(false);
  } else {
    co_await engine::NextFrame();
    if (lockImage) lockImage->SetActive(false);
    if (radialLayout) radialLayout->gameObject().SetActive(true);
    SetRadialLayout();
    if (look == LevelButtonLook::Next) {
      SetColor(&gameObject(), lastPuzzleBg);
      if (radialLayout) {
        std::vector<engine::Text*> texts;
        radialLayout->gameObject().GetComponentsInChildren(texts, true);
        // Must come after SetRadialLayout, since the letters to be whitened are created there.
        for (auto* t : texts) t->color = engine::Color::White();
      }
    }
  }

  // Shared by locked and open buttons; a different delay per button lets a list of them appear one
  // after another.
  engine::Tween::Scale(gameObject(), {1, 1, 1}, 0.4f).SetDelay(delay);
}

void PuzzleButton::SetRadialLayout() {
  if (buttonComponent) {
    // The listener holds an engine reference instead of a bare this and tests it on each click, so
    // a click after the component is gone does nothing.
    engine::Ref<PuzzleButton> self(this);
    buttonComponent->onClick.AddListener([self] {
      if (self) self->OpenPuzzle();
    });
  }
  if (!radialLayout || !letterPrefab) return;
  letterPrefab->transform().SetSize({kLetterSize, kLetterSize});
  radialLayout->radius = kRadius;
  const auto* data = progress::GameDataController::instance;
  const auto& lines = data ? data->levelData().PuzzleWords : std::vector<std::string>{};
  // An index outside the list gives an empty line instead of reading past the end. With 4 lines,
  // index 3 is the last that has a word line.
  const std::string line = Index >= 0 && Index < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(Index)] : "";
  const std::vector<std::string> letters = LevelButtonLetters(line);
  if (letters.empty()) {
    engine::Log::Warning("level button: level " + std::to_string(Index + 1) + " has no letters; its button shows none");
    return;
  }
  for (const auto& letter : letters) {
    engine::GameObject& copy = engine::GameObject::Instantiate(*letterPrefab, &radialLayout->gameObject());
    copy.SetName("Letter");
    copy.SetActive(true);
    if (auto* text = copy.GetComponentInChildren<engine::Text>(true)) text->text = letter;
  }
}

// Does nothing without both the game data and the game manager. The puzzle index is set before
// OpenLevel is called, and saved progress of a different level is dropped before that too.
void PuzzleButton::OpenPuzzle() {
  auto* data = progress::GameDataController::instance;
  auto* gm = GameManager::instance;
  if (!data || !gm) return;
  data->SetCurrentPuzzleIndex(Index);
  // A level reopened from the list continues where it was left; opening
  // another one drops the progress saved for the old one.
  if (data->GetSavedPuzzleIndexToSave() != Index) data->ResetPuzzleState();
  // The welcome screen's state is read first, and its closing routine runs on the game manager,
  // not on this button.
  const bool fromWelcome = gm->WellcomeScreen && gm->WellcomeScreen->activeSelf();
  if (fromWelcome) gm->StartCoroutine(gm->CloseWellcomeScreen());
  if (auto* level = wordplay::LevelManager::instance) level->OpenLevel();
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  gm->LevelMenuToGamePlay();
  // Set after the calls above, so these two values hold when the click handler returns, whatever
  // those calls wrote.
  gm->prescreen = GameManager::PreviousScreen::SubLevelScreen;
  gm->ActiveScreen = GameManager::Screens::Gameplayscreen;
}

}  // namespace screens
