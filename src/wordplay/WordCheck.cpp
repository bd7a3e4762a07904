// The word check and placement of the level screen (WordCheck.h).
#include "wordplay/WordCheck.h"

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
#include "platform/engine/TweenSequence.h"
#include "platform/engine/UI.h"
#include "flow/ScreenState.h"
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
using engine::Sequence;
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
Sequence Shake(GameObject& obj, float amp, float leg) {
  const float x = obj.rect().anchoredPosition.x;
  return Sequence::Create()
      .Append(Tween::MoveAnchoredX(obj, x - amp, leg))
      .Append(Tween::MoveAnchoredX(obj, x + amp, leg))
      .Append(Tween::MoveAnchoredX(obj, x - amp, leg))
      .Append(Tween::MoveAnchoredX(obj, x, leg))
      .BindTo(obj);
}

// Scales `obj` to `to` and back over `seconds` each way, then sets exactly 1.
Sequence Pulse(GameObject& obj, float to, float seconds, engine::Ease ease) {
  Ref<GameObject> ref(&obj);
  return Sequence::Create()
      .Append(Tween::Scale(obj, {to, to, 1}, seconds).SetEase(ease).SetLoopPingPong(1))
      .AppendCallback([ref] {
        if (ref) ref->rect().localScale = {1, 1, 1};
      })
      .BindTo(obj);
}

// A bonus word's coin for letter k that never took off (its cell went back
// to the pool first) is counted on the label at once; it is stored already.
void PayGroundedCoin(LevelManager& lm, std::vector<bool>& owed, int k) {
  if (k < 0 || k >= static_cast<int>(owed.size()) || !owed[static_cast<std::size_t>(k)]) return;
  owed[static_cast<std::size_t>(k)] = false;
  lm.TakeOwedCoin();
}

}  // namespace

// ---- the check -------------------------------------------------------------------

bool WordCheck::CheckGameOver() const {
  if (!lm_.level) return false;
  const auto& words = lm_.level->PuzzleWords;
  return std::all_of(words.begin(), words.end(), [](const PuzzleWord& w) { return w.isFound; });
}

void WordCheck::LookUpWordInPuzzle(const std::u16string& s) {
  LevelManager& lm = lm_;
  if (!lm.level || !progress::GameDataController::instance) return;
  auto& data = lm.Data();
  auto* sound = services::Sound();
  auto* dictionary = words::DictionaryController::instance;
  IsDictionaryWord inDictionary;
  if (dictionary) inDictionary = [dictionary](std::u16string_view w) { return dictionary->ContainsKey(w); };
  const WordVerdict verdict = JudgeWord(*lm.level, inDictionary, lm.foundExtraWordsList, s);
  switch (verdict.kind) {
    case WordVerdictKind::WrongLength:
      ShowWarningPanel(words::LocalizationController::Format(words::LocalizationController::Get("warning_by_length"),
                                                             std::to_string(verdict.length)));
      if (sound) sound->WrongWord();
      ShakeWrongWord(s.size());
      return;
    case WordVerdictKind::LevelWordAgain:
      if (sound) sound->CorrectWordButFound();
      FlashWordFoundAgain(verdict.wordIndex);
      return;
    case WordVerdictKind::NewLevelWord: {
      const int index = verdict.wordIndex;
      if (sound) sound->CorrectWord();
      {
        // The found word and a bonus word's coins go to disk in one save.
        progress::ProgressBatch found;
        lm.level->PuzzleWords[static_cast<std::size_t>(index)].isFound = true;
        lm.SaveLevelInProgress();
        StopLastWordRoutine();
        lastWordCheck_ = lm.StartCoroutine(CheckLastWord());
        lm.StartCoroutine(DecideCelebrate(index));
        FlyWordIntoRow(index);
      }
      if (CheckGameOver()) {
        StopLastWordRoutine();
        lm.GameOver();
      }
      return;
    }
    case WordVerdictKind::NotAWord:
      if (sound) sound->WrongWord();
      ShakeWrongWord(s.size());
      return;
    case WordVerdictKind::ExtraWordAgain:
      lm.extraWords.PulseBagForWordAgain();
      return;
    case WordVerdictKind::NewExtraWord:
      break;
  }
  if (data.isFirstTimeExtraWord()) {
    if (auto* screen = screens::ScreenState::instance) {
      screen->ExplanationDue.Invoke(screens::ScreenState::Explanation::ExtraWord);
    }
    if (lm.WordBagButton) {
      lm.WordBagButton->SetActive(true);
      lm.ShowButton(lm.WordBagButton);
    }
  }
  lm.foundExtraWordsList.push_back(s);
  const auto& list = lm.level->PuzzleWords;
  const bool anyFound = std::any_of(list.begin(), list.end(), [](const PuzzleWord& w) { return w.isFound; });
  if (lm.foundExtraWordsList.size() == 1 && !anyFound && dictionary) dictionary->ShowDictionaryButton();
  lm.extraWords.FlyIntoBag(s);
  lm.SaveLevelInProgress();
}

