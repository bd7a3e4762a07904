/*
 * Implements the tree of game objects: affine layout, component life cycle, and moving, searching,
 * copying and tearing down subtrees. RectTransform stores only relative values and works out sizes
 * and matrices by recursing through the parents at each query, so there is no cache to invalidate.
 * Awake and OnEnable come from ActivateTree or AttachComponent, OnDisable from DeactivateTree or
 * TeardownTree, and SetEnabled sends OnEnable or OnDisable; the awoken_ and enabledCalled_ flags
 * keep these calls paired whichever path is taken. Since a callback may change the tree, the walks
 * work on snapshots and test the life flag again.
 */
#include "platform/engine/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/engine/GuardedCall.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"

namespace engine {
namespace {

// A counter, not a flag, so that nested DeferAwake scopes keep activation held back until the
// outermost one ends.
int g_deferAwake = 0;

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// Snapshot of an object's components: callbacks may add or remove some.
std::vector<Component*> ComponentsOf(const GameObject& obj) {
  std::vector<Component*> out;
  out.reserve(obj.components().size());
  for (const auto& c : obj.components()) out.push_back(c.get());
  return out;
}

std::vector<GameObject*> ChildrenOf(const GameObject& obj) {
  std::vector<GameObject*> out;
  out.reserve(obj.childCount());
  for (const auto& c : obj.children()) out.push_back(c.get());
  return out;
}

// Components awake on objects active in the hierarchy whose tree is in the
// active scene (or in no scene at all); a scene that is built but not yet
// set wakes when it becomes the active one.
bool InLiveTree(const GameObject& obj) {
  const Scene* s = obj.scene();
  return !s || s == Engine::Get().activeScene();
}

}  // namespace

// ---- Affine -----------------------------------------------------------------

Affine Affine::operator*(const Affine& o) const {
  // Composes so that o is applied first and this second: Translate({10, 0}) * Scale({2, 2}) takes
  // the point (3, 0) to (6, 0) and then to (16, 0).
  Affine r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.e = a * o.e + c * o.f + e;
  r.f = b * o.e + d * o.f + f;
  return r;
}

Affine Affine::Inverse() const {
  const float det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return Affine{0, 0, 0, 0, 0, 0};  // squashed flat: no inverse
  Affine r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // The translation is undone after the linear part: scale 2 with offset 10 inverts to scale 0.5
  // with offset -5, so 14 goes back to 2.
  r.e = -(r.a * e + r.c * f);
  r.f = -(r.b * e + r.d * f);
  return r;
}

Affine Affine::Translate(Vec2 t) { return Affine{1, 0, 0, 1, t.x, t.y}; }
Affine Affine::Scale(Vec2 s) { return Affine{s.x, 0, 0, s.y, 0, 0}; }
Affine Affine::RotateDegrees(float degrees) {
  const float r = degrees * kDegToRad;
  const float cs = std::cos(r), sn = std::sin(r);
  return Affine{cs, sn, -sn, cs, 0, 0};
}

// ---- RectTransform ------------------------------------------------------------

namespace {

// Size and bottom-left corner (relative to its pivot) of the space a rect
// transform is laid out in: the parent's rect, or the canvas for a root.
void ParentSpace(const GameObject& owner, Vec2& min, Vec2& size) {
  if (const GameObject* p = owner.parent()) {
    const Rect r = p->rect().rect();
    min = {r.x, r.y};
    size = {r.width, r.height};
  } else {
    min = {0, 0};
    size = Engine::Get().canvasSize();
  }
}

// The anchor point is picked between the two anchors by the pivot, then shifted by
// anchoredPosition. With anchors 0 and 1, pivot 0.5 and a parent from -100 to 100, the pivot lands
// at -100 + 0.5 * 200 = 0 before the shift.
Vec2 LocalPivotPosition(const RectTransform& rt, Vec2 parentMin, Vec2 parentSize) {
  const float ax = Lerp(rt.anchorMin.x, rt.anchorMax.x, rt.pivot.x);
  const float ay = Lerp(rt.anchorMin.y, rt.anchorMax.y, rt.pivot.y);
  return {parentMin.x + ax * parentSize.x + rt.anchoredPosition.x,
          parentMin.y + ay * parentSize.y + rt.anchoredPosition.y};
}

Affine LocalMatrix(const RectTransform& rt, Vec2 pivotPos) {
  // x and y rotations are seen from the front: they squash the other axis.
  const float sx = rt.localScale.x * std::cos(rt.localEulerAngles.y * kDegToRad);
  // A turn of 60 degrees halves the axis and one of 180 degrees mirrors it, as the cosine is then
  // -1.
  const float sy = rt.localScale.y * std::cos(rt.localEulerAngles.x * kDegToRad);
  // Read from the right: scale, then rotate about the pivot, then move the pivot into the parent's
  // space.
  return Affine::Translate(pivotPos) * Affine::RotateDegrees(rt.localEulerAngles.z) *
         Affine::Scale({sx, sy});
}

}  // namespace

// sizeDelta is added to the span between the anchors: stretched over a parent of width 200 with a
// sizeDelta.x of -20, the width is 180. With equal anchors the span is 0 and sizeDelta is the size
// itself.
Vec2 RectTransform::size() const {
  Vec2 pmin, psize;
  ParentSpace(*owner_, pmin, psize);
  return {(anchorMax.x - anchorMin.x) * psize.x + sizeDelta.x,
          (anchorMax.y - anchorMin.y) * psize.y + sizeDelta.y};
}

// Solves size() for sizeDelta and keeps the anchors, so the result holds only for the parent's
// present size; a stretched rect changes again when the parent does.
void RectTransform::SetSize(Vec2 s) {
  Vec2 pmin, psize;
  ParentSpace(*owner_, pmin, psize);
  sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * psize.x, s.y - (anchorMax.y - anchorMin.y) * psize.y};
}

