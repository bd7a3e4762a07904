/*
 * Drives a hint button that is paid for with free uses or coins, and the lesson that introduces
 * it. ShowButton compares the player's progress with two thresholds, draws the lock, the free
 * count or the price, and then calls OnButtonShown, where the tutorial variant may put its lesson
 * in place of the cost display. The free uses live in a member and in PlayerPrefs under
 * freeUseKey(), and spending or adding writes the new count back. Coins are taken by ChargeCoins,
 * which changes the balance first and animates the label afterwards.
 */
#include "wordplay/HintButtonController.h"

#include <cmath>

#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "wordplay/ExplanationQueue.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "wordplay/LevelManager.h"
#include "words/LocalizationController.h"

namespace wordplay {

namespace {
// Both overloads accept null, so callers need not check whether a part is wired. The text one
// switches the whole object, not just the component.
void SetShown(engine::GameObject* obj, bool shown) {
  if (obj) obj->SetActive(shown);
}
void SetShown(engine::Text* text, bool shown) {
  if (text) text->gameObject().SetActive(shown);
}
}  // namespace

// ---- free uses ---------------------------------------------------------------

// The free uses are read when the controller is created: the level screen
// may show the buttons before any Start has run.
void HintButtonController::Awake() { LoadFreeUses(); }

void HintButtonController::LoadFreeUses() {
  // The first grant is written only while the key is missing. With a grant of 2 that has been used
  // up, the key still exists and holds 0, so the next load gives 0 and not another 2.
  if (!engine::PlayerPrefs::HasKey(freeUseKey())) engine::PlayerPrefs::SetInt(freeUseKey(), firstFreeUses());
  freeUses_ = engine::PlayerPrefs::GetInt(freeUseKey(), 0);
  if (freeUses_ < 0) {
    engine::Log::Warning(std::string(TypeName()) + ": stored free uses " + std::to_string(freeUses_) +
                         " are below zero; counting none");
    // Only the member is corrected here; the stored value is replaced by the next spend or
    // addition.
    freeUses_ = 0;
  }
}

void HintButtonController::SpendFreeUse() {
  if (freeUses_ > 0) --freeUses_;
  engine::PlayerPrefs::SetInt(freeUseKey(), freeUses_);
}

void HintButtonController::AddFreeUses(int count) {
  // Zero and negative counts are ignored, so this method cannot take uses away.
  if (count <= 0) return;
  freeUses_ += count;
  engine::PlayerPrefs::SetInt(freeUseKey(), freeUses_);
  if (button) RefreshCostDisplay();
}

void HintButtonController::TakeBoughtUses() {
  // Id 0 stands for "not listening", which makes repeated calls register a single listener.
  // StopTakingBoughtUses resets it to 0 so that listening can start again.
  if (boughtUsesListener_ != 0) return;
  boughtUsesListener_ = economy::ShopController::FreeHintUsesBought().AddListener(
      this, [](HintButtonController& me, std::string_view key, int uses, bool& taken) {
        // The event reaches each listener, and `taken` is shared between them: the first one with
        // the matching key books the uses and the rest leave them alone, so a purchase is not
        // counted twice.
        if (taken || key != me.freeUseKey()) return;
        me.AddFreeUses(uses);
        taken = true;
      });
}

void HintButtonController::StopTakingBoughtUses() {
  if (boughtUsesListener_ == 0) return;
  economy::ShopController::FreeHintUsesBought().RemoveListener(boughtUsesListener_);
  boughtUsesListener_ = 0;
}

// Free uses come before coins. While a level screen exists its spendable credit decides, otherwise
// the stored balance does; with neither, the answer is no. A balance equal to the price is enough.
bool HintButtonController::canPay() {
  if (freeUses_ > 0) return true;
  if (auto* level = LevelManager::instance) return level->spendableCredit() >= cost;
  auto* data = progress::GameDataController::instance;
  return data && data->credit() >= cost;
}

void HintButtonController::OpenShop() {
  if (auto* shop = economy::ShopController::instance) {
    shop->OpenShopPanel();
  } else {
    engine::Log::Warning("HintButtonController: no shop to open");
  }
}

// ---- the button's look ---------------------------------------------------------

bool HintButtonController::isLocked() const {
  // Reaching UnlockIndex unlocks: with a value of 12, index 11 is locked and 12 is not.
  return progress::StaticGameDataController::highestPuzzleIndex() < UnlockIndex;
}

void HintButtonController::SetInteractable(bool interactable) {
  if (!button) return;
  if (auto* b = button->GetComponent<engine::Button>()) b->interactable = interactable;
}

void HintButtonController::SetButtonColor(float grey) {
  if (!button) return;
  if (auto* img = button->GetComponent<engine::Image>()) img->color = {grey, grey, grey, 1};
}

bool HintButtonController::costShown() const {
  if (CostBox) return CostBox->activeSelf();
  return CostText && CostText->gameObject().activeSelf();
}

// Follows the same choice as costShown: the box when it is wired, else the text alone. Both must
// change together, or the query would report on a different object than the one switched.
void HintButtonController::SetCostShown(bool shown) {
  if (CostBox) CostBox->SetActive(shown);
  else SetShown(CostText, shown);
}

void HintButtonController::HideCostState() {
  SetCostShown(false);
  SetShown(RedCircle, false);
  SetShown(Lock, false);
}

// Shows one of three states and hides the other two: the lock, the free count (2 uses read "x2")
// or the price. The lock is tested first, so free uses do not show on a locked button. Without
// whiteWhenUnlocked an unlocked button keeps the colour it has.
void HintButtonController::ShowCostState(bool whiteWhenUnlocked) {
  if (isLocked()) {
    SetButtonColor(kLockedGrey);
    SetCostShown(false);
    SetShown(RedCircle, false);
    SetShown(Lock, true);
    return;
  }
  if (whiteWhenUnlocked) SetButtonColor(1);
  if (freeUses_ > 0) {
    SetCostShown(false);
    if (FreeCountText) FreeCountText->text = "x" + std::to_string(freeUses_);
    SetShown(RedCircle, true);
  } else {
    if (CostText) CostText->text = std::to_string(cost);
    SetCostShown(true);
    SetShown(RedCircle, false);
  }
  SetShown(Lock, false);
}

// ---- the coin charge -----------------------------------------------------------

engine::Routine HintButtonController::ChargeCoins() {
  auto* data = progress::GameDataController::instance;
  if (!data) co_return;
  const int shown = data->credit();
  if (shown < cost) {
    // The hint routines check the balance in the frame of the charge; a
    // balance below the price here is a fault, and coins never go below zero.
    engine::Log::Error(std::string(TypeName()) + ": a charge of " + std::to_string(cost) + " with " +
                       std::to_string(shown) + " coins is refused");
    co_return;
  }
  // The balance drops before the first wait, so a check made right after the charge sees the new
  // amount. With 500 coins and a price of 80 it is 420 at once, while the label counts from 500
  // down to 420 over half a second.
  data->SetCredit(shown - cost);
  co_await engine::NextFrame();
  auto* level = LevelManager::instance;
  engine::Text* label = level ? level->ShopCreditText : nullptr;
  if (!label) co_return;
  engine::Ref<engine::Text> ref(label);
  // Read again after the frame's wait, because the balance may have changed once more in between.
  const int now = data->credit();
  engine::Tween::Value(&label->gameObject(), static_cast<float>(shown), static_cast<float>(now), 0.5f,
                       [ref](float v) {
                         if (ref) ref->text = words::LocalizationController::FormatN0(static_cast<long long>(std::ceil(v)));
                       })
      .SetOnComplete([ref] {
        // The final text comes from the balance at that moment, so a change during the count still
        // ends on the right number.
        auto* d = progress::GameDataController::instance;
        if (ref && d) ref->text = words::LocalizationController::FormatN0(d->credit());
      });
}

// ---- bubble, pointer, tutorial ------------------------------------------------

void TutorialHintButtonController::Awake() {
  // The base step loads the free uses and would be lost without this call.
  HintButtonController::Awake();
  if (WarningPanel) {
    WarningPanel->rect().localScale = {0, 0, 1};
    WarningPanel->SetActive(false);
  }
  if (pointer) pointer->rect().localScale = {0, 0, 1};
}

std::string TutorialHintButtonController::Format2(std::string format, const std::string& a0, const std::string& a1) {
  const std::pair<const char*, const std::string*> args[] = {{"{0}", &a0}, {"{1}", &a1}};
  for (const auto& [mark, value] : args) {
    // The search goes on behind the inserted text, so a value that contains its own mark cannot
    // loop forever. "{0}: {1}" with Rome and Bridges gives "Rome: Bridges"; 3 is the length of a
    // mark.
    for (std::size_t at = format.find(mark); at != std::string::npos; at = format.find(mark, at + value->size())) {
      format.replace(at, 3, *value);
    }
  }
  return format;
}

void TutorialHintButtonController::ShowClickWord() {
  if (!pointer || !button) return;
  engine::Tween::Cancel(*pointer);
  pointer->rect().SetPosition(button->rect().position());
  pointer->rect().localScale = {1.2f, 1.2f, 1};
  engine::Tween::Scale(*pointer, {1, 1, 1}, 1.5f).SetEase(engine::Ease::Linear).SetRepeat(-1);
}

void TutorialHintButtonController::CancelShowingPointer() {
  engine::Log::Info("canceling pointer");
  if (!pointer) return;
  engine::Tween::Cancel(*pointer);
  // Zero scale also makes lessonOnScreen false once the lesson routine has ended, which tells the
  // explanation queue that the lesson is over.
  pointer->rect().localScale = {0, 0, 1};
}

void TutorialHintButtonController::ShowBubble(const std::string& text) {
  if (!WarningPanel) return;
  if (WarningPanelText) WarningPanelText->text = text;
  engine::Tween::Cancel(*WarningPanel);
  WarningPanel->SetActive(true);
  // Grows from whatever scale the bubble has, so a call during HideBubble turns the shrinking
  // round instead of jumping.
  engine::Tween::Scale(*WarningPanel, {1, 1, 1}, 0.35f).SetEase(engine::Ease::OutBack);
}

void TutorialHintButtonController::HideBubble() {
  if (!WarningPanel) return;
  engine::Ref<engine::GameObject> bubble(WarningPanel);
  engine::Tween::Cancel(*WarningPanel);
  engine::Tween::Scale(*WarningPanel, {0, 0, 1}, 0.35f).SetEase(engine::Ease::InBack).SetOnComplete([bubble] {
    if (bubble) bubble->SetActive(false);
  });
}

void TutorialHintButtonController::ShowLockedMessage(const std::string& localizedKey) {
  // The button stays unusable while the message is up, about 0.35 + 1.5 + 0.35 = 2.2 seconds, so
  // further taps cannot restart it. Without a panel there is nothing to wait for and it is
  // released at once.
  SetInteractable(false);
  auto* data = progress::GameDataController::instance;
  const std::string city = data ? data->GetCityNameViaLanguage(UnlockIndex) : "";
  const std::string section = data ? data->GetSectionName(UnlockIndex) : "";
  const std::string text = Format2(words::LocalizationController::GetLocalizedValue(localizedKey), city, section);
  if (!WarningPanel) {
    SetInteractable(true);
    return;
  }
  if (WarningPanelText) WarningPanelText->text = text;
  engine::Tween::Cancel(*WarningPanel);
  WarningPanel->SetActive(true);
  engine::Ref<engine::GameObject> bubble(WarningPanel);
  engine::Ref<HintButtonController> self(this);
  engine::Tween::Scale(*WarningPanel, {1, 1, 1}, 0.35f).SetEase(engine::Ease::OutBack).SetOnComplete([bubble, self] {
    if (!bubble) return;
    engine::Tween::Scale(*bubble, {0, 0, 1}, 0.35f)
        .SetEase(engine::Ease::InBack)
        .SetDelay(1.5f)
        .SetOnComplete([bubble, self] {
          if (bubble) {
            bubble->rect().localScale = {0, 0, 1};
            bubble->SetActive(false);
          }
          if (self) self->SetInteractable(true);
        });
  });
}

// Answers true at most once per stored key, and only at exactly UnlockIndex; a player already past
// it gets no lesson. The key is written before the lesson runs, so asking is itself a change: do
// not call this just to look.
bool TutorialHintButtonController::TutorialDue(const char* shownKey) {
  if (progress::StaticGameDataController::highestPuzzleIndex() != UnlockIndex) return false;
  if (engine::PlayerPrefs::GetInt(shownKey, 0) != 0) return false;
  engine::PlayerPrefs::SetInt(shownKey, 1);
  return true;
}

void HintButtonController::ShowButton() {
  ReadTuning();
  if (!button) return;
  // Between the two thresholds the button is visible but locked. With FirstAppearIndex 5 and
  // UnlockIndex 12, index 4 hides it, 8 shows it grey with the lock, and 12 shows it ready for
  // use.
  if (progress::StaticGameDataController::highestPuzzleIndex() < FirstAppearIndex) {
    button->SetActive(false);
    return;
  }
  button->SetActive(true);
  ShowCostState(true);
  // Has to follow ShowCostState, because a lesson hides the cost parts that call has just drawn.
  OnButtonShown();
  if (auto* level = LevelManager::instance) level->ShowButton(button);
}

void HintButtonController::HideButton() {
  if (button && LevelManager::instance) LevelManager::instance->HideButton(button);
}

void TutorialHintButtonController::OnButtonShown() {
  if (TutorialDue(tutorialShownKey())) {
    HideCostState();
    ShowTutorial();
  }
}

// The lesson waits for an explanation already on screen to close.
void TutorialHintButtonController::ShowTutorial() {
  engine::Ref<TutorialHintButtonController> self(this);
  ExplanationQueue::Show(
      std::string(TypeName()) + " lesson", ExplanationQueue::kBoosterLesson,
      [self] {
        // The queue may run this much later, hence the tested reference. The handle is kept so
        // that lessonOnScreen can tell that the routine is still running.
        if (self) self->lesson_ = self->StartCoroutine(self->ShowTutorialRoutine(self->tutorialTextKey()));
      },
      [self] { return self && self->lessonOnScreen(); });
}

// Waiting to show, or pointing at the button until the player taps it (the
// tap takes the pointer away).
bool TutorialHintButtonController::lessonOnScreen() const {
  // Covers the one-second wait at the start of the routine, when the pointer is still at zero
  // scale and the test below would report the lesson as gone.
  if (lesson_.running()) return true;
  return isTutorialOpen && pointer && pointer->activeInHierarchy() && pointer->rect().localScale.x > 0.01f;
}

engine::Routine TutorialHintButtonController::ShowTutorialRoutine(std::string textKey) {
  isTutorialOpen = true;
  co_await engine::WaitForSeconds(1);
  LockScreenForTutorial();
  ShowBubble(words::LocalizationController::GetLocalizedValue(textKey));
  // The routine ends here while the bubble, the screen lock and the repeating pointer stay on;
  // from now on the pointer's scale alone keeps the lesson counted as on screen.
  ShowClickWord();
}

}  // namespace wordplay