void WordCheck::MarkWordFound(int index) {
  LevelManager& lm = lm_;
  if (!lm.level || !lm.boardInPlay() || index < 0 || index >= static_cast<int>(lm.level->PuzzleWords.size())) return;
  PuzzleWord& word = lm.level->PuzzleWords[static_cast<std::size_t>(index)];
  if (word.isFound) return;
  word.isFound = true;
  lm.SaveLevelInProgress();
  if (CheckGameOver()) {
    StopLastWordRoutine();
    lm.GameOver();
  }
}

// ---- shared helpers ----------------------------------------------------------------

void WordCheck::LiftToCanvas(GameObject& obj) {
  if (lm_.canvas) obj.SetParent(lm_.canvas, true);
}

GameObject* WordCheck::MakeFlyingLetter(const std::u16string& letter, int k, int count) {
  if (!letterTemplate || !CollectedStringObjectsPanel) return nullptr;
  GameObject& fly = GameObject::Instantiate(*letterTemplate, CollectedStringObjectsPanel);
  fly.SetName("FlyingLetter");
  fly.SetActive(true);
  if (auto* text = fly.GetComponent<engine::Text>()) text->text = ToUtf8(letter);
  else if (auto* child = fly.GetComponentInChildren<engine::Text>(true)) child->text = ToUtf8(letter);
  // Spread like the letters of the collected string above the wheel.
  const float step = fly.rect().size().x * 0.8f;
  fly.rect().anchoredPosition = {(static_cast<float>(k) - static_cast<float>(count - 1) * 0.5f) * step, 0};
  return &fly;
}

void WordCheck::PulseCollectedStringPanel() {
  GameObject* panel = CollectedStringPanel;
  if (!panel) return;
  Tween::Cancel(*panel);
  panel->rect().localScale = {1, 1, 1};
  Tween::Scale(*panel, {1.2f, 1.2f, 1}, 0.1f)
      .SetEase(engine::Ease::OutQuart)
      .SetLoopPingPong(1)
      .SetOnComplete([panel = Ref<GameObject>(panel)] {
        if (!panel) return;
        panel->rect().localScale = {1, 1, 1};
        panel->SetActive(false);
      });
}

// ---- a new word flies into its row ---------------------------------------------------

void WordCheck::FlyCoinToShop(GameObject& cell, int k) {
  GameObject* coin = cell.Find("coin");
  if (!coin) return;
  LiftToCanvas(*coin);
  if (auto* sound = services::Sound()) sound->PlaySoundFx("coinfirst");
  const Vec3 start = coin->rect().position();
  Vec3 end = start;
  if (auto* shop = economy::ShopController::instance; shop && shop->coinposofshop) {
    end = shop->coinposofshop->rect().position();
  } else if (lm_.ShopButton) {
    end = lm_.ShopButton->rect().position();
  }
  const float width = engine::Engine::Get().canvasSize().x;
  const int bulge = engine::GameRandom::Range(static_cast<int>(width / 8), static_cast<int>(width / 5));
  // The path bows out to the side of the straight line by `bulge` pixels.
  const Vec2 along = (end - start).xy();
  const float len = std::max(along.Length(), 1.0f);
  const Vec3 side{-along.y / len * static_cast<float>(bulge), along.x / len * static_cast<float>(bulge), 0};
  const std::array<Vec3, 4> path{start, start + Vec3(along.x, along.y, 0) * 0.25f + side,
                                 end - Vec3(along.x, along.y, 0) * 0.25f + side, end};
  Ref<GameObject> coinRef(coin);
  Ref<LevelManager> self(&lm_);
  // The coin shrinks as it leaves; the coins of a word leave one after the
  // other. It is counted on the label when it lands, or at once if it is
  // taken away in flight.
  Sequence::Create()
      .Append(Tween::MoveBezier(*coin, path, 0.5f).SetDelay(0.02f * static_cast<float>(k)))
      .Insert(0, Tween::Scale(*coin, {0.6f, 0.6f, 1}, 0.5f))
      .BindTo(*coin)
      .SetOnComplete([coinRef, self] {
        if (auto* sound = services::Sound()) sound->PlayIncreaseCoin(0.25f);
        if (coinRef) GameObject::Destroy(coinRef.get(), 0.2f);
        if (self) self->TakeOwedCoin();
      })
      .SetOnKill([self] {
        if (self) self->TakeOwedCoin();
      });
}

