#pragma once
// Advertising in the app: the ad policy's object (MyAdManager, with the ad
// accounts from the settings file and the music as what an ad mutes), the
// AdsController, the local ad network that stands in for both ad networks on
// the desktop with its card and banner on screen, and the ads' script
// commands and "ads" dump field.
#include "app/wiring/Wiring.h"

namespace app::wiring {

// Puts the local ad network behind both ad networks' interfaces, with the
// behaviour of the settings file's "adNetworks" (see
// src/platform/sdk/LocalAdNetwork.h). In a headless run (`window` false) no
// format fills unless the settings file or a script says so, so that scripts
// meet an ad only when they ask for one. It lives across scripted restarts.
void InstallAdNetworks(bool window);
void UninstallAdNetworks();

// Adds the ad policy's objects to the current scene and wires the local ad
// network's card and banner ("Canvas/LocalAds"). The ad system itself starts
// later, when the consent step allows it. False (with the wiring's error) on
// a missing object.
bool WireAds(SceneWiring& w);

// Script commands:
//   adnet NETWORK [FORMAT] KEY VALUE   how the local network behaves from now
//       on; NETWORK first, mediation or all; FORMAT banner, interstitial,
//       rewarded, appOpen or all; KEY and VALUE as in LocalAdNetwork::Set
//       ("adnet all rewarded fill true", "adnet first initSeconds 2",
//       "adnet mediation interstitial error No fill today")
//   adclose          the player closes the ad on screen (also before its
//                    close control shows); an error when none is up
//   adclick          the player clicks the ad on screen: the full-screen ad
//                    when one is up (only an app-open ad reports the click),
//                    else the banner; an error when neither is up
//   adreward         asks for a rewarded video; its answer is printed as
//                    "RewardedAdResult NAME" when it comes
//   adinterstitial   asks for an interstitial; "Interstitial true|false"
//   removeads        ads are removed, as by their purchase
//   playpass on|off  the play pass is active or not, as the purchase
//                    handling finds it (on: the banner goes)
//   set NAME VALUE   also takes the app-open ads' six tuning values:
//                    app_open_ads_enabled, app_open_ad_on_start_enabled,
//                    app_open_ad_on_resume_enabled,
//                    app_open_ad_on_resume_show_interval_in_seconds,
//                    app_open_ad_safe_exit_interval_in_seconds,
//                    app_open_ad_on_start_show_interval_in_hours
// Dump field "ads": start-up states, what each network holds and shows, the
// ad on screen, the banner on screen, IsWatchingAds, each answer given with
// its count, the loads asked of each network and format, and "card": what the
// full-screen card shows (null while it is not up: else its network, format
// and status labels and whether its close control is there).
void RegisterAdsAutomation();

}  // namespace app::wiring
