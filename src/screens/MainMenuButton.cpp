/*
 * Keeps one section tile in step with the player's progress. Each enable binds the child objects
 * again and runs SetUp, which first lets setPercentage store locked, isTextShown and per from
 * SectionTile and then shows the lock or the picture to match. A click on an unlocked tile hands
 * the section's index range to GameManager.
 */
#include "screens/MainMenuButton.h"

#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "screens/LevelSelectionRules.h"
#include "sound/SoundManager.h"
#include "words/LocalizationController.h"

namespace screens {

void MainMenuButton::Bind() {
  engine::GameObject& self = gameObject();
  buttonComponent = self.GetComponent<engine::Button>();
  lockImage = self.Find("lockImage");
  bgImage = self.Find("bgImage");
  engine::GameObject* label = self.Find("percentageText");
  percentageText = label ? label->GetComponent<engine::Text>() : nullptr;
}

void MainMenuButton::OnEnable() {
  Bind();
  StartCoroutine(SetUp());
}

void MainMenuButton::OnDisable() {
  if (percentageText && percentageText->gameObject().activeSelf()) {
    percentageText->transform().localScale = {0, 0, 0};
  }
}

void MainMenuButton::setPercentage() {
  if (percentageText) percentageText->gameObject().SetActive(false);
  const auto* data = progress::GameDataController::instance;
  // With no data controller the pack counts as 0 levels, so a section starting at 0 or later is
  // locked.
  const int levels = data ? data->LevelCount() : 0;
  const SectionTileState state =
      SectionTile(SectionStartIndex, SectionEndIndex, progress::StaticGameDataController::highestPuzzleIndex(), levels);
  locked = state.locked;
  isTextShown = state.isTextShown;
  per = state.per;
}

engine::Routine MainMenuButton::SetUp() {
  setPercentage();
  if (locked) {
    if (lockImage) lockImage->SetActive(true);
    if (bgImage) bgImage->SetActive(false);
    // A locked tile takes no click (its handler from an earlier visit goes).
    if (buttonComponent) buttonComponent->onClick.RemoveAllListeners();
  } else {
    if (bgImage) bgImage->SetActive(true);
    if (lockImage) lockImage->SetActive(false);
    if (isTextShown && percentageText) {
      percentageText->text = words::LocalizationController::FormatP0(per);
      engine::GameObject& label = percentageText->gameObject();
      label.SetActive(true);
      label.transform().localScale = {0, 0, 0};
      engine::Tween::Scale(label, {1, 1, 1}, 0.5f).SetEase(engine::Ease::OutBack);
    }
    if (buttonComponent) {
      // SetUp runs at every enable; without this, handlers would pile up and one click would open
      // the panel several times.
      buttonComponent->onClick.RemoveAllListeners();
      // The listener may outlive the tile, so it holds a Ref it can test rather than a bare this.
      engine::Ref<MainMenuButton> self(this);
      buttonComponent->onClick.AddListener([self] {
        if (self) self->HandleClick();
      });
    }
  }
  // The one co_await here, and what makes SetUp a coroutine; the tile is already complete before
  // it waits.
  co_await engine::NextFrame();
}

void MainMenuButton::HandleClick() {
  if (auto* sound = services::Sound()) sound->PlaySoundFx("pop");
  if (auto* gm = GameManager::instance) gm->OpenSubLevelPanel(SectionStartIndex, SectionEndIndex);
}

}  // namespace screens