// The pivot is the origin, so a size of 100 by 40 with a pivot of 0.5 gives a corner at (-50,
// -20).
Rect RectTransform::rect() const {
  const Vec2 s = size();
  return Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Affine RectTransform::LocalToWorld() const {
  Vec2 pmin, psize;
  ParentSpace(*owner_, pmin, psize);
  const Affine local = LocalMatrix(*this, LocalPivotPosition(*this, pmin, psize));
  if (const GameObject* p = owner_->parent()) return p->rect().LocalToWorld() * local;
  return local;
}

Vec3 RectTransform::position() const {
  const Vec2 p = LocalToWorld().Apply({0, 0});
  return {p.x, p.y, 0};
}

void RectTransform::SetPosition(Vec3 world) {
  Vec2 pmin, psize;
  ParentSpace(*owner_, pmin, psize);
  Vec2 wanted = world.xy();
  // The target is brought into the parent's space, where anchoredPosition is measured; below a
  // parent scaled to zero the inverse is all zeros and the target becomes (0, 0).
  if (const GameObject* p = owner_->parent()) wanted = p->rect().LocalToWorld().Inverse().Apply(wanted);
  const Vec2 now = LocalPivotPosition(*this, pmin, psize);
  anchoredPosition = anchoredPosition + (wanted - now);
}

// Corners go bottom-left, top-left, top-right, bottom-right, as seen before rotation or mirroring.
void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  const Affine m = LocalToWorld();
  const Rect r = rect();
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.height});
  out[2] = m.Apply({r.x + r.width, r.y + r.height});
  out[3] = m.Apply({r.x + r.width, r.y});
}

// Multiplies the scales up to the root and leaves rotation out, so it matches the matrix only for
// an unrotated chain.
Vec2 RectTransform::lossyScale() const {
  Vec2 s{1, 1};
  for (const GameObject* o = owner_; o; o = o->parent()) {
    s.x *= o->rect().localScale.x;
    s.y *= o->rect().localScale.y;
  }
  return s;
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
  const Affine m = LocalToWorld();
  if (m.a * m.d - m.b * m.c == 0) return false;  // scaled to nothing: no area to hit
  return rect().Contains(m.Inverse().Apply(world));
}

// ---- Component ----------------------------------------------------------------

Component::~Component() {
  life_->alive = false;
  RoutineRunner::StopAllOn(this);
}

// Copies the enabled flag and nothing else: a clone takes over neither the owner nor the awake
// state of the original.
Component::Component(const Component& other) : enabled_(other.enabled_) {}

