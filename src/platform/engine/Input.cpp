#include "platform/engine/Input.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/UI.h"

namespace engine {
namespace {

enum class EventKind : std::uint8_t { Down, Move, Up, Scroll, Back, PressObject, EnterObject, Release, Key };

// Which fields count depends on the kind: delta is for Scroll, target for PressObject and
// EnterObject, key for Key.
struct QueuedEvent {
  EventKind kind;
  int pointerId = 0;
  Vec2 position;
  Vec2 delta;
  Ref<GameObject> target;
  KeyPress key{};
};

struct Pointer {
  Vec2 position;
  bool held = false;
  // Kept apart from `pressed` because the click is decided from the original hit: a parent may
  // take the press while its child takes the click.
  Ref<GameObject> pressHit;    // raycast target where the press began
  Ref<GameObject> pressed;     // object that took the press
  Ref<GameObject> dragTarget;  // object that takes drags of this press
  Ref<GameObject> hovered;     // topmost target under the pointer now
};

struct InputState {
  std::vector<QueuedEvent> queue;
  std::map<int, Pointer> pointers;
  bool backDown = false;
  bool multiTouch = true;
  int nextKeyHandler = 0;
  std::vector<std::pair<int, Input::KeyHandler>> keyHandlers;  // in the order added
  int nextBackKeyTaker = 0;
  std::vector<std::pair<int, std::function<bool()>>> backKeyTakers;  // in the order added
  // Whether one of the takers keeps the back key (the newest asked first).
  bool BackKeyTaken() const {
    const auto takers = backKeyTakers;  // a taker may remove itself
    for (auto t = takers.rbegin(); t != takers.rend(); ++t) {
      if (t->second()) return true;
    }
    return false;
  }
};

InputState& TheInput() {
  static InputState* state = new InputState();
  return *state;
}

// A handler on an object that can take events: alive, enabled, awake.
template <class H>
std::vector<H*> HandlersOn(const GameObject& obj) {
  std::vector<H*> out;
  for (const auto& c : obj.components()) {
    if (c->destroyed() || !c->enabled()) continue;
    if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
  }
  return out;
}

// The first object from `start` up the parent chain that handles H.
template <class H>
GameObject* FindHandler(GameObject* start) {
  // The start object itself counts; a label without a handler passes the search on to the button
  // around it. A null start, from a miss, gives null.
  for (GameObject* o = start; o; o = o->parent()) {
    if (!HandlersOn<H>(*o).empty()) return o;
  }
  return nullptr;
}

// A null, destroyed or inactive object is skipped silently, so callers may pass lookup results
// unchecked. The handlers are gathered before the first call, so a component added by one of them
// does not disturb the loop. A std::exception from one handler is logged and the rest still run.
template <class H, class F>
void Send(GameObject* obj, F&& call) {
  if (!obj || obj->destroyed() || !obj->activeInHierarchy()) return;
  for (H* h : HandlersOn<H>(*obj)) {
    try {
      call(h);
    } catch (const std::exception& e) {
      Log::Error("Pointer event on '" + obj->Path() + "' failed: " + e.what());
    }
  }
}

bool IsRaycastTarget(const GameObject& obj, Vec2 p) {
  for (const auto& c : obj.components()) {
    if (c->destroyed() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get())) {
      if (g->raycastTarget && obj.rect().ContainsWorldPoint(p)) return true;
    }
  }
  return false;
}

bool HasMask(const GameObject& obj) {
  for (const auto& c : obj.components())
    if (!c->destroyed() && c->enabled() && dynamic_cast<RectMask*>(c.get())) return true;
  return false;
}

bool GroupBlocksNothing(const GameObject& obj) {
  for (const auto& c : obj.components())
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !c->destroyed() && !g->blocksRaycasts)
      return true;
  return false;
}