void WordCheck::FlyWordIntoRow(int index) {
  LevelManager& lm = lm_;
  if (!lm.level || index < 0 || index >= static_cast<int>(lm.level->PuzzleWords.size())) return;
  const PuzzleWord word = lm.level->PuzzleWords[static_cast<std::size_t>(index)];
  const int count = static_cast<int>(word.word.size());
  // A bonus word's coins are earned with the word (stored as found at once);
  // they are owed to the label until each lands on the shop. Which letters'
  // coins are owed: a coin whose flight cannot happen (its cell left the
  // board under it: the back key, the level's end, a hint showing that cell
  // first) is paid when its letter's flight is killed.
  const bool payCoins = word.isBonusWord && lm.Data().highestPuzzleIndex() == lm.Data().currentPuzzleIndex();
  auto owed = std::make_shared<std::vector<bool>>();
  if (payCoins) {
    owed->assign(static_cast<std::size_t>(count), false);
    int coins = 0;
    for (int k = 0; k < count; ++k) {
      if (GameObject* cell = lm.CellOf(index, k); cell && cell->Find("coin")) {
        ++coins;
        (*owed)[static_cast<std::size_t>(k)] = true;
      }
    }
    lm.OweCoins(coins);
  }
  PulseCollectedStringPanel();
  Ref<LevelManager> self(&lm);
  // Each letter's flight is bound to its cell. The flying letters are made
  // now and shown when they set off.
  std::vector<Ref<GameObject>> flies(static_cast<std::size_t>(count));
  Sequence letters = Sequence::Create();
  for (int k = 0; k < count; ++k) {
    GameObject* cell = lm.CellOf(index, k);
    if (!cell) continue;  // its coin is paid when the letters set off
    GameObject* fly = MakeFlyingLetter(std::u16string(1, word.word[static_cast<std::size_t>(k)]), k, count);
    if (fly) fly->SetActive(false);
    flies[static_cast<std::size_t>(k)] = fly;
    letters.Insert(fly ? 0.05f * static_cast<float>(k) : 0.0f, LetterFlight(*cell, fly, k, payCoins, owed));
  }
  // The letters appear over the collected string once it has pulsed, and
  // leave for their cells one after the other; when all have landed, the
  // words their letters completed are found.
  Sequence::Create()
      .AppendInterval(0.25f)
      .AppendCallback([self, index, count, flies, owed] {
        if (!self) return;
        if (auto* sound = services::Sound()) sound->PlayWordsGoToPuzzle();
        for (int k = 0; k < count; ++k) {
          GameObject* cell = self->CellOf(index, k);
          if (!cell) {
            PayGroundedCoin(*self, *owed, k);
            continue;
          }
          while (GameObject* mark = cell->Find("highlight")) {
            mark->SetParent(nullptr, false);
            GameObject::Destroy(mark);
          }
          if (GameObject* fly = flies[static_cast<std::size_t>(k)].get()) fly->SetActive(true);
        }
      })
      .Append(letters)
      .BindTo(lm)
      .SetOnComplete([this, index] { PlaceCompletedWords(index); })
      .SetOnKill([flies] {
        for (const auto& fly : flies) {
          if (fly) GameObject::Destroy(fly.get());
        }
      });
}

