// Wires the world map and the passport: builds the city list and the
// passport's pages from the level data (one city entry with six section
// tiles per picture-name stem, one stamp per city with levels), hands the screen manager and
// the passport their objects, and binds their buttons.
#include "app/wiring/MapWiring.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/LevelData.h"
#include "screens/GameManager.h"
#include "screens/MainMenuButton.h"
#include "screens/PassportController.h"
#include "screens/PuzzleButton.h"
#include "wordplay/LevelFinisher.h"
#include "wordplay/LevelManager.h"

namespace app::wiring {

using engine::GameObject;
using json = nlohmann::json;

namespace {

// Does nothing when the object is null or has no Text, so callers can pass the result of Find
// straight in. BuildCityList and BuildPassportPages rely on this for children a template may lack.
void SetText(GameObject* obj, const std::string& text) {
  if (!obj) return;
  if (auto* t = obj->GetComponent<engine::Text>()) t->text = text;
}

void SetSprite(GameObject* obj, const std::string& sprite) {
  if (!obj) return;
  if (auto* image = obj->GetComponent<engine::Image>()) image->sprite = sprite;
}

// The stamp art of a city, or the coming-soon stamp when the game has none.
std::string StampSprite(const std::string& stem) {
  const std::string sprite = "Sprites/stamp_" + stem;
  return engine::Resources::Exists(sprite) ? sprite : "Sprites/stamp_comingsoon";
}

// Warns about fields a scene component does not know.
void WarnUnknown(GameObject& obj, const json& desc, std::initializer_list<const char*> known) {
  // Walks every key of the description and accepts "type" plus the names in `known`. An unknown
  // key is only logged, so a misspelt field never stops a scene from loading here.
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    bool ok = it.key() == "type";
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) engine::Log::Warning("scene: \"" + obj.Path() + "\": unknown field '" + it.key() + "' skipped");
  }
}

// One city entry per picture-name stem, each with its six section tiles.
void BuildCityList(GameObject& container, const GameObject& cityTemplate, const GameObject& tileTemplate,
                   const std::vector<std::string>& stems) {
  // The position of a stem in the list is the city's number in the level order, so reordering the
  // stems would shift the level range of every tile.
  for (std::size_t k = 0; k < stems.size(); ++k) {
    GameObject& city = GameObject::Instantiate(cityTemplate, &container);
    city.SetName("City" + std::to_string(k + 1));
    SetSprite(city.Find("Picture"), StampSprite(stems[k]));
    GameObject* sections = city.Find("Sections");
    for (int s = 0; s < progress::kSectionsPerCity; ++s) {
      GameObject& tile = GameObject::Instantiate(tileTemplate, sections);
      tile.SetName("Tile" + std::to_string(s + 1));
      // Counts the sections before this tile and multiplies by the levels in each. With six
      // sections per city, the third tile of the second city (k = 1, s = 2) has 1 * 6 + 2 = 8
      // sections before it and starts at 8 * kLevelsPerSection.
      const int start = (static_cast<int>(k) * progress::kSectionsPerCity + s) * progress::kLevelsPerSection;
      if (auto* button = tile.GetComponent<screens::MainMenuButton>()) {
        // Both indices are zero-based and the end is inclusive, so the next tile starts at this
        // end plus one.
        button->SectionStartIndex = start;
        button->SectionEndIndex = start + progress::kLevelsPerSection - 1;
      }
      const std::string picture = "Prefabs/" + stems[k] + std::to_string(s + 1);
      // A section without its own picture keeps whatever sprite the tile template carries.
      if (engine::Resources::Exists(picture)) SetSprite(tile.Find("bgImage"), picture);
      SetText(tile.Find("Number/Label"), std::to_string(s + 1));
    }
  }
}

