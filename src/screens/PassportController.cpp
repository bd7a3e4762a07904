#include "screens/PassportController.h"

#include "platform/engine/Log.h"
#include "screens/GameManager.h"

namespace screens {

namespace {
int gStamps = 0;
int gGameOver = 0;
std::string gLastCity;
}  // namespace

engine::Routine PassportController::AnimateFast(std::string city) {
  ++gStamps;
  gLastCity = city;
  engine::Log::Info("PassportController: city \"" + city + "\" finished (no passport to stamp yet)");
  co_await engine::WaitForSeconds(0.5f);
}

void PassportController::OpenGameOverPanel() {
  ++gGameOver;
  engine::Log::Info("PassportController: every level is finished (no end panel yet)");
}

void PassportController::ClosePassPortPanel() {
  auto* gm = GameManager::instance;
  if (gm && gm->ActiveScreen == GameManager::Screens::PassportPanel) gm->ActiveScreen = gm->PreScreen;
}

int PassportController::stampRequests() { return gStamps; }
int PassportController::gameOverRequests() { return gGameOver; }
const std::string& PassportController::lastStampedCity() { return gLastCity; }

}  // namespace screens
