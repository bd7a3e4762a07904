#include "wordplay/WatchButtonController.h"

#include "economy/RemoteConfigController.h"

namespace wordplay {

float WatchButtonController::WatchDurationToAppear = 0;
bool WatchButtonController::showWathcButtonInGame = false;

void WatchButtonController::ResetTresholdValuesForWatchButtonForNewLevel() {
  WatchDurationToAppear = economy::RemoteConfigController::WatchButtonFirstWaitingTime;
}

void WatchButtonController::ResetTresholdValuesForWatchButton() {
  WatchDurationToAppear = economy::RemoteConfigController::WatchButtonWaitingTime;
}

}  // namespace wordplay
