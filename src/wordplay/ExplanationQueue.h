#pragma once
// One explanation on the level screen at a time. The one-time explanations
// (the second level, the bonus word, the extra word, the dictionary, a
// booster's first lesson) can fall due at the same level opening: the ones
// asked for while the board is still being laid in wait for it, and they
// then come one after another, each once the one before it has closed and
// the level screen is in front again, instead of stacked on each other.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace wordplay {

class ExplanationQueue : public engine::Component {
 public:
  static ExplanationQueue* instance;
  // Whether the level screen itself is in front (set by the game's wiring;
  // unset, it counts as in front).
  static std::function<bool()> levelScreenInFront;

  // The order of explanations that wait together: what the board shows
  // first, then the dictionary, then a booster's lesson.
  enum Rank { kLevelPanel = 0, kDictionary = 1, kBoosterLesson = 2 };

  const char* TypeName() const override { return "ExplanationQueue"; }
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Opens the explanation now when no other one is on screen or waiting and
  // no board is being laid in, else when its turn comes. `shown` tells
  // whether it is still on screen. Without a queue in the scene it opens at
  // once.
  static void Show(const std::string& name, Rank rank, std::function<void()> open, std::function<bool()> shown);

  // The explanation on screen ("" when none) and those waiting, in order.
  std::string current() const { return current_; }
  std::vector<std::string> waiting() const;

 private:
  struct Entry {
    std::string name;
    Rank rank;
    std::function<void()> open;
    std::function<bool()> shown;
  };
  static bool BoardBeingLaidIn();
  void OpenNext();
  std::vector<Entry> waiting_;  // by rank, then in the order asked
  std::string current_;
  std::function<bool()> currentShown_;
};

}  // namespace wordplay
