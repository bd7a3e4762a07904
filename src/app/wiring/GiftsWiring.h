#pragma once
// Coins on offer during play: the in-game watch offer (its controller and
// the level screen's button with its ring).
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Wires the watch offer's button ("Canvas/GameplayScreen/WatchButtonInGame")
// to the level screen and makes its controller. False (with the wiring's
// error) on a missing object.
bool WireGifts(SceneWiring& w);

// Dump field "watchOffer": whether the offer is shown, the countdown to the
// next one, the ring's fill, whether every condition but the countdown holds
// and the button's scale.
void RegisterGiftsAutomation();

}  // namespace app::wiring
