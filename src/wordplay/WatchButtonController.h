#pragma once
// Decides when the in-game rewarded-video offer appears. For now only the
// reset the level screen makes when a board is set up; the countdown and the
// offer come with the watch-offer code.
namespace wordplay {

class WatchButtonController {
 public:
  static float WatchDurationToAppear;
  static bool showWathcButtonInGame;
  static void ResetTresholdValuesForWatchButtonForNewLevel();
  static void ResetTresholdValuesForWatchButton();
};

}  // namespace wordplay
