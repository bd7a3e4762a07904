#pragma once
// One level button of a section's list. A level reached shows its wheel
// letters on a small circle and opens the level on a click; the next level to
// play is highlighted; a level not reached shows a lock in the section's
// colour.
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Button;
class Image;
class RadialLayout;
}  // namespace engine

namespace screens {

class PuzzleButton : public engine::CloneableComponent<PuzzleButton> {
 public:
  int Index = -1;  // puzzle index of the level

  // Found by name among the button's children: "lockImage" (with its "Lock"),
  // "Letters" (the circle of letters) and "LetterTemplate".
  engine::Button* buttonComponent = nullptr;
  engine::GameObject* lockImage = nullptr;
  engine::RadialLayout* radialLayout = nullptr;
  engine::GameObject* letterPrefab = nullptr;
  // The colour of the next level's button (scene data).
  engine::Color lastPuzzleBg{0.94f, 0.64f, 0.24f, 1};

  // The letter size and circle radius on our 540-wide canvas.
  static constexpr float kLetterSize = 40;
  static constexpr float kRadius = 42.5f;

  const char* TypeName() const override { return "PuzzleButton"; }
  void Awake() override;

  // Starts the set-up routine: locked or open, letters, highlight, and the
  // button growing in after `delay` seconds.
  void setUp(int i, float delay);
  void ClearRadialLayout();
  void SetRadialLayout();
  void OpenPuzzle();

  // The number of letters shown (the dump reads it).
  int letterCount() const;

 private:
  void Bind();
  engine::Routine SetUpRoutine(int i, float delay);
};

}  // namespace screens