// The passport's pages (five cities to a page) under the book, below the
// cover, with a hidden stamp per city. Answers the pages in book order,
// the cover first.
std::vector<GameObject*> BuildPassportPages(GameObject& book, GameObject& cover, const GameObject& pageTemplate,
                                            const GameObject& stampTemplate, const std::vector<std::string>& stems) {
  // Rounds up so that a partly filled last page still counts. With five cities to a page, 7 stems
  // give (7 + 4) / 5 = 2 pages, and an empty list gives none, leaving only the cover.
  const int pageCount = (static_cast<int>(stems.size()) + screens::kCitiesPerPage - 1) / screens::kCitiesPerPage;
  // Where the five stamps of a page lie, from the page's middle: the spread
  // this page is the right-hand page of shows two on its left-hand page and
  // three down the right-hand one, each with its date whole under it.
  const float w = pageTemplate.rect().sizeDelta.x, h = pageTemplate.rect().sizeDelta.y;
  // Entries 0 and 1 lie one page width to the left, on the facing page; entries 2 to 4 run down
  // this page. For h = 600 the y offsets are 100, -100, 174, 0 and -174. The offsets scale with
  // the template's size, so resizing the template moves the stamps along.
  const engine::Vec2 places[screens::kCitiesPerPage] = {
      {-w, h / 6}, {-w, -h / 6}, {0, h * 0.29f}, {0, 0}, {0, -h * 0.29f}};
  // The cover takes slot 0, which makes pages[n] the page named "page<n>".
  std::vector<GameObject*> pages{&cover};
  for (int n = 1; n <= pageCount; ++n) {
    GameObject& page = GameObject::Instantiate(pageTemplate, &book);
    page.SetName("page" + std::to_string(n));
    SetText(page.Find("Number"), std::to_string(n));
    // Each page goes in right above the back cover, under the pages before
    // it: page 1 lies right under the cover, the last page at the bottom.
    page.SetSiblingIndex(1);
    // The vector runs in reading order while the siblings under the book run the other way, so the
    // two orders must not be swapped for one another.
    pages.push_back(&page);
    for (int p = 0; p < screens::kCitiesPerPage; ++p) {
      // Turns page and slot into a city index: page 2, slot 3 gives (2 - 1) * 5 + 3 = 8. The same
      // index sets the tilt below, which stays between -8 and 8 and is the same on every run; city
      // 8 gets 56 % 17 - 8 = -3.
      const std::size_t k = static_cast<std::size_t>((n - 1) * screens::kCitiesPerPage + p);
      // The last page may have fewer cities than slots; its remaining places stay empty.
      if (k >= stems.size()) break;
      GameObject& stamp = GameObject::Instantiate(stampTemplate, &page);
      stamp.SetName(stems[k]);
      SetSprite(&stamp, StampSprite(stems[k]));
      stamp.transform().anchoredPosition = places[p];
      // Each stamp sits a little askew, as stamped by hand.
      stamp.transform().localEulerAngles.z = static_cast<float>(static_cast<int>(k * 7 % 17) - 8);
      // Built inactive, so PassportJson does not list the stamp until something activates it.
      stamp.SetActive(false);
    }
  }
  return pages;
}

}  // namespace

// Each factory adds its component to the object being read and returns true, or fills `error` and
// returns false when a field cannot be used.
void RegisterMapComponentTypes() {
  engine::ComponentFactory::Register("MainMenuButton", [](GameObject& obj, const json& desc, std::string&) {
    WarnUnknown(obj, desc, {});
    obj.AddComponent<screens::MainMenuButton>();
    return true;
  });
  engine::ComponentFactory::Register("PuzzleButton", [](GameObject& obj, const json& desc, std::string& error) {
    WarnUnknown(obj, desc, {"lastPuzzleBg"});
    auto& button = obj.AddComponent<screens::PuzzleButton>();
    // The field is optional; without it the button keeps the component's own default colour.
    if (auto it = desc.find("lastPuzzleBg"); it != desc.end()) {
      // The type test must come first, because get<std::string>() throws on a JSON value that is
      // not a string. Parse writes the colour directly into the component.
      if (!it->is_string() || !engine::Color::Parse(it->get<std::string>(), button.lastPuzzleBg)) {
        error = "a PuzzleButton's \"lastPuzzleBg\" must be a colour such as \"#F0A23CFF\"";
        return false;
      }
    }
    return true;
  });
}

