#pragma once
// The section gift box on the level-finish panel. Not built yet: instead of
// the box, its opening and the coin flight, a plain collect button appears
// on the finish panel; collecting pays the single gift of
// level_finish_gift_coin coins and leads on to the next level, as the box
// will. The double offer with a rewarded video is not offered.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Text;
}

namespace screens {

class SectionGiftAnimator : public engine::Component {
 public:
  static SectionGiftAnimator* instance;

  // The collect button shown for the gift (its click goes through the level
  // screen's finish-panel back action) and its label.
  engine::GameObject* CollectButton = nullptr;
  engine::Text* CollectButtonText = nullptr;
  // The finish panel's section progress bar, hidden while the gift shows.
  engine::GameObject* FinishPuzzleSlider = nullptr;

  const char* TypeName() const override { return "SectionGiftAnimator"; }
  void Awake() override;
  void OnDestroy() override;

  engine::Routine AnimateBox();
  void OnClickCollectButton();
  void EnableButtons(bool enabled);
  engine::Routine AnimateCollectedCoins(int coinCount);

  int boxesOpened() const { return boxes_; }

 private:
  int boxes_ = 0;
  bool collecting_ = false;
};

}  // namespace screens