// Reverse draw order: later siblings and children are drawn over earlier
// ones, so they are asked first.
GameObject* HitIn(GameObject& obj, Vec2 p) {
  // activeSelf is enough, as the walk down from the roots has already passed every ancestor.
  if (!obj.activeSelf() || obj.destroyed()) return nullptr;
  if (GroupBlocksNothing(obj)) return nullptr;
  // A mask keeps its children from being hit outside its rectangle. Without one they are asked
  // even where they stick out of the parent.
  const bool clip = HasMask(obj) && !obj.rect().ContainsWorldPoint(p);
  if (!clip) {
    const auto& kids = obj.children();
    for (std::size_t i = kids.size(); i-- > 0;) {
      if (GameObject* hit = HitIn(*kids[i], p)) return hit;
    }
  }
  return IsRaycastTarget(obj, p) ? &obj : nullptr;
}

// Enter and exit along the parent chains, as the pointer moves from `from`
// onto `to`: objects that it leaves hear exit, objects it reaches hear enter.
void MoveHover(Pointer& ptr, GameObject* to, const PointerEventData& base) {
  GameObject* from = ptr.hovered.get();
  if (from == to) return;
  // The two chains show which ancestors are shared, and those hear nothing. Going from A/B/C to
  // A/D, C and then B hear exit, D hears enter, and A hears neither.
  std::vector<GameObject*> fromChain, toChain;
  for (GameObject* o = from; o; o = o->parent()) fromChain.push_back(o);
  for (GameObject* o = to; o; o = o->parent()) toChain.push_back(o);
  PointerEventData e = base;
  e.hovered = to;
  ptr.hovered = Ref<GameObject>(to);
  for (GameObject* o : fromChain) {
    if (std::find(toChain.begin(), toChain.end(), o) != toChain.end()) break;
    Send<IPointerExitHandler>(o, [&](IPointerExitHandler* h) { h->OnPointerExit(e); });
  }
  std::vector<GameObject*> entering;
  for (GameObject* o : toChain) {
    if (std::find(fromChain.begin(), fromChain.end(), o) != fromChain.end()) break;
    entering.push_back(o);
  }
  // Outermost first, as the pointer crosses into the parents before the child.
  for (auto it = entering.rbegin(); it != entering.rend(); ++it)
    Send<IPointerEnterHandler>(*it, [&](IPointerEnterHandler* h) { h->OnPointerEnter(e); });
}

PointerEventData MakeData(int id, const Pointer& p) {
  PointerEventData e;
  e.pointerId = id;
  e.position = p.position;
  e.pressed = p.pressed.get();
  e.hovered = p.hovered.get();
  return e;
}

// With multi-touch off only one pointer counts: the one held, or any pointer
// when none is held.
bool Counts(int pointerId) {
  InputState& s = TheInput();
  if (s.multiTouch) return true;
  for (const auto& [id, p] : s.pointers)
    if (p.held && id != pointerId) return false;
  return true;
}

void DoMove(int id, Vec2 pos, GameObject* target) {
  Pointer& p = TheInput().pointers[id];
  const Vec2 delta = pos - p.position;
  p.position = pos;
  MoveHover(p, target, MakeData(id, p));
  if (p.held && (delta.x != 0 || delta.y != 0)) {
    if (GameObject* d = p.dragTarget.get()) {
      const PointerEventData e = MakeData(id, p);
      Send<IDragHandler>(d, [&](IDragHandler* h) { h->OnDrag(e, delta); });
    }
  }
}

void DoDown(int id, Vec2 pos, GameObject* hit) {
  Pointer& p = TheInput().pointers[id];
  p.position = pos;
  MoveHover(p, hit, MakeData(id, p));
  GameObject* down = FindHandler<IPointerDownHandler>(hit);
  GameObject* click = FindHandler<IPointerClickHandler>(hit);
  p.held = true;
  p.pressHit = Ref<GameObject>(hit);
  p.pressed = Ref<GameObject>(down ? down : click);
  p.dragTarget = Ref<GameObject>(FindHandler<IDragHandler>(hit));
  const PointerEventData e = MakeData(id, p);
  Send<IPointerDownHandler>(down, [&](IPointerDownHandler* h) { h->OnPointerDown(e); });
}

