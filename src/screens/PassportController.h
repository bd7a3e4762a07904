#pragma once
// The passport: a small book with a stamp for every finished city, each
// with the date it was first stamped. The player leafs through it from the
// welcome screen or the city list; at a city's end the level finish slides
// it in, turns to the city's page and stamps it; at the end of the whole
// game an end panel congratulates the player and stamps the cities coming
// next. Owns the book and the end panel.
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace screens {

// Store key prefix of a city's stamp date ("Stamped-" + picture-name stem).
inline constexpr const char* kStampedKeyPrefix = "Stamped-";
// Cities laid out on one page of the book.
inline constexpr int kCitiesPerPage = 5;

class PassportController : public engine::Component {
 public:
  static PassportController* instance;

  // ---- the book (set by the composition root) ----
  // Under the book, city k's stamp is "page" + (k / 5 + 1) + "/" + stem, with
  // a text child "Date".
  engine::GameObject* passport = nullptr;  // its parent is the full-screen container
  std::vector<engine::GameObject*> pages;  // book order; element 0 is the cover
  engine::GameObject* LeftPage1 = nullptr;
  engine::GameObject* LeftPage2 = nullptr;
  engine::GameObject* LeftPageCover = nullptr;
  engine::GameObject* NextButton = nullptr;
  engine::GameObject* PreButton = nullptr;
  engine::GameObject* closebutton = nullptr;

  int turningleftpageindex = 0;
  int turningrightpageindex = 0;
  std::vector<std::string> cities;  // stems of the cities with levels, in city order
  int openedcityindex = -1;         // the last finished city, -1 when none

  // ---- the end panel ----
  engine::GameObject* GameOverPanel = nullptr;
  engine::Text* CongText = nullptr;
  engine::Text* FinishText = nullptr;
  engine::Text* FinishDateText = nullptr;
  engine::GameObject* OKButton = nullptr;
  engine::GameObject* City1 = nullptr;  // picture "Picture" and name "Name" of the next two cities
  engine::GameObject* City2 = nullptr;
  engine::GameObject* ComingSoon = nullptr;
  // The pictures of the city list's entries (the end panel shows the next
  // two cities with them), in city order.
  std::vector<std::string> cityEntryPictures;

  const char* TypeName() const override { return "PassportController"; }
  void Awake() override;
  void OnDestroy() override;

  void OpenPassPortPanel();
  void ClosePassPortPanel();
  void TurnPageNext();
  void TurnPagePre();
  // The stamping sequence for the city just finished (its stem).
  engine::Routine AnimateFastRoutine(std::string city);
  void OpenGameOverPanel();
  void CloseGameoverPanel();

  void SetCities();
  void setCitiesStamps();
  engine::GameObject* getCityStamp(const std::string& city) const;
  void setCityAsStamped(const std::string& city);
  std::string GetFormattedDate(const std::string& city) const;
  engine::Routine StampAnimation(engine::GameObject* stamp);

  // The page the book lies open at for a reader: 0 for the cover, n when
  // page n is on the right.
  int pageShown() const;
  bool isOpen() const;
  bool gameOverShown() const;

  // What the level finish calls (the static faces keep it free of the
  // passport's object).
  static engine::Routine AnimateFast(std::string city);

 private:
  engine::GameObject* Container() const { return passport ? passport->parent() : nullptr; }
  void SetButtonsEnabled(bool enabled);
  void SetInteractable(engine::GameObject* button, bool interactable);
  void ResetBook();
  // The pages under the cover shown (the book open) or not (closed).
  void ShowPages(bool shown);
  // Where the closed book stands: its cover in the middle of the screen.
  float ClosedX() const;
  engine::Routine OpenRoutine();
  engine::Routine CloseRoutine(bool restoreScreen);
  engine::Routine GameOverRoutine();
  engine::Routine TypeText(engine::Text* text, std::string full, float seconds);
  void PrepareEndCity(engine::GameObject* entry, int city);
  bool closing_ = false;
};

}  // namespace screens
