#pragma once
// What the three booster buttons beside the wheel share: where the button is
// shown from and where it unlocks, its price, its free uses (kept in the
// preference store under the controller's own key and spent before coins),
// the cost / free-use / lock display, and the coin charge with the shop
// label counting down. The two boosters that introduce themselves (multi
// letter, pick a cell) add the message bubble, the pointing hand and the
// one-time tutorial (TutorialHintButtonController).
#include <cstdint>
#include <string>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace wordplay {

class HintButtonController : public engine::Component {
 public:
  // The grey of a locked button's image.
  static constexpr float kLockedGrey = 0.6862745f;

  int FirstAppearIndex = 0;
  int UnlockIndex = 0;
  int cost = 0;

  // Wired from the scene: the button object (Button + Image), its lock
  // image, the free-use badge, the "x<n>" label and the cost label.
  engine::GameObject* button = nullptr;
  engine::GameObject* Lock = nullptr;
  engine::GameObject* RedCircle = nullptr;
  engine::Text* FreeCountText = nullptr;
  engine::Text* CostText = nullptr;
  // The box around the cost label, shown and hidden with it (optional).
  engine::GameObject* CostBox = nullptr;

  // Free uses left; mirrors the store key freeUseKey().
  int freeUses() const { return freeUses_; }
  // Adds bought hints (the shop's bundles), stores the new count and
  // refreshes the cost display.
  void AddFreeUses(int count);

  // The preference-store key of the free uses and the count a new player
  // gets.
  virtual const char* freeUseKey() const = 0;
  virtual int firstFreeUses() const = 0;
  // Copies the unlock progress and the cost from the tuning values.
  virtual void ReadTuning() = 0;

  // Whether the player can pay for one use now: a free use, or enough coins
  // beyond those a running hint has set aside.
  bool canPay();
  // highestPuzzleIndex below UnlockIndex.
  bool isLocked() const;
  // The button takes / stops taking taps.
  void SetInteractable(bool interactable);
  // Hides the cost label, the free-use badge and the lock (screen locks and
  // tutorials).
  void HideCostState();
  // The cost display: locked look, or the free-use badge, or the cost label.
  // `whiteWhenUnlocked` paints the button image white when it is usable.
  void ShowCostState(bool whiteWhenUnlocked);
  void SetButtonColor(float grey);
  // Whether the cost label is showing.
  bool costShown() const;
  // The controller's own cost display routine (screen locks call it when
  // they hand the button back).
  virtual void RefreshCostDisplay() { ShowCostState(true); }

  void Awake() override;

  // Shows the button from FirstAppearIndex on (hidden before), with its cost
  // display, and scales it in; OnButtonShown runs just before the scale-in.
  void ShowButton();
  void HideButton();

 protected:
  // Called by ShowButton once the button is active and its cost shown.
  virtual void OnButtonShown() {}
  void SetCostShown(bool shown);
  // The free-use load: a missing key is written with the first-free count,
  // then the count is read back from the store.
  void LoadFreeUses();
  // One free use spent and stored.
  void SpendFreeUse();
  // Coins taken for one use; the shop label counts down to the new balance.
  engine::Routine ChargeCoins();
  // Opens the shop (the player is short of coins).
  static void OpenShop();
  // While this controller is its booster's own (its class's `instance`), it
  // takes the free uses that the shop's bundles bring for freeUseKey().
  void TakeBoughtUses();
  void StopTakingBoughtUses();

  int freeUses_ = 0;

 private:
  std::uint64_t boughtUsesListener_ = 0;
};

// The bubble, the pointing hand and the one-time tutorial of the multi-letter
// and pick-a-cell buttons.
class TutorialHintButtonController : public HintButtonController {
 public:
  engine::GameObject* WarningPanel = nullptr;
  engine::Text* WarningPanelText = nullptr;
  engine::GameObject* pointer = nullptr;
  bool isTutorialOpen = false;

  void Awake() override;

  // The store key that marks the tutorial as shown, and the text it shows.
  virtual const char* tutorialShownKey() const = 0;
  virtual const char* tutorialTextKey() const = 0;
  // Runs the one-time tutorial of this button.
  void ShowTutorial();
  // The lesson is under way: waiting to show or showing its bubble.
  bool lessonOnScreen() const;

  // The pointer pulses on the button: scale 1.2 shrinking to 1 over 1.5 s,
  // repeating.
  void ShowClickWord();
  void CancelShowingPointer();
  // The bubble of a locked button: where the button unlocks ({0} city,
  // {1} section of UnlockIndex), shown 1.5 s; the button is disabled meanwhile.
  void ShowLockedMessage(const std::string& localizedKey);
  // Scales the bubble in with a text.
  void ShowBubble(const std::string& text);
  // Scales the bubble out and deactivates it.
  void HideBubble();
  // Whether ShowButton found the tutorial due (and marked it shown).
  bool TutorialDue(const char* shownKey);

  // Puts {0}, {1} in place.
  static std::string Format2(std::string format, const std::string& a0, const std::string& a1);

 protected:
  // The tutorial: wait 1 s, lock the screen (LockScreenForTutorial), show
  // the tutorial text and put the pointer on the button.
  engine::Routine ShowTutorialRoutine(std::string textKey);
  virtual void LockScreenForTutorial() = 0;
  // The tutorial starts (instead of the cost display) when it is due.
  void OnButtonShown() override;

 private:
  engine::CoroutineHandle lesson_;
};

}  // namespace wordplay
