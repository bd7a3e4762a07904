/*
 * Holds one process-wide pointer to the notification service, not owned here and null until one is
 * installed.
 */
#include "platform/sdk/LocalNotifications.h"

namespace sdk {
namespace {

LocalNotificationService*& Slot() {
  static LocalNotificationService* service = nullptr;
  return service;
}

}  // namespace

LocalNotificationService* InstalledNotifications() { return Slot(); }
void InstallNotifications(LocalNotificationService* service) { Slot() = service; }

}  // namespace sdk
