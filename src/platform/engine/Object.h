#pragma once
// The object tree: GameObjects with a rect transform, an active flag, ordered
// children and owned components. Objects and components are owned by their
// parent (the scene owns the roots); everybody else refers to them by raw
// pointer for long-lived scene objects or by Ref<T> when the target may be
// destroyed (pooled cells, flying letters): a Ref answers nullptr once its
// target is gone.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {

class GameObject;
class Component;
class CoroutineHandle;
class Routine;
class Scene;

// 2-D affine transform: (a c e; b d f).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Affine operator*(const Affine& o) const;  // this after o
  Affine Inverse() const;
  static Affine Translate(Vec2 t);
  static Affine Scale(Vec2 s);
  static Affine RotateDegrees(float degrees);
};

// Anchored rect transform of the screen layout. Positions are in the parent's space, y up.
// The pivot's place in the parent = parent rect min + lerp(anchorMin,
// anchorMax, pivot) * parent size + anchoredPosition; the size =
// (anchorMax - anchorMin) * parent size + sizeDelta.
class RectTransform {
 public:
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec3 localScale{1, 1, 1};
  Vec3 localEulerAngles{0, 0, 0};  // degrees; z turns in the screen plane

  explicit RectTransform(GameObject* owner) : owner_(owner) {}

  // Size after anchors (parent's size counts for stretched anchors).
  Vec2 size() const;
  void SetSize(Vec2 size);  // adjusts sizeDelta so that size() == size
  // The rect in this object's own space, relative to its pivot.
  Rect rect() const;
  // Canvas-space (world) position of the pivot; setting it moves
  // anchoredPosition so that the pivot lands there.
  Vec3 position() const;
  void SetPosition(Vec3 world);
  // Local-to-canvas transform (includes scale and z rotation of every parent;
  // x and y rotations squash the axis by their cosine, as seen from the front).
  Affine LocalToWorld() const;
  // Canvas-space corners: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec2 out[4]) const;
  // Canvas-space scale (product of the local scales up the tree).
  Vec2 lossyScale() const;
  bool ContainsWorldPoint(Vec2 world) const;

  GameObject& gameObject() const { return *owner_; }

 private:
  GameObject* owner_;
};

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&);
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  RectTransform& transform() const;

  // enabled: whether Update runs (and input reaches it). Changing it calls
  // OnEnable/OnDisable when the object is active in the hierarchy.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool destroyed() const { return !life_->alive || destroyPending_; }

  // Lifecycle, called by the engine. Awake runs when the component is added to
  // an object that is active in the hierarchy (else at its first activation);
  // Start runs once, before the first Update; Update once per frame while
  // active and enabled; OnDestroy once, when the component or its object is
  // destroyed (only if Awake ran).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}

  // A copy of this component for Instantiate. Built-in components copy their
  // values; a game component that templates carry overrides this (see
  // CloneableComponent). Events are never copied. nullptr = not copied.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  virtual const char* TypeName() const { return "Component"; }

  // Routines run on this component and die with it (and stop when its
  // object is deactivated). The first step runs inside this call. Starting on
  // an inactive object logs a warning and returns an empty handle.
  CoroutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const CoroutineHandle& handle);
  void StopAllCoroutines();

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

  // After Instantiate: a cloned component that refers to objects inside the
  // copied template (a scroll view's content, a toggle's graphic) points them
  // at the matching objects of the copy. `map` answers the copy of an
  // original object, or the object itself when it lies outside the template.
  virtual void RemapObjects(const std::function<GameObject*(GameObject*)>& map) {}

  // Whether Awake has run (the engine calls OnDestroy only then).
  bool awoken() const { return awoken_; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyPending_ = false;
  bool enabledCalled_ = false;
};

// CRTP helper: gives a component a Clone that copies it.
template <class Derived, class Base = Component>
class CloneableComponent : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// While one of these lives, components added to objects do not awake: the
// scene loader and Instantiate build a whole tree first and then wake it in
// tree order. Engine use.
class DeferAwake {
 public:
  DeferAwake();
  ~DeferAwake();
  DeferAwake(const DeferAwake&) = delete;
  DeferAwake& operator=(const DeferAwake&) = delete;
  static bool active();
};

class GameObject {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  RectTransform& rect() { return rect_; }
  const RectTransform& rect() const { return rect_; }
  RectTransform& transform() { return rect_; }

  // ---- tree ----
  GameObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* GetChild(std::size_t index) const;
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // Creates an empty child (active, default rect) at the end of the children.
  GameObject& CreateChild(std::string name);
  // Moves this object under `newParent` (nullptr: becomes a scene root) at
  // `index` (-1: last). When keepWorldPosition is true the world position
  // stays where it is. Moving under one of its own descendants is refused
  // with an error.
  void SetParent(GameObject* newParent, bool keepWorldPosition = false, int index = -1);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const GameObject& ancestor) const;  // true for itself too
  // Lookup by child path relative to this object: "BG/Back". Inactive
  // children are found too. nullptr when any step is missing.
  GameObject* Find(std::string_view path) const;
  // First descendant (depth first, this object excluded) with that name.
  GameObject* FindDeep(std::string_view name, bool includeInactive = true) const;
  // Path from the scene root ("Canvas/Gameplay/Board").
  std::string Path() const;
  Scene* scene() const;

  // ---- active flags ----
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // ---- components ----
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *owned;
    AttachComponent(std::move(owned));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_) {
      if (c->destroyed()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void AttachComponent(std::unique_ptr<Component> component);

  // ---- creation and destruction ----
  // A deep copy of `original` (its components cloned, its children copied)
  // placed under `parent` (nullptr: scene root of the active scene) as last
  // child. Awake runs on the copies that are active in the hierarchy.
  static GameObject& Instantiate(const GameObject& original, GameObject* parent);
  // Destroys the object (its children and components with it) at the end of
  // the frame; `delaySeconds` > 0 waits that much scaled time first. Safe to
  // call twice. The object stops updating and receiving input at once.
  static void Destroy(GameObject* object, float delaySeconds = 0);
  static void Destroy(Component* component);
  bool destroyed() const { return !life_->alive || destroyPending_; }
  // Keeps a scene root alive when another scene is loaded.
  void DontDestroyOnLoad();
  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

 private:
  friend class Engine;
  friend class Scene;
  // Awake (where due) and OnEnable (where due) on every component of the
  // objects of this subtree that are active in the hierarchy, in tree order.
  void ActivateTree();
  // OnDisable (where due) and the stop of every routine on the components of
  // the subtree's objects that were active (the root counts whatever its flag).
  void DeactivateTree(bool isRoot = true);
  // OnDisable / OnDestroy of every component below, and marks it pending.
  void TeardownTree();
  void MarkDestroyPending();
  std::unique_ptr<GameObject> CloneTree(std::vector<std::pair<const GameObject*, GameObject*>>& map) const;
  // Moves the object out of its owner; nullptr when nobody owns it.
  std::unique_ptr<GameObject> Detach();

  std::string name_;
  RectTransform rect_{this};
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  bool dontDestroyOnLoad_ = false;
};

}  // namespace engine
