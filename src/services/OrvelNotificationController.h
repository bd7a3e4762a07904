#pragma once
// The notification library's scene component. For now only the permission
// request the level screen makes once per installation; it is counted and
// logged until local notifications exist.
namespace services {

class OrvelNotificationController {
 public:
  static void RequestNotificationPermission();
  static int permissionRequests();
};

}  // namespace services
