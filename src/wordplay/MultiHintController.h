#pragma once
// The multi-letter booster: shows up to OpenCellCount hidden letters at once.
// Shown and unlocked from tuning values; introduces itself once, on the level
// where it unlocks, with a free use.
#include "wordplay/HintButtonController.h"

namespace wordplay {

class MultiHintController : public TutorialHintButtonController {
 public:
  static MultiHintController* instance;
  static constexpr const char* kTutorialShownKey = "ShowMultiHint";

  int OpenCellCount = 7;

  const char* TypeName() const override { return "MultiHintController"; }
  const char* freeUseKey() const override { return "FreeMultiHintCount"; }
  int firstFreeUses() const override;
  void ReadTuning() override;
  void RefreshCostDisplay() override { SetMultiHintButtonCost(); }

  void Awake() override;
  void OnDestroy() override;

  int FreeMultiHintCount() const { return freeUses_; }
  int MultiHintCost() const { return cost; }

  void OnClickMultiHintButton();
  // Run by the hint after its reveals; also lifts the screen lock.
  engine::Routine setCurrentCreditForMultiHint();
  void SetMultiHintButtonCost();
  void SetFreeMultiHintCount();
  const char* tutorialShownKey() const override { return kTutorialShownKey; }
  const char* tutorialTextKey() const override { return "multihint_tuto"; }

 protected:
  void LockScreenForTutorial() override;
};

}  // namespace wordplay
