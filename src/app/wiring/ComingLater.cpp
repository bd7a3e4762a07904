// A button that does nothing when tapped makes the game look broken, so the
// buttons of features that are not wired yet stay hidden.
//
// Wiring one of these features? Set its switch below to false: its buttons
// then show as the scene has them. Nothing else needs to change.
#include "app/wiring/ComingLater.h"

#include <vector>

#include "platform/engine/Log.h"

namespace app::wiring {

namespace {

constexpr bool kHideSettings = false;       // the settings screen (gear buttons)
constexpr bool kHideDailyGift = false;      // the daily gift
constexpr bool kHideShare = false;          // sharing with friends
constexpr bool kHideLeaderboard = false;    // the games-services leaderboard
constexpr bool kHideCrossPromotion = false; // the sister games' tile

struct Feature {
  const char* name;
  bool hidden;
  std::vector<const char*> buttons;
};

std::vector<Feature> Features() {
  return {
      {"settings", kHideSettings, {"Canvas/Panels/WellcomeScreenUI/SettingsButtonInMainScreen",
                                   "Canvas/GameplayScreen/TopBar/SettingsButton"}},
      {"daily gift", kHideDailyGift, {"Canvas/Panels/WellcomeScreenUI/DailyPuzzleButtonInMainScreen"}},
      {"share", kHideShare, {"Canvas/Panels/WellcomeScreenUI/FaceBookInviteButtonInWelcomeScreen"}},
      {"leaderboard", kHideLeaderboard, {"Canvas/Panels/WellcomeScreenUI/LeaderboardButtonInMainScreen"}},
      {"cross promotion", kHideCrossPromotion, {"Canvas/Panels/WellcomeScreenUI/crossPromoOnMainScreen",
                                                "Canvas/Panels/FinishLevelPanel/crossPromoOnFinishScreen"}},
  };
}

}  // namespace

bool HideButtonsOfMissingFeatures(SceneWiring& w) {
  for (const Feature& feature : Features()) {
    for (const char* path : feature.buttons) {
      engine::GameObject* button = w.Object(path);
      if (button && feature.hidden) button->SetActive(false);
    }
    if (feature.hidden) engine::Log::Info(std::string("Not in this build yet, its buttons hidden: ") + feature.name);
  }
  // The daily gift and share buttons share a row: one alone stands in the
  // middle of it.
  engine::GameObject* gift = w.Object(kWelcome + "DailyPuzzleButtonInMainScreen");
  engine::GameObject* share = w.Object(kWelcome + "FaceBookInviteButtonInWelcomeScreen");
  if (gift && share && gift->activeSelf() != share->activeSelf()) {
    (gift->activeSelf() ? gift : share)->rect().anchoredPosition.x = 0;
  }
  return w.ok();
}

}  // namespace app::wiring