namespace {

// The counters are created on first use and live until the process ends. Nothing here sets them
// back, so a check should compare against an earlier reading rather than expect zero.
PassportRequests& Requests() {
  static PassportRequests requests;
  return requests;
}

// These prefixes end in a slash so that child names can be appended directly. MakePassport cuts
// the slash off kBook to get the path of the book object itself.
const std::string kMenu = "Canvas/Panels/MainMenuPanel/levelpanel/";
const std::string kMapTemplates = "Canvas/Templates/MapTemplates/";
const std::string kBook = "Canvas/Panels/PassportPanel/passport/";
const std::string kGameOver = "Canvas/Panels/GameOverPanel/BG/";

// The templates the city list and the passport are built from.
struct MapTemplates {
  GameObject* city = nullptr;
  GameObject* tile = nullptr;
  GameObject* page = nullptr;
  GameObject* stamp = nullptr;
  // Filled by MakePassport, not by FindMap, so the struct is complete only after both have run.
  // The cover is used as it stands in the scene, while the other four are copied from.
  GameObject* cover = nullptr;
};

// The level map: the city list and a city's section tiles.
MapTemplates FindMap(SceneWiring& w, screens::GameManager& screens) {
  screens::GameManager* gm = &screens;
  // The lookups below are not tested one by one. WireMap checks w.ok() once all of them are done,
  // and nothing may dereference these pointers before that.
  gm->MainMenuPanel = w.Object("Canvas/Panels/MainMenuPanel");
  gm->MainLevelView = w.Object(kMenu + "MainLevel");
  gm->SubLevelView = w.Object(kMenu + "SubLevel");
  gm->CityContainer = w.Object(kMenu + "MainLevel/CityList/Viewport/CityContainer");
  gm->scrollRect = w.Get<engine::ScrollRect>(kMenu + "MainLevel/CityList", "ScrollRect");
  gm->headerText = w.Get<engine::Text>(kMenu + "Header/headerText", "Text");
  gm->GridLayout = w.Object(kMenu + "SubLevel/GridLayout");
  gm->GridLayoutBG = w.Get<engine::Image>(kMenu + "SubLevel/GridLayoutBG", "Image");
  gm->GridLayoutBGCDN = w.Get<engine::RawImage>(kMenu + "SubLevel/GridLayoutBGCDN", "RawImage");
  gm->PuzzleButtonPrefab = w.Object(kMapTemplates + "PuzzleButtonPrefab");
  MapTemplates t;
  t.city = w.Object(kMapTemplates + "CityEntryTemplate");
  t.tile = w.Object(kMapTemplates + "SectionTileTemplate");
  t.page = w.Object(kMapTemplates + "PassportPageTemplate");
  t.stamp = w.Object(kMapTemplates + "StampTemplate");
  // BuildCityList skips the level range of a tile that has no MainMenuButton, so a wrong template
  // would otherwise go unnoticed. A null tile is left to the w.ok() check in WireMap.
  if (t.tile && !t.tile->GetComponent<screens::MainMenuButton>()) {
    w.Fail("Main scene: \"" + kMapTemplates + "SectionTileTemplate\" has no MainMenuButton");
  }
  // Checked on the template at start-up, before any level buttons are needed from it.
  if (gm->PuzzleButtonPrefab && !gm->PuzzleButtonPrefab->GetComponent<screens::PuzzleButton>()) {
    w.Fail("Main scene: \"" + kMapTemplates + "PuzzleButtonPrefab\" has no PuzzleButton");
  }
  return t;
}

// The passport book and the game-over panel after the last city.
std::unique_ptr<screens::PassportController> MakePassport(SceneWiring& w, MapTemplates& t) {
  // The controller is filled in while detached from the scene. WireMap attaches it once its pages
  // exist; if wiring fails first, the unique_ptr destroys it.
  auto passport = std::make_unique<screens::PassportController>();
  // Level finishing reaches the passport through these two callbacks, which also keep the counts
  // that PassportRequestsSoFar reports.
  wordplay::LevelFinisher::passport = {
      [](std::string city) {
        ++Requests().stamps;
        // The name is copied here before the next line moves it away; in the other order lastCity
        // could receive an emptied string.
        Requests().lastCity = city;
        return screens::PassportController::AnimateFast(std::move(city));
      },
      [] {
        // The controller is looked up when the call comes, not captured. Without one the request
        // is neither counted nor carried out, whereas a stamp request above is counted in any
        // case.
        if (auto* p = screens::PassportController::instance) {
          ++Requests().gameOverPanels;
          p->OpenGameOverPanel();
        }
      }};
  passport->passport = w.Object(kBook.substr(0, kBook.size() - 1));
  // Stored with the templates because the controller receives the cover as the first entry of
  // `pages`, set in BuildMapLists.
  t.cover = w.Object(kBook + "cover");
  passport->LeftPageCover = w.Object(kBook + "LeftPageCover");
  passport->LeftPage1 = w.Object(kBook + "LeftPage1");
  passport->LeftPage2 = w.Object(kBook + "LeftPage2");
  passport->NextButton = w.Object("Canvas/Panels/PassportPanel/NextButton");
  passport->PreButton = w.Object("Canvas/Panels/PassportPanel/PreButton");
  passport->closebutton = w.Object("Canvas/Panels/PassportPanel/closebutton");
  passport->GameOverPanel = w.Object("Canvas/Panels/GameOverPanel");
  passport->CongText = w.Get<engine::Text>(kGameOver + "CongText", "Text");
  passport->FinishText = w.Get<engine::Text>(kGameOver + "FinishText", "Text");
  passport->FinishDateText = w.Get<engine::Text>(kGameOver + "FinishDateText", "Text");
  passport->OKButton = w.Object(kGameOver + "OKButton");
  passport->City1 = w.Object(kGameOver + "City1");
  passport->City2 = w.Object(kGameOver + "City2");
  passport->ComingSoon = w.Object(kGameOver + "ComingSoon");
  return passport;
}

// The lists come from the level data: one city entry and one passport stamp
// per picture-name stem.
void BuildMapLists(screens::GameManager& gm, const progress::GameDataController& data, const MapTemplates& t,
                   screens::PassportController& passport) {
  // The dereferences in this function rely on WireMap having seen w.ok() after the lookups.
  const std::vector<std::string>& stems = data.levelData().CityNamesForCDN;
  BuildCityList(*gm.CityContainer, *t.city, *t.tile, stems);
  // The book holds the cities that have levels; the coming-soon cities get
  // their pages when their levels ship.
  const std::size_t withLevels =
      std::min(stems.size(), static_cast<std::size_t>(data.LevelCount() / progress::kLevelsPerCity));
  // The whole-number division counts complete cities only: one level short of three cities' worth
  // gives 2. Taking the smaller of that and the number of stems keeps the end iterator inside the
  // list when there are more levels than named cities.
  const std::vector<std::string> bookCities(stems.begin(), stems.begin() + static_cast<std::ptrdiff_t>(withLevels));
  passport.pages = BuildPassportPages(*passport.passport, *t.cover, *t.page, *t.stamp, bookCities);
  // Runs over all stems, not just the cities in the book, so cityEntryPictures lines up index by
  // index with CityNamesForCDN.
  for (const auto& stem : stems) passport.cityEntryPictures.push_back(StampSprite(stem));
}

// Every handler fetches its controller at the moment of the click and does nothing if there is
// none, so no handler holds a pointer that could outlive its controller.
void WireMapButtons(SceneWiring& w) {
  const std::string top = "Canvas/GameplayScreen/TopBar/";
  OnClick(w, top + "LevelButton", [] {
    if (auto* g = screens::GameManager::instance) g->OpenMainLevelPanel();
  });
  OnClick(w, kMenu + "Header/MainMenuBackButton", [] {
    if (auto* g = screens::GameManager::instance) g->BackButtonOnMainMenuPanel();
  });
  auto openPassport = [] {
    if (auto* p = screens::PassportController::instance) p->OpenPassPortPanel();
  };
  OnClick(w, kMenu + "Header/PassportButtonInLevelPanel", openPassport);
  OnClick(w, "Canvas/Panels/WellcomeScreenUI/PassportButtonInWelcomeScreen", openPassport);
  OnClick(w, "Canvas/Panels/PassportPanel/NextButton", [] {
    if (auto* p = screens::PassportController::instance) p->TurnPageNext();
  });
  OnClick(w, "Canvas/Panels/PassportPanel/PreButton", [] {
    if (auto* p = screens::PassportController::instance) p->TurnPagePre();
  });
  OnClick(w, "Canvas/Panels/PassportPanel/closebutton", [] {
    if (auto* p = screens::PassportController::instance) p->ClosePassPortPanel();
  });
  OnClick(w, kGameOver + "OKButton", [] {
    if (auto* p = screens::PassportController::instance) p->CloseGameoverPanel();
  });
}

}  // namespace

