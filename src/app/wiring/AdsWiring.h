#pragma once
// Advertising in the app: the ad policy's object (MyAdManager, with the ad
// accounts from the settings file and the music as what an ad mutes), the
// AdsController, the local ad network that stands in for both ad networks on
// the desktop, and the ads' script commands and "ads" dump field.
namespace app::wiring {

// Adds the ad policy's objects to the current scene. The ad system itself
// starts later, when the consent step allows it.
void WireAds();
// Script commands `adnet`, `adclose`, `adclick`, `adreward`, `adinterstitial`
// and the dump field "ads".
void RegisterAdsAutomation();

}  // namespace app::wiring
