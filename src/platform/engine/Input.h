#pragma once
#include <functional>
// Pointer input with hit testing, and the device back key.
//
// A pointer position is in canvas space (logical pixels, y up). Hit testing
// walks the tree in reverse draw order (last drawn first) and takes the first
// active raycast target whose rect holds the point, skipping objects under a
// CanvasGroup that blocks no raycasts. The event goes to the first object up
// the parent chain that has a component with the matching handler.
// - press: to the object under the pointer;
// - enter / exit: as the pointer moves onto and off objects, also while a
//   press is held (tracing across the letter wheel relies on this);
// - release: to the object where the press began, wherever the pointer is;
// - click: to that object too, when the release happens over it.
// Buttons that are not interactable, or under a non-interactable CanvasGroup,
// get no click. With multi-touch off only the first pointer counts.
#include <cstdint>
#include <functional>

#include "platform/engine/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
  int pointerId = 0;
  Vec2 position;               // canvas space
  GameObject* pressed = nullptr;  // object that took the press (may be nullptr)
  GameObject* hovered = nullptr;  // topmost raycast target under the pointer
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e, Vec2 delta) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& e, Vec2 delta) = 0;
};

// A key of the desktop's keyboard: a typed character (as the keyboard's
// layout makes it, so Ñ and Ç arrive as themselves) or a named key.
enum class Key : std::uint8_t { Character, Backspace, Enter, Escape, Space };
struct KeyPress {
  Key key = Key::Character;
  char32_t character = 0;  // for Key::Character
};

class Input {
 public:
  // Queue pointer events; they are dispatched in the input phase of the next
  // frame, in the order queued.
  static void PointerDown(Vec2 canvasPos, int pointerId = 0);
  static void PointerMove(Vec2 canvasPos, int pointerId = 0);
  static void PointerUp(Vec2 canvasPos, int pointerId = 0);
  // The wheel turned by `delta` notches (x right, y up; a smooth wheel or a
  // touchpad gives fractions) with the pointer at `canvasPos`; the scroll
  // handler under it turns notches into distance.
  static void Scroll(Vec2 canvasPos, Vec2 delta);
  static void BackKey();
  // Keyboard keys, queued like the pointer events. In the input phase each
  // goes to the key handlers, newest first, until one takes it; Escape and
  // Backspace that none takes count as the back key, other keys are dropped.
  static void TypeCharacter(char32_t character);
  static void PressKey(Key key);
  using KeyHandler = std::function<bool(const KeyPress&)>;
  static int AddKeyHandler(KeyHandler handler);
  static void RemoveKeyHandler(int id);

  // Scripted play ("press NAME" etc.) as a real finger: queued like the
  // others, and in the input phase the pointer goes to the object's centre
  // (TouchPoint, taken then) and is hit tested there, so a pop-up, a dimming
  // panel or a group that lets touches through decides what is pressed or
  // entered exactly as it would for a player; the object itself is only
  // where the finger aims. Then the normal rules apply:
  // - PressObject: a pointer down at the centre;
  // - EnterObject: the pointer moves to the centre (enter / exit, drag);
  // - ReleasePointer: the pointer lifts where it is now; the release goes to
  //   the pressed object, the click only when it lifts over that object.
  // An inactive object is ignored with a warning. Whether the finger reaches
  // the object at all is the script runner's check (HitTest at TouchPoint).
  static void PressObject(GameObject& obj, int pointerId = 0);
  static void EnterObject(GameObject& obj, int pointerId = 0);
  static void ReleasePointer(int pointerId = 0);
  // Where a scripted finger touches an object: its rect's centre in canvas
  // space.
  static Vec2 TouchPoint(const GameObject& obj);

  // True during the frame in which the back key was pressed.
  static bool GetBackKeyDown();
  // Something shown on top of the whole game (a full-screen advertisement,
  // the consent form) may take the back key for itself: when a taker
  // returns true the key is its own and GetBackKeyDown stays false this
  // frame. The newest taker is asked first; the id removes it again.
  static int AddBackKeyTaker(std::function<bool()> taker);
  static void RemoveBackKeyTaker(int id);
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);
  // Where pointer 0 is now and whether it is held.
  static Vec2 pointerPosition();
  static bool pointerHeld();

  // Topmost raycast target at a canvas point (nullptr when none).
  static GameObject* HitTest(Vec2 canvasPos);

  // Engine use.
  static void Dispatch();
  static void EndFrame();
  static void Reset();
};

}  // namespace engine