// Returns a reference to the live counters, so later requests show through it; copy the struct to
// keep a reading for comparison.
const PassportRequests& PassportRequestsSoFar() { return Requests(); }

// Looks everything up first, then builds, then binds the buttons. The screen manager must already
// exist, since its fields are filled in here.
bool WireMap(SceneWiring& w) {
  auto* gm = screens::GameManager::instance;
  auto* data = progress::GameDataController::instance;
  if (!gm || !data) {
    w.Fail("Main scene: the map needs the screen manager and the progress store");
    return false;
  }
  MapTemplates templates = FindMap(w, *gm);
  auto passport = MakePassport(w, templates);
  GameObject* systems = w.Object("Canvas/Systems");
  // One check covers all lookups above. Nothing has been instantiated by this point, so a missing
  // object leaves no half-built list in the scene.
  if (!w.ok()) return false;
  // Must come before the attach: `passport` is empty once it has been moved from, and this way the
  // controller enters the scene with its pages and pictures in place.
  BuildMapLists(*gm, *data, templates, *passport);
  systems->AttachComponent(std::move(passport));
  WireMapButtons(w);
  // Asked again because binding the buttons can still report a missing object.
  return w.ok();
}

namespace {

// Besides being active, an object must be scaled above half its size, so a stamp that is active
// but scaled to 0.5 or less is not reported as shown.
bool Shown(const GameObject* obj) { return obj && obj->activeInHierarchy() && obj->rect().localScale.x > 0.5f; }

json TileJson(const GameObject& tile) {
  const auto* button = tile.GetComponent<screens::MainMenuButton>();
  json t;
  // A tile without a MainMenuButton reports -1 for both ends, which no built tile has, as their
  // ranges start at 0.
  t["start"] = button ? button->SectionStartIndex : -1;
  t["end"] = button ? button->SectionEndIndex : -1;
  const GameObject* lock = tile.Find("lockImage");
  t["locked"] = lock && lock->activeSelf();
  const GameObject* label = tile.Find("percentageText");
  // The label's text is passed on as it is, not as a number, and becomes null when the label is
  // switched off. The next field depends on that null.
  t["percent"] = label && label->activeSelf() ? json(label->GetComponent<engine::Text>()->text) : json(nullptr);
  // Completion is inferred, not stored: a tile that shows neither a lock nor a percentage reads as
  // complete. Both fields must therefore be set before this line.
  t["complete"] = !t["locked"].get<bool>() && t["percent"].is_null();
  return t;
}

// One city entry of the list: its name, its state and its section tiles.
json CityJson(const GameObject& child) {
  json c;
  c["entry"] = child.name();
  const GameObject* name = child.Find("Name");
  c["name"] = name ? name->GetComponent<engine::Text>()->text : "";
  const GameObject* soon = child.Find("comingsoon");
  c["comingSoon"] = soon && soon->activeSelf();
  // The key is left out altogether for an entry without a Button, which sets it apart from a
  // button with zero handlers.
  if (const auto* button = child.GetComponent<engine::Button>()) c["clickHandlers"] = button->onClick.ListenerCount();
  json tiles = json::array();
  if (const GameObject* sections = child.Find("Sections")) {
    for (const auto& tile : sections->children()) tiles.push_back(TileJson(*tile));
  }
  c["tiles"] = tiles;
  return c;
}

// One level button of a section.
json LevelButtonJson(const GameObject& child, const screens::PuzzleButton& button) {
  const screens::PuzzleButton* b = &button;
  json j;
  j["name"] = child.name();
  j["index"] = b->Index;
  j["locked"] = b->lockImage && b->lockImage->activeSelf();
  const auto* image = child.GetComponent<engine::Image>();
  // Compares the button's present colour with the one reserved for the last puzzle, so the answer
  // follows what is drawn rather than any saved progress.
  j["highlighted"] = image && image->color == b->lastPuzzleBg;
  std::string letters;
  if (b->radialLayout) {
    for (const auto& l : b->radialLayout->gameObject().children()) {
      // Objects marked as destroyed can still be among the children; without this test, letters of
      // an earlier layout could be mixed in.
      if (l->destroyed()) continue;
      if (auto* text = l->GetComponentInChildren<engine::Text>(true)) letters += text->text;
    }
  }
  j["letters"] = letters;
  if (b->lockImage) {
    if (const auto* lock = b->lockImage->GetComponent<engine::Image>()) {
      const engine::Color c = lock->color;
      char hex[10];
      // Adding 0.5 rounds to the nearest step instead of cutting off: a channel of 0.5 gives 127.5
      // + 0.5 = 128, written as 80. Alpha is left out.
      std::snprintf(hex, sizeof hex, "%02X%02X%02X", static_cast<int>(c.r * 255 + 0.5f),
                    static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f));
      j["lockColor"] = hex;
    }
  }
  return j;
}