void DoUp(int id, GameObject* over) {
  Pointer& p = TheInput().pointers[id];
  if (!p.held) return;
  p.held = false;
  GameObject* pressed = p.pressed.get();
  const PointerEventData e = MakeData(id, p);
  // The release goes to the object where the press began, wherever it is.
  if (pressed) Send<IPointerUpHandler>(FindHandler<IPointerUpHandler>(pressed), [&](IPointerUpHandler* h) {
      h->OnPointerUp(e);
    });
  // A click when the release happens over the object that took the press.
  GameObject* clickNow = FindHandler<IPointerClickHandler>(over);
  GameObject* clickPressed = FindHandler<IPointerClickHandler>(p.pressHit.get());
  if (clickNow && clickNow == clickPressed)
    Send<IPointerClickHandler>(clickNow, [&](IPointerClickHandler* h) { h->OnPointerClick(e); });
  p.pressed = nullptr;
  p.pressHit = nullptr;
  p.dragTarget = nullptr;
}

bool Usable(GameObject* obj, const char* what) {
  if (!obj) return false;
  if (obj->destroyed() || !obj->activeInHierarchy()) {
    Log::Warning(std::string(what) + " on '" + obj->Path() + "' ignored: the object is inactive");
    return false;
  }
  return true;
}

}  // namespace

void Input::PointerDown(Vec2 pos, int id) { TheInput().queue.push_back({EventKind::Down, id, pos, {}, {}}); }
void Input::PointerMove(Vec2 pos, int id) { TheInput().queue.push_back({EventKind::Move, id, pos, {}, {}}); }
void Input::PointerUp(Vec2 pos, int id) { TheInput().queue.push_back({EventKind::Up, id, pos, {}, {}}); }
void Input::Scroll(Vec2 pos, Vec2 delta) { TheInput().queue.push_back({EventKind::Scroll, 0, pos, delta, {}}); }
void Input::BackKey() { TheInput().queue.push_back({EventKind::Back, 0, {}, {}, {}}); }
void Input::TypeCharacter(char32_t character) {
  TheInput().queue.push_back({EventKind::Key, 0, {}, {}, {}, KeyPress{Key::Character, character}});
}
void Input::PressKey(Key key) { TheInput().queue.push_back({EventKind::Key, 0, {}, {}, {}, KeyPress{key, 0}}); }
int Input::AddKeyHandler(KeyHandler handler) {
  InputState& s = TheInput();
  s.keyHandlers.emplace_back(++s.nextKeyHandler, std::move(handler));
  return s.nextKeyHandler;
}
void Input::RemoveKeyHandler(int id) {
  auto& handlers = TheInput().keyHandlers;
  std::erase_if(handlers, [id](const auto& h) { return h.first == id; });
}
void Input::PressObject(GameObject& obj, int id) {
  TheInput().queue.push_back({EventKind::PressObject, id, {}, {}, Ref<GameObject>(&obj)});
}
void Input::EnterObject(GameObject& obj, int id) {
  TheInput().queue.push_back({EventKind::EnterObject, id, {}, {}, Ref<GameObject>(&obj)});
}
void Input::ReleasePointer(int id) { TheInput().queue.push_back({EventKind::Release, id, {}, {}, {}}); }
Vec2 Input::TouchPoint(const GameObject& obj) {
  return obj.rect().LocalToWorld().Apply(obj.rect().rect().Center());
}

