#pragma once
// The parts of the level-finish panel, held by a component on the panel
// itself (LevelManager::FinishLevelPanel): city and section titles, the small
// city scene with its buildings and the circling plane, the section progress
// bar, and the cross-promotion tile that slides in at the end.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Image;
class RadialLayout;
class Slider;
class Text;
}  // namespace engine

namespace wordplay {

class FinishPanel : public engine::Component {
 public:
  engine::Text* FinishLevelPanelUpplerlevel = nullptr;  // city title
  engine::Text* FinishLevelEpisodeText = nullptr;       // section title
  engine::GameObject* World = nullptr;
  engine::GameObject* Buildings = nullptr;
  engine::RadialLayout* rlg = nullptr;  // lays the buildings out on a circle
  engine::GameObject* PlaneContainer = nullptr;
  engine::RadialLayout* PlaneContainerrlg = nullptr;
  engine::Image* Plane = nullptr;
  engine::Image* PlaneRoute = nullptr;
  engine::Slider* FinishPuzzleSlider = nullptr;
  engine::Image* FinishPuzzleSliderFillArea = nullptr;
  engine::Text* FinishPuzzleSliderText = nullptr;
  engine::GameObject* crossPromoOnFinishScreen = nullptr;
  engine::GameObject* SectionFinish = nullptr;

  // The plane's endless round over the city (stopped when the panel resets).
  engine::CoroutineHandle planeRoutine;

  const char* TypeName() const override { return "FinishPanel"; }
};

// The six-character attribution tokens of the level milestones.
inline constexpr const char* kMilestone20Token = "gt20lv";
inline constexpr const char* kMilestone50Token = "gt50lv";
inline constexpr const char* kMilestone100Token = "gt1h0l";
inline constexpr const char* kMilestone250Token = "gt2f0l";
inline constexpr const char* kMilestone500Token = "gt5h0l";

// Sends the milestone event of a finished level number, if it has one and
// its condition holds.
void SendLevelMilestone(int levelNumber);

// The number of levels of the current section finished after a first
// completion with `highest` the highest index: highest mod count, or count
// when that is 0.
int SectionLevelsFinished(int highest, int sectionLevelCount);

// The section title of the finish panel: lower-cased, then title-cased in
// the culture of the interface language.
std::string FinishSectionTitle(const std::string& sectionName);

}  // namespace wordplay