// Reads the state from the live objects on each call and changes nothing. The whole field is null
// until the main menu panel has been wired.
json MapJson() {
  auto* gm = screens::GameManager::instance;
  if (!gm || !gm->MainMenuPanel) return nullptr;
  json out;
  out["open"] = gm->MainMenuPanel->activeInHierarchy();
  // The view has a value only while the panel is open; the flag behind it is not consulted for a
  // closed panel.
  out["view"] = !out["open"].get<bool>() ? json(nullptr) : gm->isMainLevelPanelOpened ? json("cities") : json("section");
  out["header"] = gm->headerText ? json(gm->headerText->text) : json(nullptr);
  out["MainMenuPanelLength"] = gm->MainMenuPanelLength;
  out["scroll"] = gm->scrollRect ? gm->scrollRect->verticalNormalizedPosition() : 0.0f;
  json cities = json::array();
  if (gm->CityContainer) {
    for (const auto& child : gm->CityContainer->children()) {
      // Entries that are switched off are skipped, so a position in this array need not match the
      // city's number; use "entry" to identify one.
      if (child->activeSelf()) cities.push_back(CityJson(*child));
    }
  }
  out["cities"] = cities;
  json section;
  section["start"] = gm->subLevelStart;
  section["end"] = gm->subLevelEnd;
  json buttons = json::array();
  if (gm->GridLayout) {
    for (const auto& child : gm->GridLayout->children()) {
      if (child->destroyed()) continue;
      if (const auto* b = child->GetComponent<screens::PuzzleButton>()) buttons.push_back(LevelButtonJson(*child, *b));
    }
  }
  section["buttons"] = buttons;
  section["background"] = gm->GridLayoutBG ? json(gm->GridLayoutBG->sprite) : json(nullptr);
  // Uses the image's own active flag, so it can name a texture even while the panel around it is
  // closed.
  section["downloadedBackground"] = gm->GridLayoutBGCDN && gm->GridLayoutBGCDN->gameObject().activeSelf()
                                        ? json(gm->GridLayoutBGCDN->texturePath)
                                        : json(nullptr);
  out["section"] = section;
  return out;
}

