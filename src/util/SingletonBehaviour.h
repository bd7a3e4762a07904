#pragma once
// Base of components that exist once and are reached through `instance`.
// The first one to awake registers itself; a later one destroys itself (only
// the component, its object stays). There is no lookup: `instance` stays
// empty until the component has awoken. A derived class that overrides Awake
// or OnDestroy calls the base first (and, in Awake, stops when destroyed()).
#include "platform/engine/Object.h"

namespace orvel::utilities {

template <class T>
class SingletonBehaviour : public engine::Component {
 public:
  static inline T* instance = nullptr;

  void Awake() override {
    if (Registered() && instance != static_cast<T*>(this)) {
      engine::GameObject::Destroy(this);
      return;
    }
    instance = static_cast<T*>(this);
    registered_ = engine::Ref<engine::Component>(this);
  }
  void OnDestroy() override {
    if (instance == static_cast<T*>(this)) {
      instance = nullptr;
      registered_ = nullptr;
    }
  }

 private:
  // A registered component that has died without OnDestroy (torn down with
  // its scene by an engine reset) does not block the next one.
  static bool Registered() { return instance && registered_.get() != nullptr; }
  static inline engine::Ref<engine::Component> registered_;
};

}  // namespace orvel::utilities
