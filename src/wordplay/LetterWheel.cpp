/*
 * Builds the letter wheel and turns a finger's trace or typed keys into submitted words.
 * UILetterController places the buttons and keeps their places for shuffling; the buttons pass
 * pointer events to TraceManager, which holds the selected buttons in order and derives the
 * string, line and label from them. Release or Enter leads to checkCollectedString, which invokes
 * WordSubmitted and starts the fade. A finger's trace runs with mouseState Clicked, typing with
 * Released and typing_ set. They do not mix: a touch drops typed letters, and keys are refused
 * during a touch.
 */
#include "wordplay/LetterWheel.h"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "platform/engine/GameRandom.h"
#include "tuning/RemoteConfigController.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "sound/SoundManager.h"
#include "wordplay/LevelManager.h"
#include "puzzle/Utf16.h"

namespace wordplay {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// The more letters, the smaller the button: on a side of 300, 3 letters give 300 / (1 + 2) = 100
// and 6 give 300 / (2 + 2) = 75.
float LetterButtonSide(float side, int letters) {
  return side / (static_cast<float>(letters) / 3.0f + 2.0f);
}

// ---- UILetterController -----------------------------------------------------

UILetterController* UILetterController::instance = nullptr;

void UILetterController::Awake() {
  if (instance != nullptr && instance != this) {
    GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void UILetterController::OnDestroy() {
  // A duplicate that Awake has destroyed also comes through here and must not clear the pointer to
  // the live wheel.
  if (instance == this) instance = nullptr;
}

// Gives the live buttons in child order, which InitLettersForGame uses for the recorded places and
// TypeLetter for its search. Children already marked as destroyed are left out.
std::vector<GameObject*> UILetterController::Buttons() const {
  std::vector<GameObject*> out;
  if (!LetterContainer) return out;
  for (const auto& child : LetterContainer->children()) {
    if (!child->destroyed()) out.push_back(child.get());
  }
  return out;
}

void UILetterController::InitLettersForGame() {
  auto* levelScreen = LevelManager::instance;
  if (!levelScreen || !levelScreen->level || !LetterContainer || !LetterButtonTemplate) {
    engine::Log::Error("UILetterController: no level or no wheel to build the letters on");
    return;
  }
  LettersInTableString = levelScreen->level->LettersInPuzzle;

  // The previous level's buttons leave the wheel now and are destroyed at
  // the end of the frame.
  while (LetterContainer->childCount() > 0) {
    GameObject* old = LetterContainer->GetChild(0);
    // Leaving the parent is also what ends the loop: the destruction comes later, so without this
    // line childCount would not go down.
    old->SetParent(nullptr, false);
    GameObject::Destroy(old);
  }

  GameObject& layoutObject = radialLayout ? radialLayout->gameObject() : *LetterContainer;
  const Vec2 area = layoutObject.rect().size();
  // The shorter side counts, so the circle fits an area that is not square.
  const float side = std::min(area.x, area.y);
  const int count = static_cast<int>(LettersInTableString.size());
  // An empty puzzle is sized as if it had one letter.
  const float buttonSide = LetterButtonSide(side, std::max(count, 1));
  // Sized before the copies are made, so each new button gets the size from the template.
  LetterButtonTemplate->rect().SetSize({buttonSide, buttonSide});
  // Half a button is left free at the rim: with side 300 and buttons of 75 the radius is 112.5,
  // and 112.5 + 37.5 reaches exactly the edge at 150.
  if (radialLayout) radialLayout->radius = (side - buttonSide) * 0.5f;

  // One button for each UTF-16 code unit, so each letter of the puzzle has to fit in a single
  // unit.
  for (char16_t unit : LettersInTableString) {
    const std::string letter = ToUtf8(std::u16string(1, unit));
    GameObject& button = GameObject::Instantiate(*LetterButtonTemplate, LetterContainer);
    button.SetName(letter);
    button.SetActive(true);
    if (auto* controller = button.GetComponent<LetterButtonController>()) {
      if (controller->text) controller->text->text = letter;
    } else if (auto* label = button.GetComponentInChildren<engine::Text>(true)) {
      label->text = letter;
    }
  }

  // Place the buttons once now; the layout is then switched off so that a
  // shuffle's moves are not undone by the next layout pass.
  if (radialLayout) {
    radialLayout->SetEnabled(true);
    radialLayout->Apply(*LetterContainer);
    radialLayout->SetEnabled(false);
  }
  // Taken only after the layout has placed the buttons, since these are the slots that a shuffle
  // deals out.
  positons.clear();
  for (GameObject* button : Buttons()) positons.push_back(button->rect().anchoredPosition);
}

// Deals the recorded places out again: each button draws a random free slot, which then leaves the
// list, so no two buttons end on the same one. Only positions change; the child order and
// LettersInTableString stay as they were.
void UILetterController::ShuffleLettersLikeWordSpace() {
  std::vector<Vec2> free = positons;
  if (auto* sound = services::Sound()) sound->PlaySoundFx("shuffleorposcard");
  for (GameObject* button : Buttons()) {
    if (free.empty()) break;
    const auto slot = static_cast<std::size_t>(engine::GameRandom::Range(0, static_cast<int>(free.size())));
    // A second shuffle during the first one's moves starts from where the
    // letters are now instead of fighting the running moves.
    engine::Tween::Cancel(*button);
    engine::Tween::MoveAnchored(*button, free[slot], 0.2f).SetEase(engine::Ease::InCubic);
    free.erase(free.begin() + static_cast<std::ptrdiff_t>(slot));
  }
  economy::RemoteConfigController::SendFirebaseData("ce_booster_shuffle_click");
}

// ---- LetterButtonController -------------------------------------------------

void LetterButtonController::FindParts() {
  ButtonImage = gameObject().GetComponent<engine::Image>();
  text = nullptr;
  // A child named Text is preferred; otherwise the first text found below the button serves, even
  // an inactive one.
  if (auto* child = gameObject().Find("Text")) text = child->GetComponent<engine::Text>();
  if (!text) text = gameObject().GetComponentInChildren<engine::Text>(true);
}

void LetterButtonController::Awake() { FindParts(); }

void LetterButtonController::Start() {
  if (ButtonImage) DefaultButtonColor = ButtonImage->color;
  if (text) DefaultTextColor = text->color;
  colorsRecorded_ = true;
}

std::u16string LetterButtonController::letter() const { return text ? ToUtf16(text->text) : u""; }

void LetterButtonController::SetSelectedColors(engine::Color levelColor) {
  if (!colorsRecorded_) Start();
  if (ButtonImage) ButtonImage->color = levelColor;
  if (text) text->color = engine::Color::White();
}

void LetterButtonController::SetDefaultColors() {
  // Before the defaults have been recorded there is no colour of the button's own to go back to.
  if (!colorsRecorded_) return;
  if (ButtonImage) ButtonImage->color = DefaultButtonColor;
  if (text) text->color = DefaultTextColor;
}

void LetterButtonController::OnPointerDown(const engine::PointerEventData&) {
  auto* trace = TraceManager::instance;
  // The lock is tested only at the press. That is enough for a whole trace, because AddMe ignores
  // buttons until StartCollecting has set Clicked.
  if (!trace || !trace->touchEnabled) return;
  trace->StartCollecting();
  trace->AddMe(gameObject());
  if (auto* level = LevelManager::instance) SetSelectedColors(level->board.LevelColor);
}

void LetterButtonController::OnPointerEnter(const engine::PointerEventData&) {
  if (auto* trace = TraceManager::instance) trace->AddMe(gameObject());
}

void LetterButtonController::OnPointerUp(const engine::PointerEventData&) {
  auto* trace = TraceManager::instance;
  // Without an accepted press there is nothing to end, so letting go on a locked wheel does not
  // submit letters typed earlier.
  if (trace && trace->mouseState == TraceManager::MouseStates::Clicked) trace->ReleaseCollecting();
}

// ---- TraceManager -------------------------------------------------------------

TraceManager* TraceManager::instance = nullptr;

void TraceManager::Awake() {
  if (instance != nullptr && instance != this) {
    GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void TraceManager::Start() {
  mouseState = MouseStates::Released;
  // Only the live instance listens for keys, and only once; an id of 0 means no handler is
  // registered. OnDestroy removes the handler by this id.
  if (instance == this && keyHandler_ == 0) {
    engine::Ref<TraceManager> self(this);
    keyHandler_ = engine::Input::AddKeyHandler([self](const engine::KeyPress& key) {
      return self && self->OnKey(key);
    });
  }
  if (lineconnectorGo && !lineRenderer) lineRenderer = lineconnectorGo->GetComponent<engine::LineRenderer>();
}

void TraceManager::OnDestroy() {
  if (keyHandler_ != 0) engine::Input::RemoveKeyHandler(keyHandler_);
  keyHandler_ = 0;
  if (instance == this) instance = nullptr;
}

GameObject* TraceManager::CollectedPanel() const {
  return CollectedText ? CollectedText->gameObject().parent() : nullptr;
}

// The line is drawn in the local space of its own object (useWorldSpace is off), so positions are
// converted before they become points. Without a line object the world position is returned as it
// is.
Vec3 TraceManager::LocalPoint(GameObject& obj) const {
  const Vec3 world = obj.rect().position();
  if (!lineconnectorGo) return world;
  const Vec2 local = lineconnectorGo->rect().LocalToWorld().Inverse().Apply(world.xy());
  return {local.x, local.y, 0};
}

void TraceManager::InitTraceManger() {
  if (lineconnectorGo && !lineRenderer) lineRenderer = lineconnectorGo->GetComponent<engine::LineRenderer>();
  CollectedString.clear();
  if (CollectedText) CollectedText->text.clear();
  // The colour is copied into the line and the panel here, so this has to run again when the
  // level's colour changes.
  const engine::Color levelColor = LevelManager::instance ? LevelManager::instance->board.LevelColor : engine::Color::White();
  if (lineRenderer) {
    lineRenderer->useWorldSpace = false;
    lineRenderer->color = levelColor;
    lineRenderer->SetPositionCount(0);
  }
  if (auto* panel = CollectedPanel()) {
    if (auto* img = panel->GetComponent<engine::Image>()) img->color = levelColor;
  }
}

void TraceManager::StartCollecting() {
  if (typing_) DropTyped();  // a finger on the wheel replaces what was typed
  mouseState = MouseStates::Clicked;
  // The previous word may still be fading. Its cleanup is done now and the routine stopped;
  // otherwise FadeLine would wake during the new trace, clear its line and reset the colours of
  // buttons chosen again.
  if (lineFadeRoutine.running()) {
    if (auto* panel = CollectedPanel()) {
      engine::Tween::Cancel(*panel);
      // Cancelling a tween can leave the panel partway along its move, so it is put back in its
      // resting place.
      panel->rect().anchoredPosition = {0, -10};
      panel->SetActive(false);
    }
    lineFadeRoutine.Stop();
    lineFadeRoutine = {};
    for (auto& ref : ClearedSelectedLetterButtons) {
      if (auto* obj = ref.get()) {
        if (auto* button = obj->GetComponent<LetterButtonController>()) button->SetDefaultColors();
      }
    }
    ClearedSelectedLetterButtons.clear();
  }
}

// Adds a new button, takes back the last one, or changes nothing. With A, B, C traced, touching B
// again removes C, while touching A has no effect.
void TraceManager::AddMe(GameObject& button) {
  if (mouseState != MouseStates::Clicked) return;
  auto* controller = button.GetComponent<LetterButtonController>();
  // Compares the objects and not their letters, so two buttons with the same letter count as
  // different.
  auto it = std::find_if(SelectedLetterButtons.begin(), SelectedLetterButtons.end(),
                         [&](const engine::Ref<GameObject>& r) { return r.get() == &button; });
  if (it == SelectedLetterButtons.end()) {
    SelectedLetterButtons.emplace_back(&button);
    if (auto* sound = services::Sound()) sound->PicupLetter();
    if (controller && LevelManager::instance) controller->SetSelectedColors(LevelManager::instance->board.LevelColor);
  } else if (SelectedLetterButtons.size() > 1 && it == SelectedLetterButtons.end() - 2) {
    // Sliding back onto the letter before the last one takes the last back.
    if (auto* sound = services::Sound()) sound->ReleaseLetter();
    if (auto* last = SelectedLetterButtons.back().get()) {
      if (auto* lastController = last->GetComponent<LetterButtonController>()) lastController->SetDefaultColors();
    }
    SelectedLetterButtons.pop_back();
  }
  RebuildTrace();
}

// Derives everything anew from SelectedLetterButtons instead of adding to it, so string, label and
// line agree after a letter is added or taken back.
void TraceManager::RebuildTrace() {
  if (auto* panel = CollectedPanel()) panel->SetActive(true);
  CollectedString.clear();
  std::vector<Vec3> points;
  for (auto& ref : SelectedLetterButtons) {
    GameObject* obj = ref.get();
    if (!obj) continue;
    if (auto* controller = obj->GetComponent<LetterButtonController>()) CollectedString += controller->letter();
    points.push_back(LocalPoint(*obj));
  }
  const std::size_t letters = UILetterController::instance ? UILetterController::instance->LettersInTableString.size() : 0;
  // A finger's trace runs on to the finger; typed letters end at the last.
  if (!typing_ && CollectedString.size() < letters && image) {
    // This extra point exists only while letters are left: on a wheel of 6, three selected letters
    // give 4 points, and all six give 6.
    lastFollower_ = LocalPoint(*image);
    points.push_back(lastFollower_);
  }
  if (lineRenderer) lineRenderer->points = std::move(points);
  if (CollectedText) CollectedText->text = ToUtf8(CollectedString);
}

void TraceManager::Update() {
  if (mouseState != MouseStates::Clicked || !image) return;
  const Vec2 pointer = engine::Input::pointerPosition();
  const float depth = image->rect().position().z;
  // Only x and y follow the pointer; the object keeps its depth.
  image->rect().SetPosition({pointer.x, pointer.y, depth});
  const std::size_t letters = UILetterController::instance ? UILetterController::instance->LettersInTableString.size() : 0;
  // The same letter count test as in RebuildTrace. Here it makes sure that the last point is the
  // finger's; with the whole wheel used, the last point belongs to a letter and must not move.
  if (lineRenderer && CollectedString.size() < letters && lineRenderer->positionCount() > 0) {
    const Vec3 follower = LocalPoint(*image);
    if (!(follower == lastFollower_)) {
      lastFollower_ = follower;
      lineRenderer->SetPosition(lineRenderer->positionCount() - 1, follower);
    }
  }
}

void TraceManager::ReleaseCollecting() {
  mouseState = MouseStates::Released;
  checkCollectedString();
}

void TraceManager::checkCollectedString() {
  // Cleared before the word goes out, so a listener that starts something new does not find the
  // wheel still typing.
  typing_ = false;
  // One letter is not a word: nothing is submitted and the panel is hidden at once. For a longer
  // string this method leaves the panel showing.
  if (CollectedString.size() > 1) {
    // Listeners get a copy, because they may reset the trace and with it CollectedString while
    // they still use the word.
    const std::u16string word = CollectedString;
    WordSubmitted.Invoke(word);
  } else if (auto* panel = CollectedPanel()) {
    panel->SetActive(false);
  }
  const std::size_t letters = UILetterController::instance ? UILetterController::instance->LettersInTableString.size() : 0;
  // Cuts the loose end at the finger: three letters with 4 points become 3. Typed letters have no
  // such point, so the second test leaves their line whole.
  if (lineRenderer && CollectedString.size() < letters &&
      lineRenderer->positionCount() > static_cast<int>(SelectedLetterButtons.size())) {
    lineRenderer->SetPositionCount(lineRenderer->positionCount() - 1);
  }
  // The buttons move to a second list, so they keep their colour until the fade while the
  // selection is already empty for the next word.
  for (auto& ref : SelectedLetterButtons) ClearedSelectedLetterButtons.push_back(ref);
  lineFadeRoutine = StartCoroutine(FadeLine());
  SelectedLetterButtons.clear();
  CollectedString.clear();
}

engine::Routine TraceManager::FadeLine() {
  // Line and colours stay for 0.15 s. A trace begun within that time stops this routine and resets
  // the buttons itself in StartCollecting.
  co_await engine::WaitForSeconds(0.15f);
  if (lineRenderer) lineRenderer->SetPositionCount(0);
  for (auto& ref : ClearedSelectedLetterButtons) {
    if (auto* obj = ref.get()) {
      if (auto* button = obj->GetComponent<LetterButtonController>()) button->SetDefaultColors();
    }
  }
  ClearedSelectedLetterButtons.clear();
  lineFadeRoutine = {};
}


// ---- typing on the keyboard ------------------------------------------------------

namespace {

// The letter as the wheel shows it: upper case.
char32_t Upper(char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); }

// The plain letter under an accented one (Ñ -> N, Ç -> C, Á -> A), or the
// letter itself.
char32_t Plain(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString parts;
  // Canonical decomposition splits Ñ into N and a combining tilde, and the first code point is the
  // base letter. A letter without a decomposition, such as Ø, comes back unchanged.
  if (U_FAILURE(status) || !nfd->getDecomposition(static_cast<UChar32>(c), parts) || parts.isEmpty()) return c;
  return static_cast<char32_t>(parts.char32At(0));
}

char32_t LetterOf(GameObject& button) {
  auto* controller = button.GetComponent<LetterButtonController>();
  if (!controller) return 0;
  const std::u16string letter = controller->letter();
  // The result 0 stands for a button without a letter.
  if (letter.empty()) return 0;
  return static_cast<char32_t>(letter[0]);  // the wheel's letters are single code units
}

}  // namespace

// Tests the button's touch point and climbs from the object hit to its parents, since the hit may
// be a child such as the label. If something else covers the button, the climb does not meet it
// and the answer is no.
bool TraceManager::FingerReaches(GameObject& button) {
  if (!button.activeInHierarchy()) return false;
  for (GameObject* hit = engine::Input::HitTest(engine::Input::TouchPoint(button)); hit; hit = hit->parent()) {
    if (hit == &button) return true;
  }
  return false;
}

// The result tells whether the wheel used the key. Backspace, Escape and Enter are used only while
// letters are typed.
bool TraceManager::OnKey(const engine::KeyPress& key) {
  // A locked wheel, a finger on the wheel, or a wheel not on screen takes no key.
  if (!touchEnabled || !gameObject().activeInHierarchy() || mouseState == MouseStates::Clicked) return false;
  switch (key.key) {
    case engine::Key::Character:
      return TypeLetter(key.character);
    case engine::Key::Backspace: {
      if (!typing_) return false;
      if (auto* last = SelectedLetterButtons.empty() ? nullptr : SelectedLetterButtons.back().get()) {
        if (auto* controller = last->GetComponent<LetterButtonController>()) controller->SetDefaultColors();
      }
      // Removed even if the button itself no longer exists, so Backspace takes one entry off at
      // each press.
      if (!SelectedLetterButtons.empty()) SelectedLetterButtons.pop_back();
      if (auto* sound = services::Sound()) sound->ReleaseLetter();
      if (SelectedLetterButtons.empty()) {
        // Taking back the only letter ends typing altogether, which also hides the panel and
        // clears the line.
        DropTyped();
      } else {
        RebuildTrace();
      }
      return true;
    }
    case engine::Key::Escape:
      if (!typing_) return false;
      DropTyped();
      return true;
    case engine::Key::Enter:
      if (!typing_) return false;
      // Takes the same path as lifting the finger, so a single typed letter submits nothing.
      checkCollectedString();
      return true;
    case engine::Key::Space: {
      if (typing_) return true;  // the wheel does not turn under typed letters
      auto* level = LevelManager::instance;
      GameObject* shuffle = level ? level->ShuffleButton : nullptr;
      auto* button = shuffle ? shuffle->GetComponent<engine::Button>() : nullptr;
      // Space presses the shuffle button, if a finger could.
      if (!button || !button->IsInteractable() || !FingerReaches(*shuffle)) return false;
      button->onClick.Invoke();
      return true;
    }
  }
  return false;
}

bool TraceManager::TypeLetter(char32_t typed) {
  auto* wheel = UILetterController::instance;
  if (!wheel) return false;
  // Maps one code point to one: n becomes N, while ß has no single capital in this mapping and
  // stays as it is.
  const char32_t wanted = Upper(typed);
  const std::vector<GameObject*> buttons = wheel->Buttons();
  auto used = [&](GameObject* b) {
    return std::any_of(SelectedLetterButtons.begin(), SelectedLetterButtons.end(),
                       [&](const engine::Ref<GameObject>& r) { return r.get() == b; });
  };
  // The first unused button of that letter; a plain letter (N, C) also
  // stands for the accented one (Ñ, Ç) when the wheel has no plain one.
  const bool wheelHasIt = std::any_of(buttons.begin(), buttons.end(), [&](GameObject* b) { return LetterOf(*b) == wanted; });
  GameObject* chosen = nullptr;
  for (GameObject* b : buttons) {
    const char32_t letter = LetterOf(*b);
    const bool matches = letter == wanted || (!wheelHasIt && Plain(letter) == wanted && Plain(wanted) == wanted);
    if (matches && !used(b) && FingerReaches(*b)) {
      chosen = b;
      break;
    }
  }
  if (!chosen) return true;  // a letter the wheel has no more of: nothing happens
  if (!typing_) {
    StartCollecting();
    // StartCollecting has set Clicked for a finger. Typing goes back to Released, or Update would
    // drag the line's end to the pointer and passing over a button would add its letter.
    mouseState = MouseStates::Released;
    typing_ = true;
  }
  // Added directly, because AddMe takes letters only in the Clicked state.
  SelectedLetterButtons.emplace_back(chosen);
  if (auto* sound = services::Sound()) sound->PicupLetter();
  if (auto* controller = chosen->GetComponent<LetterButtonController>(); controller && LevelManager::instance) {
    controller->SetSelectedColors(LevelManager::instance->board.LevelColor);
  }
  RebuildTrace();
  return true;
}

// Throws the typed letters away without submitting them. Nothing fades here: colours, line and
// panel are reset at once.
void TraceManager::DropTyped() {
  typing_ = false;
  for (auto& ref : SelectedLetterButtons) {
    if (auto* obj = ref.get()) {
      if (auto* controller = obj->GetComponent<LetterButtonController>()) controller->SetDefaultColors();
    }
  }
  SelectedLetterButtons.clear();
  CollectedString.clear();
  if (CollectedText) CollectedText->text.clear();
  if (lineRenderer) lineRenderer->SetPositionCount(0);
  if (auto* panel = CollectedPanel()) panel->SetActive(false);
}

}  // namespace wordplay
