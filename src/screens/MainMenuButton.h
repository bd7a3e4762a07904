#pragma once
// One section tile of the city list: the section's picture with its
// progress in percent, a plain picture when the section is complete, or a
// lock when it is not reached yet. A click opens the section's levels.
// The tile works its state out anew each time it becomes visible, so
// progress made since the last visit shows at once.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace screens {

class MainMenuButton : public engine::CloneableComponent<MainMenuButton> {
 public:
  int SectionStartIndex = -1;  // first puzzle index of the section
  int SectionEndIndex = -1;    // last puzzle index, inclusive

  // The tile's parts, found by name among its children ("lockImage",
  // "bgImage", "percentageText") each time it shows.
  engine::Button* buttonComponent = nullptr;
  engine::Text* percentageText = nullptr;
  engine::GameObject* lockImage = nullptr;
  engine::GameObject* bgImage = nullptr;

  bool locked = true;
  bool isTextShown = false;
  float per = 0;

  const char* TypeName() const override { return "MainMenuButton"; }
  void OnEnable() override;
  void OnDisable() override;

  void setPercentage();
  void HandleClick();

 private:
  void Bind();
  engine::Routine SetUp();
};

}  // namespace screens