json PassportJson() {
  auto* p = screens::PassportController::instance;
  if (!p) return nullptr;
  json out;
  out["open"] = p->isOpen();
  out["pageShown"] = p->pageShown();
  out["turningleftpageindex"] = p->turningleftpageindex;
  out["turningrightpageindex"] = p->turningrightpageindex;
  // A missing object or one without a Button counts as not interactable.
  auto interactable = [](GameObject* g) {
    const auto* b = g ? g->GetComponent<engine::Button>() : nullptr;
    return b && b->interactable;
  };
  out["nextInteractable"] = interactable(p->NextButton);
  out["preInteractable"] = interactable(p->PreButton);
  // Includes the cover: a book of 7 cities reports 3.
  out["pages"] = static_cast<int>(p->pages.size());
  json stamps = json::object();
  json stored = json::object();
  if (const auto* data = progress::GameDataController::instance) {
    // Goes through every stem, including cities that have no page yet. The stored date is read
    // before the stamp test, so "stored" can name a city that "stamps" lacks, for instance while
    // its stamp is still hidden.
    for (const auto& stem : data->levelData().CityNamesForCDN) {
      const std::string key = screens::kStampedKeyPrefix + stem;
      if (engine::PlayerPrefs::HasKey(key)) stored[stem] = engine::PlayerPrefs::GetString(key, "");
      GameObject* stamp = p->getCityStamp(stem);
      if (!stamp || !Shown(stamp)) continue;
      const GameObject* date = stamp->Find("Date");
      // The parent is the page the stamp was built on, so this reads "page1", "page2" and so on.
      stamps[stem] = {{"page", stamp->parent()->name()},
                      {"date", date ? date->GetComponent<engine::Text>()->text : ""}};
    }
  }
  out["stamps"] = stamps;  // the stamps shown in the book
  out["stored"] = stored;  // the stamp dates in the store
  json end;
  end["open"] = p->gameOverShown();
  end["cong"] = p->CongText ? json(p->CongText->text) : json(nullptr);
  end["finish"] = p->FinishText ? json(p->FinishText->text) : json(nullptr);
  end["date"] = p->FinishDateText ? json(p->FinishDateText->text) : json(nullptr);
  // The return type is spelled out because one branch returns nullptr and the other a braced
  // object, from which no common type could be deduced.
  auto city = [](GameObject* entry) -> json {
    if (!entry || !entry->activeSelf()) return nullptr;
    const GameObject* name = entry->Find("Name");
    const GameObject* picture = entry->Find("Picture");
    return {{"name", name ? name->GetComponent<engine::Text>()->text : ""},
            {"picture", picture ? picture->GetComponent<engine::Image>()->sprite : ""},
            {"scale", entry->transform().localScale.x}};
  };
  end["city1"] = city(p->City1);
  end["city2"] = city(p->City2);
  // Scales are reported as raw numbers, so a check can tell an element that is still growing from
  // one at full size; a missing object gives 0.
  end["comingSoonScale"] = p->ComingSoon ? p->ComingSoon->transform().localScale.x : 0.0f;
  end["okScale"] = p->OKButton ? p->OKButton->transform().localScale.x : 0.0f;
  out["gameOver"] = end;
  return out;
}

}  // namespace

