// The board of the level screen: building it from the cell pool, sizing the
// cells, restoring a half-played level, clearing, dark levels and the
// background picture; and the taps on a cell.
#include "wordplay/LevelBoard.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/PictureFile.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"
#include "platform/engine/TweenSequence.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "flow/ScreenState.h"
#include "services/OrvelNotificationController.h"
#include "services/RemoteContent.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LevelManager.h"
#include "wordplay/PickUpHintController.h"
#include "puzzle/Utf16.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace wordplay {

using engine::GameObject;
using engine::Tween;

// ---- pure rules ------------------------------------------------------------------

float BoardUnit(int rows, int columns, float width, float height) {
  const int larger = std::max(rows, columns);
  if (larger <= 5) {
    const int k = larger == 5 ? 5 : 4;
    return std::min(width / static_cast<float>(11 * k - 1), height / static_cast<float>(14 * k - 4));
  }
  return std::min(width / static_cast<float>(11 * columns - 1), height / static_cast<float>(12 * rows - 2));
}

namespace {
progress::GameDataController& Data() { return *progress::GameDataController::instance; }

// The backgrounds on which cells are drawn dark, as one text (searched as a
// whole, so the separators between entries do not matter).
constexpr const char* kDarkLevels =
    "london5,rome6,cape5,toronto2,moscow1,barcelona4,copenhagen2,bali2,prague4,prague3,\n"
    "antalya1,copenhagen3, copenhagen5,madrid5,sanfrancisco5,hanoi2,copenhagen1,dubrovnik6,\n"
    "istanbul2,istanbul3,buenos5,stockholm5, vienna2,vienna4,isfahan5,mexicocity3,tokyo2,agra6,\n"
    "havana3,stockholm1,havana5,newyork3,washington1";
}  // namespace

std::vector<int> DistinctWordLengths(const PuzzleUncrossed& puzzle) {
  std::vector<int> lengths;
  for (const auto& w : puzzle.PuzzleWords) {
    const int len = static_cast<int>(w.word.size());
    if (std::find(lengths.begin(), lengths.end(), len) == lengths.end()) lengths.push_back(len);
  }
  return lengths;
}

bool IsDarkBackgroundName(const std::string& backgroundName) {
  // An empty name (a level beyond the city list) names no background; the
  // substring test would call every such level dark.
  if (backgroundName.empty()) return false;
  return std::string_view(kDarkLevels).find(backgroundName) != std::string_view::npos;
}

bool LevelBoard::isDarkLevel() const {
  if (!progress::GameDataController::instance) return false;
  return IsDarkBackgroundName(Data().GetCityNameForCDN(-1));
}

void LevelBoard::setLevelColor() { LevelColor = Data().GetLevelColor(-1); }

GameObject* LevelBoard::CellAt(int row, int column) const {
  if (row < 0 || column < 0 || row >= static_cast<int>(GridCellObjects.size())) return nullptr;
  const auto& cells = GridCellObjects[static_cast<std::size_t>(row)];
  if (column >= static_cast<int>(cells.size())) return nullptr;
  engine::Image* image = cells[static_cast<std::size_t>(column)];
  return image ? &image->gameObject() : nullptr;
}

GameObject* LevelBoard::CellOf(int wordIndex, int charIndex) const {
  const auto& level = screen_.level;
  if (!level || wordIndex < 0 || wordIndex >= static_cast<int>(level->PuzzleWords.size())) return nullptr;
  const PuzzleWord& w = level->PuzzleWords[static_cast<std::size_t>(wordIndex)];
  if (charIndex < 0 || charIndex >= static_cast<int>(w.word.size())) return nullptr;
  return CellAt(w.startRow, w.startColumn + charIndex);
}

void LevelBoard::MarkCellFound(GameObject& cell) {
  if (auto* text = CellText(cell)) {
    text->color = engine::Color::White();
    text->SetEnabled(true);
  }
  if (auto* image = CellImage(cell)) image->color = LevelColor;
}

// ---- building the board -------------------------------------------------------------

