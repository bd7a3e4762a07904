#pragma once
// The random-letter booster: usable from the first level, paid with free uses
// first and coins after; a tap starts the level screen's random-letter hint.
#include "wordplay/HintButtonController.h"

namespace wordplay {

class RandomHintController : public HintButtonController {
 public:
  static RandomHintController* instance;

  const char* TypeName() const override { return "RandomHintController"; }
  const char* freeUseKey() const override { return "FreeRandomHintCount"; }
  int firstFreeUses() const override;
  void ReadTuning() override;
  void RefreshCostDisplay() override { SetRandomHintButtonCost(); }

  void Awake() override;
  void OnDestroy() override;

  int FreeRandomHintCount() const { return freeUses_; }
  int RandomHintCost() const { return cost; }

  void OnClickRandomHintButton();
  // Run by the hint after its reveal: a free use, else the price in coins.
  engine::Routine setCurrentCreditForRandomHint();
  void SetRandomHintButtonCost();
  void SetFreeRandomHintCount();
};

}  // namespace wordplay
