/*
 * Runs the demo scene: a saved click counter, a pop-up panel and a line drawn by dragging.
 * DemoController hooks its buttons up in Awake, and panelOpen_ decides whether an open or close
 * request does anything. DragLine starts a new line on pointer down and adds points from Update
 * until the pointer is released.
 */
#include "app/Demo.h"

#include "platform/engine/Prefs.h"
#include "platform/engine/Tween.h"

namespace app {

DemoController* DemoController::instance = nullptr;

void DemoController::Awake() {
  instance = this;
  clicks_ = engine::PlayerPrefs::GetInt(kClicksKey, 0);
  ShowClicks();
  countButton->onClick.AddListener([this] {
    ++clicks_;
    engine::PlayerPrefs::SetInt(kClicksKey, clicks_);
    ShowClicks();
  });
  panelButton->onClick.AddListener([this] { OpenPanel(); });
  closeButton->onClick.AddListener([this] { ClosePanel(); });
  panel->SetActive(false);
}

void DemoController::OnDestroy() {
  // A newer controller may have taken over instance in its Awake; destroying the older one must
  // not clear that.
  if (instance == this) instance = nullptr;
}

void DemoController::Update() {
  if (engine::Input::GetBackKeyDown() && panelOpen_) ClosePanel();
}

void DemoController::ShowClicks() { clicksText->text = "Clicks: <b>" + std::to_string(clicks_) + "</b>"; }

void DemoController::OpenPanel() {
  if (panelOpen_) return;
  panelOpen_ = true;
  panel->SetActive(true);
  // Stops a closing animation that may still be running, which would otherwise work against the
  // opening one on the same objects.
  engine::Tween::Cancel(*panelWindow);
  engine::Tween::Cancel(backdrop->gameObject());
  engine::Color c = backdrop->color;
  c.a = 0;
  backdrop->color = c;
  engine::Tween::Alpha(backdrop->gameObject(), 0.5f, kPopupSeconds);
  panelWindow->transform().localScale = engine::Vec3::Zero();
  engine::Tween::Scale(*panelWindow, engine::Vec3::One(), kPopupSeconds).SetEase(engine::Ease::OutBack);
}

void DemoController::ClosePanel() {
  if (!panelOpen_) return;
  // Cleared before the animation ends, so OpenPanel is accepted while the panel is still
  // shrinking.
  panelOpen_ = false;
  engine::Tween::Cancel(*panelWindow);
  engine::Tween::Cancel(backdrop->gameObject());
  engine::Tween::Alpha(backdrop->gameObject(), 0, kPopupSeconds);
  engine::Tween::Scale(*panelWindow, engine::Vec3::Zero(), kPopupSeconds)
      .SetEase(engine::Ease::InBack)
      .SetOnComplete([this] {
        // The panel stays active until the shrinking has been shown; the test keeps a panel that
        // was reopened meanwhile from being hidden.
        if (!panelOpen_) panel->SetActive(false);
      });
}

void DragLine::OnPointerDown(const engine::PointerEventData& e) {
  if (!line) return;
  line->points.clear();
  tracking_ = true;
  Add(e.position);
}

void DragLine::OnPointerUp(const engine::PointerEventData&) { tracking_ = false; }

void DragLine::Update() {
  if (!tracking_ || !line) return;
  // Ends the line even if no OnPointerUp reached this object.
  if (!engine::Input::pointerHeld()) {
    tracking_ = false;
    return;
  }
  Add(engine::Input::pointerPosition());
}

void DragLine::Add(engine::Vec2 p) {
  const engine::Vec3 point{p.x, p.y, 0};
  // Skip points too close to the last one; keep the line's length bounded.
  if (!line->points.empty() && (line->points.back().xy() - p).Length() < 3) return;
  // At 512 points the oldest one goes before the new one is added, so the line loses its tail and
  // never exceeds kMaxPoints.
  if (line->points.size() >= kMaxPoints) line->points.erase(line->points.begin());
  line->points.push_back(point);
}

}  // namespace app