engine::Routine LevelBoard::loadGrid() {
  auto& level = screen_.level;
  const int generation = ++boardGeneration_;
  boardReady_ = false;
  if (!level || !glg || !pool) {
    engine::Log::Error("LevelManager: the board needs a level, its grid and its cell pool");
    co_return;
  }
  auto& data = Data();
  levelWordsLengths = DistinctWordLengths(*level);
  co_await clearGrid();
  if (generation != boardGeneration_) co_return;
  boardInPlay_ = leftBoard_ != generation;
  co_await setGrid();
  if (generation != boardGeneration_) co_return;

  const bool dark = isDarkLevel();
  GameObject& grid = glg->gameObject();
  GridCellObjects.assign(static_cast<std::size_t>(level->rowCount),
                         std::vector<engine::Image*>(static_cast<std::size_t>(level->columnCount), nullptr));
  for (int r = 0; r < level->rowCount; ++r) {
    for (int c = 0; c < level->columnCount; ++c) {
      GameObject& cell = pool->GetObject();
      cell.rect().localScale = {0, 0, 1};
      cell.SetParent(&grid, false);
      engine::Image* image = CellImage(cell);
      GridCellObjects[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = image;
      if (dark && image) image->color = darkCellcolor;
    }
  }

  const bool newest = data.highestPuzzleIndex() == data.currentPuzzleIndex();
  for (std::size_t w = 0; w < level->PuzzleWords.size(); ++w) {
    const PuzzleWord& word = level->PuzzleWords[w];
    for (std::size_t k = 0; k < word.word.size(); ++k) {
      GameObject* cell = CellAt(word.startRow, word.startColumn + static_cast<int>(k));
      if (!cell) continue;
      Tween::Scale(*cell, {1, 1, 1}, 0.25f);
      if (auto* controller = cell->GetComponent<GridCellController>()) {
        controller->charIndex = static_cast<int>(k);
        controller->wordIndex = static_cast<int>(w);
      }
      if (word.isBonusWord && newest && CoinImage) {
        GameObject& coin = GameObject::Instantiate(*CoinImage, cell);
        coin.SetName("coin");
        coin.SetActive(true);
      }
      if (auto* text = CellText(*cell)) {
        text->text = ToUtf8(std::u16string(1, word.word[k]));
        text->SetEnabled(false);
      }
    }
    // The bonus-word explanation opens over the level screen only: not on a
    // board the player has already left (it then waits for the next visit).
    if (word.isBonusWord && boardInPlay_ && data.isFirstTimeBonusWord()) {
      if (auto* screen = screens::ScreenState::instance) {
        screen->ExplanationDue.Invoke(screens::ScreenState::Explanation::BonusWord);
      }
    }
    co_await engine::NextFrame();
    if (generation != boardGeneration_) co_return;
  }

  const bool restored = data.PuzzleIndexToSave == data.currentPuzzleIndex();
  if (restored) {
    RestoreLevelInProgress(dark);
  } else if (auto* dictionary = words::DictionaryController::instance) {
    dictionary->HideDictionaryButton();
  }

  if (engine::PlayerPrefs::GetInt("IOSNotiRegistiration", 0) == 0 && data.highestPuzzleIndex() > 1) {
    engine::PlayerPrefs::SetInt("IOSNotiRegistiration", 1);
    services::OrvelNotificationController::RequestNotificationPermission();
  }

  // The board stays where the layout put it while the level is played, so
  // that a shaking row or a flight towards a cell is not moved back by the
  // next layout pass (the layout ran at the end of the last frame).
  co_await engine::NextFrame();
  if (generation != boardGeneration_) co_return;
  glg->SetEnabled(false);
  boardReady_ = true;
  // A level restored with every word found is finished now: nothing is left
  // to trace on it, and it must not be reopened for ever.
  if (restored && boardInPlay_ && screen_.CheckGameOver()) {
    engine::Log::Warning("LevelManager: the restored level has every word found; it finishes now");
    screen_.GameOver();
  }
}

// A half-played level: its extra words, hinted letters and found words.
void LevelBoard::RestoreLevelInProgress(bool dark) {
  const auto& data = Data();
  auto* dictionary = words::DictionaryController::instance;
  const LevelHints& record = screen_.hints;
  const std::vector<int> savedFound = data.savedLevel().foundPuzzleWordIndexes;
  screen_.foundExtraWordsList.clear();
  const std::string saved = engine::PlayerPrefs::GetString(progress::kPuzzleExtraWordKey, "");
  std::size_t start = 0;
  while (start <= saved.size()) {
    const std::size_t comma = std::min(saved.find(',', start), saved.size());
    if (comma > start) screen_.foundExtraWordsList.push_back(ToUtf16(saved.substr(start, comma - start)));
    start = comma + 1;
  }
  const std::size_t hints = std::min(record.HintWordIndexes.size(), record.HintWordCharcterIndexes.size());
  for (std::size_t j = 0; j < hints; ++j) {
    GameObject* cell = CellOf(record.HintWordIndexes[j], record.HintWordCharcterIndexes[j]);
    if (!cell) {
      engine::Log::Warning("LevelManager: a saved hint names no cell of this level; skipped");
      continue;
    }
    if (auto* text = CellText(*cell)) {
      text->color = dark ? engine::Color::White() : engine::Color::Black();
      text->SetEnabled(true);
    }
    // A hinted bonus cell gave up its coin when its letter was shown.
    while (GameObject* coin = cell->Find("coin")) {
      coin->SetParent(nullptr, false);
      GameObject::Destroy(coin);
    }
  }
  if (dictionary) {
    if (!savedFound.empty() || !screen_.foundExtraWordsList.empty()) dictionary->ShowDictionaryButton();
    else dictionary->HideDictionaryButton();
  }
  for (int index : savedFound) {
    if (index < 0 || index >= static_cast<int>(screen_.level->PuzzleWords.size())) {
      engine::Log::Warning("LevelManager: a saved found word is not a word of this level; skipped");
      continue;
    }
    PuzzleWord& word = screen_.level->PuzzleWords[static_cast<std::size_t>(index)];
    for (std::size_t k = 0; k < word.word.size(); ++k) {
      GameObject* cell = CellOf(index, static_cast<int>(k));
      if (!cell) continue;
      MarkCellFound(*cell);
      if (word.isBonusWord) {
        while (GameObject* coin = cell->Find("coin")) {
          coin->SetParent(nullptr, false);
          GameObject::Destroy(coin);
        }
      }
    }
    word.isFound = true;
  }
  // A word whose every letter the saved hints show is found, as it would
  // have been had the hint run to its end.
  for (int index : screen_.CheckCompletedWordAfterHint()) {
    engine::Log::Warning("LevelManager: saved word " + std::to_string(index) +
                         " has every letter shown but was not found; it is found now");
    screen_.level->PuzzleWords[static_cast<std::size_t>(index)].isFound = true;
    for (std::size_t k = 0; k < screen_.level->PuzzleWords[static_cast<std::size_t>(index)].word.size(); ++k) {
      if (GameObject* cell = CellOf(index, static_cast<int>(k))) MarkCellFound(*cell);
    }
    screen_.SaveLevelInProgress();
  }
  if (!screen_.foundExtraWordsList.empty()) {
    if (screen_.WordBagButton) screen_.WordBagButton->SetActive(true);
    if (screen_.WordBagCountText) {
      screen_.WordBagCountText->text =
          words::LocalizationController::FormatN0(static_cast<long long>(screen_.foundExtraWordsList.size()));
    }
    if (screen_.extraWords.extraWordPanelText) screen_.extraWords.extraWordPanelText->text = screen_.ExtraWordsPanelText();
  }
}

engine::Routine LevelBoard::setGrid() {
  const auto& level = screen_.level;
  if (!glg || !level) co_return;
  glg->SetEnabled(true);
  const engine::Vec2 area = glg->gameObject().rect().size();
  glg->constraintCount = std::max(level->columnCount, 1);
  const float u = BoardUnit(level->rowCount, level->columnCount, area.x, area.y);
  glg->cellSize = {10 * u, 10 * u};
  glg->childAlignment = engine::TextAnchor::MiddleCenter;
  glg->spacing = {glg->cellSize.x / 10, glg->cellSize.x / 5};
  co_await engine::NextFrame();
}

engine::Routine LevelBoard::clearGrid() {
  boardInPlay_ = false;
  if (!glg || !pool) co_return;
  GameObject& grid = glg->gameObject();
  grid.rect().localScale = {0, 0, 1};
  while (grid.childCount() > 0) pool->ReturnObject(*grid.GetChild(0));
  GridCellObjects.clear();
  co_await engine::NextFrame();
  grid.rect().localScale = {1, 1, 1};
}

engine::Routine LevelBoard::clearGridAnimate() {
  const auto& level = screen_.level;
  if (!glg || !pool || !level) co_return;
  glg->SetEnabled(false);
  int total = 0;
  for (const auto& w : level->PuzzleWords) total += static_cast<int>(w.word.size());
  const float stepDelay = total > 0 ? 0.4f / static_cast<float>(total) : 0.0f;
  // The cells fall and fade one after another, from the last row's last
  // cell, each a step after the one before; the grid comes back once the
  // last one is gone.
  engine::Sequence clearing = engine::Sequence::Create();
  float delay = 0;
  for (int r = static_cast<int>(GridCellObjects.size()) - 1; r >= 0; --r) {
    auto& row = GridCellObjects[static_cast<std::size_t>(r)];
    for (int c = static_cast<int>(row.size()) - 1; c >= 0; --c) {
      engine::Image* image = row[static_cast<std::size_t>(c)];
      if (!image) continue;
      GameObject& cell = image->gameObject();
      if (cell.rect().localScale.x < 0.5f) {
        pool->ReturnObject(cell);
        row[static_cast<std::size_t>(c)] = nullptr;
        continue;
      }
      const float height = cell.rect().size().y;
      clearing.Insert(delay, Tween::MoveAnchoredY(cell, cell.rect().anchoredPosition.y - 3 * height, 0.4f)
                                 .SetEase(engine::Ease::InSine));
      clearing.Insert(delay, Tween::Alpha(cell, 0, 0.4f).SetFrom(1.0f).SetEase(engine::Ease::InExpo));
      if (GameObject* letter = cell.Find("Text")) {
        clearing.Insert(delay, Tween::Alpha(*letter, 0, 0.4f)
                                   .SetFrom(1.0f)
                                   .SetEase(engine::Ease::InExpo)
                                   .SetOnComplete([cellRef = engine::Ref<GameObject>(&cell)] {
                                     if (!cellRef) return;
                                     cellRef->rect().localScale = {0, 0, 1};
                                     if (auto* text = CellText(*cellRef)) text->color = engine::Color::White();
                                   }));
      }
      delay += stepDelay;
    }
  }
  // The routine waits for the sequence itself (its end, or its kill with the
  // level screen). The condition holds only the sequence's id.
  clearing.BindTo(screen_);
  co_await engine::WaitUntil([clearing] { return !clearing.running(); });
  glg->SetEnabled(true);
}

// ---- background -------------------------------------------------------------------

engine::Routine LevelBoard::SetBackgroundImage() {
  if (!gamePlayBG) co_return;
  const std::string name = Data().GetCityNameForCDN(-1);
  const std::string sprite = "Prefabs/" + name;
  if (gamePlayBG->sprite.empty()) co_return;
  // Nothing to change when this section's picture shows already: its
  // downloaded one, or its built-in one with nothing downloaded. (The scene
  // starts with the first section's built-in picture, so an equal sprite
  // alone does not mean the downloaded one was looked for.)
  const bool showingDownloaded = gameplaybgRawImage && gameplaybgRawImage->gameObject().activeSelf();
  if (gamePlayBG->sprite == sprite) {
    if (showingDownloaded && shownPicture_ == name) co_return;
    if (!showingDownloaded && !engine::PlayerPrefs::HasKey("SavedImage" + name + ".jpg")) co_return;
  }
  gamePlayBG->gameObject().SetActive(true);
  if (engine::Resources::Exists(sprite)) gamePlayBG->sprite = sprite;
  co_await engine::NextFrame();
  // A picture downloaded earlier: checked (size, decoding) before it is
  // shown; one that fails is forgotten and the section's own stays.
  const std::optional<std::filesystem::path> file = services::DownloadedCityPicture(name);
  int width = 0, height = 0;
  if (file && engine::ReadPictureSize(*file, width, height) && !(width == 8 && height == 8) && gameplaybgRawImage) {
    // An 8 x 8 picture is what a failed download leaves: keep the section's own.
    gameplaybgRawImage->texturePath = file->string();
    gameplaybgRawImage->gameObject().SetActive(true);
    gamePlayBG->gameObject().SetActive(false);
    shownPicture_ = name;
    co_return;
  }
  shownPicture_.clear();
  if (gameplaybgRawImage) gameplaybgRawImage->gameObject().SetActive(false);
}

// ---- taps on a cell ---------------------------------------------------------------

void GridCellController::OnPointerClick(const engine::PointerEventData&) { OnCellTapped(); }

void GridCellController::OnCellTapped() {
  auto* levelScreen = LevelManager::instance;
  if (!levelScreen || !levelScreen->level) return;
  const auto& words = levelScreen->level->PuzzleWords;
  if (wordIndex >= 0 && wordIndex < static_cast<int>(words.size())) {
    const PuzzleWord& word = words[static_cast<std::size_t>(wordIndex)];
    if (word.isFound && !word.word.empty()) {
      if (auto* dictionary = words::DictionaryController::instance) dictionary->OpenDefinitonInGame(word.word);
    }
  }
  auto* gm = screens::ScreenState::instance;
  if (gm && gm->ActiveScreen == screens::ScreenState::Screens::PickUpHintScreen && !CellLetterShown(gameObject())) {
    engine::Log::Info(" :" + gameObject().name());
    if (auto* pick = PickUpHintController::instance) {
      pick->selectedCellforPickUp = &gameObject();
      pick->SelectPickedUpBoosterCell();
    }
  }
}

}  // namespace wordplay