bool Input::GetBackKeyDown() { return TheInput().backDown; }
int Input::AddBackKeyTaker(std::function<bool()> taker) {
  InputState& s = TheInput();
  s.backKeyTakers.emplace_back(++s.nextBackKeyTaker, std::move(taker));
  return s.nextBackKeyTaker;
}
void Input::RemoveBackKeyTaker(int id) {
  auto& takers = TheInput().backKeyTakers;
  std::erase_if(takers, [id](const auto& t) { return t.first == id; });
}
bool Input::multiTouchEnabled() { return TheInput().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { TheInput().multiTouch = enabled; }
Vec2 Input::pointerPosition() { return TheInput().pointers[0].position; }
bool Input::pointerHeld() { return TheInput().pointers[0].held; }

GameObject* Input::HitTest(Vec2 pos) {
  Scene& scene = Engine::Get().scene();
  const auto& roots = scene.roots();
  for (std::size_t i = roots.size(); i-- > 0;) {
    if (GameObject* hit = HitIn(*roots[i], pos)) return hit;
  }
  return nullptr;
}

void Input::Dispatch() {
  InputState& s = TheInput();
  // Handlers may queue more input; that waits for the next frame.
  std::vector<QueuedEvent> events = std::move(s.queue);
  s.queue.clear();
  for (auto& ev : events) {
    switch (ev.kind) {
      case EventKind::Back:
        if (!s.BackKeyTaken()) s.backDown = true;
        break;
      case EventKind::Key: {
        // The newest handler first; a copy, since a handler may remove itself.
        const auto handlers = s.keyHandlers;
        bool taken = false;
        for (auto h = handlers.rbegin(); h != handlers.rend() && !taken; ++h) taken = h->second(ev.key);
        // Escape and Backspace that nothing takes are the phone's back key.
        if (!taken && (ev.key.key == Key::Escape || ev.key.key == Key::Backspace) &&
            !s.BackKeyTaken()) {
          s.backDown = true;
        }
        break;
      }
      case EventKind::Down:
        if (Counts(ev.pointerId)) DoDown(ev.pointerId, ev.position, HitTest(ev.position));
        break;
      case EventKind::Move:
        if (Counts(ev.pointerId)) DoMove(ev.pointerId, ev.position, HitTest(ev.position));
        break;
      case EventKind::Up:
        if (Counts(ev.pointerId)) {
          GameObject* over = HitTest(ev.position);
          DoMove(ev.pointerId, ev.position, over);
          DoUp(ev.pointerId, over);
        }
        break;
      case EventKind::Scroll: {
        GameObject* target = FindHandler<IScrollHandler>(HitTest(ev.position));
        PointerEventData e;
        e.position = ev.position;
        e.hovered = target;
        Send<IScrollHandler>(target, [&](IScrollHandler* h) { h->OnScroll(e, ev.delta); });
        break;
      }
      // A scripted finger aims at the object's centre and hits whatever a
      // real finger there would hit.
      case EventKind::PressObject: {
        GameObject* obj = ev.target.get();
        if (!Usable(obj, "press") || !Counts(ev.pointerId)) break;
        const Vec2 at = TouchPoint(*obj);
        DoDown(ev.pointerId, at, HitTest(at));
        break;
      }
      case EventKind::EnterObject: {
        GameObject* obj = ev.target.get();
        if (!Usable(obj, "enter") || !Counts(ev.pointerId)) break;
        const Vec2 at = TouchPoint(*obj);
        DoMove(ev.pointerId, at, HitTest(at));
        break;
      }
      case EventKind::Release:
        if (Counts(ev.pointerId)) {
          // The finger lifts where it is; what lies there now decides the click.
          const Vec2 at = s.pointers[ev.pointerId].position;
          GameObject* over = HitTest(at);
          DoMove(ev.pointerId, at, over);
          DoUp(ev.pointerId, over);
        }
        break;
    }
  }
}

void Input::EndFrame() { TheInput().backDown = false; }

void Input::Reset() {
  InputState& s = TheInput();
  s.queue.clear();
  s.pointers.clear();
  s.backDown = false;
  s.multiTouch = true;
  s.keyHandlers.clear();
  s.backKeyTakers.clear();
}

}  // namespace engine
