// The level-selection panel of the screen manager: the list of cities with a
// tile per section, one section's nine level buttons over its picture, and
// the way back from them.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/PictureFile.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/LevelData.h"
#include "screens/GameManager.h"
#include "screens/LevelSelectionRules.h"
#include "screens/PuzzleButton.h"
#include "screens/SceneObjects.h"
#include "services/RemoteContent.h"
#include "sound/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "words/LocalizationController.h"

namespace screens {

namespace {

// Accepts a missing object and one without a Text, because callers pass the result of a Find by
// child name straight in.
void SetText(engine::GameObject* obj, const std::string& text) {
  if (!obj) return;
  if (auto* t = obj->GetComponent<engine::Text>()) t->text = text;
}

// Checks the downloaded picture after a frame, as a picture load answers on
// a later frame: its size from its header, within what the game draws, and
// the whole picture decoded.
engine::Routine ReadPictureFile(std::string file, std::shared_ptr<GameManager::LoadedPicture> out) {
  // Both parameters are taken by value, so the coroutine's own copies survive this suspension even
  // when the caller passed a temporary string.
  co_await engine::NextFrame();
  const engine::PictureCheck check = engine::CheckPictureFile(file);
  // On failure only the reason is filled in; loaded keeps its default of false, which is what
  // ChangeSubLevelBackground tests.
  if (!check.ok) {
    out->error = check.why;
    co_return;
  }
  out->width = check.width;
  out->height = check.height;
  out->loaded = true;
}

}  // namespace

GameManager::PictureLoader GameManager::LoadPicture = ReadPictureFile;

void GameManager::OpenMainLevelPanel() {
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  if (SettingsButtonInMainScreen) SettingsButtonInMainScreen->transform().localScale = {1, 1, 1};
  auto* data = progress::GameDataController::instance;
  const int levels = data ? data->LevelCount() : 0;
  // Integer division: levels beyond the last full city do not add to the count.
  const int cities = levels / progress::kLevelsPerCity;

  if (CityContainer) {
    std::vector<std::string> warnings;
    const std::vector<std::string> noNames;
    // CityList decides what each entry shows from the level count, the names and the number of
    // child objects; the loop below only applies its answer.
    const std::vector<CityEntry> entries = CityList(levels, data ? data->levelData().CityNames : noNames,
                                                    static_cast<int>(CityContainer->childCount()), warnings);
    for (const auto& w : warnings) engine::Log::Warning("GameManager: " + w);
    for (std::size_t k = 0; k < entries.size(); ++k) {
      engine::GameObject* city = CityContainer->GetChild(k);
      switch (entries[k].kind) {
        case CityEntryKind::Named:
          // The entries are scene objects reused at each opening, so a named city also has to
          // switch off a "comingsoon" mark that may still be on.
          SetText(city->Find("Name"), entries[k].name);
          city->SetActive(true);
          SetActive(city->Find("comingsoon"), false);
          break;
        case CityEntryKind::ComingSoon:
          MakeCityComingSoon(static_cast<int>(k), entries[k].name);
          break;
        case CityEntryKind::Hidden:
          city->SetActive(false);
          break;
      }
    }
  }

  // The list scrolls to the city of the level the player came from.
  float scroll = -1;
  auto* level = wordplay::LevelManager::instance;
  // Without a loaded level, scroll stays at -1 and the list keeps the position it had.
  if (level && level->level) {
    if (auto* sound = services::Sound()) sound->PlayGameMenuBG();
    MainMenuPanelLength = cities + 2;
    if (headerText) headerText->text = words::LocalizationController::GetLocalizedValue("level_title");
    // A negative current index is treated as the first level, so the division below cannot give a
    // negative city.
    const int current = data ? std::max(data->currentPuzzleIndex(), 0) : 0;
    scroll = CityListScroll(current / progress::kLevelsPerCity, MainMenuPanelLength);
  } else if (headerText) {
    headerText->text = words::LocalizationController::GetLocalizedValue("level_title");
  }

  ActiveScreen = Screens::MainLevelScreen;
  SetActive(SubLevelView, false);
  SetActive(MainMenuPanel, true);
  SetActive(MainLevelView, true);
  // BackButtonOnMainMenuPanel reads this flag to tell the city list from a section's buttons,
  // since both views lie in MainMenuPanel.
  isMainLevelPanelOpened = true;
  if (scroll >= 0) ApplyCityListScroll(scroll);
}

void GameManager::ApplyCityListScroll(float position) {
  if (!scrollRect) return;
  scrollRect->SetVerticalNormalizedPosition(position);
  // The list's height is laid out at the end of the frame; on the first
  // opening the position only takes once it has its height.
  engine::Ref<engine::ScrollRect> list(scrollRect);
  // The lambda captures nothing and takes its values as parameters, because parameters are copied
  // into the coroutine's frame, while captures would be lost with the temporary lambda at the end
  // of this statement. The Ref covers a list destroyed before the next frame.
  StartCoroutine([](engine::Ref<engine::ScrollRect> list, float position) -> engine::Routine {
    co_await engine::NextFrame();
    if (list) list->SetVerticalNormalizedPosition(position);
  }(list, position));
}

void GameManager::MakeCityComingSoon(int index, const std::string& cityname) {
  // The index counts from 0 but the warning counts from 1, so index 4 is reported as city entry 5.
  if (!CityContainer || index < 0 || index >= static_cast<int>(CityContainer->childCount())) {
    engine::Log::Warning("GameManager: no city entry " + std::to_string(index + 1) + " to show as coming soon");
    return;
  }
  engine::GameObject* city = CityContainer->GetChild(static_cast<std::size_t>(index));
  city->SetActive(true);
  SetActive(city->Find("comingsoon"), true);
  // With its listeners removed, a tap on the entry's button leads nowhere.
  if (auto* button = city->GetComponent<engine::Button>()) button->onClick.RemoveAllListeners();
  SetText(city->Find("Name"), cityname);
}

void GameManager::OpenSubLevelPanel() {
  auto* data = progress::GameDataController::instance;
  const int current = data ? std::max(data->currentPuzzleIndex(), 0) : 0;
  // Rounds down to the first level of the section. With nine levels per section, index 22 gives 22
  // - 4 = 18, and the panel opens for 18 to 26.
  const int start = current - current % progress::kLevelsPerSection;
  OpenSubLevelPanel(start, start + progress::kLevelsPerSection - 1);
}

void GameManager::OpenSubLevelPanel(int startindex, int endindex) {
  ActiveScreen = Screens::SubLevelScreen;
  if (auto* sound = services::Sound()) sound->PlayGameMenuBG();
  auto* data = progress::GameDataController::instance;
  // Not awaited: the buttons are set up without waiting for a downloaded picture, which may follow
  // some frames later.
  if (data) StartCoroutine(ChangeSubLevelBackground(data->GetCityNameForCDN(startindex)));
  // Must come before ShowSubLevelButtons, which only adds to the grid; otherwise the buttons of
  // two sections would stand together.
  ClearLayout();
  SetActive(SubLevelView, true);
  SetActive(MainMenuPanel, true);
  SetActive(MainLevelView, false);
  isMainLevelPanelOpened = false;
  if (headerText && data) {
    const auto& names = data->levelData().SectionNames;
    const int section = startindex / progress::kLevelsPerSection;
    // A section without a name gets an empty title, so the previous section's title does not stay
    // up.
    headerText->text = section >= 0 && section < static_cast<int>(names.size())
                           ? names[static_cast<std::size_t>(section)]
                           : std::string();
  }
  ShowSubLevelButtons(startindex, endindex);
}

void GameManager::ShowSubLevelButtons(int startindex, int endindex) {
  auto* data = progress::GameDataController::instance;
  const IndexRange range = SectionLevels(startindex, endindex, data ? data->LevelCount() : 0);
  // Recorded before the early return below, so the range is known even without a grid or a button
  // template.
  subLevelStart = range.first;
  subLevelEnd = range.last;
  // Both ends are inclusive, hence the + 1: 18 to 26 asks for 9 buttons, and a range of 6 brings
  // the warning.
  if (range.size() < endindex - startindex + 1) {
    engine::Log::Warning("GameManager: levels " + std::to_string(startindex + 1) + " to " + std::to_string(endindex + 1) +
                         " reach past the last level; " + std::to_string(range.size()) + " buttons shown");
  }
  if (!GridLayout || !PuzzleButtonPrefab) return;
  float delay = 0.1f;
  for (int i = range.first; i <= range.last; ++i) {
    engine::GameObject& copy = engine::GameObject::Instantiate(*PuzzleButtonPrefab, GridLayout);
    // Names restart at 1 in each section: the button for index 18 in a section starting at 18 is
    // "PuzzleButton1".
    copy.SetName("PuzzleButton" + std::to_string(i - range.first + 1));
    copy.SetActive(true);
    auto* button = copy.GetComponent<PuzzleButton>();
    if (!button) {
      engine::Log::Error("GameManager: the level button template has no PuzzleButton");
      continue;
    }
    button->ClearRadialLayout();
    // Raised before use, so the first button gets 0.15 seconds, the second 0.20 and the ninth
    // 0.55.
    delay += 0.05f;
    button->setUp(i, delay);
  }
}

void GameManager::ClearLayout() {
  if (!GridLayout) return;
  // Goes backwards because detaching a child shortens the list; a forward walk would skip
  // children. Detaching also empties the grid at once, whenever the destruction itself takes
  // place.
  for (std::size_t k = GridLayout->childCount(); k-- > 0;) {
    engine::GameObject* child = GridLayout->GetChild(k);
    child->SetParent(nullptr);
    engine::GameObject::Destroy(child);
  }
}

engine::Routine GameManager::ChangeSubLevelBackground(std::string cdncityname) {
  if (!GridLayoutBG || GridLayoutBG->sprite.empty()) co_return;
  const std::string sprite = "Prefabs/" + cdncityname;
  // Both must match to skip the work. A section without a built-in picture leaves the old sprite
  // in place, so the sprite name alone does not tell which section is shown.
  if (GridLayoutBG->sprite == sprite && subLevelPicture == cdncityname) co_return;
  // The section shown now; a load still running for another one is dropped.
  subLevelPicture = cdncityname;
  if (backgroundLoad_.running()) backgroundLoad_.Stop();
  // The built-in layer goes on and the downloaded one off before anything is loaded, so each early
  // return below leaves the built-in layer showing.
  GridLayoutBG->gameObject().SetActive(true);
  if (GridLayoutBGCDN) GridLayoutBGCDN->gameObject().SetActive(false);
  if (engine::Resources::Exists(sprite)) {
    GridLayoutBG->sprite = sprite;
  } else {
    engine::Log::Warning("GameManager: no built-in picture " + sprite + " for the section background");
  }

  const std::string savedKey = "SavedImage" + cdncityname + ".jpg";
  // Only the presence of the key is tested; the picture itself is read from a file in the pictures
  // folder.
  if (!engine::PlayerPrefs::HasKey(savedKey)) co_return;
  const std::optional<std::filesystem::path> file = PictureInDataFolder(services::PicturesFolder(), cdncityname);
  if (!file) {
    engine::Log::Error("GameManager: the picture name \"" + cdncityname + "\" does not name a file in the data folder");
    co_return;
  }
  // Shared with the loader, so the result stays valid for whichever of the two coroutines lasts
  // longer.
  auto result = std::make_shared<LoadedPicture>();
  if (LoadPicture) {
    backgroundLoad_ = StartCoroutine(LoadPicture(file->string(), result));
    co_await backgroundLoad_;
  }
  if (subLevelPicture != cdncityname) co_return;  // another section was opened meanwhile
  if (!result->loaded) {
    // A picture that does not load is forgotten: the built-in one shows, now
    // and until it has been fetched again.
    services::ForgetCityPicture(cdncityname, result->error.empty() ? "the picture did not load" : result->error);
    co_return;
  }
  // An 8 x 8 picture is what a failed download leaves: keep the built-in one.
  if (result->width == 8 && result->height == 8) co_return;
  // The two layers replace each other; the next change of section switches them back further up.
  if (GridLayoutBGCDN) {
    GridLayoutBGCDN->texturePath = file->string();
    GridLayoutBGCDN->gameObject().SetActive(true);
    GridLayoutBG->gameObject().SetActive(false);
  }
}

void GameManager::BackButtonOnMainMenuPanel() {
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  // Goes back one level at a time: from a section's buttons to the city list, and from there to
  // the welcome screen.
  if (!isMainLevelPanelOpened) {
    OpenMainLevelPanel();
    return;
  }
  SetActive(MainMenuPanel, false);
  StartCoroutine(OpenWellcomeScreen());
}

// Hides only the panel. ActiveScreen, prescreen and the level itself are left alone, so the caller
// has to take care of them.
void GameManager::LevelMenuToGamePlay() { SetActive(MainMenuPanel, false); }

}  // namespace screens
