// The word check of the level screen: what a traced string is, the flight
// of a new word into its row, the flash of a word found again, the shake of
// a wrong word, the warning strip, praise and the last-word marks.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/GameRandom.h"
#include "economy/ShopController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "progress/StaticGameDataController.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "screens/GameManager.h"
#include "sound/SoundManager.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LevelManager.h"
#include "puzzle/Utf16.h"
#include "wordplay/WordJudge.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace wordplay {

using engine::GameObject;
using engine::Ref;
using engine::Tween;
using engine::Vec2;
using engine::Vec3;

namespace {

struct Hsv {
  float h = 0, s = 0, v = 0;
};

Hsv ToHsv(engine::Color c) {
  const float mx = std::max({c.r, c.g, c.b});
  const float mn = std::min({c.r, c.g, c.b});
  const float d = mx - mn;
  Hsv out;
  out.v = mx;
  out.s = mx > 0 ? d / mx : 0;
  if (d > 0) {
    if (mx == c.r) out.h = std::fmod((c.g - c.b) / d, 6.0f);
    else if (mx == c.g) out.h = (c.b - c.r) / d + 2;
    else out.h = (c.r - c.g) / d + 4;
    out.h /= 6;
    if (out.h < 0) out.h += 1;
  }
  return out;
}

engine::Color FromHsv(Hsv x, float alpha) {
  const float h6 = x.h * 6;
  const int i = static_cast<int>(std::floor(h6)) % 6;
  const float f = h6 - std::floor(h6);
  const float p = x.v * (1 - x.s), q = x.v * (1 - f * x.s), t = x.v * (1 - (1 - f) * x.s);
  switch (i) {
    case 0: return {x.v, t, p, alpha};
    case 1: return {q, x.v, p, alpha};
    case 2: return {p, x.v, t, alpha};
    case 3: return {p, q, x.v, alpha};
    case 4: return {t, p, x.v, alpha};
    default: return {x.v, p, q, alpha};
  }
}

// Sideways shake about the current place: `amp` left, 2 * amp right, back
// 2 * amp left, then `amp` right to the place; every leg `leg` seconds.
void Shake(GameObject& obj, float amp, float leg, std::function<void()> done) {
  const float x = obj.rect().anchoredPosition.x;
  Ref<GameObject> ref(&obj);
  Tween::MoveAnchoredX(obj, x - amp, leg).SetOnComplete([ref, x, amp, leg, done] {
    if (!ref) return;
    Tween::MoveAnchoredX(*ref, x + amp, leg).SetOnComplete([ref, x, amp, leg, done] {
      if (!ref) return;
      Tween::MoveAnchoredX(*ref, x - amp, leg).SetOnComplete([ref, x, leg, done] {
        if (!ref) return;
        Tween::MoveAnchoredX(*ref, x, leg).SetOnComplete([done] {
          if (done) done();
        });
      });
    });
  });
}

// Scales `obj` to `to` and back over `seconds` each way, then to exactly 1.
void Pulse(GameObject& obj, float to, float seconds, engine::Ease ease, std::function<void()> after = {}) {
  Ref<GameObject> ref(&obj);
  Tween::Scale(obj, {to, to, 1}, seconds).SetEase(ease).SetLoopPingPong(1).SetOnComplete([ref, after] {
    if (!ref) return;
    ref->rect().localScale = {1, 1, 1};
    if (after) after();
  });
}

// A bonus word's coin for letter k that never took off (its cell went back
// to the pool first) is counted on the label at once; it is stored already.
void PayGroundedCoin(LevelManager& lm, std::vector<bool>& owed, int k) {
  if (k < 0 || k >= static_cast<int>(owed.size()) || !owed[static_cast<std::size_t>(k)]) return;
  owed[static_cast<std::size_t>(k)] = false;
  lm.TakeOwedCoin();
}

engine::Routine PayGroundedCoinsAfter(float seconds, std::shared_ptr<std::vector<bool>> owed, Ref<LevelManager> lm) {
  co_await engine::WaitForSeconds(seconds);
  if (!lm) co_return;
  for (int k = 0; k < static_cast<int>(owed->size()); ++k) PayGroundedCoin(*lm, *owed, k);
}

}  // namespace

// ---- the check -------------------------------------------------------------------

bool LevelManager::CheckGameOver() const {
  if (!level) return false;
  return std::all_of(level->PuzzleWords.begin(), level->PuzzleWords.end(), [](const PuzzleWord& w) { return w.isFound; });
}

