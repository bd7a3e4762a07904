#pragma once
// The one-time dictionary explanation: a panel with a hand that moves to the
// dictionary button, shown at the first level opening once the player is
// past the third level. One live instance, reached through `instance`; a
// later one destroys its own object.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace screens {

class DictionaryTutorial : public engine::Component {
 public:
  static DictionaryTutorial* instance;

  engine::GameObject* pointer = nullptr;
  engine::GameObject* from = nullptr;  // where the hand's move starts
  engine::GameObject* to = nullptr;    // where it ends (the dictionary button)
  engine::GameObject* DictionaryTutorialPanel = nullptr;  // with child "BG"

  const char* TypeName() const override { return "DictionaryTutorial"; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The level screen's entry point: opens the panel on the live instance.
  static void OpenDictionaryPanelInGame();

  void Open();
  void CloseDictionaryPanel();
  void PointerHint();
  bool isOpen() const;

 private:
  engine::Routine RepeatHint();
  // The dictionary button was shown for the explanation alone.
  bool buttonLent_ = false;
  engine::CoroutineHandle repeat_;
};

}  // namespace screens