Sequence WordCheck::LetterFlight(GameObject& cell, GameObject* fly, int k, bool payCoins,
                                 std::shared_ptr<std::vector<bool>> owed) {
  Ref<LevelManager> self(&lm_);
  Ref<GameObject> cellRef(&cell);
  Ref<GameObject> flyRef(fly);
  Sequence letter = Sequence::Create().BindTo(cell);
  if (fly) {
    letter.AppendInterval(0.1f)
        .AppendCallback([this, flyRef] {
          if (flyRef) LiftToCanvas(*flyRef);
        })
        .Append(Tween::Move(*fly, cell.rect().position(), 0.35f).SetEase(engine::Ease::InQuad))
        .AppendCallback([flyRef] {
          if (flyRef) GameObject::Destroy(flyRef.get());
        });
  }
  // It lands: the cell shows its letter and pulses, then a bonus word's coin
  // leaves it for the shop.
  return letter
      .AppendCallback([self, cellRef] {
        if (self && cellRef) self->MarkCellFound(*cellRef);
      })
      .Append(Tween::Scale(cell, {1.2f, 1.2f, 1}, 0.15f).SetLoopPingPong(1))
      .AppendCallback([this, self, cellRef, payCoins, owed, k] {
        if (!self || !cellRef) return;
        cellRef->rect().localScale = {1, 1, 1};
        const bool flies = payCoins && cellRef->activeInHierarchy() && cellRef->Find("coin");
        if (!flies) return PayGroundedCoin(*self, *owed, k);
        if (k < static_cast<int>(owed->size())) (*owed)[static_cast<std::size_t>(k)] = false;  // paid on landing
        FlyCoinToShop(*cellRef, k);
      })
      .SetOnKill([self, flyRef, owed, k] {
        if (flyRef) GameObject::Destroy(flyRef.get());
        if (self) PayGroundedCoin(*self, *owed, k);
      });
}

void WordCheck::PlaceCompletedWords(int placedIndex) {
  LevelManager& lm = lm_;
  if (!lm.boardInPlay() || !lm.level) return;
  // Only while the placed word's letters are all on the board (it has not
  // been cleared meanwhile).
  const int placedCount = static_cast<int>(lm.level->PuzzleWords[static_cast<std::size_t>(placedIndex)].word.size());
  for (int k = 0; k < placedCount; ++k) {
    GameObject* cell = lm.CellOf(placedIndex, k);
    if (!cell || !CellLetterShown(*cell)) return;
  }
  const std::vector<int> completed = lm.CheckCompletedWordAfterHint();
  for (int index : completed) MarkWordFound(index);
  if (completed.empty()) return;
  // The words are placed one after the other by a routine on a cell of the
  // word that completed them: clearing the board deactivates the cell and
  // stops the routine with it.
  GameObject* cell = lm.CellOf(placedIndex, 0);
  engine::Component* host = cell ? cell->GetComponent<GridCellController>() : nullptr;
  if (!host || !cell->activeInHierarchy()) host = &lm;
  auto place = [](Ref<LevelManager> screen, std::vector<int> words) -> engine::Routine {
    for (int index : words) {
      if (!screen || !screen->level) co_return;
      co_await screen->PopulateWordInPuzzleAfterHint(index);
    }
  };
  host->StartCoroutine(place(Ref<LevelManager>(&lm), completed));
}

// ---- a word found again ---------------------------------------------------------------

void WordCheck::FlashWordFoundAgain(int index) {
  LevelManager& lm = lm_;
  PulseCollectedStringPanel();
  if (!lm.level || index < 0 || index >= static_cast<int>(lm.level->PuzzleWords.size())) return;
  const int count = static_cast<int>(lm.level->PuzzleWords[static_cast<std::size_t>(index)].word.size());
  Ref<LevelManager> self(&lm);
  // Once the collected string has pulsed, every cell of the word flashes
  // brighter (from the colour of its first cell) and shakes; each cell's
  // part is bound to that cell.
  Sequence cells = Sequence::Create();
  for (int k = 0; k < count; ++k) {
    GameObject* cell = lm.CellOf(index, k);
    if (!cell) continue;
    Ref<GameObject> ref(cell);
    cells.Insert(0, Sequence::Create()
                        .AppendCallback([self, ref, index] {
                          if (!self || !ref) return;
                          GameObject* first = self->CellOf(index, 0);
                          if (!first || !CellImage(*first)) return;
                          const engine::Color base = CellImage(*first)->color;
                          const Hsv hsv = ToHsv(base);
                          Tween::Value(ref.get(), hsv.v, 1.0f, 0.1f, [ref, hsv, alpha = base.a](float v) {
                            if (!ref) return;
                            if (auto* image = CellImage(*ref)) image->color = FromHsv({hsv.h, hsv.s, v}, alpha);
                          })
                              .SetEase(engine::Ease::OutExpo)
                              .SetLoopPingPong(1);
                          Shake(*ref, 10, 0.035f);
                        })
                        .BindTo(*cell));
  }
  Sequence::Create().AppendInterval(0.25f).Append(cells).BindTo(lm);
}

// ---- a wrong word ---------------------------------------------------------------------