void LevelManager::LookUpWordInPuzzle(const std::u16string& s) {
  if (!level || !progress::GameDataController::instance) return;
  auto& data = Data();
  auto* sound = services::Sound();
  auto* dictionary = words::DictionaryController::instance;
  IsDictionaryWord inDictionary;
  if (dictionary) inDictionary = [dictionary](std::u16string_view w) { return dictionary->ContainsKey(w); };
  const WordVerdict verdict = JudgeWord(*level, inDictionary, foundExtraWordsList, s);
  switch (verdict.kind) {
    case WordVerdictKind::WrongLength:
      ShowWarningPanel(words::LocalizationController::Format(words::LocalizationController::Get("warning_by_length"),
                                                             std::to_string(verdict.length)));
      if (sound) sound->WrongWord();
      StartCoroutine(PopulateNoWord(s.size()));
      return;
    case WordVerdictKind::LevelWordAgain:
      if (sound) sound->CorrectWordButFound();
      StartCoroutine(PopulateFoundWordInPuzzle(verdict.wordIndex));
      return;
    case WordVerdictKind::NewLevelWord: {
      const int index = verdict.wordIndex;
      if (sound) sound->CorrectWord();
      {
        // The found word and a bonus word's coins go to disk in one save.
        progress::ProgressBatch found;
        level->PuzzleWords[static_cast<std::size_t>(index)].isFound = true;
        SaveLevelInProgress();
        StopLastWordRoutine();
        co = StartCoroutine(CheckLastWord());
        StartCoroutine(DecideCelebrate(index));
        StartCoroutine(PopulateWordInPuzzle(index));
      }
      if (CheckGameOver()) {
        StopLastWordRoutine();
        GameOver();
      }
      return;
    }
    case WordVerdictKind::NotAWord:
      if (sound) sound->WrongWord();
      StartCoroutine(PopulateNoWord(s.size()));
      return;
    case WordVerdictKind::ExtraWordAgain:
      StartCoroutine(PopulateFoundWordExtraWord());
      return;
    case WordVerdictKind::NewExtraWord:
      break;
  }
  if (data.isFirstTimeExtraWord()) {
    if (auto* gm = screens::GameManager::instance) gm->OpenExtraWordInformPanel();
    if (WordBagButton) {
      WordBagButton->SetActive(true);
      ShowButton(WordBagButton);
    }
  }
  foundExtraWordsList.push_back(s);
  const auto& list = level->PuzzleWords;
  const bool anyFound = std::any_of(list.begin(), list.end(), [](const PuzzleWord& w) { return w.isFound; });
  if (foundExtraWordsList.size() == 1 && !anyFound && dictionary) dictionary->ShowDictionaryButton();
  StartCoroutine(PopulateWordExtraWord(s));
  SaveLevelInProgress();
}

// ---- a new word flies into its row ---------------------------------------------------

void LevelManager::FlyCoinToShop(GameObject& cell, int k) {
  GameObject* coin = cell.Find("coin");
  if (!coin) return;
  LiftToCanvas(*coin);
  if (auto* sound = services::Sound()) sound->PlaySoundFx("coinfirst");
  const Vec3 start = coin->rect().position();
  Vec3 end = start;
  if (auto* shop = economy::ShopController::instance; shop && shop->coinposofshop) {
    end = shop->coinposofshop->rect().position();
  } else if (ShopButton) {
    end = ShopButton->rect().position();
  }
  const float width = engine::Engine::Get().canvasSize().x;
  const int bulge = engine::GameRandom::Range(static_cast<int>(width / 8), static_cast<int>(width / 5));
  // The path bows out to the side of the straight line by `bulge` pixels.
  const Vec2 along = (end - start).xy();
  const float len = std::max(along.Length(), 1.0f);
  const Vec3 side{-along.y / len * static_cast<float>(bulge), along.x / len * static_cast<float>(bulge), 0};
  const std::array<Vec3, 4> path{start, start + Vec3(along.x, along.y, 0) * 0.25f + side,
                                 end - Vec3(along.x, along.y, 0) * 0.25f + side, end};
  Tween::Scale(*coin, {0.6f, 0.6f, 1}, 0.5f);
  Ref<GameObject> coinRef(coin);
  Ref<LevelManager> self(this);
  Tween::MoveBezier(*coin, path, 0.5f).SetDelay(0.02f * static_cast<float>(k)).SetOnComplete([coinRef, self] {
    if (auto* sound = services::Sound()) sound->PlayIncreaseCoin(0.25f);
    if (coinRef) GameObject::Destroy(coinRef.get(), 0.2f);
    if (self) self->TakeOwedCoin();
  });
}

