// The boosters', tutorials' and dictionary's part of the QA interface.
#include <string>

#include "app/Automation.h"
#include "app/wiring/HelpWiring.h"
#include "tuning/RemoteConfigController.h"
#include "tuning/TuningRanges.h"
#include "platform/engine/Input.h"
#include "platform/engine/UI.h"
#include "wordplay/DictionaryTutorial.h"
#include "wordplay/TutorialController.h"
#include "wordplay/BlockUIController.h"
#include "wordplay/LevelManager.h"
#include "wordplay/MultiHintController.h"
#include "wordplay/PickUpHintController.h"
#include "wordplay/RandomHintController.h"
#include "puzzle/Utf16.h"
#include "words/DictionaryController.h"

namespace app::wiring {

using nlohmann::json;

namespace {

// Accepts the text just when the number uses all of it: "12" gives 12, while for "12a" stoi stops
// after 2 of 3 characters and the script error is thrown. Text without a number and numbers too
// large for an int make stoi throw, and end in the same error. A negative number passes, leaving
// the refusal to the board lookup.
int ParseIndex(const std::string& text, const char* what) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  throw ScriptError(std::string("tapcell: the ") + what + " \"" + text + "\" is not a whole number");
}

// Taps the board cell at ROW COLUMN (press and release on it, as a finger
// would: a cell the finger cannot reach stops the script), then one frame.
void CmdTapCell(ScriptHost& host, const ScriptLine& line) {
  if (line.args.size() != 2) throw ScriptError("tapcell needs a row and a column, e.g. \"tapcell 0 1\"");
  const int row = ParseIndex(line.args[0], "row");
  const int column = ParseIndex(line.args[1], "column");
  auto* level = wordplay::LevelManager::instance;
  // With no level screen the cell is null too, so both cases stop the script with the same
  // message.
  engine::GameObject* cell = level ? level->CellAt(row, column) : nullptr;
  if (!cell) {
    throw ScriptError("tapcell: there is no board cell at row " + line.args[0] + ", column " + line.args[1]);
  }
  // Must come before the press: PressObject is given the cell directly, so this is the step that
  // stops a tap on a covered cell.
  RequireFingerReaches(*cell, "tapcell " + line.args[0] + " " + line.args[1] + ": the cell \"" + cell->Path() + "\"");
  // Press and release each get a frame of their own, so the game sees the pointer go down before
  // it comes up. The command therefore takes two frames in all.
  engine::Input::PressObject(*cell);
  host.RunFrames(1);
  engine::Input::ReleasePointer();
  host.RunFrames(1);
}

// Describes one booster button, or null if its controller is absent. Parts that were not wired
// leave their key out, while a part that is wired but hidden gives an empty text, so a script can
// tell the two apart.
json HintJson(const wordplay::HintButtonController* hint) {
  if (!hint) return nullptr;
  json out = {{"free", hint->freeUses()},
              {"cost", hint->cost},
              {"locked", hint->isLocked()},
              {"shown", hint->button && hint->button->activeSelf()}};
  if (hint->CostText) out["costLabel"] = hint->costShown() ? hint->CostText->text : "";
  if (hint->FreeCountText) {
    out["badge"] = hint->RedCircle && hint->RedCircle->activeSelf() ? hint->FreeCountText->text : "";
  }
  if (auto* b = hint->button ? hint->button->GetComponent<engine::Button>() : nullptr) out["interactable"] = b->interactable;
  // The cast yields null for a booster without a tutorial, such as one derived directly from the
  // base class, and its entry then has no `tutorial` or `bubble`.
  if (auto* t = dynamic_cast<const wordplay::TutorialHintButtonController*>(hint)) {
    out["tutorial"] = t->isTutorialOpen;
    // The bubble can be active while scaled to nothing, so it counts as open just above a scale of
    // 0.01: 0 is closed, 0.02 is already open.
    const bool bubble = t->WarningPanel && t->WarningPanel->activeSelf() && t->WarningPanel->rect().localScale.x > 0.01f;
    out["bubble"] = bubble && t->WarningPanelText ? t->WarningPanelText->text : "";
  }
  return out;
}

// A closed panel reports just `open` and `forOneWord`, so that texts left over from the last
// opening are not taken for what is on screen. With the panel open, the active state of the
// definition view decides between the two views, and the definition stays empty while the list is
// showing.
json DictionaryJson() {
  auto* d = words::DictionaryController::instance;
  if (!d) return nullptr;
  json out = {{"open", d->isPanelOpen()}, {"forOneWord", d->forOneWord}};
  if (!d->isPanelOpen()) return out;
  out["title"] = d->titleText ? d->titleText->text : "";
  const bool definitionShown = d->definitionView() && d->definitionView()->activeSelf();
  out["view"] = definitionShown ? "definition" : "list";
  out["words"] = d->listedWords();
  out["definition"] = definitionShown && d->definitionText ? d->definitionText->text : "";
  return out;
}

// The boosters' tuning values for `set`, unless the remote tuning has
// registered them already.
void RegisterBoosterTuning() {
  static const char* const kNames[] = {"RandomHintCost",
                                       "MultiHintFirstAppearIndex",
                                       "MultiHintUnlockIndex",
                                       "MultiHintCost",
                                       "PickUpHintFirstAppearIndex",
                                       "PickUpHintUnlockIndex",
                                       "PickUpHintCost",
                                       "FirstFreePickUpHintCount",
                                       "FirstRamdomPickUpHintCount",
                                       "FirstMultiHintPickUpHintCount"};
  for (const char* name : kNames) {
    // An existing setter is kept, so what this loop adds depends on what was registered before it.
    // Names without a tuning value of the same text get no setter.
    if (TuningSetters::Find(name)) continue;
    for (const economy::TuningValue& value : economy::RemoteConfigController::AllValues()) {
      if (std::string(value.fieldName) != name) continue;
      // A value outside its range keeps the current one with a warning (the
      // script goes on); a value that is no number stops the script.
      TuningSetters::Register(name, [value](const std::string& text, std::string& error) {
        // The setter holds its own copy of `value`, because it is called long after the loop's
        // reference has ended.
        return economy::ApplyTuningValue(value, text, "set", error) != economy::TuningApply::NotParsed;
      });
    }
  }
}

}  // namespace

