#pragma once
// The rating request. Not built yet: opening it is only logged and counted,
// so the level finish can ask for it at the rate levels; no panel shows and
// the screen in front stays as it is.
namespace services {

class RateController {
 public:
  static void OpenRatePanel();
  // Puts the screen that was in front before the panel back.
  static void CloseRatePanel();
  static int openRequests();
};

}  // namespace services
