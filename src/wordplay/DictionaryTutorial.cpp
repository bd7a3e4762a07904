/*
 * Shows and closes a panel on which a hand moves again and again from a starting object to the
 * dictionary button. A request goes to the explanation queue, which calls Open when its turn comes
 * and asks isOpen whether the panel is still up. Open starts the coroutine that replays the hand's
 * move, and CloseDictionaryPanel stops it. Callbacks that run later hold an engine::Ref and test
 * it, because the component or an animated object may be gone by then.
 */
#include "wordplay/DictionaryTutorial.h"

#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "wordplay/ExplanationQueue.h"
#include "flow/ScreenState.h"
#include "sound/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "words/DictionaryController.h"

namespace screens {

DictionaryTutorial* DictionaryTutorial::instance = nullptr;

namespace {
constexpr float kPopUpSeconds = 0.4f;

void SetBackdropAlpha(engine::GameObject& panel, float alpha) {
  if (auto* img = panel.GetComponent<engine::Image>()) img->color.a = alpha;
}
}  // namespace

void DictionaryTutorial::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void DictionaryTutorial::Start() {
  if (instance != this) return;
  // The hand is hidden by zero scale, not by deactivation; PointerHint brings it back through
  // scale alone, so its object has to stay active.
  if (pointer) pointer->rect().localScale = {0, 0, 1};
}

void DictionaryTutorial::OnDestroy() {
  // The comparison lets a rejected copy go without clearing the pointer to the live instance.
  if (instance == this) instance = nullptr;
}

void DictionaryTutorial::OpenDictionaryPanelInGame() {
  if (!instance) {
    engine::Log::Warning("DictionaryTutorial: no dictionary explanation in the scene");
    return;
  }
  engine::Ref<DictionaryTutorial> ref(instance);
  wordplay::ExplanationQueue::Show(
      "DictionaryTutorialPanel", wordplay::ExplanationQueue::kDictionary,
      [ref] {
        if (ref) ref->Open();
      },
      [ref] { return ref && ref->isOpen(); });
}


// Stays true through the closing fade, because the panel is deactivated only when that ends; the
// queue can therefore hold the next explanation back for those 0.4 seconds.
bool DictionaryTutorial::isOpen() const { return DictionaryTutorialPanel && DictionaryTutorialPanel->activeSelf(); }

void DictionaryTutorial::Open() {
  if (auto* sound = services::Sound()) sound->PlaySoundFx("pop");
  if (auto* gm = ScreenState::instance) gm->ActiveScreen = ScreenState::Screens::DictionaryTutorialPanel;
  if (!DictionaryTutorialPanel) return;
  // The hand points at the dictionary button, which otherwise shows only
  // once a word of the level is found: it shows for the explanation too.
  if (to && (!to->activeSelf() || to->rect().localScale.x < 0.5f)) {
    if (auto* dictionary = words::DictionaryController::instance) {
      dictionary->ShowDictionaryButton();
      buttonLent_ = true;
    }
  }
  engine::GameObject& panel = *DictionaryTutorialPanel;
  // A fade-out still running from an earlier close would end by deactivating the panel, so it is
  // cancelled before the panel is shown.
  engine::Tween::Cancel(panel);
  panel.rect().localScale = {1, 1, 1};
  panel.SetActive(true);
  engine::Ref<engine::GameObject> ref(&panel);
  SetBackdropAlpha(panel, 0);
  engine::Tween::Value(&panel, 0, 0.5f, kPopUpSeconds, [ref](float a) {
    if (ref) SetBackdropAlpha(*ref, a);
  });
  if (engine::GameObject* bg = panel.Find("BG")) {
    engine::Tween::Cancel(*bg);
    bg->rect().localScale = {0, 0, 1};
    engine::Tween::Scale(*bg, {1, 1, 1}, kPopUpSeconds).SetEase(engine::Ease::OutBack);
  }
  if (repeat_) StopCoroutine(repeat_);
  repeat_ = StartCoroutine(RepeatHint());
}

engine::Routine DictionaryTutorial::RepeatHint() {
  // The first move comes 0.4 + 1.5 = 1.9 seconds after opening, the later ones 3.5 seconds apart.
  // The loop has no end of its own.
  co_await engine::WaitForSeconds(kPopUpSeconds + 1.5f);
  for (;;) {
    PointerHint();
    co_await engine::WaitForSeconds(3.5f);
  }
}

void DictionaryTutorial::PointerHint() {
  if (!pointer || !from || !to) return;
  engine::Tween::Cancel(*pointer);
  // Start and target are read anew on each run, so the hand follows a button that has moved in
  // between.
  pointer->rect().SetPosition(from->rect().position());
  pointer->rect().localScale = {1.2f, 1.2f, 1};
  engine::Ref<engine::GameObject> hand(pointer);
  engine::Tween::Move(*pointer, to->rect().position(), 0.85f).SetOnComplete([hand] {
    if (!hand) return;
    engine::Tween::Scale(*hand, {1, 1, 1}, 0.5f).SetDelay(0.3f).SetLoopPingPong(1).SetOnComplete([hand] {
      if (!hand) return;
      engine::Tween::DelayedCall(hand.get(), 0.5f, [hand] {
        if (hand) hand->rect().localScale = {0, 0, 1};
      });
    });
  });
}

void DictionaryTutorial::CloseDictionaryPanel() {
  if (repeat_) StopCoroutine(repeat_);
  repeat_ = {};
  if (pointer) {
    engine::Tween::Cancel(*pointer);
    pointer->rect().localScale = {0, 0, 1};
  }
  if (auto* gm = ScreenState::instance) gm->ActiveScreen = ScreenState::Screens::Gameplayscreen;
  if (buttonLent_) {
    buttonLent_ = false;
    bool found = false;
    if (auto* level = wordplay::LevelManager::instance; level && level->level) {
      for (const auto& word : level->level->PuzzleWords) found = found || word.isFound;
    }
    // The borrowed button is hidden again only while no word of the level is found; once one is,
    // the button stays in its own right.
    if (!found) {
      if (auto* dictionary = words::DictionaryController::instance) dictionary->HideDictionaryButton();
    }
  }
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  if (!DictionaryTutorialPanel) return;
  engine::GameObject& panel = *DictionaryTutorialPanel;
  engine::Ref<engine::GameObject> ref(&panel);
  engine::Tween::Cancel(panel);
  engine::Tween::Value(&panel, 0.5f, 0, kPopUpSeconds, [ref](float a) {
    if (ref) SetBackdropAlpha(*ref, a);
  }).SetOnComplete([ref] {
    if (ref) ref->SetActive(false);
  });
  if (engine::GameObject* bg = panel.Find("BG")) {
    engine::Tween::Cancel(*bg);
    engine::Tween::Scale(*bg, {0, 0, 1}, kPopUpSeconds).SetEase(engine::Ease::InBack);
  }
}

}  // namespace screens
