#pragma once
// The letter wheel below the board: one round button per letter on a circle
// (UILetterController), the pointer handlers on each button
// (LetterButtonController) and the trace that collects letters, draws the
// line and raises the word it collected (TraceManager).
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Image;
class Text;
class LineRenderer;
class RadialLayout;
}  // namespace engine

namespace wordplay {

// The side of a letter button on a wheel of `side` for `letters` letters;
// the buttons then sit at radius (side - button) / 2.
float LetterButtonSide(float side, int letters);

class UILetterController : public engine::Component {
 public:
  static UILetterController* instance;

  engine::GameObject* LetterContainer = nullptr;
  engine::GameObject* LetterButtonTemplate = nullptr;
  // Radius, MinAngle, MaxAngle and StartAngle of the wheel's circle.
  engine::RadialLayout* radialLayout = nullptr;
  std::u16string LettersInTableString;
  std::vector<engine::Vec2> positons;  // the buttons' places after layout, in child order

  const char* TypeName() const override { return "UILetterController"; }
  void Awake() override;
  void OnDestroy() override;

  void InitLettersForGame();
  void ShuffleLettersLikeWordSpace();
  // The wheel's buttons in child order.
  std::vector<engine::GameObject*> Buttons() const;
};

class LetterButtonController : public engine::CloneableComponent<LetterButtonController>,
                               public engine::IPointerDownHandler,
                               public engine::IPointerEnterHandler,
                               public engine::IPointerUpHandler {
 public:
  engine::Color DefaultButtonColor = engine::Color::White();
  engine::Color DefaultTextColor = engine::Color::Black();
  engine::Text* text = nullptr;
  engine::Image* ButtonImage = nullptr;

  const char* TypeName() const override { return "LetterButtonController"; }
  void Awake() override;
  void Start() override;
  void OnPointerDown(const engine::PointerEventData& e) override;
  void OnPointerEnter(const engine::PointerEventData& e) override;
  void OnPointerUp(const engine::PointerEventData& e) override;

  std::u16string letter() const;
  void SetSelectedColors(engine::Color levelColor);
  void SetDefaultColors();

 private:
  void FindParts();
  bool colorsRecorded_ = false;
};

class TraceManager : public engine::Component {
 public:
  enum class MouseStates { Clicked = 0, Released = 1 };
  static TraceManager* instance;

  MouseStates mouseState = MouseStates::Released;
  std::vector<engine::Ref<engine::GameObject>> SelectedLetterButtons;
  std::vector<engine::Ref<engine::GameObject>> ClearedSelectedLetterButtons;
  engine::LineRenderer* lineRenderer = nullptr;
  engine::GameObject* lineconnectorGo = nullptr;
  engine::GameObject* image = nullptr;  // the finger follower
  engine::Text* CollectedText = nullptr;
  std::u16string CollectedString;
  engine::CoroutineHandle lineFadeRoutine;
  // Whether the wheel takes touches (off while the level screen is locked).
  bool touchEnabled = true;
  // Raised with the collected string when the player submits a word of two
  // letters or more: a finger lets go of the wheel, or Enter sends the typed
  // letters. The level screen checks the word from here; the string handed
  // over is the word itself, not the wheel's buffer, which is cleared next.
  engine::Event<const std::u16string&> WordSubmitted;

  const char* TypeName() const override { return "TraceManager"; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void InitTraceManger();
  void StartCollecting();
  void AddMe(engine::GameObject& button);
  void ReleaseCollecting();
  void checkCollectedString();
  // The collected-string panel (the parent of CollectedText).
  engine::GameObject* CollectedPanel() const;

 private:
  engine::Routine FadeLine();
  void RebuildTrace();
  // Typing on the keyboard: typed letters light the wheel's letters as a
  // trace would, Backspace takes the last back, Enter sends the word, Escape
  // drops it, Space shuffles. False for a key the wheel does not take (then
  // Escape and Backspace are the back key).
  bool OnKey(const engine::KeyPress& key);
  bool TypeLetter(char32_t typed);
  void DropTyped();
  // Whether a finger could press the button now (nothing covers it).
  static bool FingerReaches(engine::GameObject& button);
  bool typing_ = false;
  int keyHandler_ = 0;
  engine::Vec3 LocalPoint(engine::GameObject& obj) const;
  engine::Vec3 lastFollower_{};
};

}  // namespace wordplay
