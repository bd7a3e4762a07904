#pragma once
// The title's entrance on the loading scene: the two title words slide in
// from the sides, then the city skyline turns up into view.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace screens {

class SplashAnimationController : public engine::Component {
 public:
  engine::GameObject* word1 = nullptr;
  engine::GameObject* word2 = nullptr;
  engine::GameObject* buildings = nullptr;

  const char* TypeName() const override { return "SplashAnimationController"; }
  void Start() override;
  // Whether the entrance has played to its end.
  bool finished() const { return finished_; }

 private:
  engine::Routine Play();
  bool finished_ = false;
};

}  // namespace screens