RectTransform& Component::transform() const { return owner_->rect(); }

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Before Awake, or while the object is inactive, only the flag is stored; ActivateTree reads it
  // when the object comes alive.
  if (!owner_ || !awoken_ || destroyed() || !owner_->activeInHierarchy()) return;
  if (enabled && !enabledCalled_) {
    enabledCalled_ = true;
    GuardedCall(this, "OnEnable", [&] { OnEnable(); });
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    GuardedCall(this, "OnDisable", [&] { OnDisable(); });
  }
}

bool Component::isActiveAndEnabled() const {
  return owner_ && enabled_ && !destroyed() && owner_->activeInHierarchy();
}

CoroutineHandle Component::StartCoroutine(Routine routine) {
  if (!owner_ || destroyed() || owner_->destroyed() || !owner_->activeInHierarchy()) {
    Log::Warning(std::string("Coroutine couldn't be started because the game object '") +
                 (owner_ ? owner_->Path() : std::string("(none)")) + "' of " + TypeName() +
                 " is inactive or destroyed");
    return {};
  }
  return RoutineRunner::Start(this, std::move(routine));
}

void Component::StopCoroutine(const CoroutineHandle& handle) {
  if (handle && RoutineRunner::OwnerOf(handle) == this) RoutineRunner::Stop(handle);
}

void Component::StopAllCoroutines() { RoutineRunner::StopAllOn(this); }

// ---- DeferAwake ---------------------------------------------------------------

DeferAwake::DeferAwake() { ++g_deferAwake; }
DeferAwake::~DeferAwake() { --g_deferAwake; }
bool DeferAwake::active() { return g_deferAwake > 0; }

// ---- GameObject ----------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
  life_->alive = false;
  // Children and components go first, while this object still exists for
  // anything their destructors look at.
  children_.clear();
  components_.clear();
}

GameObject* GameObject::GetChild(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject& GameObject::CreateChild(std::string name) {
  auto child = std::make_unique<GameObject>(std::move(name));
  child->parent_ = this;
  GameObject& ref = *child;
  children_.push_back(std::move(child));
  return ref;
}

// Takes the object out of its parent's list, or out of the scene's roots, and hands its ownership
// to the caller. Without either owner there is nothing to hand over and the result is nullptr.
std::unique_ptr<GameObject> GameObject::Detach() {
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    if (it == siblings.end()) return nullptr;
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
  }
  if (scene_) return scene_->ReleaseRoot(this);
  return nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition, int index) {
  // IsChildOf also counts the object itself, so this refuses moving an object under itself as
  // well; either would cut the branch off in a cycle.
  if (newParent && newParent->IsChildOf(*this)) {
    Log::Error("Cannot move '" + Path() + "' under '" + newParent->Path() + "', which lies inside it");
    return;
  }
  // Taken before Detach, which cuts the link to the scene that a move to the root level returns
  // to.
  Scene* home = scene();
  if (!parent_ && !scene_) {
    Log::Error("Cannot move '" + name_ + "': it is not part of a scene tree");
    return;
  }
  const Vec3 world = rect_.position();
  const bool wasActive = activeInHierarchy();
  std::unique_ptr<GameObject> self = Detach();
  if (!self) return;
  if (newParent) {
    auto& list = newParent->children_;
    // The position is looked up after Detach, so under the same parent the index counts the
    // siblings without this object.
    const auto at = (index < 0 || static_cast<std::size_t>(index) > list.size())
                        ? list.end()
                        : list.begin() + index;
    parent_ = newParent;
    list.insert(at, std::move(self));
  } else {
    Scene* target = home ? home : &Engine::Get().scene();
    DeferAwake quiet;  // activity is settled below
    target->AdoptRoot(std::move(self), index);
  }
  if (keepWorldPosition) rect_.SetPosition(world);
  const bool nowActive = activeInHierarchy();
  if (!wasActive && nowActive) ActivateTree();
  if (wasActive && !nowActive) DeactivateTree();
}

