#pragma once
// Lists of callbacks that a class raises and others subscribe to. Handlers may
// be added or removed while the event is being raised: a handler removed
// during a raise is not called afterwards in that raise, one added during a
// raise is first called by the next raise.
//
// A listener may be tied to an owner (an object or component): it is called
// with the owner while the owner lives and dropped once the owner is
// destroyed, so neither the listener nor its owner has to check or unsubscribe
// by hand:
//   sdk.OnLoaded.AddListener(this, &Adapter::OnLoaded);
//   button.onClick.AddListener(this, [](Panel& panel) { panel.Close(); });
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id AddListener(Handler handler) { return Add(std::move(handler), {}); }
  // Tied to `owner`: `f` is a member function of T or a callable taking T&
  // first, and runs only while the owner lives.
  template <class T, class F>
  Id AddListener(Ref<T> owner, F f) {
    return Add(Bind(owner, std::move(f)), [owner] { return owner.get() != nullptr; });
  }
  template <class T, class F>
  Id AddListener(T* owner, F f) {
    return AddListener(Ref<T>(owner), std::move(f));
  }
  void RemoveListener(Id id) {
    for (auto& e : *entries_) {
      if (e.id == id) e.live = false;
    }
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& e : *entries_) e.live = false;
    Compact();
  }
  std::size_t ListenerCount() const {
    std::size_t n = 0;
    for (const auto& e : *entries_) n += e.Live() ? 1 : 0;
    return n;
  }
  void Invoke(Args... args) {
    // Hold the list alive and remember its size: additions made by a handler
    // land after `count` and wait for the next raise.
    auto keep = entries_;
    ++raising_;
    const std::size_t count = keep->size();
    for (std::size_t i = 0; i < count && i < keep->size(); ++i) {
      if (!(*keep)[i].Live()) continue;
      auto handler = (*keep)[i].handler;  // survives removal by itself
      (*handler)(args...);
    }
    --raising_;
    Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

  // Events are not copied with the object that holds them: a copy starts
  // with no listeners (instantiating a template must not share callbacks).
  Event() = default;
  Event(const Event&) : Event() {}
  Event& operator=(const Event&) { return *this; }

 private:
  struct Entry {
    Id id;
    std::shared_ptr<Handler> handler;
    bool live;
    std::function<bool()> ownerAlive;  // empty: no owner
    bool Live() const { return live && (!ownerAlive || ownerAlive()); }
  };
  Id Add(Handler handler, std::function<bool()> ownerAlive) {
    const Id id = ++nextId_;
    Compact();  // listeners whose owners went are dropped as new ones come
    entries_->push_back({id, std::make_shared<Handler>(std::move(handler)), true, std::move(ownerAlive)});
    return id;
  }
  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(*entries_, [](const Entry& e) { return !e.Live(); });
  }
  std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
  Id nextId_ = 0;
  int raising_ = 0;
};

}  // namespace engine
