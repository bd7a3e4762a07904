// The extra words of the level screen (ExtraWords.h).
#include "wordplay/ExtraWords.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/engine/TweenSequence.h"
#include "platform/engine/UI.h"
#include "puzzle/Utf16.h"
#include "flow/ScreenState.h"
#include "sound/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "wordplay/SceneButtons.h"

namespace wordplay {

using engine::GameObject;
using engine::Ref;
using engine::Sequence;
using engine::Tween;
using engine::Vec3;

// Adds half the button's size, converted by the canvas scale, to its position. A button at (300,
// 900) sized 100 by 80 under a canvas scale of 0.5 gives (325, 920). The button's own scale is
// left out of the sum, so a running pulse does not shift the target. Without a button the result
// is the origin.
engine::Vec3 ExtraWords::WordBagTarget() const {
  GameObject* bag = lm_.WordBagButton;
  if (!bag) return {};
  const Vec3 at = bag->rect().position();
  const engine::Vec2 size = bag->rect().size();
  const engine::Vec2 scale = lm_.canvas ? lm_.canvas->rect().lossyScale() : engine::Vec2{1, 1};
  return {at.x + size.x * 0.5f * scale.x, at.y + size.y * 0.5f * scale.y, at.z};
}

namespace {
void PulseWordBag(GameObject* bag) {
  if (!bag) return;
  Ref<GameObject> ref(bag);
  Sequence::Create()
      .Append(Tween::Scale(*bag, {1.2f, 1.2f, 1}, 0.35f).SetEase(engine::Ease::InBack).SetLoopPingPong(1))
      .AppendCallback([ref] {
        if (ref) ref->rect().localScale = {1, 1, 1};
      })
      .BindTo(*bag);
}
}  // namespace

// The delays add up: the letters are made at 0.25 seconds, land at 0.25 + 0.35 = 0.60, and the
// count changes at 0.25 + 0.4 = 0.65. The word is captured by value, since the caller's string may
// be gone when the first callback runs.
void ExtraWords::FlyIntoBag(const std::u16string& word) {
  LevelManager& lm = lm_;
  const Vec3 target = WordBagTarget();
  lm.wordCheck.PulseCollectedStringPanel();
  Ref<LevelManager> self(&lm);
  // Once the collected string has pulsed, the letters fly into the bag
  // together; a moment after they land the bag counts the word and pulses.
  Sequence::Create()
      .AppendInterval(0.25f)
      .AppendCallback([self, word, target] {
        if (!self) return;
        Sequence letters = Sequence::Create().BindTo(*self);
        const int count = static_cast<int>(word.size());
        for (int k = 0; k < count; ++k) {
          GameObject* fly =
              self->wordCheck.MakeFlyingLetter(std::u16string(1, word[static_cast<std::size_t>(k)]), k, count);
          if (!fly) continue;
          self->wordCheck.LiftToCanvas(*fly);
          Ref<GameObject> ref(fly);
          // Inserting at time 0 makes the letters fly side by side, where appending would send
          // them one after another. Each flight removes its own letter on landing.
          letters.Insert(0, Sequence::Create()
                                .Append(Tween::Move(*fly, target, 0.35f).SetEase(engine::Ease::InQuad))
                                .AppendCallback([ref] {
                                  if (ref) GameObject::Destroy(ref.get());
                                }));
        }
        letters.InsertCallback(0.4f, [self] {
          if (!self) return;
          // The size is read when the bag pulses, not when the word was found, so the label shows
          // the current total even if another word came in meanwhile.
          if (self->WordBagCountText) self->WordBagCountText->text = std::to_string(self->foundExtraWordsList.size());
          PulseWordBag(self->WordBagButton);
        });
      })
      .BindTo(lm);
}

void ExtraWords::PulseBagForWordAgain() {
  lm_.wordCheck.PulseCollectedStringPanel();
  PulseWordBag(lm_.WordBagButton);
}

std::string ExtraWords::ExtraWordsPanelText() const {
  // Listed alphabetically; the list itself keeps the order in which the
  // words were found, which is the order the saved level stores.
  std::vector<std::u16string> sorted = lm_.foundExtraWordsList;
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (const auto& w : sorted) {
    // The separator goes before each word but the first: TEA and ATE give "ATE, TEA", and an empty
    // list gives an empty string.
    if (!out.empty()) out += ", ";
    out += ToUtf8(w);
  }
  return out;
}

namespace {
}  // namespace

void ExtraWords::ShowExtraWordsPanel() {
  LevelManager& lm = lm_;
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  if (!extraWordPanel) return;
  auto* gm = screens::ScreenState::instance;
  // Zero scale is what marks the panel as closed, so one button can both open and close it.
  // HideExtraWordsPanel shrinks the panel to that scale and leaves the object active.
  if (extraWordPanel->rect().localScale.x == 0) {
    if (gm) gm->backButtonDisabled = true;
    for (GameObject* g : {lm.SettingsButton, lm.BackButton, lm.ShuffleButton, lm.ShopButton}) SetInteractable(g, false);
    if (extraWordPanelText) extraWordPanelText->text = ExtraWordsPanelText();
    extraWordPanel->SetActive(true);
    Tween::Cancel(*extraWordPanel);
    Tween::Scale(*extraWordPanel, {1, 1, 1}, 0.5f).SetFrom(Vec3{0, 0, 1}).SetEase(engine::Ease::OutBack);
  } else {
    HideExtraWordsPanel();
  }
}

void ExtraWords::HideExtraWordsPanel() {
  LevelManager& lm = lm_;
  if (!extraWordPanel) return;
  if (auto* gm = screens::ScreenState::instance) gm->backButtonDisabled = false;
  // This list has to match the one locked in ShowExtraWordsPanel, or a button stays locked after
  // closing. The release stands before the closed test, so a call on a closed panel still frees
  // the buttons and the back key.
  for (GameObject* g : {lm.SettingsButton, lm.BackButton, lm.ShuffleButton, lm.ShopButton}) SetInteractable(g, true);
  // Closing a panel that is already closed changes nothing on screen.
  if (extraWordPanel->rect().localScale.x == 0) return;
  Tween::Cancel(*extraWordPanel);
  Tween::Scale(*extraWordPanel, {0, 0, 1}, 0.5f).SetFrom(Vec3{1, 1, 1}).SetEase(engine::Ease::InBack);
}

void ExtraWords::setWordBagButton() {
  // A missing entry reads as 0 and hides the button; only a stored 1 shows it.
  if (lm_.WordBagButton) lm_.WordBagButton->SetActive(engine::PlayerPrefs::GetInt("isFirstTimeExtraWord", 0) == 1);
}

// ---- the level screen's names for the extra words ------------------------------------------

engine::Routine LevelManager::PopulateWordExtraWord(std::u16string word) {
  // The flight runs on in tweens, so this routine finishes without waiting for the letters to
  // land.
  extraWords.FlyIntoBag(word);
  co_return;
}
engine::Routine LevelManager::PopulateFoundWordExtraWord() {
  extraWords.PulseBagForWordAgain();
  co_return;
}
void LevelManager::ShowExtraWordsPanel() { extraWords.ShowExtraWordsPanel(); }
void LevelManager::HideExtraWordsPanel() { extraWords.HideExtraWordsPanel(); }
void LevelManager::setWordBagButton() { extraWords.setWordBagButton(); }
std::string LevelManager::ExtraWordsPanelText() { return extraWords.ExtraWordsPanelText(); }

}  // namespace wordplay
