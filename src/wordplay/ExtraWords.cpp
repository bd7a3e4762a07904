// Extra words of the level screen: the flight into the word bag, the bag's
// pulse for a word found again, the word-bag panel and the word-bag button.
#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "screens/GameManager.h"
#include "sound/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "puzzle/Utf16.h"

namespace wordplay {

using engine::GameObject;
using engine::Ref;
using engine::Tween;
using engine::Vec3;

engine::Vec3 LevelManager::WordBagTarget() const {
  if (!WordBagButton) return {};
  const Vec3 at = WordBagButton->rect().position();
  const engine::Vec2 size = WordBagButton->rect().size();
  const engine::Vec2 scale = canvas ? canvas->rect().lossyScale() : engine::Vec2{1, 1};
  return {at.x + size.x * 0.5f * scale.x, at.y + size.y * 0.5f * scale.y, at.z};
}

namespace {
void PulseWordBag(GameObject* bag) {
  if (!bag) return;
  Ref<GameObject> ref(bag);
  Tween::Scale(*bag, {1.2f, 1.2f, 1}, 0.35f).SetEase(engine::Ease::InBack).SetLoopPingPong(1).SetOnComplete([ref] {
    if (ref) ref->rect().localScale = {1, 1, 1};
  });
}
}  // namespace

engine::Routine LevelManager::PopulateWordExtraWord(std::u16string word) {
  const Vec3 target = WordBagTarget();
  PulseCollectedStringPanel();
  co_await engine::WaitForSeconds(0.25f);
  const int count = static_cast<int>(word.size());
  for (int k = 0; k < count; ++k) {
    GameObject* fly = MakeFlyingLetter(std::u16string(1, word[static_cast<std::size_t>(k)]), k, count);
    if (!fly) continue;
    LiftToCanvas(*fly);
    Ref<GameObject> ref(fly);
    Tween::Move(*fly, target, 0.35f).SetEase(engine::Ease::InQuad).SetOnComplete([ref] {
      if (ref) GameObject::Destroy(ref.get());
    });
  }
  co_await engine::WaitForSeconds(0.4f);
  if (WordBagCountText) WordBagCountText->text = std::to_string(foundExtraWordsList.size());
  PulseWordBag(WordBagButton);
  co_await engine::NextFrame();
}

engine::Routine LevelManager::PopulateFoundWordExtraWord() {
  PulseCollectedStringPanel();
  PulseWordBag(WordBagButton);
  co_await engine::NextFrame();
}

std::string LevelManager::ExtraWordsPanelText() {
  // Listed alphabetically; the list itself keeps the order in which the
  // words were found, which is the order the saved level stores.
  std::vector<std::u16string> sorted = foundExtraWordsList;
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (const auto& w : sorted) {
    if (!out.empty()) out += ", ";
    out += ToUtf8(w);
  }
  return out;
}

namespace {
void SetInteractable(GameObject* g, bool on) {
  if (!g) return;
  if (auto* button = g->GetComponent<engine::Button>()) button->interactable = on;
}
}  // namespace

void LevelManager::ShowExtraWordsPanel() {
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  if (!extraWordPanel) return;
  auto* gm = screens::GameManager::instance;
  if (extraWordPanel->rect().localScale.x == 0) {
    if (gm) gm->backButtonDisabled = true;
    for (GameObject* g : {SettingsButton, BackButton, ShuffleButton, ShopButton}) SetInteractable(g, false);
    if (extraWordPanelText) extraWordPanelText->text = ExtraWordsPanelText();
    extraWordPanel->SetActive(true);
    Tween::Cancel(*extraWordPanel);
    Tween::Scale(*extraWordPanel, {1, 1, 1}, 0.5f).SetFrom(Vec3{0, 0, 1}).SetEase(engine::Ease::OutBack);
  } else {
    HideExtraWordsPanel();
  }
}

void LevelManager::HideExtraWordsPanel() {
  if (!extraWordPanel) return;
  if (auto* gm = screens::GameManager::instance) gm->backButtonDisabled = false;
  for (GameObject* g : {SettingsButton, BackButton, ShuffleButton, ShopButton}) SetInteractable(g, true);
  // Closing a panel that is already closed changes nothing on screen.
  if (extraWordPanel->rect().localScale.x == 0) return;
  Tween::Cancel(*extraWordPanel);
  Tween::Scale(*extraWordPanel, {0, 0, 1}, 0.5f).SetFrom(Vec3{1, 1, 1}).SetEase(engine::Ease::InBack);
}

void LevelManager::setWordBagButton() {
  if (WordBagButton) WordBagButton->SetActive(engine::PlayerPrefs::GetInt("isFirstTimeExtraWord", 0) == 1);
}

}  // namespace wordplay
