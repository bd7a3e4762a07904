#pragma once
// The first-level tutorial: a hand pointer traces the two words of the first
// level on the letter wheel while instruction texts explain what to do. The
// rest of the level screen is locked until both words are traced, in either
// order; then the tutorial object removes itself. One live instance, reached
// through `instance`; a later one destroys its own object.
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Tween.h"
#include "wordplay/DictionaryTutorial.h"

namespace engine {
class Text;
}  // namespace engine

namespace screens {

class TutorialController : public engine::Component {
 public:
  static TutorialController* instance;

  engine::GameObject* tutorialPanel = nullptr;
  engine::GameObject* pointer = nullptr;          // the hand
  engine::GameObject* LetterContainer = nullptr;  // the wheel: top, left, right letters first
  engine::Text* text1 = nullptr;                  // each text sits in a box (its parent)
  engine::Text* text2 = nullptr;
  engine::GameObject* lineho = nullptr;  // guide lines, hidden at start
  engine::GameObject* linehw = nullptr;
  engine::GameObject* linewo = nullptr;
  engine::GameObject* letterTop = nullptr;
  engine::GameObject* letterLeft = nullptr;
  engine::GameObject* letterRight = nullptr;
  engine::TweenHandle anim1;
  engine::TweenHandle anim2;
  bool isanimating = false;
  bool isFirstLetterFound = false;
  bool isSecondLetterFound = false;
  int wordindex = 0;
  bool enable = false;

  const char* TypeName() const override { return "TutorialController"; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The level screen's entry point: starts the tutorial on the live
  // instance (logged and ignored when there is none).
  static void StartTutorial();
  // The screen manager's start-up step on later starts: the tutorial object
  // goes at once.
  static void RemoveTutorial();
  // How often StartTutorial was called in this run.
  static int startRequests();

  void Begin();
  void CancelAnimation();
  void swipePointer();
  void DeactivatePointer();

  // The taught words: word 1 first, then word 0 (empty when the level has
  // fewer words).
  std::u16string taughtWord(int index) const;
  // Whether the board has the taught word `index` found.
  bool taughtWordFound(int index) const;

 private:
  engine::Routine RepeatSwipe();
  void Finish();
  void ShowBox(engine::Text* text, const std::string& key, const std::u16string& word);
  static bool BoxShown(engine::Text* text);
  static void SetBoxShown(engine::Text* text, bool shown);
  engine::CoroutineHandle repeat_;
};

}  // namespace screens
