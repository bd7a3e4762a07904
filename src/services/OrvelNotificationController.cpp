#include "services/OrvelNotificationController.h"

#include "platform/engine/Log.h"

namespace services {

namespace {
int gRequests = 0;
}

void OrvelNotificationController::RequestNotificationPermission() {
  ++gRequests;
  engine::Log::Info("OrvelNotificationController: notification permission asked for");
}
int OrvelNotificationController::permissionRequests() { return gRequests; }

}  // namespace services
