#pragma once
// The passport. Not built yet: the stamping sequence of a finished city
// only logs the city and takes a moment, and the end-of-game panel is only
// logged and counted, so the level finish can run its city and game ends.
#include <string>

#include "platform/engine/Routine.h"

namespace screens {

class PassportController {
 public:
  static engine::Routine AnimateFast(std::string city);
  static void OpenGameOverPanel();
  static void ClosePassPortPanel();
  static int stampRequests();
  static int gameOverRequests();
  static const std::string& lastStampedCity();
};

}  // namespace screens
