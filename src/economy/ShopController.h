#pragma once
// The shop. For now only what the level screen reaches: the coin icon that
// flying coins aim at, and the operations whose panels come with the shop
// code (they only log until then).
#include "platform/engine/Object.h"

namespace economy {

enum class RewardedVideoSource { DailyGift2X = 0, FinishPuzzle2X = 1, AfterShopPanelClosed = 2, InGame = 3, Wheel = 4, None = 5 };

class ShopController : public engine::Component {
 public:
  static ShopController* instance;

  // Where coins flown to the shop end: the coin icon of the shop button.
  engine::GameObject* coinposofshop = nullptr;
  RewardedVideoSource rewardedVideoSource = RewardedVideoSource::None;
  int openShopRequests = 0;

  const char* TypeName() const override { return "ShopController"; }
  void Awake() override;
  void OnDestroy() override;

  void OpenShopPanel();
  void OpenDontLikeAdsPanel();
};

}  // namespace economy
