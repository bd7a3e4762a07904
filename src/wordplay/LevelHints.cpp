// The hints on the board: which cells qualify, how a hinted letter is shown
// and remembered, how words whose last hidden letter was shown become found,
// and the three hint routines the booster buttons start.
#include "wordplay/LevelHints.h"

#include <algorithm>
#include <array>

#include "tuning/RemoteConfigController.h"
#include "economy/ShopController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "sound/SoundManager.h"
#include "wordplay/BlockUIController.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LevelManager.h"
#include "wordplay/MultiHintController.h"
#include "wordplay/PickUpHintController.h"
#include "wordplay/RandomHintController.h"
#include "words/LocalizationController.h"

namespace wordplay {

namespace {

using engine::GameObject;
using engine::Ref;

progress::GameDataController* GameData() { return progress::GameDataController::instance; }

void PlayFx(const char* name) {
  if (auto* sound = services::Sound()) sound->PlaySoundFx(name);
}

void SendEvent(const char* name) { economy::RemoteConfigController::SendFirebaseData(name); }

// Detaches a named child and destroys it, so later lookups no longer see it.
void RemoveChild(GameObject& cell, const char* name) {
  if (GameObject* child = cell.Find(name)) {
    child->SetParent(nullptr);
    GameObject::Destroy(child);
  }
}

// Pulse to `peak` over `seconds` and back, then exactly scale 1.
void Pulse(GameObject& obj, float peak, float seconds, std::function<void()> after = nullptr) {
  obj.rect().localScale = {1, 1, 1};
  Ref<GameObject> keep(&obj);
  engine::Tween::Scale(obj, {peak, peak, 1}, seconds).SetLoopPingPong(1).SetOnComplete([keep, after] {
    if (keep) keep->rect().localScale = {1, 1, 1};
    if (after) after();
  });
}

// Whether a cell of the current board still hides its letter in a word that
// is not found.
bool StillHidden(const LevelManager& lm, const Ref<GameObject>& ref) {
  GameObject* cell = ref.get();
  if (!cell || !lm.level) return false;
  auto* grid = cell->GetComponent<GridCellController>();
  if (!grid || grid->wordIndex < 0 || grid->wordIndex >= static_cast<int>(lm.level->PuzzleWords.size())) return false;
  if (lm.level->PuzzleWords[static_cast<std::size_t>(grid->wordIndex)].isFound) return false;
  return lm.CellOf(grid->wordIndex, grid->charIndex) == cell && !CellLetterShown(*cell);
}

std::vector<Ref<GameObject>> HiddenCells(const LevelManager& lm) {
  std::vector<Ref<GameObject>> out;
  for (GameObject* cell : lm.FindAllAvailableCellForPickUpBooster()) {
    if (std::find(out.begin(), out.end(), cell) == out.end()) out.emplace_back(cell);
  }
  return out;
}

void DropShown(const LevelManager& lm, std::vector<Ref<GameObject>>& cells) {
  std::erase_if(cells, [&](const Ref<GameObject>& c) { return !StillHidden(lm, c); });
}

// Step 1 of a reveal: the cell goes into the hint record.
void RecordHint(LevelHints& hints, GameObject& cell) {
  auto* grid = cell.GetComponent<GridCellController>();
  if (!grid) return;
  hints.HintWordIndexes.push_back(grid->wordIndex);
  hints.HintWordCharcterIndexes.push_back(grid->charIndex);
}

// The rest of a reveal: sound, pulse, letter shown (black, or white on a
// dark level), the cell's coin gone without paying; the square keeps its
// colour.
void RevealHintCell(const LevelManager& lm, GameObject& cell) {
  PlayFx("hintletterappear");
  engine::Tween::Cancel(cell);
  Pulse(cell, 1.2f, 0.1f);
  SetCellLetterShown(cell, true);
  RemoveChild(cell, "coin");
  if (auto* text = CellText(cell)) text->color = lm.isDarkLevel() ? engine::Color::White() : engine::Color::Black();
}

GameObject* PickRandom(std::vector<Ref<GameObject>>& cells, bool remove) {
  std::uniform_int_distribution<std::size_t> pick(0, cells.size() - 1);
  const std::size_t i = pick(LevelManager::Random());
  GameObject* cell = cells[i].get();
  if (remove) cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
  return cell;
}

// A coin of a hint-completed bonus word flies past the shop button to the
// shop's coin icon and pays one coin on arrival.
void FlyHintCoin(LevelManager& lm, GameObject& cell, int k) {
  GameObject* coin = cell.Find("coin");
  if (!coin) return;
  auto* shop = economy::ShopController::instance;
  GameObject* target = shop ? shop->coinposofshop : nullptr;
  const engine::Vec3 start = coin->rect().position();
  const engine::Vec3 end = target ? target->rect().position() : start;
  const engine::Vec3 past = lm.ShopButton ? lm.ShopButton->rect().position() : end;
  if (lm.canvas) coin->SetParent(lm.canvas, true);
  coin->SetAsLastSibling();
  Ref<GameObject> flying(coin);
  Ref<LevelManager> owner(&lm);
  lm.OweCoins(1);  // earned and stored now; the label counts it on landing
  const engine::Vec3 mid{(start.x + past.x) / 2, (start.y + past.y) / 2, 0};
  engine::Tween::MoveBezier(*coin, {start, mid, past, end}, 0.5f)
      .SetDelay(0.02f * static_cast<float>(k))
      .SetOnComplete([flying, owner] {
        if (flying) GameObject::Destroy(flying.get(), 0.2f);
        if (owner) owner->TakeOwedCoin();
      });
}

// Every word whose letters are now all shown becomes found: all of them at
// once, saved, and the level finished at once when none is left; then they
// are placed one after the other. `praise`: each gets the praise check. A
// hint's completions belong to its board: on a board no longer in play
// nothing is found or saved.
engine::Routine CompleteHintedWords(LevelManager& lm, int board, bool praise) {
  if (!lm.boardInPlay(board)) co_return;
  std::vector<int> completed = lm.CheckCompletedWordAfterHint();
  for (int index : completed) {
    lm.MarkWordFound(index);
    if (praise) lm.StartCoroutine(lm.DecideCelebrate(index));
  }
  for (int index : completed) co_await lm.PopulateWordInPuzzleAfterHint(index);
}

// The pick-a-cell screen locks the rest of the level screen until it is
// closed; a random-letter or multi-letter hint started before it opened and
// ending under it leaves that lock in place.
void KeepPickUpScreenLock() {
  auto* pick = PickUpHintController::instance;
  if (!pick || !pick->isScreenOpen()) return;
  if (auto* block = BlockUIController::instance) block->DisableUIForPickUpHint();
}

void SetHintButtonUsable(HintButtonController* hint) {
  if (hint) hint->SetInteractable(true);
  KeepPickUpScreenLock();
}

// A hint that cannot be paid when its charge is due: the no-coins reaction
// instead of the hint (the shop opens).
void RefuseUnpaidHint(HintButtonController* hint) {
  engine::Log::Warning(std::string(hint ? hint->TypeName() : "hint") +
                       ": the coins are no longer there when the hint is due; nothing is shown or charged");
  SetHintButtonUsable(hint);
  if (auto* shop = economy::ShopController::instance) shop->OpenShopPanel();
}

}  // namespace

std::vector<GameObject*> LevelHints::FindAllAvailableCellForPickUpBooster() const {
  std::vector<GameObject*> cells;
  const auto& level = screen_.level;
  if (!level) return cells;
  for (std::size_t w = 0; w < level->PuzzleWords.size(); ++w) {
    const PuzzleWord& word = level->PuzzleWords[w];
    if (word.isFound) continue;
    for (std::size_t k = 0; k < word.word.size(); ++k) {
      GameObject* cell = screen_.CellOf(static_cast<int>(w), static_cast<int>(k));
      if (cell && !CellLetterShown(*cell)) cells.push_back(cell);
    }
  }
  return cells;
}

std::vector<int> LevelHints::CheckCompletedWordAfterHint() const {
  std::vector<int> completed;
  const auto& level = screen_.level;
  if (!level) return completed;
  for (std::size_t w = 0; w < level->PuzzleWords.size(); ++w) {
    const PuzzleWord& word = level->PuzzleWords[w];
    if (word.isFound || word.word.empty()) continue;
    bool allShown = true;
    for (std::size_t k = 0; k < word.word.size() && allShown; ++k) {
      GameObject* cell = screen_.CellOf(static_cast<int>(w), static_cast<int>(k));
      allShown = cell && CellLetterShown(*cell);
    }
    if (allShown) completed.push_back(static_cast<int>(w));
  }
  return completed;
}

engine::Routine LevelHints::PopulateWordInPuzzleAfterHint(int index) {
  const auto& level = screen_.level;
  co_await engine::WaitForSeconds(0.25f);
  if (!level || index < 0 || index >= static_cast<int>(level->PuzzleWords.size())) co_return;
  if (auto* sound = services::Sound()) sound->PlayWordsGoToPuzzle();
  const PuzzleWord word = level->PuzzleWords[static_cast<std::size_t>(index)];
  const bool paysCoins = word.isBonusWord && progress::StaticGameDataController::highestPuzzleIndex() ==
                                                 (GameData() ? GameData()->currentPuzzleIndex() : -2);
  const int generation = screen_.boardToken();
  for (std::size_t k = 0; k < word.word.size(); ++k) {
    if (generation != screen_.boardToken()) co_return;  // the board was rebuilt meanwhile
    GameObject* cell = screen_.CellOf(index, static_cast<int>(k));
    if (cell) {
      SetCellLetterShown(*cell, true);
      if (auto* text = CellText(*cell)) text->color = engine::Color::White();
      if (auto* img = CellImage(*cell)) img->color = screen_.board.LevelColor;
      RemoveChild(*cell, "highlight");
      engine::Tween::Cancel(*cell);
      Ref<GameObject> keep(cell);
      const int position = static_cast<int>(k);
      Pulse(*cell, 1.2f, 0.15f, [keep, position, paysCoins, screen = Ref<LevelManager>(&screen_)] {
        if (paysCoins && keep && screen) FlyHintCoin(*screen, *keep, position);
      });
    }
    co_await engine::NextFrame();
  }
}

int LevelHints::spendableCredit() const {
  auto* data = GameData();
  return data ? data->credit() - reservedHintCoins_ : 0;
}

// The hints show their letters, then are paid and saved in the same frame,
// and only then complete words: a stop of the app at any frame leaves either
// the letters unsaved and the coins untouched, or both stored. A hint whose
// board leaves play (the level finished by another path, the back key)
// before it has shown its letters stops there: nothing is saved or charged.

engine::Routine LevelHints::PopulateHint() {
  auto* hint = RandomHintController::instance;
  const int board = screen_.boardToken();
  if (hint) hint->SetInteractable(false);
  std::vector<Ref<GameObject>> cells = HiddenCells(screen_);
  co_await engine::NextFrame();
  DropShown(screen_, cells);
  if (!screen_.boardInPlay(board)) {
    SetHintButtonUsable(hint);
    co_return;
  }
  if (cells.empty()) {
    SetHintButtonUsable(hint);
    SendEvent("ce_booster_hint_click");
    co_return;
  }
  if (hint && !hint->canPay()) {
    RefuseUnpaidHint(hint);
    co_return;
  }
  GameObject* cell = PickRandom(cells, false);
  RecordHint(*this, *cell);
  screen_.SaveLevelInProgress();
  RevealHintCell(screen_, *cell);
  if (hint && RandomHintController::instance == hint) co_await hint->setCurrentCreditForRandomHint();
  co_await CompleteHintedWords(screen_, board, false);
  SetHintButtonUsable(RandomHintController::instance);
  SendEvent("ce_booster_hint_click");
}

engine::Routine LevelHints::PopulateMultiHint() {
  auto* hint = MultiHintController::instance;
  const int board = screen_.boardToken();
  if (hint) hint->SetInteractable(false);
  // A paid use sets its price aside until its letters are shown.
  const int reserved = hint && !hint->isTutorialOpen && hint->freeUses() == 0 ? hint->cost : 0;
  ReserveHintCoins(reserved);
  auto withdraw = [this, hint, reserved] {
    ReleaseHintCoins(reserved);
    SetHintButtonUsable(hint);
    if (hint) hint->SetMultiHintButtonCost();
  };
  std::vector<Ref<GameObject>> cells = HiddenCells(screen_);
  co_await engine::NextFrame();
  DropShown(screen_, cells);
  if (!screen_.boardInPlay(board)) {
    withdraw();
    co_return;
  }
  if (cells.empty()) {
    withdraw();
    SendEvent("ce_booster_multi_click");
    co_return;
  }
  const int wanted = hint ? hint->OpenCellCount : 7;
  const std::size_t n = std::min(cells.size(), static_cast<std::size_t>(std::max(wanted, 0)));
  // The letters shown by this use; they join the hint record when it is paid.
  std::vector<Ref<GameObject>> shown;
  for (std::size_t i = 0; i < n; ++i) {
    DropShown(screen_, cells);  // a traced word may have shown some meanwhile
    if (cells.empty()) break;
    GameObject* cell = PickRandom(cells, true);
    RevealHintCell(screen_, *cell);
    shown.emplace_back(cell);
    co_await engine::WaitForSeconds(0.18f);
    if (!screen_.boardInPlay(board)) {
      engine::Log::Info("MultiHintController: the board left play before the hint had shown its letters; "
                        "nothing is saved or charged");
      withdraw();
      co_return;
    }
  }
  ReleaseHintCoins(reserved);
  if (hint && !hint->isTutorialOpen && !hint->canPay()) {
    // Cannot happen while the price is set aside; should it, the letters are
    // taken back rather than given for nothing.
    for (const auto& cell : shown) {
      if (cell) SetCellLetterShown(*cell, false);
    }
    RefuseUnpaidHint(hint);
    hint->SetMultiHintButtonCost();
    co_return;
  }
  for (const auto& cell : shown) {
    if (cell) RecordHint(*this, *cell);
  }
  screen_.SaveLevelInProgress();
  if (hint && MultiHintController::instance == hint) co_await hint->setCurrentCreditForMultiHint();
  co_await CompleteHintedWords(screen_, board, true);
  SetHintButtonUsable(MultiHintController::instance);
  SendEvent("ce_booster_multi_click");
}

engine::Routine LevelHints::PopulatePickUpHint() {
  auto* hint = PickUpHintController::instance;
  if (!hint || !screen_.boardInPlay()) co_return;
  const int board = screen_.boardToken();
  Ref<GameObject> selected = hint->selectedCellforPickUp;
  if (!StillHidden(screen_, selected)) co_return;
  if (!hint->isTutorialOpen && !hint->canPay()) {
    RefuseUnpaidHint(hint);
    co_return;
  }
  GameObject* cell = selected.get();
  RecordHint(*this, *cell);
  screen_.SaveLevelInProgress();
  RevealHintCell(screen_, *cell);
  RemoveChild(*cell, "plane");
  co_await hint->setCurrentCreditForPickUpHint();
  co_await CompleteHintedWords(screen_, board, true);
  SendEvent("ce_booster_pick_click");
}

void LevelHints::ShowHint() {
  auto* data = GameData();
  if (data && spendableCredit() < economy::RemoteConfigController::RandomHintCost) {
    screen_.StartCoroutine(PopulateNoHint());
  } else {
    screen_.StartCoroutine(PopulateHint());
  }
}

engine::Routine LevelHints::PopulateNoHint() {
  PlayFx("nocoin");
  GameObject* shop = screen_.ShopButton;
  if (!shop) co_return;
  engine::Tween::Cancel(*shop);
  Pulse(*shop, 1.2f, 0.2f);
  co_await engine::WaitForSeconds(0.4f);
}

}  // namespace wordplay
