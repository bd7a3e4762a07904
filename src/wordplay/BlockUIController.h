#pragma once
// Dims and locks the level screen while a hint or a tutorial needs the
// player's attention: the plate behind the letter wheel greys and the wheel
// stops taking touches, the buttons around the board stop being usable, their
// labels fade, the back key is blocked and the backgrounds darken. One live
// instance, reached through `instance`.
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <utility>
#include <vector>

namespace engine {
class Button;
class CanvasGroup;
class Graphic;
class Image;
class Text;
}  // namespace engine

namespace wordplay {

class BlockUIController : public engine::Component {
 public:
  static BlockUIController* instance;

  engine::Image* Plate = nullptr;                       // the image behind the wheel
  engine::Color plateColor = engine::Color::White();    // recorded at creation
  engine::CanvasGroup* LetterContainerCanvasGroup = nullptr;

  // The buttons around the board and their labels (wired from the scene).
  engine::Button* ShopButton = nullptr;
  engine::Button* BackButton = nullptr;
  engine::Button* WordBagButton = nullptr;
  engine::Button* LevelButton = nullptr;
  engine::Button* SettingsButton = nullptr;
  engine::Button* ShuffleButton = nullptr;
  engine::Button* DictionaryButton = nullptr;
  engine::Button* WatchButton = nullptr;  // the in-game watch offer
  engine::Text* ShopText = nullptr;
  engine::Text* WordBagText = nullptr;
  engine::Text* LevelNameText = nullptr;
  // The two level backgrounds (section picture and downloaded picture).
  engine::Graphic* Background1 = nullptr;
  engine::Graphic* Background2 = nullptr;

  const char* TypeName() const override { return "BlockUIController"; }
  void Awake() override;
  void OnDestroy() override;

  void DisableUIForMultiHint();
  void EnableUIForMultiHint();
  void DisableUIForPickUpHint();
  void EnableUIForPickUpHint();
  void BlockForTutorial();
  void UnBlockforTutorial();

  void BlockGeneralUI();
  void UnBlockGeneralUI();
  void DisableLetterContainerCanvasGroup();
  void EnableLetterContainerCanvasGroup();

  // Whether the general lock is on (the dump and tests read it).
  bool generalBlocked() const { return generalBlocked_; }

 private:
  // The buttons BlockGeneralUI and BlockForTutorial share.
  void SetGeneralButtons(bool interactable);
  void SetBackgrounds(float grey);
  void DimPictures(bool dim);
  std::vector<std::pair<engine::Ref<engine::Graphic>, engine::Color>> dimmed_;
  bool generalBlocked_ = false;
};

}  // namespace wordplay
