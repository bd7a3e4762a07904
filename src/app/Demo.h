#pragma once
// The small scene the desktop front-end starts with until the game's own
// screens arrive: a title, a button that counts its clicks (the count is kept
// in the preference store, so it survives a restart), a button that opens a
// panel with the pop-up animation, and an area in which a drag draws a line.
#include <string>

#include "platform/engine/Input.h"
#include "platform/engine/Object.h"
#include "platform/engine/UI.h"

namespace app {

class DemoController : public engine::Component {
 public:
  static constexpr const char* kClicksKey = "demo.clicks";
  static constexpr float kPopupSeconds = 0.4f;

  // Wired by the composition root before Awake.
  engine::Text* clicksText = nullptr;
  engine::Button* countButton = nullptr;
  engine::Button* panelButton = nullptr;
  engine::Button* closeButton = nullptr;
  engine::GameObject* panel = nullptr;     // full-screen holder, hidden when closed
  engine::Image* backdrop = nullptr;       // dims the screen behind the panel
  engine::GameObject* panelWindow = nullptr;  // "BG": what scales in

  static DemoController* instance;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  const char* TypeName() const override { return "DemoController"; }

  int clicks() const { return clicks_; }
  bool panelOpen() const { return panelOpen_; }
  void OpenPanel();
  void ClosePanel();

 private:
  void ShowClicks();
  int clicks_ = 0;
  bool panelOpen_ = false;
};

// Draws a line that follows the finger while it is held down on this object.
class DragLine : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  engine::LineRenderer* line = nullptr;
  static constexpr std::size_t kMaxPoints = 512;

  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;
  void Update() override;
  const char* TypeName() const override { return "DragLine"; }
  bool tracking() const { return tracking_; }

 private:
  void Add(engine::Vec2 p);
  bool tracking_ = false;
};

}  // namespace app
