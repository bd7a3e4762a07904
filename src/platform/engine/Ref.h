#pragma once
// Refs: references to an object or component that answer nullptr once their
// target is destroyed, and Bind, which makes a callback of a member function
// that does nothing once its owner is gone. A callback handed to an SDK, a
// timer or another object's event is written Bind(this, &T::OnLoaded)
// instead of a lambda that checks by hand whether its owner still lives.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

// Shared by an object or component and every Ref to it; cleared on destroy.
struct LifeToken {
  bool alive = true;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = target->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.get()) {
    if (ptr_) life_ = ptr_->lifeToken();
  }
  T* get() const {
    auto life = life_.lock();
    return (life && life->alive) ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

// A callback that calls `f` with the owner while the owner lives and does
// nothing once it is gone. `f` is a member function (Bind(this, &T::OnLoaded))
// or a callable that takes the owner first ([](T& me, int n) { ... }).
template <class T, class F>
auto Bind(Ref<T> owner, F f) {
  return [owner, f](auto&&... args) {
    if (T* target = owner.get()) std::invoke(f, *target, std::forward<decltype(args)>(args)...);
  };
}
template <class T, class F>
auto Bind(T* owner, F f) {
  return Bind(Ref<T>(owner), std::move(f));
}

// The same for a callback that answers: `f`'s answer while the owner lives,
// `otherwise` once it is gone.
template <class T, class F, class R>
auto BindOr(Ref<T> owner, F f, R otherwise) {
  return [owner, f, otherwise](auto&&... args) -> R {
    if (T* target = owner.get()) return std::invoke(f, *target, std::forward<decltype(args)>(args)...);
    return otherwise;
  };
}
template <class T, class F, class R>
auto BindOr(T* owner, F f, R otherwise) {
  return BindOr(Ref<T>(owner), std::move(f), std::move(otherwise));
}

}  // namespace engine