int GameObject::GetSiblingIndex() const {
  if (parent_) {
    const auto& list = parent_->children_;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == this) return static_cast<int>(i);
  } else if (scene_) {
    const auto& list = scene_->roots();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  std::vector<std::unique_ptr<GameObject>>* list = nullptr;
  if (parent_) list = &parent_->children_;
  else if (scene_) list = &scene_->roots_;
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](const auto& c) { return c.get() == this; });
  if (it == list->end()) return;
  std::unique_ptr<GameObject> self = std::move(*it);
  list->erase(it);
  // The index counts after removal: moving A to 1 in A, B, C gives B, A, C. Too large values go to
  // the end.
  const std::size_t at = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), list->size());
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

// An empty path, or one made of slashes alone, yields this object itself.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;  // tolerate "a//b" and a trailing '/'
    const GameObject* next = nullptr;
    // Only the first child of that name is followed; there is no backtracking when the rest of the
    // path fails below it.
    for (const auto& c : at->children_) {
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    }
    at = next;
  }
  return const_cast<GameObject*>(at);
}

// Depth first, in child order: a deep match below the first child wins over a direct second child.
// An inactive child hides its whole subtree unless includeInactive is set.
GameObject* GameObject::FindDeep(std::string_view name, bool includeInactive) const {
  for (const auto& c : children_) {
    if (!includeInactive && !c->activeSelf_) continue;
    if (c->name_ == name) return c.get();
    if (GameObject* found = c->FindDeep(name, includeInactive)) return found;
  }
  return nullptr;
}

std::string GameObject::Path() const {
  if (!parent_) return name_;
  return parent_->Path() + "/" + name_;
}

Scene* GameObject::scene() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  // Comparing the state before and after means that switching an object under an inactive parent
  // sends no callbacks.
  const bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  const bool nowActive = activeInHierarchy();
  if (!wasActive && nowActive) ActivateTree();
  if (wasActive && !nowActive) DeactivateTree();
}

void GameObject::ActivateTree() {
  if (DeferAwake::active() || destroyPending_ || !life_->alive || !activeInHierarchy() || !InLiveTree(*this))
    return;
  const auto life = life_;
  for (Component* c : ComponentsOf(*this)) {
    // A callback may have deactivated or destroyed this object meanwhile.
    if (!life->alive || !activeInHierarchy()) return;
    if (c->destroyPending_ || !c->life_->alive) continue;
    if (!c->awoken_) {
      // Set before the call, so that an Awake which activates the tree again does not run a second
      // time.
      c->awoken_ = true;
      GuardedCall(c, "Awake", [&] { c->Awake(); });
    }
    if (!life->alive || !activeInHierarchy()) return;
    if (c->enabled_ && !c->enabledCalled_ && !c->destroyPending_ && c->life_->alive) {
      c->enabledCalled_ = true;
      GuardedCall(c, "OnEnable", [&] { c->OnEnable(); });
    }
  }
  for (GameObject* child : ChildrenOf(*this)) {
    if (!life->alive || !activeInHierarchy()) return;
    if (child->activeSelf_) child->ActivateTree();
  }
}

void GameObject::DeactivateTree(bool isRoot) {
  // An inactive child was already shut down when it was switched off; the root is exempt, as its
  // own flag may just have been cleared.
  if (!isRoot && !activeSelf_) return;
  const auto life = life_;
  for (Component* c : ComponentsOf(*this)) {
    if (!life->alive) return;
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      GuardedCall(c, "OnDisable", [&] { c->OnDisable(); });
    }
    // Deactivating an object stops the routines of its components.
    RoutineRunner::StopAllOn(c);
  }
  for (GameObject* child : ChildrenOf(*this)) {
    if (!life->alive) return;
    child->DeactivateTree(false);
  }
}

void GameObject::MarkDestroyPending() {
  destroyPending_ = true;
  for (auto& c : components_) c->destroyPending_ = true;
  for (auto& child : children_) child->MarkDestroyPending();
}