engine::Routine LevelManager::PopulateWordInPuzzle(int index) {
  const int generation = boardGeneration_;
  // A bonus word's coins are earned with the word (stored as found at once);
  // they are owed until each lands on the shop.
  const bool payCoins = level && index >= 0 && index < static_cast<int>(level->PuzzleWords.size()) &&
                        level->PuzzleWords[static_cast<std::size_t>(index)].isBonusWord &&
                        Data().highestPuzzleIndex() == Data().currentPuzzleIndex();
  // Which letters' coins are owed: a coin whose flight cannot happen (the
  // board was cleared or rebuilt under it, by the back key or the level's
  // end) is paid where its flight would have ended.
  auto owed = std::make_shared<std::vector<bool>>();
  if (payCoins) {
    const int length = static_cast<int>(level->PuzzleWords[static_cast<std::size_t>(index)].word.size());
    owed->assign(static_cast<std::size_t>(length), false);
    int coins = 0;
    for (int k = 0; k < length; ++k) {
      if (GameObject* cell = CellOf(index, k); cell && cell->Find("coin")) {
        ++coins;
        (*owed)[static_cast<std::size_t>(k)] = true;
      }
    }
    OweCoins(coins);
  }
  auto payGrounded = [owed](LevelManager& lm, int k) { PayGroundedCoin(lm, *owed, k); };
  if (payCoins) {
    // Every letter has landed and pulsed by then; a coin still on the board
    // (its cell's tweens were cancelled when the board was cleared) is paid.
    const float settled = 0.25f + 0.1f + 0.05f * static_cast<float>(owed->size()) + 0.35f + 0.3f + 0.1f;
    StartCoroutine(PayGroundedCoinsAfter(settled, owed, Ref<LevelManager>(this)));
  }
  PulseCollectedStringPanel();
  co_await engine::WaitForSeconds(0.25f);
  if (generation != boardGeneration_ || !level) {
    for (int k = 0; k < static_cast<int>(owed->size()); ++k) payGrounded(*this, k);
    co_return;
  }
  if (auto* sound = services::Sound()) sound->PlayWordsGoToPuzzle();
  const PuzzleWord word = level->PuzzleWords[static_cast<std::size_t>(index)];
  const int count = static_cast<int>(word.word.size());
  Ref<LevelManager> self(this);
  for (int k = 0; k < count; ++k) {
    GameObject* cell = CellOf(index, k);
    if (!cell) {
      payGrounded(*this, k);
      continue;
    }
    while (GameObject* mark = cell->Find("highlight")) {
      mark->SetParent(nullptr, false);
      GameObject::Destroy(mark);
    }
    GameObject* fly = MakeFlyingLetter(std::u16string(1, word.word[static_cast<std::size_t>(k)]), k, count);
    Ref<GameObject> cellRef(cell);
    auto arrive = [self, cellRef, generation, payCoins, payGrounded, owed, k] {
      if (!self) return;  // the level screen is gone: its stop paid what was owed
      if (!cellRef || generation != self->boardGeneration_) return payGrounded(*self, k);
      self->MarkCellFound(*cellRef);
      Pulse(*cellRef, 1.2f, 0.15f, engine::Ease::Linear, [self, cellRef, generation, payCoins, payGrounded, owed, k] {
        if (!self) return;
        const bool flies = payCoins && cellRef && generation == self->boardGeneration_ && cellRef->activeInHierarchy() &&
                           cellRef->Find("coin");
        if (!flies) return payGrounded(*self, k);
        if (k < static_cast<int>(owed->size())) (*owed)[static_cast<std::size_t>(k)] = false;  // paid on landing
        self->FlyCoinToShop(*cellRef, k);
      });
    };
    if (!fly) {
      arrive();
      continue;
    }
    Ref<GameObject> flyRef(fly);
    Tween::DelayedCall(fly, 0.1f + 0.05f * static_cast<float>(k), [self, flyRef, cellRef, arrive] {
      if (!self || !flyRef) return;
      self->LiftToCanvas(*flyRef);
      const Vec3 target = cellRef ? cellRef->rect().position() : flyRef->rect().position();
      Tween::Move(*flyRef, target, 0.35f).SetEase(engine::Ease::InQuad).SetOnComplete([flyRef, arrive] {
        if (flyRef) GameObject::Destroy(flyRef.get());
        arrive();
      });
    });
  }
  co_await engine::WaitForSeconds(0.45f + 0.1f * static_cast<float>(count));
  if (!boardInPlay(generation) || !level) co_return;
  const std::vector<int> completed = CheckCompletedWordAfterHint();
  for (int index : completed) MarkWordFound(index);
  for (int index : completed) {
    if (generation != boardGeneration_ || !level) co_return;
    co_await PopulateWordInPuzzleAfterHint(index);
  }
}

