/*
 * Runs the first level's lesson, in which a hand pointer swipes over the letters until the player
 * has found two words. StartTutorial calls Begin, which blocks the other controls and sets
 * `enable`; from then on Update compares the traced string with the taught words each frame.
 * PuzzleWords[1] is taught first and PuzzleWords[0] second, with `wordindex` choosing the text and
 * swipe. Finish undoes the block and destroys the object.
 */
#include "wordplay/TutorialController.h"

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/UI.h"
#include "flow/ScreenState.h"
#include "sound/SoundManager.h"
#include "wordplay/BlockUIController.h"
#include "wordplay/LetterWheel.h"
#include "wordplay/LevelManager.h"
#include "puzzle/Utf16.h"
#include "words/LocalizationController.h"

namespace screens {

TutorialController* TutorialController::instance = nullptr;

namespace {
// Counts each request, including those made while no tutorial is in the scene.
int gTutorialStarts = 0;
}  // namespace

void TutorialController::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
}

void TutorialController::Start() {
  if (instance != this) return;
  for (engine::GameObject* line : {lineho, linehw, linewo}) {
    if (line) line->SetActive(false);
  }
  // StartTutorial may already have run (the first level opens in the same
  // frame as the scene); the panel is hidden only when it has not.
  if (!enable) {
    if (tutorialPanel) tutorialPanel->SetActive(false);
    SetBoxShown(text2, false);
    if (pointer) pointer->rect().localScale = {0, 0, 1};
    CancelAnimation();
  }
}

void TutorialController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void TutorialController::StartTutorial() {
  ++gTutorialStarts;
  if (!instance) {
    engine::Log::Warning("TutorialController: no tutorial in the scene; the first level runs without it");
    return;
  }
  instance->Begin();
}

void TutorialController::RemoveTutorial() {
  if (instance) engine::GameObject::Destroy(&instance->gameObject());
}

int TutorialController::startRequests() { return gTutorialStarts; }

// A text's box is its parent object, so showing or hiding goes through the parent and takes the
// background along with the words.
bool TutorialController::BoxShown(engine::Text* text) {
  return text && text->gameObject().parent() && text->gameObject().parent()->activeSelf();
}

void TutorialController::SetBoxShown(engine::Text* text, bool shown) {
  if (text && text->gameObject().parent()) text->gameObject().parent()->SetActive(shown);
}

// Returns an empty string when no level is loaded or the index is out of range, so callers must
// treat empty as "no such word".
std::u16string TutorialController::taughtWord(int index) const {
  auto* level = wordplay::LevelManager::instance;
  if (!level || !level->level || index < 0 || index >= static_cast<int>(level->level->PuzzleWords.size())) return {};
  return level->level->PuzzleWords[static_cast<std::size_t>(index)].word;
}

bool TutorialController::taughtWordFound(int index) const {
  auto* level = wordplay::LevelManager::instance;
  if (!level || !level->level || index < 0 || index >= static_cast<int>(level->level->PuzzleWords.size())) return false;
  return level->level->PuzzleWords[static_cast<std::size_t>(index)].isFound;
}

void TutorialController::Begin() {
  if (tutorialPanel) tutorialPanel->SetActive(true);
  if (pointer) pointer->SetActive(true);
  SetBoxShown(text2, false);
  enable = true;
  if (auto* block = wordplay::BlockUIController::instance) block->BlockForTutorial();
}

// An empty trace starts the pointer loop and a trace in progress stops it. When the player lets go
// without finding the word, the loop starts again.
void TutorialController::Update() {
  if (!enable) return;
  auto* trace = wordplay::TraceManager::instance;
  const std::u16string s = trace ? trace->CollectedString : std::u16string();
  if (s.empty() && !isanimating) {
    // Set before the coroutine has shown anything; otherwise each frame of its first second would
    // start another loop.
    isanimating = true;
    repeat_ = StartCoroutine(RepeatSwipe());
  }
  if (!s.empty() && isanimating) CancelAnimation();
  const std::u16string word1 = taughtWord(1);
  const std::u16string word0 = taughtWord(0);
  // A taught word counts as soon as it is traced, or when the board already
  // has it (a first level restored after a restart in the middle of the
  // lesson): the lesson never asks for a word that is on the board.
  if (!isFirstLetterFound && !word1.empty() && (s == word1 || taughtWordFound(1))) {
    isFirstLetterFound = true;
    CancelAnimation();
    // Switches swipePointer to the second text and swipe; CancelAnimation above has ended the
    // first loop, so the next one starts with the new word.
    wordindex = 1;
    SetBoxShown(text1, false);
  }
  // This does not wait for the other word: finding PuzzleWords[0] ends the lesson.
  if (!isSecondLetterFound && !word0.empty() && (s == word0 || taughtWordFound(0))) {
    isSecondLetterFound = true;
    CancelAnimation();
    Finish();
  }
}

