#pragma once
// What the player sees of the local ad network: the full-screen ad card over
// everything (network, format, a countdown, the close control once the ad
// may be closed, the point where a rewarded video's reward is earned) and the
// banner strip at the bottom. Both show a house advertisement of the game,
// drawn with the game's own art.
//
// The component also runs the network: each frame it lets the network
// deliver its due reports, then draws what is on screen. While the card is up
// it takes every touch (its picture is a raycast target over the whole
// screen) and the back key, which closes the ad only once the close control
// is shown.
#include "platform/engine/Object.h"
#include "platform/engine/UI.h"
#include "platform/sdk/LocalAdNetwork.h"

namespace app::wiring {

class LocalAdScreen : public engine::Component {
 public:
  sdk::localads::LocalAdNetwork* network = nullptr;

  engine::GameObject* card = nullptr;
  engine::Image* cardPicture = nullptr;
  engine::Text* networkName = nullptr;
  engine::Text* formatName = nullptr;
  engine::GameObject* timer = nullptr;
  engine::Text* seconds = nullptr;
  engine::GameObject* closeButton = nullptr;
  engine::Text* status = nullptr;
  engine::GameObject* progress = nullptr;
  engine::Image* progressFill = nullptr;
  engine::GameObject* rewardMark = nullptr;

  engine::GameObject* banner = nullptr;
  engine::Text* bannerNetwork = nullptr;
  // The house advertisement's title on the card and the banner: the game's
  // name in the player's language.
  engine::Text* cardTitle = nullptr;
  engine::Text* bannerTitle = nullptr;

  const char* TypeName() const override { return "LocalAdScreen"; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Draws the network's state now (Update does it every frame).
  void Refresh();

 private:
  bool TakeBackKey();
  int shownCount_ = -1;
  int backKeyTaker_ = 0;
};

}  // namespace app::wiring