void WordCheck::ShakeWrongWord(std::size_t letters) {
  GameObject* panel = CollectedStringPanel;
  if (!panel) return;
  if (letters > 1) {
    Ref<GameObject> ref(panel);
    Tween::Cancel(*panel);
    Shake(*panel, 15, 0.035f).SetOnComplete([ref] {
      if (ref) ref->SetActive(false);
    });
  } else {
    panel->SetActive(false);
  }
}

void WordCheck::ShowWarningPanel(const std::string& text) {
  if (warningText) warningText->text = text;
  if (!WarningPanel) return;
  WarningPanel->SetActive(true);
  Tween::Cancel(*WarningPanel);
  WarningPanel->rect().anchoredPosition = {0, 350};
  // The strip slides in, stays a second and slides back up.
  Sequence::Create()
      .Append(Tween::MoveAnchored(*WarningPanel, {0, 0}, 0.25f))
      .Append(Tween::MoveAnchored(*WarningPanel, {0, 350}, 0.5f).SetDelay(1.0f).SetEase(engine::Ease::InBack))
      .BindTo(*WarningPanel);
}

// ---- praise ---------------------------------------------------------------------------

// The praise stands in the middle of the letter wheel, inside its ring of
// letters, and drops this far into place.
constexpr float kPraiseDrop = 24;

engine::Routine WordCheck::DecideCelebrate(int foundWordIndex) {
  LevelManager& lm = lm_;
  co_await engine::WaitForSeconds(0.35f);
  if (!lm.level || foundWordIndex >= static_cast<int>(lm.level->PuzzleWords.size())) co_return;
  const PuzzleWord& word = lm.level->PuzzleWords[static_cast<std::size_t>(foundWordIndex)];
  bool due = CheckGameOver() || word.isBonusWord ||
             (word.word.size() > 3 && word.word.size() == lm.level->LettersInPuzzle.size());
  if (!due) {
    celebCount_ += 1;
    due = celebCount_ % 4 == 0;
  }
  if (due) {
    Celebrate();
    celebCount_ = 0;
  }
  if (lm.Data().highestPuzzleIndex() == 0) co_return;
  const auto found = std::count_if(lm.level->PuzzleWords.begin(), lm.level->PuzzleWords.end(),
                                   [](const PuzzleWord& w) { return w.isFound; });
  if (found == 1) {
    if (auto* dictionary = words::DictionaryController::instance) dictionary->ShowDictionaryButton();
  }
  co_await engine::NextFrame();
}

void WordCheck::Celebrate() {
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
  panel.rect().anchoredPosition = {0, kPraiseDrop};
  auto* group = panel.GetComponent<engine::CanvasGroup>();
  if (group) group->alpha = 1;
  Ref<GameObject> ref(&panel);
  // The praise grows in, then drops into place while it fades, and is put
  // back for the next time.
  Sequence praiseIn = Sequence::Create();
  praiseIn.Append(Tween::Scale(panel, {1, 1, 1}, 0.3f).SetFrom(Vec3{0.5f, 0.5f, 1}).SetEase(engine::Ease::OutQuint).SetDelay(0.2f))
      .Append(Tween::MoveAnchored(panel, {0, 0}, 0.3f).SetFrom(Vec3{0, kPraiseDrop, 0}).SetEase(engine::Ease::InQuad).SetDelay(0.2f));
  if (group) praiseIn.Join(Tween::AlphaCanvas(panel, 0, 0.3f).SetFrom(1.0f).SetEase(engine::Ease::InQuad).SetDelay(0.2f));
  praiseIn
      .AppendCallback([ref] {
        if (!ref) return;
        ref->rect().anchoredPosition = {0, kPraiseDrop};
        ref->rect().localScale = {0.5f, 0.5f, 1};
        if (auto* g = ref->GetComponent<engine::CanvasGroup>()) g->alpha = 1;
        ref->SetActive(false);
      })
      .BindTo(panel);
}

// ---- the last word ---------------------------------------------------------------------

engine::Routine WordCheck::CheckLastWord() {
  LevelManager& lm = lm_;
  if (!lm.level) co_return;
  auto& data = lm.Data();
  const auto found = std::count_if(lm.level->PuzzleWords.begin(), lm.level->PuzzleWords.end(),
                                   [](const PuzzleWord& w) { return w.isFound; });
  if (lm.level->PuzzleWords.size() != static_cast<std::size_t>(found) + 1) co_return;
  co_await engine::WaitForSeconds(3.0f);
  int missing = -1;
  for (int i = 0; lm.level && i < static_cast<int>(lm.level->PuzzleWords.size()); ++i) {
    if (!lm.level->PuzzleWords[static_cast<std::size_t>(i)].isFound) {
      missing = i;
      break;
    }
    co_await engine::NextFrame();
  }
  if (missing >= 0 && data.highestPuzzleIndex() > 1) MarkLastWord(missing);
}

