#include "services/RateController.h"

#include "platform/engine/Log.h"
#include "screens/GameManager.h"

namespace services {

namespace {
int gOpenRequests = 0;
}

void RateController::OpenRatePanel() {
  ++gOpenRequests;
  engine::Log::Info("RateController: rating request (no panel yet)");
}

void RateController::CloseRatePanel() {
  auto* gm = screens::GameManager::instance;
  if (gm && gm->ActiveScreen == screens::GameManager::Screens::RatePanel) gm->ActiveScreen = gm->PreScreen;
}

int RateController::openRequests() { return gOpenRequests; }

}  // namespace services
