#pragma once
// Decides when the in-game rewarded-video offer appears: a player short of
// coins who has played a while on the level screen is offered a video for
// coins. The countdown runs only while the level screen is in front; when
// it has run out the offer is made as soon as every condition holds (far
// enough in the game, coins below the threshold, a video ready, no play
// pass). The level screen shows the button and handles its press.
//
// One live instance (static `instance`) that survives scene changes. The
// countdown and the shown flag are class-wide, so that the level screen can
// reset them before the component exists.
#include "platform/engine/Object.h"

namespace wordplay {

class WatchButtonController : public engine::Component {
 public:
  static WatchButtonController* instance;

  // Copied from the tuning values of the same names when the component
  // starts.
  static float WatchButtonFirstWaitingTime;
  static float WatchButtonWaitingTime;
  static int ThresholdCreditOfWatchButtonToAppear;
  static float WatchDurationToDisappear;
  // The running countdown to the next offer.
  static float WatchDurationToAppear;
  static bool showWathcButtonInGame;
  static bool isready;

  const char* TypeName() const override { return "WatchButtonController"; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // A new level's board: the countdown starts again with the first wait.
  static void ResetTresholdValuesForWatchButtonForNewLevel();
  // A shown button went away: the countdown starts again with the later wait.
  static void ResetTresholdValuesForWatchButton();
  // Whether an offer may be made now (every condition but the countdown).
  static bool OfferConditionsHold();
};

}  // namespace wordplay