void GameObject::TeardownTree() {
  if (!life_->alive) return;
  // The whole subtree is marked before the first callback, so ActivateTree and AttachComponent
  // wake nothing in it while the teardown runs.
  MarkDestroyPending();
  const auto life = life_;
  for (Component* c : ComponentsOf(*this)) {
    if (!life->alive) return;
    if (!c->life_->alive) continue;
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      GuardedCall(c, "OnDisable", [&] { c->OnDisable(); });
    }
    RoutineRunner::StopAllOn(c);
    // A component that never had Awake gets no OnDestroy either.
    if (c->awoken_) {
      c->awoken_ = false;  // OnDestroy runs once
      GuardedCall(c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    RoutineRunner::StopAllOn(c);  // OnDestroy may have started one
  }
  for (GameObject* child : ChildrenOf(*this)) {
    if (!life->alive) return;
    child->TeardownTree();
  }
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  if (!component) return;
  Component* c = component.get();
  c->owner_ = this;
  components_.push_back(std::move(component));
  // On an object awaiting destruction the component is kept but never awakened.
  if (destroyPending_) {
    c->destroyPending_ = true;
    return;
  }
  // When the object cannot wake it now, the component stays asleep until ActivateTree reaches it.
  if (DeferAwake::active() || !activeInHierarchy() || !InLiveTree(*this)) return;
  c->awoken_ = true;
  GuardedCall(c, "Awake", [&] { c->Awake(); });
  if (c->life_->alive && c->enabled_ && !c->enabledCalled_ && !c->destroyPending_ && activeInHierarchy()) {
    c->enabledCalled_ = true;
    GuardedCall(c, "OnEnable", [&] { c->OnEnable(); });
  }
}

std::unique_ptr<GameObject> GameObject::CloneTree(
    std::vector<std::pair<const GameObject*, GameObject*>>& map) const {
  auto copy = std::make_unique<GameObject>(name_);
  map.emplace_back(this, copy.get());
  RectTransform& r = copy->rect_;
  r.anchoredPosition = rect_.anchoredPosition;
  r.sizeDelta = rect_.sizeDelta;
  r.pivot = rect_.pivot;
  r.anchorMin = rect_.anchorMin;
  r.anchorMax = rect_.anchorMax;
  r.localScale = rect_.localScale;
  r.localEulerAngles = rect_.localEulerAngles;
  copy->activeSelf_ = activeSelf_;
  for (const auto& c : components_) {
    if (c->destroyed()) continue;
    if (auto clone = c->Clone()) copy->AttachComponent(std::move(clone));
  }
  for (const auto& child : children_) {
    if (child->destroyed()) continue;
    auto cc = child->CloneTree(map);
    cc->parent_ = copy.get();
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

GameObject& GameObject::Instantiate(const GameObject& original, GameObject* parent) {
  std::vector<std::pair<const GameObject*, GameObject*>> map;
  std::unique_ptr<GameObject> copy;
  {
    // A fresh copy belongs to no scene and so would count as live; without this guard components
    // would wake during cloning, before their references are remapped.
    DeferAwake quiet;
    copy = original.CloneTree(map);
    const auto lookup = [&map](GameObject* o) -> GameObject* {
      for (const auto& [from, to] : map)
        if (from == o) return to;
      // References to objects outside the copied tree stay as they are, so the copy shares them
      // with the original.
      return o;
    };
    for (const auto& [from, to] : map)
      for (const auto& c : to->components_) c->RemapObjects(lookup);
  }
  GameObject* raw = copy.get();
  if (parent) {
    copy->parent_ = parent;
    parent->children_.push_back(std::move(copy));
  } else {
    Engine::Get().scene().AdoptRoot(std::move(copy));
  }
  // Runs after the guard's scope has ended and the parent is set, since activation depends on
  // both.
  raw->ActivateTree();
  return *raw;
}

void GameObject::Destroy(GameObject* object, float delaySeconds) {
  if (!object || object->destroyed()) return;
  Engine::Get().QueueDestroy(object, delaySeconds);
}

void GameObject::Destroy(Component* component) {
  if (!component || component->destroyed()) return;
  Engine::Get().QueueDestroy(component);
}

void GameObject::DontDestroyOnLoad() {
  GameObject* root = this;
  while (root->parent_) root = root->parent_;
  if (root != this)
    Log::Warning("DontDestroyOnLoad on '" + Path() + "': keeping its root '" + root->name_ + "' instead");
  // The flag goes on the root because a parent owns its children and would take them with it.
  root->dontDestroyOnLoad_ = true;
}

}  // namespace engine
