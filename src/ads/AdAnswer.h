#pragma once
// The awaitable form of an ad request: a routine that makes the request with
// a callback, waits until the callback has run and leaves the answer in an
// AdAnswer (and hands it to `then`, when one is given).
#include <functional>
#include <memory>

#include "platform/engine/Routine.h"

namespace ads {

// What an awaitable request ends with: `answered` turns true once, with
// `value` the answer the callback form would have given.
template <class T>
struct AdAnswer {
  bool answered = false;
  T value{};
};

// `ask(callback)` makes the request; the routine ends in the first frame
// in which the answer is there.
template <class T>
engine::Routine AwaitAdAnswer(std::function<void(std::function<void(T)>)> ask, std::shared_ptr<AdAnswer<T>> answer,
                              std::function<void(T)> then = {}) {
  if (!answer) answer = std::make_shared<AdAnswer<T>>();
  ask([answer](T value) {
    answer->value = value;
    answer->answered = true;
  });
  // A capture without a destructor: this compiler destroys the temporaries
  // of a co_await expression twice.
  const AdAnswer<T>* waited = answer.get();
  co_await engine::WaitUntil([waited] { return waited->answered; });
  if (then) then(answer->value);
}

}  // namespace ads