// Needs no wired scene, as each dump field looks up its controller when the dump is taken. The
// tuning setters are the exception in timing: they are settled here, against those already
// registered.
void RegisterHelpAutomation() {
  RegisterBoosterTuning();
  ScriptCommands::Register("tapcell", CmdTapCell);
  // The stated json return type lets one lambda return either a number or null; null means there
  // is no controller, which differs from a count of 0.
  DumpFields::Register("FreeRandomHintCount", []() -> json {
    if (auto* h = wordplay::RandomHintController::instance) return h->FreeRandomHintCount();
    return nullptr;
  });
  DumpFields::Register("FreeMultiHintCount", []() -> json {
    if (auto* h = wordplay::MultiHintController::instance) return h->FreeMultiHintCount();
    return nullptr;
  });
  DumpFields::Register("FreePickUpHintCount", []() -> json {
    if (auto* h = wordplay::PickUpHintController::instance) return h->FreePickUpHintCount();
    return nullptr;
  });
  // The three boosters share HintJson and become null one by one if absent. The two flags read
  // false, not null, when their controller is missing.
  DumpFields::Register("hints", []() -> json {
    return {{"random", HintJson(wordplay::RandomHintController::instance)},
            {"multi", HintJson(wordplay::MultiHintController::instance)},
            {"pickUp", HintJson(wordplay::PickUpHintController::instance)},
            {"pickUpScreenOpen", wordplay::PickUpHintController::instance &&
                                     wordplay::PickUpHintController::instance->isScreenOpen()},
            {"uiBlocked", wordplay::BlockUIController::instance &&
                              wordplay::BlockUIController::instance->generalBlocked()}};
  });
  // Each text is reported just while the box around it is active. The boxes are what is tested,
  // because a text's own flag stays set when its parent is hidden.
  DumpFields::Register("tutorial", []() -> json {
    auto* t = screens::TutorialController::instance;
    if (!t) return nullptr;
    return {{"enable", t->enable}, {"wordindex", t->wordindex},
            {"text1", t->text1 && t->text1->gameObject().parent()->activeSelf() ? t->text1->text : ""},
            {"text2", t->text2 && t->text2->gameObject().parent()->activeSelf() ? t->text2->text : ""}};
  });
  // False covers both a closed explanation and one that does not exist, unlike the fields here
  // that give null for a missing controller.
  DumpFields::Register("dictionaryTutorialOpen", []() -> json {
    auto* t = screens::DictionaryTutorial::instance;
    return t && t->isOpen();
  });
  DumpFields::Register("dictionary", [] { return DictionaryJson(); });
}

}  // namespace app::wiring
