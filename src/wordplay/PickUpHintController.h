#pragma once
// The pick-a-cell booster: opens a screen in which the hidden cells are
// highlighted and the player taps the one to reveal. Shown and unlocked from
// tuning values; introduces itself once, on the level where it unlocks, with a
// free use.
#include <vector>

#include "wordplay/HintButtonController.h"

namespace wordplay {

class PickUpHintController : public TutorialHintButtonController {
 public:
  static PickUpHintController* instance;
  static constexpr const char* kTutorialShownKey = "ShowPickUpHint";

  engine::GameObject* PickUpBoosterpanel = nullptr;      // the screen's overlay
  engine::GameObject* ClosePickUpHintButton = nullptr;   // its close button
  std::vector<engine::Ref<engine::GameObject>> availableCells;
  engine::Ref<engine::GameObject> selectedCellforPickUp;

  const char* TypeName() const override { return "PickUpHintController"; }
  const char* freeUseKey() const override { return "FreePickUpHintCount"; }
  int firstFreeUses() const override;
  void ReadTuning() override;
  void RefreshCostDisplay() override { SetPickUpHintButtonCost(); }

  void Awake() override;
  void OnDestroy() override;

  int FreePickUpHintCount() const { return freeUses_; }
  int PickUpHintCost() const { return cost; }

  void OnClickPickUpHintButton();
  engine::Routine setCurrentCreditForPickUpHint();
  void SetPickUpHintButtonCost();
  void SetFreePickUpHintCount();
  const char* tutorialShownKey() const override { return kTutorialShownKey; }
  const char* tutorialTextKey() const override { return "pickuphint_tuto"; }

  // ---- the pick-a-cell screen ----
  void OpenPickUpBooster();
  void HighlightAvailableCellForPickUpBooster();
  void UnHighlightAvailableCellForPickUpBooster();
  // A hidden cell was tapped (selectedCellforPickUp is set): reveal it and
  // close the screen.
  void SelectPickedUpBoosterCell();
  // The close button: back to the level screen; without a tap nothing is
  // revealed or charged.
  void ClosePickUpBooster();
  // The tutorial's pointer on one of the offered cells.
  void ShowClickAvailableCell();
  bool isScreenOpen() const;

 protected:
  void LockScreenForTutorial() override;
};

}  // namespace wordplay
