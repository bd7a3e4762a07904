/*
 * Runs the passport book, which collects a stamp for each finished city, and the panel shown at
 * the end of the game, both as coroutines that wait out their tweens. SetCities works out the
 * listed cities and how far the player has come, and the stamping code reads that result, so it
 * has to run first. Opening and stamping both start from a closed book off screen with the turn
 * indices at 0, and ResetBook restores the resting pose afterwards. The two turn methods share
 * those indices and work as mirror images of each other. StampAnimation serves both the book and
 * the end panel, while GameManager's screen and back button state is taken over at the start and
 * given back at the end.
 */
#include "screens/PassportController.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/LevelData.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "screens/PassportDates.h"
#include "screens/SceneObjects.h"
#include "sound/SoundManager.h"
#include "tuning/RemoteConfigController.h"
#include "wordplay/LevelManager.h"
#include "words/LocalizationController.h"

namespace screens {

PassportController* PassportController::instance = nullptr;

namespace {


// Anchored x positions off screen: the book slides in from the right and leaves to the left.
constexpr float kBookOutRight = 1200;
constexpr float kBookOutLeft = -1200;
// Time for one half of a page turn. A whole turn is two halves in a row, the page and then its
// left-hand side, so it takes 0.5 seconds.
constexpr float kTurnSeconds = 0.25f;

void PlayFx(const char* name) {
  if (auto* sound = services::Sound()) sound->PlaySoundFx(name);
}

// Sets the angle at once, without a tween; a missing object is ignored, so callers may pass
// optional pages directly.
void SetYRotation(engine::GameObject* obj, float degrees) {
  if (obj) obj->transform().localEulerAngles.y = degrees;
}

// The UTF-8 text cut after `count` characters.
std::size_t PrefixBytes(const std::string& text, std::size_t count) {
  // Each round takes one lead byte and then the continuation bytes (10xxxxxx) after it, so a cut
  // never splits a character. For "né", 3 bytes long, a count of 1 gives 1 and a count of 2 gives
  // 3; a larger count also stops at 3.
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// Counts the bytes that are not UTF-8 continuation bytes, one per character: "né" has 3 bytes and
// counts 2. TypeText needs this count to match the steps of PrefixBytes.
std::size_t CharacterCount(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

void PassportController::Awake() {
  // The first controller keeps the shared pointer; a later one destroys itself and leaves
  // `instance` alone.
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
}

void PassportController::OnDestroy() {
  // The check matters when a duplicate is destroyed: it must not clear the pointer to the
  // controller still in use.
  if (instance == this) instance = nullptr;
}

// ---- cities and stamps -----------------------------------------------------------

void PassportController::SetCities() {
  cities.clear();
  const auto* data = progress::GameDataController::instance;
  if (!data) return;
  const auto& stems = data->levelData().CityNamesForCDN;
  // Whole division, so a last city with only part of its levels is not listed.
  const int withLevels = data->LevelCount() / progress::kLevelsPerCity;
  for (int k = 0; k < withLevels && k < static_cast<int>(stems.size()); ++k) {
    const std::string& stem = stems[static_cast<std::size_t>(k)];
    // A stem is listed once even if the pack repeats it, because stamps and stored dates are
    // looked up by stem.
    if (std::find(cities.begin(), cities.end(), stem) == cities.end()) cities.push_back(stem);
  }
  // Index of the last finished city, or -1 when none is finished. With two and a half cities
  // reached the division gives 2 and the index is 1, so cities 0 and 1 get their stamps.
  openedcityindex = progress::StaticGameDataController::highestPuzzleIndex() / progress::kLevelsPerCity - 1;
}

// Looks for the stamp by path, such as "page1/" plus the city's stem, and returns the first match.
// The search starts at 1 because pages[0] is the cover, and it returns null when no page holds the
// city.
engine::GameObject* PassportController::getCityStamp(const std::string& city) const {
  if (!passport || city.empty()) return nullptr;
  for (std::size_t n = 1; n < pages.size(); ++n) {
    if (engine::GameObject* stamp = passport->Find("page" + std::to_string(n) + "/" + city)) return stamp;
  }
  return nullptr;
}

void PassportController::setCitiesStamps() {
  // Bounded by both values: the opened index may run past the list, and it may be negative, in
  // which case no stamp is shown. The loop only switches stamps on and does not hide those of
  // later cities.
  for (int k = 0; k <= openedcityindex && k < static_cast<int>(cities.size()); ++k) {
    const std::string& stem = cities[static_cast<std::size_t>(k)];
    engine::GameObject* stamp = getCityStamp(stem);
    if (!stamp) {
      engine::Log::Info("city not found " + stem);
      continue;
    }
    if (auto* date = stamp->Find("Date")) {
      if (auto* text = date->GetComponent<engine::Text>()) {
        text->text = engine::PlayerPrefs::GetString(kStampedKeyPrefix + stem, "");
      }
    }
    stamp->SetActive(true);
    SetScale(stamp, 1);
  }
}

void PassportController::setCityAsStamped(const std::string& city) {
  // The date is the day the city was first stamped: finishing its last
  // level again (a replay, also after the end of the game) keeps it.
  const std::string key = kStampedKeyPrefix + city;
  if (!engine::PlayerPrefs::GetString(key, "").empty()) return;
  // Stored under the same prefix and stem that setCitiesStamps reads, so the date shows again the
  // next time the book opens.
  engine::PlayerPrefs::SetString(key, GetFormattedDate(city));
  engine::PlayerPrefs::Save();
}

std::string PassportController::GetFormattedDate(const std::string& city) const {
  return StampDateText(city, PassportToday());
}

// ---- opening, closing and turning --------------------------------------------------

bool PassportController::isOpen() const {
  engine::GameObject* c = Container();
  return c && c->activeSelf();
}

bool PassportController::gameOverShown() const { return GameOverPanel && GameOverPanel->activeSelf(); }

int PassportController::pageShown() const {
  int turned = 0;
  for (engine::GameObject* page : pages) {
    // An unturned page rests at 0 degrees and a turned one at 90, so 45 is the middle. A page in
    // motion counts as turned from halfway on.
    if (page && page->transform().localEulerAngles.y > 45) ++turned;
  }
  return turned;
}

// Switches the button components on and off while a page moves. This is kept apart from
// `interactable`, which tells whether there is a page left to turn in that direction, so releasing
// the lock does not lose that state.
void PassportController::SetButtonsEnabled(bool enabled) {
  for (engine::GameObject* g : {NextButton, PreButton}) {
    if (!g) continue;
    if (auto* b = g->GetComponent<engine::Button>()) b->SetEnabled(enabled);
  }
}

void PassportController::SetInteractable(engine::GameObject* button, bool interactable) {
  if (!button) return;
  if (auto* b = button->GetComponent<engine::Button>()) b->interactable = interactable;
}

void PassportController::OpenPassPortPanel() {
  auto* gm = GameManager::instance;
  if (!gm || !Container()) return;
  if (gm->ActiveScreen == GameManager::Screens::PassportPanel) return;  // already open
  const GameManager::Screens before = gm->ActiveScreen;
  // Remembered so that closing can return to the screen the book was opened from. The check above
  // keeps a second call from storing the passport itself here.
  gm->PreScreen = before;
  gm->ActiveScreen = GameManager::Screens::PassportPanel;
  // Must come before the routine starts, since setCitiesStamps reads the list and the opened index
  // made here.
  SetCities();
  if (before == GameManager::Screens::WelcomeScreen) {
    economy::RemoteConfigController::SendFirebaseData("ce_passport_click_main");
  } else if (before == GameManager::Screens::MainLevelScreen) {
    economy::RemoteConfigController::SendFirebaseData("ce_passport_click_level");
  }
  closing_ = false;
  StartCoroutine(OpenRoutine());
}

engine::Routine PassportController::OpenRoutine() {
  engine::GameObject* container = Container();
  container->SetActive(true);
  SetScale(container, 1);
  ShowPages(false);
  // Placed off screen before the first wait, so the book is not seen at its old position while the
  // stamps are set up.
  passport->transform().anchoredPosition.x = kBookOutRight;
  co_await engine::WaitForSeconds(0.01f);
  PlayFx("shuffleorposcard");
  // The left index names the page the next forward turn takes, the right index the page a backward
  // turn takes. Both are 0 for a closed book, and ResetBook does not touch them, so each opening
  // has to.
  turningleftpageindex = 0;
  turningrightpageindex = 0;
  SetInteractable(PreButton, false);
  SetInteractable(NextButton, true);
  setCitiesStamps();
  engine::Tween::MoveAnchoredX(*passport, ClosedX(), 0.5f).SetFrom(kBookOutRight).SetEase(engine::Ease::OutBack);
}

void PassportController::ClosePassPortPanel() {
  if (closing_) return;
  if (!passport || !isOpen()) {
    // Nothing on screen to slide away: only the screen in front goes back.
    auto* gm = GameManager::instance;
    if (gm && gm->ActiveScreen == GameManager::Screens::PassportPanel) gm->ActiveScreen = gm->PreScreen;
    return;
  }
  // Blocks further close calls until CloseRoutine has put the book away; otherwise two routines
  // would slide and reset the same book.
  closing_ = true;
  StartCoroutine(CloseRoutine(true));
}

engine::Routine PassportController::CloseRoutine(bool restoreScreen) {
  PlayFx("shuffleorposcard");
  // Stops an opening slide that is still running, which would pull against the slide out.
  engine::Tween::Cancel(*passport);
  engine::Tween::MoveAnchoredX(*passport, kBookOutLeft, 0.5f).SetEase(engine::Ease::InBack);
  // As long as the slide, so that ResetBook hides the container only once the book has left the
  // screen.
  co_await engine::WaitForSeconds(0.5f);
  ResetBook();
  closing_ = false;
  if (restoreScreen) {
    if (auto* gm = GameManager::instance) gm->ActiveScreen = gm->PreScreen;
  }
}

// Puts the book back into its closed resting pose and hides it. It also brings back the buttons
// that a stamping hid or a page turn disabled, so it has to run after either way of showing the
// book.
void PassportController::ResetBook() {
  if (engine::GameObject* container = Container()) {
    SetScale(container, 0);
    container->SetActive(false);
  }
  for (engine::GameObject* left : {LeftPage1, LeftPage2, LeftPageCover}) {
    if (!left) continue;
    // Tweens are cancelled before the angle is set, as a turn still running would move the page
    // away from its resting angle again. Left-hand pages rest at 90 degrees, edge-on and so not
    // visible.
    engine::Tween::Cancel(*left);
    SetYRotation(left, 90);
  }
  for (engine::GameObject* page : pages) {
    if (!page) continue;
    engine::Tween::Cancel(*page);
    SetYRotation(page, 0);
  }
  ShowPages(false);
  for (engine::GameObject* g : {NextButton, PreButton, closebutton}) {
    if (g) g->SetActive(true);
  }
  SetButtonsEnabled(true);
}

float PassportController::ClosedX() const {
  const engine::GameObject* cover = pages.empty() ? nullptr : pages.front();
  // Shifts the book left by half a page so that the closed cover stands in the middle: a cover 400
  // wide gives -200. Without a cover the position is 0, the same as for the open book.
  return cover ? -cover->rect().sizeDelta.x / 2 : 0;
}

void PassportController::ShowPages(bool shown) {
  // While the cover is closed nothing of the pages shows beside it.
  for (std::size_t k = 1; k < pages.size(); ++k) {
    // Only the alpha changes, so the pages stay active and can still be found and turned. The
    // cover at index 0 is left out and remains visible.
    if (auto* group = pages[k] ? pages[k]->GetComponent<engine::CanvasGroup>() : nullptr) group->alpha = shown ? 1 : 0;
  }
}

// Turns the page at turningleftpageindex forward in two halves: the page swings from 0 to 90
// degrees, then the left-hand side that stands for its back swings from 90 to 180. The stamping
// routine calls this several times in one frame, so the indices move on at once and do not wait
// for the tweens.
void PassportController::TurnPageNext() {
  if (pages.empty()) return;
  SetButtonsEnabled(false);
  const int i = std::clamp(turningleftpageindex, 0, static_cast<int>(pages.size()) - 1);
  turningrightpageindex = i;
  engine::GameObject* page = pages[static_cast<std::size_t>(i)];
  // The cover and the first page have left-hand sides of their own; later pages share LeftPage2.
  engine::GameObject* left = i == 0 ? LeftPageCover : i == 1 ? LeftPage1 : LeftPage2;
  turningleftpageindex = i + 1;
  // The cover opens onto the pages, and the open book stands in the middle
  // (the closed one did: its cover is one page wide). The slide of a
  // stamping, already on its way to the middle, is left alone.
  if (i == 0) {
    ShowPages(true);
    if (!engine::Tween::IsTweening(*passport)) engine::Tween::MoveAnchoredX(*passport, 0, kTurnSeconds);
  }
  if (i + 1 == static_cast<int>(pages.size())) {
    // The index stays on the last page instead of running past the end. With 3 pages, turning page
    // 2 leaves both indices at 2, so a backward turn starts with that same page.
    turningleftpageindex = i;
    SetInteractable(NextButton, false);
    SetInteractable(PreButton, true);
    SetButtonsEnabled(true);
  } else {
    SetInteractable(NextButton, true);
    SetInteractable(PreButton, true);
  }
  PlayFx("pageturn");
  // The callbacks run after this method has returned, so they hold references that can be tested,
  // in case the controller or the page is gone by then.
  engine::Ref<PassportController> self(this);
  engine::Ref<engine::GameObject> leftRef(left);
  engine::Tween::RotateAround(*page, 1, 90, kTurnSeconds).SetOnComplete([self, leftRef] {
    auto done = [self, leftRef] {
      if (!self) return;
      // The turned page's back has landed on the left: the next page's own
      // left-hand page (with its stamps) lies there now.
      if (leftRef) SetYRotation(leftRef.get(), 90);
      SetYRotation(self->LeftPage2, 90);
      self->SetButtonsEnabled(true);
    };
    if (leftRef) {
      engine::Tween::RotateAround(*leftRef, 1, 90, kTurnSeconds).SetOnComplete(done);
    } else {
      done();
    }
  });
}

// The reverse of TurnPageNext: the left-hand side swings back from 180 to 90 first, and only then
// does the page itself swing from 90 to 0. Turning back page 2 leaves the left index at 2 and the
// right index at 1, so either direction carries on correctly.
void PassportController::TurnPagePre() {
  if (pages.empty()) return;
  SetButtonsEnabled(false);
  const int i = std::clamp(turningrightpageindex, 0, static_cast<int>(pages.size()) - 1);
  turningleftpageindex = i;
  engine::GameObject* page = pages[static_cast<std::size_t>(i)];
  engine::GameObject* left = i == 0 ? LeftPageCover : i == 1 ? LeftPage1 : LeftPage2;
  // The page's back lies on the left again before it turns back.
  SetYRotation(left, 180);
  turningrightpageindex = i - 1;
  if (i == 0) {
    // The cover has no page before it, so the index stays at 0 instead of becoming -1.
    turningrightpageindex = 0;
    SetInteractable(PreButton, false);
    SetInteractable(NextButton, true);
    SetButtonsEnabled(true);
  } else {
    SetInteractable(NextButton, true);
    SetInteractable(PreButton, true);
  }
  PlayFx("pageturn");
  engine::Ref<PassportController> self(this);
  engine::Ref<engine::GameObject> pageRef(page);
  // Held as a function because it runs either after the left-hand side has swung back or directly
  // when there is none.
  auto turnPage = [self, pageRef, i] {
    auto done = [self, i] {
      if (!self) return;
      SetYRotation(self->LeftPage2, 90);
      // Back on the cover: the book is closed.
      if (i == 0) {
        self->ShowPages(false);
        if (self->passport) engine::Tween::MoveAnchoredX(*self->passport, self->ClosedX(), kTurnSeconds);
      }
      self->SetButtonsEnabled(true);
    };
    if (pageRef) {
      engine::Tween::RotateAround(*pageRef, 1, -90, kTurnSeconds).SetOnComplete(done);
    } else {
      done();
    }
  };
  if (left) {
    engine::Tween::RotateAround(*left, 1, -90, kTurnSeconds).SetOnComplete(turnPage);
  } else {
    turnPage();
  }
}

// ---- stamping a finished city --------------------------------------------------------

engine::Routine PassportController::AnimateFast(std::string city) {
  // Callers can wait on this without a passport in the scene: it logs and ends at once. Otherwise
  // it ends only when the book has been put away again.
  if (!instance) {
    engine::Log::Warning("PassportController: no passport to stamp \"" + city + "\"");
    co_return;
  }
  co_await instance->AnimateFastRoutine(std::move(city));
}

// The city is taken by value because the coroutine uses it after several waits, when a caller's
// string might no longer exist.
engine::Routine PassportController::AnimateFastRoutine(std::string city) {
  engine::GameObject* container = Container();
  if (!container) co_return;
  auto* gm = GameManager::instance;
  SetCities();
  --openedcityindex;  // the city being stamped is not shown as stamped yet
  // Stays set until the end of the routine, so going back cannot interrupt the stamping.
  if (gm) gm->backButtonDisabled = true;
  // Hidden so that the player cannot turn or close the book during the animation; ResetBook shows
  // them again.
  for (engine::GameObject* g : {NextButton, PreButton, closebutton}) {
    if (g) g->SetActive(false);
  }
  const auto found = std::find(cities.begin(), cities.end(), city);
  // A city the book does not list turns no page (its position would be -1).
  const int page = found == cities.end() ? -1 : static_cast<int>(found - cities.begin()) / kCitiesPerPage;
  if (page < 0) engine::Log::Warning("PassportController: \"" + city + "\" is not among the passport's cities");
  setCitiesStamps();
  container->SetActive(true);
  SetScale(container, 1);
  ShowPages(false);
  passport->transform().anchoredPosition.x = kBookOutRight;
  co_await engine::WaitForSeconds(0.01f);

  turningleftpageindex = 0;
  turningrightpageindex = 0;
  SetInteractable(PreButton, false);
  SetInteractable(NextButton, true);
  co_await engine::WaitForSeconds(1);

  PlayFx("shuffleorposcard");
  // The slide has to start before the turns below: TurnPageNext sees it running and so does not
  // start its own move to the middle.
  engine::Tween::MoveAnchoredX(*passport, 0, 0.5f).SetFrom(kBookOutRight).SetEase(engine::Ease::OutBack);
  // Turns the cover and then `page` more pages, all started in the same frame: a city of the first
  // group needs one turn, one of the second group two. With -1 the loop does not run and the book
  // stays closed.
  for (int k = 0; k <= page; ++k) TurnPageNext();
  co_await engine::WaitForSeconds(1.5f);

  engine::GameObject* stamp = getCityStamp(city);
  if (!stamp) {
    engine::Log::Info("getcitystapm is null in stamp page");
  } else {
    // A city stamped before keeps the date it got then.
    const std::string stored = engine::PlayerPrefs::GetString(kStampedKeyPrefix + city, "");
    if (auto* date = stamp->Find("Date")) {
      if (auto* text = date->GetComponent<engine::Text>()) {
        // Has to be set before StampAnimation, which clones the stamp, so that the landing copy
        // carries the date too.
        text->text = stored.empty() ? GetFormattedDate(stamp->name()) : stored;
      }
    }
    setCityAsStamped(city);
    co_await engine::WaitForSeconds(0.05f);
    co_await StampAnimation(stamp);
  }

  PlayFx("shuffleorposcard");
  engine::Tween::MoveAnchoredX(*passport, kBookOutLeft, 0.5f).SetEase(engine::Ease::InBack);
  co_await engine::WaitForSeconds(0.5f);
  ResetBook();
  co_await engine::WaitForSeconds(0.5f);
  if (gm) gm->backButtonDisabled = false;
}

// Drops an enlarged copy onto the stamp's place, then shows the real stamp with a short wobble.
// The real object may be inactive or at scale 0 beforehand; it ends active at scale 1. Without a
// parent there is nowhere to put the copy, and nothing happens.
engine::Routine PassportController::StampAnimation(engine::GameObject* stamp) {
  if (!stamp || !stamp->parent()) co_return;
  co_await engine::WaitForSeconds(0.05f);
  // A copy ten times the size lands on the stamp's place and shrinks onto it.
  engine::GameObject& copy = engine::GameObject::Instantiate(*stamp, stamp->parent());
  // A name of its own keeps a lookup by the stamp's name from finding the copy instead.
  copy.SetName(stamp->name() + "Landing");
  copy.transform().anchoredPosition = stamp->transform().anchoredPosition;
  copy.transform().localEulerAngles = {0, 0, 0};
  copy.transform().localScale = {10, 10, 10};
  // The copy takes over the state of the stamp, which is usually still hidden at this point.
  copy.SetActive(true);
  if (auto* sound = services::Sound()) sound->PlaySoundFx("stamp", 0.2f);
  engine::Ref<engine::GameObject> copyRef(&copy);
  engine::Ref<engine::GameObject> stampRef(stamp);
  engine::Tween::Scale(copy, {1, 1, 1}, 0.25f).SetEase(engine::Ease::InExpo).SetOnComplete([copyRef, stampRef] {
    if (copyRef) copyRef->SetActive(false);
    if (stampRef) {
      stampRef->SetActive(true);
      SetScale(stampRef.get(), 1);
      engine::Tween::RotateAround(*stampRef, 2, -10, 0.05f)
          .SetDelay(0.05f)
          .SetEase(engine::Ease::OutCubic)
          .SetLoopPingPong(1);
    }
    if (copyRef) engine::GameObject::Destroy(copyRef.get());
  });
  // Longer than the landing and the wobble together, so stamps awaited one after another do not
  // overlap.
  co_await engine::WaitForSeconds(1.25f);
}

// ---- the end of the game ---------------------------------------------------------------

void PassportController::OpenGameOverPanel() {
  if (!GameOverPanel) {
    engine::Log::Warning("PassportController: no end panel to open");
    return;
  }
  // The routine uses GameOverPanel without testing it again, so it must be started only after the
  // check above.
  StartCoroutine(GameOverRoutine());
}

void PassportController::PrepareEndCity(engine::GameObject* entry, int city) {
  if (!entry) return;
  const auto* data = progress::GameDataController::instance;
  // Choosing between the pack's list and an empty one yields a temporary vector; binding it to a
  // const reference keeps it alive until the function ends.
  const auto& names = data ? data->levelData().CityNames : std::vector<std::string>{};
  const bool hasPicture = city >= 0 && city < static_cast<int>(cityEntryPictures.size());
  const bool hasName = city >= 0 && city < static_cast<int>(names.size());
  if (!hasPicture || !hasName) {
    // A pack of another size may leave no next city to show: skip it.
    engine::Log::Warning("PassportController: no city " + std::to_string(city + 1) +
                         " to show on the end panel; its place stays empty");
    // GameOverRoutine stamps only entries that are active, so this also leaves the city out of the
    // animation.
    entry->SetActive(false);
    return;
  }
  entry->SetActive(true);
  if (auto* picture = entry->Find("Picture")) {
    if (auto* image = picture->GetComponent<engine::Image>()) image->sprite = cityEntryPictures[static_cast<std::size_t>(city)];
  }
  if (auto* label = entry->Find("Name")) {
    if (auto* text = label->GetComponent<engine::Text>()) {
      const auto culture = words::LocalizationController::GetCultureInfo();
      // Lowercased first so that a name in capitals comes out right: "NEW YORK" becomes "new york"
      // and then "New York".
      text->text = culture.ToTitleCase(culture.ToLower(names[static_cast<std::size_t>(city)]));
    }
  }
}

// Reveals the text evenly over `seconds`, one frame at a time. With 5 characters over 3 seconds,
// 1.5 seconds give 2.5, cut to 2 visible characters. A time of 0 or less shows everything at once,
// while an empty text still takes the full time.
engine::Routine PassportController::TypeText(engine::Text* text, std::string full, float seconds) {
  if (!text) co_return;
  const std::size_t length = CharacterCount(full);
  float elapsed = 0;
  for (;;) {
    const float t = seconds > 0 ? std::min(elapsed / seconds, 1.0f) : 1.0f;
    const std::size_t cut = PrefixBytes(full, static_cast<std::size_t>(t * static_cast<float>(length)));
    // The rest of the text is present but fully transparent, so words keep their place and lines
    // do not break anew as letters appear. The finished text is written without the tags.
    text->text = cut >= full.size() ? full : full.substr(0, cut) + "<color=#00000000>" + full.substr(cut) + "</color>";
    if (t >= 1) break;
    co_await engine::NextFrame();
    elapsed += engine::Time::deltaTime();
  }
}

engine::Routine PassportController::GameOverRoutine() {
  auto* gm = GameManager::instance;
  auto* data = progress::GameDataController::instance;
  // Not released by this routine: the back button stays off while the panel is open, and
  // CloseGameoverPanel turns it on again.
  if (gm) gm->backButtonDisabled = true;

  // The panel and its parts are shrunk or emptied before the panel is activated, so nothing from
  // an earlier showing flashes up.
  SetScale(GameOverPanel, 0);
  if (CongText) {
    CongText->color.a = 0;
    CongText->gameObject().SetActive(false);
  }
  if (FinishText) FinishText->text.clear();
  if (FinishDateText) FinishDateText->text.clear();
  for (engine::GameObject* g : {OKButton, City1, City2, ComingSoon}) {
    if (!g) continue;
    engine::Tween::Cancel(*g);
    SetScale(g, 0);
  }
  // The number of whole cities in the pack is also the zero-based index of the first city after
  // it. With 4 cities of levels, City1 shows the fifth city and City2 the sixth.
  const int next = data ? data->LevelCount() / progress::kLevelsPerCity : 0;
  PrepareEndCity(City1, next);
  PrepareEndCity(City2, next + 1);

  PlayFx("pop");
  GameOverPanel->SetActive(true);
  engine::Tween::Scale(*GameOverPanel, {1, 1, 1}, 0.4f).SetEase(engine::Ease::OutBack);
  co_await engine::WaitForSeconds(0.4f);

  const std::string date = ShortDateText(words::LocalizationController::GetCultureInfo().Name, PassportToday());
  const std::string finish = words::LocalizationController::GetLocalizedValue("finish_text");
  if (CongText) CongText->text = words::LocalizationController::GetLocalizedValue("cong");
  co_await engine::WaitForSeconds(0.35f);

  PlayFx("sparkle2");
  if (CongText) {
    CongText->gameObject().SetActive(true);
    engine::Tween::Alpha(CongText->gameObject(), 1, 1);
  }
  co_await engine::WaitForSeconds(0.5f);

  PlayFx("keyboard");
  co_await TypeText(FinishText, finish, 3);
  co_await TypeText(FinishDateText, date, 0.5f);
  // Ends the typing sound, which was started once for both texts.
  if (auto* sound = services::Sound()) sound->StopSoundFx();
  co_await engine::WaitForSeconds(4);

  for (engine::GameObject* g : {ComingSoon, City2, City1}) {
    // Awaited one by one, so the entries land in turn; those switched off by PrepareEndCity are
    // skipped.
    if (g && g->activeSelf()) co_await StampAnimation(g);
  }

  PlayFx("swap");
  if (OKButton) {
    engine::Ref<engine::GameObject> ok(OKButton);
    engine::Tween::Scale(*OKButton, {1, 1, 1}, 0.35f).SetEase(engine::Ease::OutBack).SetOnComplete([ok] {
      if (ok) {
        // The pulse is started without a loop count; CloseGameoverPanel cancels it before the
        // panel shrinks.
        engine::Tween::Scale(*ok, {1.15f, 1.15f, 1.15f}, 1.35f).SetEase(engine::Ease::InExpo).SetLoopPingPong();
      }
    });
  }
  // With the pack finished, play starts again from the first puzzle.
  if (data) data->SetCurrentPuzzleIndex(0);
}

void PassportController::CloseGameoverPanel() {
  if (!GameOverPanel || !GameOverPanel->activeSelf()) return;
  if (auto* sound = services::Sound()) sound->PlayButtonClick();
  engine::Ref<PassportController> self(this);
  if (OKButton) engine::Tween::Cancel(*OKButton);
  // The cleanup waits for the panel to shrink away: only then are the finishing particles stopped,
  // the panel hidden, the back button released and the welcome screen opened.
  engine::Tween::Scale(*GameOverPanel, {0, 0, 0}, 0.4f).SetEase(engine::Ease::InBack).SetOnComplete([self] {
    if (!self) return;
    if (auto* level = wordplay::LevelManager::instance; level && level->finisher.GameFinishPS) {
      level->finisher.GameFinishPS->Stop();
      level->finisher.GameFinishPS->gameObject().SetActive(false);
    }
    self->GameOverPanel->SetActive(false);
    if (auto* data = progress::GameDataController::instance) data->SetCurrentPuzzleIndex(0);
    if (auto* gm = GameManager::instance) {
      // The coroutine is started on the GameManager, which owns the welcome screen routine, rather
      // than on this controller.
      gm->backButtonDisabled = false;
      gm->StartCoroutine(gm->OpenWellcomeScreen());
    }
  });
}


}  // namespace screens