void RegisterMapAutomation() {
  // A player's drag of the city list that brings an entry into view.
  ScriptCommands::Register("scrollto", [](ScriptHost& host, const ScriptLine& line) {
    if (line.args.size() != 1) throw ScriptError("scrollto takes the name of an object in the city list");
    auto* gm = screens::GameManager::instance;
    // Requires the city list to be active in the hierarchy, not merely present, since a player
    // could not drag a hidden list.
    if (!gm || !gm->scrollRect || !gm->MainLevelView || !gm->MainLevelView->activeInHierarchy()) {
      throw ScriptError("scrollto: the city list is not on screen");
    }
    GameObject& target = ResolveObject(line.args[0]);
    if (!target.IsChildOf(*gm->scrollRect->content)) {
      throw ScriptError("scrollto: \"" + line.args[0] + "\" is not in the city list");
    }
    // Moves the list by the height difference between the scroll view and the target. With the
    // view at y = 300 and the entry at 100, it scrolls by 200, which aims the entry's position at
    // the view's own.
    const float want = gm->scrollRect->transform().position().y;
    const float now = target.transform().position().y;
    gm->scrollRect->ScrollBy({0, want - now});
    // Runs one frame before the script goes on, so the next command meets the list after an
    // update.
    host.RunFrames(1);
  });
  DumpFields::Register("map", [] { return MapJson(); });
  DumpFields::Register("passport", [] { return PassportJson(); });
}

}  // namespace app::wiring
