// The level screen's part of the QA interface: the `trace` command and the
// dump fields of the level on screen.
#include <algorithm>
#include <array>
#include <optional>

#include "app/Automation.h"
#include "app/wiring/Wiring.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/UI.h"
#include "progress/GameDataController.h"
#include "progress/StaticGameDataController.h"
#include "screens/GameManager.h"
#include "sound/SoundManager.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LetterWheel.h"
#include "wordplay/LevelManager.h"
#include "puzzle/Utf16.h"

namespace app::wiring {

using nlohmann::json;

namespace {

// Presses, slides over and releases the wheel's buttons that spell `word`,
// each button at most once; a letter the wheel lacks ends the trace there.
// Each button is touched as a finger would touch it: one that the finger
// cannot reach (a panel over the wheel, a wheel that lets touches through)
// stops the script before it is pressed or entered.
void CmdTrace(ScriptHost& host, const ScriptLine& line) {
  if (line.args.size() != 1) throw ScriptError("trace needs one word, e.g. \"trace CAT\"");
  auto* wheel = wordplay::UILetterController::instance;
  if (!wheel) throw ScriptError("trace: there is no letter wheel");
  const std::u16string word = wordplay::ToUtf16(line.args[0]);
  // `used` runs parallel to `buttons`, so a doubled letter needs two buttons. With a wheel of C, A
  // and T the word "TAT" takes T and A, finds no second T, and only "TA" is traced.
  std::vector<engine::GameObject*> buttons = wheel->Buttons();
  std::vector<bool> used(buttons.size(), false);
  std::vector<engine::GameObject*> chosen;
  for (char16_t unit : word) {
    bool found = false;
    for (std::size_t i = 0; i < buttons.size() && !found; ++i) {
      auto* controller = buttons[i]->GetComponent<wordplay::LetterButtonController>();
      // A button matches only if its letter is exactly this one UTF-16 unit. The first free match
      // in the order of Buttons() wins, so of two equal letters the earlier button is touched
      // first.
      if (used[i] || !controller || controller->letter() != std::u16string(1, unit)) continue;
      used[i] = true;
      chosen.push_back(buttons[i]);
      found = true;
    }
    if (!found) break;
  }
  // Nothing matched, so nothing is pressed or released. One frame still passes and the command
  // ends without an error, so a script can't tell this case from a traced word by the command
  // alone.
  if (chosen.empty()) {
    host.RunFrames(1);
    return;
  }
  // Held as references: the frames between the letters run game code.
  std::vector<engine::Ref<engine::GameObject>> path(chosen.begin(), chosen.end());
  // Read before the first frame runs, while the raw pointers in `chosen` are still good. The error
  // text below can then name a letter even after its button has been destroyed.
  const std::vector<std::u16string> letters = [&] {
    std::vector<std::u16string> out;
    for (auto* b : chosen) out.push_back(b->GetComponent<wordplay::LetterButtonController>()->letter());
    return out;
  }();
  // The button of the i-th letter, where a finger can reach it now.
  const auto reach = [&](std::size_t i) -> engine::GameObject& {
    const std::string what = "trace " + line.args[0] + ": letter \"" + wordplay::ToUtf8(letters[i]) + "\"";
    // Looked up again for each touch, because a frame run since the last one may have destroyed or
    // hidden the button. The Ref then gives null here instead of a dangling pointer.
    engine::GameObject* button = path[i].get();
    if (!button || !button->activeInHierarchy()) throw ScriptError(what + ": its button is gone from the wheel");
    RequireFingerReaches(*button, what + " (\"" + button->Path() + "\")");
    return *button;
  };
  // The first button is pressed and the later ones are only entered, as in one unbroken slide.
  // Each touch gets its own frame, so the game handles it before the next: "CAT" with all letters
  // on the wheel takes four frames, three for the letters and one for the release.
  engine::Input::PressObject(reach(0));
  host.RunFrames(1);
  for (std::size_t i = 1; i < path.size(); ++i) {
    engine::Input::EnterObject(reach(i));
    host.RunFrames(1);
  }
  // The release comes after the last letter's frame, and the frame that follows lets the game
  // react before the script's next command reads any state.
  engine::Input::ReleasePointer();
  host.RunFrames(1);
}

json LevelJson() {
  auto* level = wordplay::LevelManager::instance;
  // The manager can exist with no level built, so both are tested; a script sees null in either
  // case. The words are turned into UTF-8 because JSON strings hold UTF-8 while the game keeps
  // UTF-16.
  if (!level || !level->level) return nullptr;
  const auto& p = *level->level;
  json words = json::array();
  for (const auto& w : p.PuzzleWords) {
    words.push_back({{"word", wordplay::ToUtf8(w.word)},
                     {"startRow", w.startRow},
                     {"startColumn", w.startColumn},
                     {"isBonusWord", w.isBonusWord},
                     {"isFound", w.isFound}});
  }
  return {{"LettersInPuzzle", wordplay::ToUtf8(p.LettersInPuzzle)},
          {"rowCount", p.rowCount},
          {"columnCount", p.columnCount},
          {"PuzzleWords", words}};
}

// The board as text rows: a shown letter as itself, a hidden letter as
// "#", an empty position as " ".
json BoardJson() {
  auto* level = wordplay::LevelManager::instance;
  if (!level || !level->level) return nullptr;
  json rows = json::array();
  // The loop bounds come from GridCellObjects itself, not from the level's rowCount and
  // columnCount, so the text has as many rows as the board really holds, and rows may differ in
  // length.
  for (int r = 0; r < static_cast<int>(level->board.GridCellObjects.size()); ++r) {
    std::string row;
    for (int c = 0; c < static_cast<int>(level->board.GridCellObjects[static_cast<std::size_t>(r)].size()); ++c) {
      engine::GameObject* cell = level->CellAt(r, c);
      // A cell shrunk below half its size reads as empty. While a cell is being scaled, 0.4 gives
      // a space and 0.6 already gives its letter or "#", so a dump taken in the middle of such a
      // change can differ from the settled board.
      if (!cell || cell->rect().localScale.x < 0.5f) {
        row += ' ';
      } else if (wordplay::CellLetterShown(*cell)) {
        // The label's whole text is added, so a letter that takes two bytes in UTF-8 makes the row
        // longer in bytes than in cells. A shown cell with no label gives "?", which keeps the
        // later columns in place.
        auto* text = wordplay::CellText(*cell);
        row += text ? text->text : "?";
      } else {
        row += '#';
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Counts cells that have a "coin" object, not the coins themselves, so two in one cell count once.
// Size and visibility are not looked at, unlike in BoardJson, and without a level screen the
// result is 0, not null.
int CoinsOnBoard() {
  auto* level = wordplay::LevelManager::instance;
  if (!level) return 0;
  int coins = 0;
  for (int r = 0; r < static_cast<int>(level->board.GridCellObjects.size()); ++r) {
    for (int c = 0; c < static_cast<int>(level->board.GridCellObjects[static_cast<std::size_t>(r)].size()); ++c) {
      if (engine::GameObject* cell = level->CellAt(r, c); cell && cell->Find("coin")) ++coins;
    }
  }
  return coins;
}

json IntList(const std::vector<int>& values) { return json(values); }

// Where the board and the wheel sit on the canvas (canvas units, y up): the
// box around every shown cell, the board's own box (the grid the cells are
// centred in), the wheel's box and the canvas size, so that
// a script can tell whether a board fits its screen.
json LayoutJson() {
  auto* level = wordplay::LevelManager::instance;
  if (!level || !level->level) return nullptr;
  using Box = std::array<float, 4>;  // left, bottom, right, top
  auto box = [](const engine::GameObject& obj) {
    engine::Vec2 c[4];
    obj.rect().GetWorldCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) b = {std::min(b[0], p.x), std::min(b[1], p.y), std::max(b[2], p.x), std::max(b[3], p.y)};
    return b;
  };
  std::optional<Box> cells;
  for (int r = 0; r < static_cast<int>(level->board.GridCellObjects.size()); ++r) {
    for (int c = 0; c < static_cast<int>(level->board.GridCellObjects[static_cast<std::size_t>(r)].size()); ++c) {
      engine::GameObject* cell = level->CellAt(r, c);
      if (!cell || !cell->activeInHierarchy() || cell->rect().localScale.x < 0.5f) continue;
      const Box b = box(*cell);
      cells = cells ? Box{std::min((*cells)[0], b[0]), std::min((*cells)[1], b[1]), std::max((*cells)[2], b[2]),
                          std::max((*cells)[3], b[3])}
                    : b;
    }
  }
  auto* wheel = wordplay::UILetterController::instance;
  const engine::Vec2 canvas = engine::Engine::Get().canvasSize();
  json out = {{"cells", nullptr}, {"wheel", nullptr}, {"canvas", {canvas.x, canvas.y}}};
  if (cells) out["cells"] = *cells;
  if (wheel && wheel->LetterContainer) out["wheel"] = box(*wheel->LetterContainer);
  if (level->board.glg) out["board"] = box(level->board.glg->gameObject());
  // Each wheel letter and where a finger touches it, in the wheel's order.
  json letters = json::array();
  if (wheel) {
    for (engine::GameObject* button : wheel->Buttons()) {
      auto* controller = button->GetComponent<wordplay::LetterButtonController>();
      if (!controller || !button->activeInHierarchy()) continue;
      const engine::Vec2 p = engine::Input::TouchPoint(*button);
      letters.push_back({{"letter", wordplay::ToUtf8(controller->letter())}, {"at", {p.x, p.y}}});
    }
  }
  out["letters"] = letters;
  return out;
}

}  // namespace

namespace {

json ActiveScreenJson() {
  if (auto* gm = screens::GameManager::instance) return screens::ScreenName(gm->ActiveScreen);
  return nullptr;
}

json CreditJson() {
  if (auto* data = progress::GameDataController::instance) return data->credit();
  return nullptr;
}

json ScoreJson() {
  if (auto* data = progress::GameDataController::instance) return data->score();
  return nullptr;
}

json CurrentPuzzleIndexJson() {
  if (auto* data = progress::GameDataController::instance) return data->currentPuzzleIndex();
  return nullptr;
}

json HintWordIndexesJson() {
  if (auto* data = progress::GameDataController::instance) return IntList(data->savedLevel().HintWordIndexes);
  return json::array();
}

json HintWordCharcterIndexesJson() {
  if (auto* data = progress::GameDataController::instance) return IntList(data->savedLevel().HintWordCharcterIndexes);
  return json::array();
}

json FoundExtraWordsJson() {
  json out = json::array();
  if (auto* level = wordplay::LevelManager::instance) {
    for (const auto& w : level->foundExtraWords()) out.push_back(wordplay::ToUtf8(w));
  }
  return out;
}

json LevelScreenJson() {
  auto* level = wordplay::LevelManager::instance;
  if (!level) return nullptr;
  json out;
  out["boardReady"] = level->boardReady();
  // The level's background: the section's built-in picture, and the
  // downloaded one drawn over it when one is shown.
  out["background"] = level->board.gamePlayBG ? json(level->board.gamePlayBG->sprite) : json(nullptr);
  const auto* downloaded = level->board.gameplaybgRawImage;
  out["downloadedBackground"] = downloaded && downloaded->gameObject().activeInHierarchy() ? json(downloaded->texturePath) : json(nullptr);
  out["wordBagCount"] = level->WordBagCountText ? level->WordBagCountText->text : "";
  out["wordBagButton"] = level->WordBagButton && level->WordBagButton->activeInHierarchy();
  out["warning"] = level->wordCheck.warningText ? level->wordCheck.warningText->text : "";
  out["warningY"] = level->wordCheck.WarningPanel ? level->wordCheck.WarningPanel->rect().anchoredPosition.y : 0.0f;
  out["praise"] = level->wordCheck.CelebrationText ? level->wordCheck.CelebrationText->text : "";
  out["extraWordPanelScale"] = level->extraWords.extraWordPanel ? level->extraWords.extraWordPanel->rect().localScale.x : 0.0f;
  out["extraWordPanelText"] = level->extraWords.extraWordPanelText ? level->extraWords.extraWordPanelText->text : "";
  out["backButtonDisabled"] = screens::GameManager::instance && screens::GameManager::instance->backButtonDisabled;
  if (auto* trace = wordplay::TraceManager::instance) {
    out["collectedString"] = wordplay::ToUtf8(trace->CollectedString);
    // Whether the wheel takes a finger or a key now (not locked, no finger down).
    out["wheelTakesInput"] = trace->touchEnabled && trace->mouseState == wordplay::TraceManager::MouseStates::Released;
    out["linePoints"] = trace->lineRenderer ? trace->lineRenderer->positionCount() : 0;
  }
  return out;
}

json SoundsJson() {
  json out = json::array();
  if (auto* sound = services::SoundManager::instance) {
    for (const auto& name : sound->played()) out.push_back(name);
  }
  return out;
}

}  // namespace

void RegisterLevelScreenAutomation() {
  ScriptCommands::Register("trace", CmdTrace);
  DumpFields::Register("layout", LayoutJson);
  DumpFields::Register("ActiveScreen", ActiveScreenJson);
  DumpFields::Register("credit", CreditJson);
  DumpFields::Register("score", ScoreJson);
  DumpFields::Register("currentPuzzleIndex", CurrentPuzzleIndexJson);
  DumpFields::Register("highestPuzzleIndex",
                       []() -> json { return progress::StaticGameDataController::highestPuzzleIndex(); });
  DumpFields::Register("level", [] { return LevelJson(); });
  DumpFields::Register("HintWordIndexes", HintWordIndexesJson);
  DumpFields::Register("HintWordCharcterIndexes", HintWordCharcterIndexesJson);
  DumpFields::Register("foundExtraWords", FoundExtraWordsJson);
  DumpFields::Register("board", [] { return BoardJson(); });
  DumpFields::Register("coinsOnBoard", [] { return CoinsOnBoard(); });
  DumpFields::Register("levelScreen", LevelScreenJson);
  DumpFields::Register("sounds", SoundsJson);
}

}  // namespace app::wiring