void LevelManager::MarkWordFound(int index) {
  if (!level || !boardInPlay() || index < 0 || index >= static_cast<int>(level->PuzzleWords.size())) return;
  PuzzleWord& word = level->PuzzleWords[static_cast<std::size_t>(index)];
  if (word.isFound) return;
  word.isFound = true;
  SaveLevelInProgress();
  if (CheckGameOver()) {
    StopLastWordRoutine();
    GameOver();
  }
}

// ---- a word found again ---------------------------------------------------------------

engine::Routine LevelManager::PopulateFoundWordInPuzzle(int index) {
  const int generation = boardGeneration_;
  PulseCollectedStringPanel();
  co_await engine::WaitForSeconds(0.25f);
  if (generation != boardGeneration_ || !level) co_return;
  const PuzzleWord& word = level->PuzzleWords[static_cast<std::size_t>(index)];
  GameObject* first = CellOf(index, 0);
  if (!first || !CellImage(*first)) co_return;
  const engine::Color base = CellImage(*first)->color;
  const Hsv hsv = ToHsv(base);
  for (int k = 0; k < static_cast<int>(word.word.size()); ++k) {
    GameObject* cell = CellOf(index, k);
    if (!cell) continue;
    Ref<GameObject> ref(cell);
    Tween::Value(cell, hsv.v, 1.0f, 0.1f, [ref, hsv, alpha = base.a](float v) {
      if (!ref) return;
      if (auto* image = CellImage(*ref)) image->color = FromHsv({hsv.h, hsv.s, v}, alpha);
    })
        .SetEase(engine::Ease::OutExpo)
        .SetLoopPingPong(1);
    Shake(*cell, 10, 0.035f, {});
  }
}

// ---- a wrong word ---------------------------------------------------------------------

engine::Routine LevelManager::PopulateNoWord(std::size_t letters) {
  GameObject* panel = CollectedStringPanel;
  if (panel) {
    if (letters > 1) {
      Ref<GameObject> ref(panel);
      Tween::Cancel(*panel);
      Shake(*panel, 15, 0.035f, [ref] {
        if (ref) ref->SetActive(false);
      });
    } else {
      panel->SetActive(false);
    }
  }
  co_return;
}

void LevelManager::ShowWarningPanel(const std::string& text) {
  if (warningText) warningText->text = text;
  if (!WarningPanel) return;
  WarningPanel->SetActive(true);
  Tween::Cancel(*WarningPanel);
  WarningPanel->rect().anchoredPosition = {0, 350};
  Ref<GameObject> ref(WarningPanel);
  Tween::MoveAnchored(*WarningPanel, {0, 0}, 0.25f).SetOnComplete([ref] {
    if (!ref) return;
    Tween::MoveAnchored(*ref, {0, 350}, 0.5f).SetDelay(1.0f).SetEase(engine::Ease::InBack);
  });
}

// ---- praise ---------------------------------------------------------------------------

engine::Routine LevelManager::DecideCelebrate(int foundWordIndex) {
  co_await engine::WaitForSeconds(0.35f);
  if (!level || foundWordIndex >= static_cast<int>(level->PuzzleWords.size())) co_return;
  const PuzzleWord& word = level->PuzzleWords[static_cast<std::size_t>(foundWordIndex)];
  bool due = CheckGameOver() || word.isBonusWord ||
             (word.word.size() > 3 && word.word.size() == level->LettersInPuzzle.size());
  if (!due) {
    celebCount += 1;
    due = celebCount % 4 == 0;
  }
  if (due) {
    Celebrate();
    celebCount = 0;
  }
  if (Data().highestPuzzleIndex() == 0) co_return;
  const auto found = std::count_if(level->PuzzleWords.begin(), level->PuzzleWords.end(),
                                   [](const PuzzleWord& w) { return w.isFound; });
  if (found == 1) {
    if (auto* dictionary = words::DictionaryController::instance) dictionary->ShowDictionaryButton();
  }
  co_await engine::NextFrame();
}

