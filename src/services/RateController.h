#pragma once
// The rating panel shown after certain levels: five stars, send, share, the
// support mail and the sister game's store page. A happy player (4 or 5
// stars, or none chosen) is sent to the store's in-app review, or to the
// store page when the review is not available. Once sent, it never opens
// again ("DontAskAgainRatePanel").
#include <array>
#include <string>

#include "flow/ScreenState.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/UI.h"

namespace services {

inline constexpr const char* kDontAskAgainRatePanelKey = "DontAskAgainRatePanel";

class RateController : public engine::Component {
 public:
  static RateController* instance;

  engine::GameObject* panel = nullptr;
  engine::GameObject* bg = nullptr;
  engine::Image* backdrop = nullptr;
  std::array<engine::Graphic*, 5> stars{};
  engine::Color greyStar{0.80f, 0.78f, 0.74f, 1};
  engine::Color yellowStar{1.0f, 0.78f, 0.18f, 1};
  // Says on screen that the share text is on the clipboard.
  engine::GameObject* shareToast = nullptr;

  int Rate = 0;
  bool IsReviewReadyToLunch = false;

  const char* TypeName() const override { return "RateController"; }
  void Awake() override;
  void OnDestroy() override;

  // The level finish's request (at the rate levels, unless sent before).
  static void OpenRatePanel();
  // Closes it and gives the screen in front back.
  static void CloseRatePanel();
  // Raised by every OpenRatePanel (the automation counts them).
  static engine::Event<>& OpenAsked();

  void Open();
  void Close();
  void ClickStarButton(int rate);
  void Send();
  void shareMessage();
  void GotoStoreForLevelButton();
  void SendMail();
  bool isOpen() const;

 private:
  void GoToStore();
  engine::Routine PrepareReviewObject();
  engine::Routine LaunchReview();
  bool closing_ = false;
};

// Puts the game's share text on the clipboard and says so on screen
// (`toast`, shown for two seconds); sends "ce_general_share_click".
void ShareGame(engine::GameObject* toast);

}  // namespace services