void TutorialController::Finish() {
  // Stops Update at once, in case the destroy below does not take effect until later.
  enable = false;
  if (tutorialPanel) tutorialPanel->SetActive(false);
  if (auto* block = wordplay::BlockUIController::instance) block->UnBlockforTutorial();
  if (auto* level = wordplay::LevelManager::instance) level->DisableGamePlayButtons(true);
  if (auto* gm = ScreenState::instance) gm->backButtonDisabled = false;
  engine::Log::Info("TutorialController: first-level tutorial done");
  engine::GameObject::Destroy(&gameObject());
}

// Has no end of its own; CancelAnimation stops it through repeat_. The 3 s pause must stay longer
// than one swipe, at most 1.5 s.
engine::Routine TutorialController::RepeatSwipe() {
  co_await engine::WaitForSeconds(1);
  for (;;) {
    swipePointer();
    co_await engine::WaitForSeconds(3);
  }
}

void TutorialController::ShowBox(engine::Text* text, const std::string& key, const std::u16string& word) {
  // swipePointer comes here on each repeat, so a box already shown is left alone and the sound
  // plays once.
  if (!text || BoxShown(text)) return;
  if (auto* sound = services::Sound()) sound->PlaySoundFx("pop");
  text->text = words::LocalizationController::Format(words::LocalizationController::GetLocalizedValue(key),
                                                     wordplay::ToUtf8(word));
  SetBoxShown(text, true);
}

void TutorialController::swipePointer() {
  isanimating = true;
  std::vector<engine::GameObject*> letters;
  if (auto* wheel = wordplay::UILetterController::instance) letters = wheel->Buttons();
  // Falls back to the container's children when the wheel offers no buttons.
  if (letters.empty() && LetterContainer) {
    for (const auto& child : LetterContainer->children()) letters.push_back(child.get());
  }
  // Both lessons index the first three letters, so fewer than three means no swipe; the loop
  // simply tries again.
  if (letters.size() < 3 || !pointer) return;
  letterTop = letters[0];
  letterLeft = letters[1];
  letterRight = letters[2];

  engine::GameObject* start = letterTop;
  std::vector<engine::GameObject*> path;
  if (wordindex == 0) {
    ShowBox(text1, "howto1", taughtWord(1));
    path = {letterLeft, letterRight};
  } else {
    ShowBox(text2, "howto2", taughtWord(0));
    // The second word's letters sit in different places by language: third to second for "es",
    // third to first for "pt", second to third otherwise.
    const std::string language = engine::PlayerPrefs::GetString("language", "en");
    if (language == "es") {
      start = letterRight;
      path = {letterLeft};
    } else if (language == "pt") {
      start = letterRight;
      path = {letterTop};
    } else {
      start = letterLeft;
      path = {letterRight};
    }
  }
  // Drops what is left of an earlier swipe, which would pull the pointer away from its new start.
  engine::Tween::Cancel(*pointer);
  pointer->rect().SetPosition(start->rect().position());
  pointer->rect().localScale = {1, 1, 1};
  engine::Ref<engine::GameObject> hand(pointer);
  // Moves run back to back: two stops start at 0.25 s and 0.75 s and end at 1.25 s, and the hand
  // hides at 1.5 s. With one stop it hides at 1.0 s.
  float at = 0.25f;
  for (std::size_t i = 0; i < path.size(); ++i) {
    engine::TweenHandle h = engine::Tween::Move(*pointer, path[i]->rect().position(), 0.5f).SetDelay(at);
    (i == 0 ? anim1 : anim2) = h;
    at += 0.5f;
  }
  engine::Tween::DelayedCall(pointer, at + 0.25f, [hand] {
    if (hand) hand->rect().localScale = {0, 0, 1};
  });
}

void TutorialController::CancelAnimation() {
  isanimating = false;
  engine::Tween::Cancel(anim1);
  engine::Tween::Cancel(anim2);
  if (pointer) {
    engine::Tween::Cancel(*pointer);
    pointer->rect().localScale = {0, 0, 1};
  }
  if (repeat_) StopCoroutine(repeat_);
  // Cleared so that a later cancel does not stop an old handle.
  repeat_ = {};
}

void TutorialController::DeactivatePointer() {
  // Switches the object off, where CancelAnimation only scales it to zero; Begin switches it on
  // again.
  if (pointer) pointer->SetActive(false);
}

}  // namespace screens
