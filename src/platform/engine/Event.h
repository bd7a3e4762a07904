#pragma once
// Lists of callbacks that a class raises and others subscribe to. Handlers may
// be added or removed while the event is being raised: a handler removed
// during a raise is not called afterwards in that raise, one added during a
// raise is first called by the next raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id AddListener(Handler handler) {
    const Id id = ++nextId_;
    entries_->push_back({id, std::make_shared<Handler>(std::move(handler)), true});
    return id;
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
    for (const auto& e : *entries_) n += e.live ? 1 : 0;
    return n;
  }
  void Invoke(Args... args) {
    // Hold the list alive and remember its size: additions made by a handler
    // land after `count` and wait for the next raise.
    auto keep = entries_;
    ++raising_;
    const std::size_t count = keep->size();
    for (std::size_t i = 0; i < count && i < keep->size(); ++i) {
      if (!(*keep)[i].live) continue;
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
  };
  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(*entries_, [](const Entry& e) { return !e.live; });
  }
  std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
  Id nextId_ = 0;
  int raising_ = 0;
};

}  // namespace engine
