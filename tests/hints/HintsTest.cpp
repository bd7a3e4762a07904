// The hints on the real level screen, in-process: which cells qualify, the
// bonus coins of a word completed by hints, the screen locks, the booster
// buttons' looks, and the dictionary explanation.
#include <gtest/gtest.h>

#include "hints/HelpHarness.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/UI.h"
#include "wordplay/BlockUIController.h"
#include "wordplay/DictionaryTutorial.h"
#include "wordplay/MultiHintController.h"
#include "wordplay/PickUpHintController.h"
#include "wordplay/RandomHintController.h"

namespace help::testing {
namespace {

using engine::Button;
using screens::GameManager;
using wordplay::BlockUIController;
using wordplay::CellLetterShown;
using wordplay::MultiHintController;
using wordplay::PickUpHintController;
using wordplay::RandomHintController;

// A missing object or one without a Button counts as not usable, so a true result also proves that
// the button exists.
bool Usable(engine::GameObject* obj) {
  auto* b = obj ? obj->GetComponent<Button>() : nullptr;
  return b && b->interactable;
}
bool Usable(engine::Button* b) { return b && b->interactable; }

// Gives the position of the first word flagged as bonus, or -1 when the level has none. Check for
// -1 before using the result as an index, because the callers cast it to an unsigned type.
int BonusWord(const wordplay::LevelManager& lm) {
  for (std::size_t i = 0; i < lm.level->PuzzleWords.size(); ++i) {
    if (lm.level->PuzzleWords[i].isBonusWord) return static_cast<int>(i);
  }
  return -1;
}

TEST_F(HelpTest, ARandomHintWithNothingHiddenRevealsAndChargesNothing) {
  SeedHighest(1);
  ASSERT_NO_FATAL_FAILURE(Boot());
  // Every letter of the unfound words showing, as after earlier hints.
  for (engine::GameObject* cell : Level()->FindAllAvailableCellForPickUpBooster()) {
    // The letter is shown directly, not through a hint, so neither the coins nor the saved hint
    // list change before the routine under test runs.
    wordplay::SetCellLetterShown(*cell, true);
  }
  const int credit = Data().credit();
  // The routine is started without a tap on the button, so the case of nothing hidden is met
  // inside the routine itself.
  Level()->StartCoroutine(Level()->PopulateHint());
  Wait(1);
  EXPECT_EQ(Data().credit(), credit);
  // An empty list shows that no letter was recorded as hinted, which a restored level would
  // otherwise show again.
  EXPECT_TRUE(Data().savedLevel().HintWordIndexes.empty());
  EXPECT_TRUE(Usable(RandomHintController::instance->button)) << "the button comes back";
}

// The payout is counted in coins still lying on the cells, not in letters. For a word of five
// letters, four cells keep their coin and the hinted fifth loses its own, so the credit grows by
// 4.
TEST_F(HelpTest, HintCompletedBonusWordPaysOnlyForCellsThatStillHoldTheirCoin) {
  SeedHighest(11);  // the newest level, with a bonus word
  ASSERT_NO_FATAL_FAILURE(Boot());
  const int bonus = BonusWord(*Level());
  ASSERT_GE(bonus, 0) << "level 12 has a bonus word";
  const int length = static_cast<int>(Level()->level->PuzzleWords[static_cast<std::size_t>(bonus)].word.size());
  // All but the last letter show while keeping their coins (as a restored
  // level shows them); the last one is the only hidden cell left in the word.
  for (int k = 0; k + 1 < length; ++k) wordplay::SetCellLetterShown(*Level()->CellOf(bonus, k), true);
  // The coin must be there before the hint; otherwise its absence afterwards would prove nothing.
  ASSERT_NE(Level()->CellOf(bonus, length - 1)->Find("coin"), nullptr);
  // Only the bonus word's last cell qualifies.
  for (engine::GameObject* cell : Level()->FindAllAvailableCellForPickUpBooster()) {
    // Cells of the other words are shown too, which takes them out of the qualifying list and
    // leaves the single hidden cell asserted below.
    auto* grid = cell->GetComponent<wordplay::GridCellController>();
    if (grid->wordIndex != bonus) wordplay::SetCellLetterShown(*cell, true);
  }
  // The other words become found by the completion too; keep them out by
  // marking them found first.
  for (std::size_t i = 0; i < Level()->level->PuzzleWords.size(); ++i) {
    if (static_cast<int>(i) != bonus) Level()->level->PuzzleWords[i].isFound = true;
  }
  ASSERT_EQ(HiddenCells(), 1);
  auto* pick = PickUpHintController::instance;
  const int free = pick->freeUses();
  // With no free use left the hint would cost coins, and the credit compared at the end would mix
  // that price with the payout.
  ASSERT_GT(free, 0);
  // Stands in for the player's tap on a cell, so it has to be set before the routine starts.
  pick->selectedCellforPickUp = Level()->CellOf(bonus, length - 1);
  const int credit = Data().credit();
  Level()->StartCoroutine(Level()->PopulatePickUpHint());
  // There is no wait before this check: the coin must be gone by the time StartCoroutine returns,
  // ahead of the payout that is checked after the wait.
  EXPECT_EQ(Level()->CellOf(bonus, length - 1)->Find("coin"), nullptr) << "a revealed cell loses its coin";
  Wait(3);
  EXPECT_TRUE(Level()->level->PuzzleWords[static_cast<std::size_t>(bonus)].isFound);
  EXPECT_EQ(Data().credit(), credit + length - 1) << "one coin per cell that still held one; the hint was free";
  EXPECT_EQ(pick->freeUses(), free - 1);
}

TEST_F(HelpTest, PickACellLocksTheScreenAndClosingGivesEverythingBack) {
  // Set before the boot so that the pick-a-cell hint is already unlocked at progress 1.
  economy::RemoteConfigController::PickUpHintUnlockIndex = 0;
  SeedHighest(1);
  ASSERT_NO_FATAL_FAILURE(Boot());
  auto* block = BlockUIController::instance;
  auto* pick = PickUpHintController::instance;
  auto* multi = MultiHintController::instance;
  auto* random = RandomHintController::instance;
  // The plate's colour is taken from the running scene before the lock darkens it, because closing
  // must bring back this very colour.
  const engine::Color plate = block->Plate->color;
  // Closing is expected to return to the level screen, so the test starts from that screen
  // explicitly.
  if (auto* gm = GameManager::instance) gm->ActiveScreen = GameManager::Screens::Gameplayscreen;

  pick->OnClickPickUpHintButton();
  EXPECT_EQ(GameManager::instance->ActiveScreen, GameManager::Screens::PickUpHintScreen);
  EXPECT_EQ(block->Plate->color, (engine::Color{0.31f, 0.31f, 0.31f, 1}));
  EXPECT_FLOAT_EQ(block->LetterContainerCanvasGroup->alpha, 0.5f);
  EXPECT_FALSE(block->LetterContainerCanvasGroup->interactable);
  EXPECT_TRUE(GameManager::instance->backButtonDisabled);
  for (engine::Button* b : {block->ShopButton, block->BackButton, block->LevelButton, block->SettingsButton,
                            block->ShuffleButton, block->DictionaryButton}) {
    EXPECT_FALSE(Usable(b)) << b->gameObject().name();
  }
  // The element type is spelled out because the three controllers are of different classes, and a
  // plain braced list of their pointers has no common type to deduce.
  for (wordplay::HintButtonController* h : std::initializer_list<wordplay::HintButtonController*>{random, multi, pick}) {
    EXPECT_FALSE(Usable(h->button)) << h->TypeName();
    EXPECT_FALSE(h->costShown()) << h->TypeName();
  }
  EXPECT_EQ(block->Background1->color, (engine::Color{0.15f, 0.15f, 0.15f, 1}));
  // Each hidden cell is offered for picking, and no cell whose letter already shows.
  EXPECT_EQ(pick->availableCells.size(), static_cast<std::size_t>(HiddenCells()));

  // Closed without a cell being picked, so everything locked above must come back and no hint may
  // be saved.
  pick->ClosePickUpBooster();
  EXPECT_EQ(GameManager::instance->ActiveScreen, GameManager::Screens::Gameplayscreen);
  EXPECT_EQ(block->Plate->color, plate);
  EXPECT_FLOAT_EQ(block->LetterContainerCanvasGroup->alpha, 1);
  EXPECT_TRUE(block->LetterContainerCanvasGroup->interactable);
  EXPECT_FALSE(GameManager::instance->backButtonDisabled);
  for (wordplay::HintButtonController* h : std::initializer_list<wordplay::HintButtonController*>{random, multi, pick}) {
    EXPECT_TRUE(Usable(h->button)) << h->TypeName();
  }
  EXPECT_EQ(block->Background1->color, engine::Color::White());
  EXPECT_FALSE(pick->isScreenOpen());
  EXPECT_TRUE(Data().savedLevel().HintWordIndexes.empty());
}

// The button's look from the progress and the free uses.
TEST_F(HelpTest, BoosterButtonShowsLockBadgeOrCost) {
  SeedHighest(8);
  ASSERT_NO_FATAL_FAILURE(Boot());
  auto* pick = PickUpHintController::instance;
  struct Case {
    int unlock;
    int freeUses;
    bool lock;
    std::string badge;  // "" = hidden
    std::string cost;   // "" = hidden
  };
  // The progress is 8 in each case. An unlock progress of 9 is still ahead, so the lock hides the
  // badge even with 2 free uses; an unlock progress of 8 is reached, and the free uses then decide
  // between badge and price.
  const Case cases[] = {
      {9, 2, true, "", ""},      // below the unlock progress: grey, locked
      {8, 1, false, "x1", ""},   // one free use left
      {8, 0, false, "", "100"},  // none: the price
  };
  for (const Case& c : cases) {
    pick->UnlockIndex = c.unlock;
    // Adds the difference to the current count: going from 2 free uses to 1 passes -1.
    pick->AddFreeUses(c.freeUses - pick->freeUses());
    // If the count is still above the target, it is written to the preferences and read back
    // through the controller. The loop ends only when the controller itself reports the target or
    // less.
    while (pick->freeUses() > c.freeUses) {
      engine::PlayerPrefs::SetInt(pick->freeUseKey(), c.freeUses);
      pick->SetFreePickUpHintCount();
    }
    pick->ShowCostState(true);
    EXPECT_EQ(pick->Lock->activeSelf(), c.lock) << c.unlock << "/" << c.freeUses;
    // A hidden badge is read as an empty string, so one comparison covers both whether it shows
    // and what it says. The cost below works the same way.
    EXPECT_EQ(pick->RedCircle->activeSelf() ? pick->FreeCountText->text : "", c.badge);
    EXPECT_EQ(pick->costShown() ? pick->CostText->text : "", c.cost);
    // One colour channel is enough to tell the locked grey from the full brightness of 1.
    const float grey = pick->button->GetComponent<engine::Image>()->color.r;
    EXPECT_FLOAT_EQ(grey, c.lock ? wordplay::HintButtonController::kLockedGrey : 1.0f);
  }
}

TEST_F(HelpTest, ANewPlayerGetsTheBuiltInFreeUsesOnce) {
  ASSERT_NO_FATAL_FAILURE(Boot());
  EXPECT_EQ(RandomHintController::instance->freeUses(), 0);
  EXPECT_EQ(MultiHintController::instance->freeUses(), 2);
  EXPECT_EQ(PickUpHintController::instance->freeUses(), 2);
  // The fallback of -1 tells a count that was really stored from a key that is absent, so this
  // proves the free uses were written and not just held in memory.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("FreePickUpHintCount", -1), 2);
  // A stored count is kept, not reseeded.
  engine::PlayerPrefs::SetInt("FreePickUpHintCount", 5);
  // Runs the seeding step again with a count already stored; 5 must survive instead of falling
  // back to 2.
  PickUpHintController::instance->SetFreePickUpHintCount();
  EXPECT_EQ(PickUpHintController::instance->freeUses(), 5);
}

TEST_F(HelpTest, TheDictionaryExplanationOpensOnceFromTheFourthLevelAndClosesToTheLevel) {
  // Progress counts from zero, so 3 is the fourth level.
  SeedHighest(3);
  ASSERT_NO_FATAL_FAILURE(Boot());
  auto* explanation = screens::DictionaryTutorial::instance;
  ASSERT_NE(explanation, nullptr);
  EXPECT_TRUE(explanation->isOpen());
  EXPECT_EQ(GameManager::instance->ActiveScreen, GameManager::Screens::DictionaryTutorialPanel);
  GameManager::instance->Back();  // ignored on this panel
  EXPECT_TRUE(explanation->isOpen());
  // Goes one second past the pointer's 1.5 s delay, so its scale has had time to grow from zero.
  Wait(2.5f);
  EXPECT_GT(explanation->pointer->rect().localScale.x, 0.0f) << "the pointer hint runs 1.5 s after opening";
  explanation->CloseDictionaryPanel();
  // Closing is given time to finish before the panel is expected to be gone and the level screen
  // active again.
  Wait(0.6f);
  EXPECT_FALSE(explanation->isOpen());
  EXPECT_EQ(GameManager::instance->ActiveScreen, GameManager::Screens::Gameplayscreen);
  EXPECT_FALSE(Data().isFirstTimeDictionaryInformPnael()) << "shown once per install";
}

}  // namespace
}  // namespace help::testing
