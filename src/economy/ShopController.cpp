#include "economy/ShopController.h"

#include "platform/engine/Log.h"

namespace economy {

ShopController* ShopController::instance = nullptr;

void ShopController::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void ShopController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ShopController::OpenShopPanel() {
  ++openShopRequests;
  engine::Log::Info("ShopController: shop panel asked for");
}

void ShopController::OpenDontLikeAdsPanel() { engine::Log::Info("ShopController: remove-ads offer asked for"); }

}  // namespace economy