void WordCheck::MarkLastWord(int v) {
  LevelManager& lm = lm_;
  if (!lm.level || v < 0 || v >= static_cast<int>(lm.level->PuzzleWords.size())) return;
  const int count = static_cast<int>(lm.level->PuzzleWords[static_cast<std::size_t>(v)].word.size());
  lastWordMarks_.Kill();
  Ref<LevelManager> self(&lm);
  // A quarter second from now the cells are marked one by one, 0.05 s
  // apart; each cell's mark is bound to that cell.
  Sequence marks = Sequence::Create().AppendInterval(0.25f);
  for (int k = 0; k < count; ++k) {
    GameObject* cell = lm.CellOf(v, k);
    Sequence mark = Sequence::Create();
    if (cell) {
      Ref<GameObject> ref(cell);
      mark.AppendCallback([self, ref] {
            if (!self || !ref || !self->level || !self->highlightImage) return;
            if (!CellLetterShown(*ref)) {
              GameObject& highlight = GameObject::Instantiate(*self->highlightImage, ref.get());
              highlight.SetName("highlight");
              highlight.SetActive(true);
              if (auto* image = highlight.GetComponent<engine::Image>()) {
                image->color = self->isDarkLevel() ? engine::Color::White() : self->board.darkCellcolor;
              }
            }
            Pulse(*ref, 1.2f, 0.15f, engine::Ease::Linear);
          })
          .BindTo(*cell);
    }
    marks.Append(mark.AppendInterval(0.05f));
  }
  lastWordMarks_ = marks.BindTo(lm);
}

void WordCheck::StopLastWordRoutine() {
  if (lastWordCheck_) lastWordCheck_.Stop();
  lastWordCheck_ = {};
  lastWordMarks_.Kill();
}

// ---- debug solve ----------------------------------------------------------------------

engine::Routine WordCheck::GameoverDebugRoutine() {
  LevelManager& lm = lm_;
  for (int i = 0; lm.level && i < static_cast<int>(lm.level->PuzzleWords.size()); ++i) {
    if (lm.level->PuzzleWords[static_cast<std::size_t>(i)].isFound) continue;
    lm.level->PuzzleWords[static_cast<std::size_t>(i)].isFound = true;
    FlyWordIntoRow(i);
    co_await engine::WaitForSeconds(1.0f);
  }
  lm.GameOver();
}

// ---- the level screen's names for the word check ----------------------------------------

void LevelManager::LookUpWordInPuzzle(const std::u16string& collectedString) {
  wordCheck.LookUpWordInPuzzle(collectedString);
}
bool LevelManager::CheckGameOver() const { return wordCheck.CheckGameOver(); }
void LevelManager::MarkWordFound(int index) { wordCheck.MarkWordFound(index); }
engine::Routine LevelManager::PopulateWordInPuzzle(int index) {
  wordCheck.FlyWordIntoRow(index);
  co_return;
}
engine::Routine LevelManager::PopulateFoundWordInPuzzle(int index) {
  wordCheck.FlashWordFoundAgain(index);
  co_return;
}
engine::Routine LevelManager::PopulateNoWord(std::size_t letters) {
  wordCheck.ShakeWrongWord(letters);
  co_return;
}
engine::Routine LevelManager::CheckLastWord() { return wordCheck.CheckLastWord(); }
engine::Routine LevelManager::PopulateLastWordInPuzzle(int v) {
  wordCheck.MarkLastWord(v);
  co_return;
}
engine::Routine LevelManager::DecideCelebrate(int foundWordIndex) { return wordCheck.DecideCelebrate(foundWordIndex); }
void LevelManager::Celebrate() { wordCheck.Celebrate(); }
void LevelManager::ShowWarningPanel(const std::string& text) { wordCheck.ShowWarningPanel(text); }
void LevelManager::StopLastWordRoutine() { wordCheck.StopLastWordRoutine(); }
void LevelManager::GameoverDebug() { StartCoroutine(wordCheck.GameoverDebugRoutine()); }

}  // namespace wordplay
