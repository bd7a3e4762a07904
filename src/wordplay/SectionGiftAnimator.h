#pragma once
// The section gift box: when a section's progress bar is full, a gift box
// flies onto the level-finish panel, opens, and offers the section gift
// (level_finish_gift_coin coins), or twice that for watching a rewarded
// video. The coins then fly one by one to the coin counter and the game moves
// on to the next level.
//
// The gift is owed from the moment the section's last level is recorded
// (the progress store keeps it); a box pays it once, whichever of its
// buttons is pressed and whatever answer comes late.
#include <memory>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TweenSequence.h"

namespace engine {
class Text;
}

namespace screens {

class SectionGiftAnimator : public engine::Component {
 public:
  static SectionGiftAnimator* instance;

  // The box template of the scene (children "PS", "Image", "GiftBoxCover"
  // and "Coin" with its label "Text", its rays "Isik" and the buttons
  // "Collect", "DoubleCollect" and "CollectPlain").
  engine::GameObject* SectionGiftBox = nullptr;
  // The finish panel's section progress bar, hidden while the gift shows.
  engine::GameObject* FinishPuzzleSlider = nullptr;
  // Where the coins land (the level screen's shop button coin) and the
  // counter that counts them in; the coin token template.
  engine::GameObject* CoinTarget = nullptr;
  engine::Text* CoinCounter = nullptr;
  engine::GameObject* CoinTemplate = nullptr;
  // The level screen's canvas, where the coins fly.
  engine::GameObject* FlightCanvas = nullptr;

  // The copy made for the current gift and its parts (empty once the copy
  // is gone).
  engine::Ref<engine::GameObject> box, PS, CoinImagBig, CollectButton, CollectDouble, CollectPlain;

  const char* TypeName() const override { return "SectionGiftAnimator"; }
  void Awake() override;
  void OnDestroy() override;

  engine::Routine AnimateBox();
  // The single gift (through the level screen's back action).
  void OnClickCollectButton();
  void EnableButtons(bool enabled);
  // Pays `coinCount` (once per box) and flies ten coins to the counter, then
  // the level screen goes on to the next level.
  engine::Routine AnimateCollectedCoins(int coinCount);
  // The doubled gift's video ended without its reward: the box offers its
  // buttons again.
  void DoubleNotRewarded();

  int boxesOpened() const { return boxes_; }
  bool offering() const { return box.get() != nullptr && !paid_; }
  bool paid() const { return paid_; }
  int coinsLanded() const { return landed_; }

 private:
  void FindParts();
  void RemoveBoxLater();
  engine::Sequence FlyCoin(int coinCount, int before, std::shared_ptr<int> arrived);
  int boxes_ = 0;
  bool paid_ = false;
  bool removalScheduled_ = false;
  int landed_ = 0;
};

}  // namespace screens