void LevelManager::Celebrate() {
  const std::string all = words::LocalizationController::Get("motivation_texts");
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = all.find(',', start);
    pieces.push_back(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::string praise = pieces[static_cast<std::size_t>(engine::GameRandom::Range(0, static_cast<int>(pieces.size())))];
  if (CelebrationText) CelebrationText->text = praise;
  if (!CelebrationPanel) return;
  GameObject& panel = *CelebrationPanel;
  Tween::Cancel(panel);
  panel.SetActive(true);
  panel.rect().anchoredPosition = {0, 100};
  auto* group = panel.GetComponent<engine::CanvasGroup>();
  if (group) group->alpha = 1;
  Ref<GameObject> ref(&panel);
  Tween::Scale(panel, {1, 1, 1}, 0.3f)
      .SetFrom(Vec3{0.5f, 0.5f, 1})
      .SetEase(engine::Ease::OutQuint)
      .SetDelay(0.2f)
      .SetOnComplete([ref] {
        if (!ref) return;
        if (ref->GetComponent<engine::CanvasGroup>()) {
          Tween::AlphaCanvas(*ref, 0, 0.3f).SetFrom(1.0f).SetEase(engine::Ease::InQuad).SetDelay(0.2f);
        }
        Tween::MoveAnchored(*ref, {0, 0}, 0.3f)
            .SetFrom(Vec3{0, 100, 0})
            .SetEase(engine::Ease::InQuad)
            .SetDelay(0.2f)
            .SetOnComplete([ref] {
              if (!ref) return;
              ref->rect().anchoredPosition = {0, 100};
              ref->rect().localScale = {0.5f, 0.5f, 1};
              if (auto* g = ref->GetComponent<engine::CanvasGroup>()) g->alpha = 1;
              ref->SetActive(false);
            });
      });
}

// ---- the last word ---------------------------------------------------------------------

engine::Routine LevelManager::CheckLastWord() {
  if (!level) co_return;
  auto& data = Data();
  const auto found = std::count_if(level->PuzzleWords.begin(), level->PuzzleWords.end(),
                                   [](const PuzzleWord& w) { return w.isFound; });
  if (level->PuzzleWords.size() != static_cast<std::size_t>(found) + 1) co_return;
  co_await engine::WaitForSeconds(3.0f);
  int missing = -1;
  for (int i = 0; level && i < static_cast<int>(level->PuzzleWords.size()); ++i) {
    if (!level->PuzzleWords[static_cast<std::size_t>(i)].isFound) {
      missing = i;
      break;
    }
    co_await engine::NextFrame();
  }
  if (missing >= 0 && data.highestPuzzleIndex() > 1) co = StartCoroutine(PopulateLastWordInPuzzle(missing));
}

engine::Routine LevelManager::PopulateLastWordInPuzzle(int v) {
  const int generation = boardGeneration_;
  co_await engine::WaitForSeconds(0.25f);
  if (!level || !highlightImage || generation != boardGeneration_) co_return;
  const bool dark = isDarkLevel();
  const int count = static_cast<int>(level->PuzzleWords[static_cast<std::size_t>(v)].word.size());
  for (int k = 0; k < count; ++k) {
    if (generation != boardGeneration_) co_return;
    GameObject* cell = CellOf(v, k);
    if (cell && !CellLetterShown(*cell)) {
      GameObject& mark = GameObject::Instantiate(*highlightImage, cell);
      mark.SetName("highlight");
      mark.SetActive(true);
      if (auto* image = mark.GetComponent<engine::Image>()) image->color = dark ? engine::Color::White() : darkCellcolor;
    }
    if (cell) Pulse(*cell, 1.2f, 0.15f, engine::Ease::Linear);
    co_await engine::WaitForSeconds(0.05f);
  }
}

// ---- debug solve ----------------------------------------------------------------------

void LevelManager::GameoverDebug() { StartCoroutine(GameoverDebugRoutine()); }

engine::Routine LevelManager::GameoverDebugRoutine() {
  for (int i = 0; level && i < static_cast<int>(level->PuzzleWords.size()); ++i) {
    if (level->PuzzleWords[static_cast<std::size_t>(i)].isFound) continue;
    level->PuzzleWords[static_cast<std::size_t>(i)].isFound = true;
    StartCoroutine(PopulateWordInPuzzle(i));
    co_await engine::WaitForSeconds(1.0f);
  }
  GameOver();
}

}  // namespace wordplay
