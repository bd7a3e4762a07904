#pragma once
// Coins on offer: the in-game watch offer (its controller and the level
// screen's button with its ring), the section gift box's coin flight, the
// trusted time and the daily gift.
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Wires the watch offer's button ("Canvas/GameplayScreen/WatchButtonInGame")
// to the level screen and makes its controller. False (with the wiring's
// error) on a missing object.
bool WireGifts(SceneWiring& w);

// The time server of this run: the settings file's "trustedTimeUrl"; its
// default is "https://www.debian.org/" in the window (on a web page, the
// page's own server) and none headless, where
// the script gives the date (`trustedtime`), so that no run reaches outside.
void InstallTrustedTime(bool window);

// Script commands:
//   trustedtime 2026-12-23T10:00:00   the trusted date is that local time
//                                     (moving on with real time)
//   trustedtime fail                  the time server answers nothing usable
//   network online|offline            whether the device has a connection
// Dump fields "dailyGift" (the trusted date, the stored days, the gift's
// state) and "giftBox" (the section gift box's offer and payout), and
// "watchOffer": whether the offer is shown: whether the offer is shown, the countdown to the
// next one, the ring's fill, whether every condition but the countdown holds
// and the button's scale.
void RegisterGiftsAutomation();

}  // namespace app::wiring
