// The saved level in progress: what is stored, what comes back, saved levels
// that no longer fit the level pack, and a restart in the middle of play.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "ProgressHarness.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;
using progress::GameDataController;
using progress_test::FakeLevelScreen;
using progress_test::ProgressTest;

// Tests play on a fake screen: they set found flags, hints and extra words on it, and pass
// screen.Now() to the controller as one value. The preference keys are then read directly to see
// what was stored.
class SavedPuzzle : public ProgressTest {
 protected:
  // Opens level `index` on the fake level screen.
  GameDataController& Open(int index) {
    // The instance is dereferenced unchecked, so StartGame must have run before Open.
    GameDataController& gdc = *GameDataController::instance;
    gdc.SetCurrentPuzzleIndex(index);
    // The puzzle is built for the current index, so the index has to be set first.
    screen.level = gdc.getCurrentPuzzle();
    screen.extra.clear();
    return gdc;
  }
  FakeLevelScreen screen;
};

TEST_F(SavedPuzzle, StoresFoundWordsHintsAndExtraWordsAsText) {
  StartGame();
  GameDataController& gdc = Open(4);  // RATS STAR TEAS ARTS STARE
  ASSERT_EQ(screen.level->PuzzleWords.size(), 5u);
  // Word 3 is marked before word 1, yet "1,3" is stored, because Now() walks the words by index.
  screen.level->PuzzleWords[3].isFound = true;
  screen.level->PuzzleWords[1].isFound = true;
  // The two hint lists are parallel: entry i of one belongs to entry i of the other. Here they
  // mean letter 0 of word 2 (the T of TEAS) and letter 2 of word 4 (the A of STARE).
  screen.hintWords = {2, 4};
  screen.hintChars = {0, 2};
  screen.extra = {u"TSAR"};
  // Taken just before the call, so the check below proves a single save for all five keys.
  const int saves = PlayerPrefs::SaveCount();
  gdc.SetPuzzleState(screen.Now());
  EXPECT_EQ(PlayerPrefs::SaveCount(), saves + 1);  // on disk at once, so that a kill keeps it
  EXPECT_EQ(PlayerPrefs::GetInt("PuzzleIndexToSave"), 4);
  EXPECT_EQ(gdc.PuzzleIndexToSave, 4);
  EXPECT_EQ(PlayerPrefs::GetString("PuzzleWordIndexes"), "1,3");
  EXPECT_EQ(PlayerPrefs::GetString("HintWordIndexes"), "2,4");
  EXPECT_EQ(PlayerPrefs::GetString("HintWordCharcterIndexes"), "0,2");
  EXPECT_EQ(PlayerPrefs::GetString("PuzzleExtraWord"), "TSAR");

  // Saving again after the same word is found twice writes it once, in the
  // order of the word list; extra words keep the order in which they were
  // found.
  progress::LevelInProgress again = screen.Now();
  // Written by hand, because Now() visits each word once in ascending order and could not produce
  // a duplicate or a descending list.
  again.foundPuzzleWordIndexes = {3, 1, 1};
  again.foundExtraWords = {u"TSAR", u"ARE", u"EAR"};
  gdc.SetPuzzleState(again);
  EXPECT_EQ(PlayerPrefs::GetString("PuzzleWordIndexes"), "1,3");
  EXPECT_EQ(PlayerPrefs::GetString("PuzzleExtraWord"), "TSAR,ARE,EAR");
}

TEST_F(SavedPuzzle, AHintWithNothingFoundIsRestored) {
  StartGame();
  GameDataController& gdc = Open(0);
  screen.hintWords = {1};
  screen.hintChars = {2};
  gdc.SetPuzzleState(screen.Now());
  EXPECT_EQ(PlayerPrefs::GetString("PuzzleWordIndexes"), "");
  EXPECT_EQ(PlayerPrefs::GetString("PuzzleExtraWord"), "");

  // A restart forgets what was in memory; the store still has it.
  GameDataController& again = Restart();
  // Moves to another level first, so that index 0 further down can only come from the restore.
  again.SetCurrentPuzzleIndex(9);
  // Asking for the saved index needs no restore; it is GetPuzzleState that makes the saved level
  // the current one.
  EXPECT_EQ(again.GetSavedPuzzleIndexToSave(), 0);
  EXPECT_TRUE(again.GetPuzzleState());
  EXPECT_EQ(again.currentPuzzleIndex(), 0);
  EXPECT_TRUE(again.savedLevel().foundPuzzleWordIndexes.empty());
  EXPECT_EQ(again.savedLevel().HintWordIndexes, std::vector<int>{1});
  EXPECT_EQ(again.savedLevel().HintWordCharcterIndexes, std::vector<int>{2});
  EXPECT_TRUE(again.savedLevel().foundExtraWords.empty());
}

TEST_F(SavedPuzzle, ResetDiscardsEverythingAndFlushes) {
  StartGame();
  GameDataController& gdc = Open(4);
  screen.level->PuzzleWords[0].isFound = true;
  screen.hintWords = {1};
  screen.hintChars = {1};
  screen.extra = {u"ARE"};
  gdc.SetPuzzleState(screen.Now());
  const int saves = PlayerPrefs::SaveCount();
  gdc.ResetPuzzleState();
  EXPECT_EQ(PlayerPrefs::SaveCount(), saves + 1);
  EXPECT_EQ(PlayerPrefs::GetInt("PuzzleIndexToSave"), -1);
  for (const char* key : {"PuzzleWordIndexes", "HintWordIndexes", "HintWordCharcterIndexes", "PuzzleExtraWord"}) {
    EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
    // The default "x" tells a stored empty text from a missing key: the keys stay present and hold
    // "".
    EXPECT_EQ(PlayerPrefs::GetString(key, "x"), "") << key;
  }
  EXPECT_EQ(gdc.PuzzleIndexToSave, -1);
  EXPECT_TRUE(gdc.savedLevel().foundPuzzleWordIndexes.empty());
  EXPECT_TRUE(gdc.savedLevel().HintWordIndexes.empty());
  EXPECT_TRUE(gdc.savedLevel().foundExtraWords.empty());
  EXPECT_FALSE(gdc.GetPuzzleState());
  EXPECT_EQ(gdc.currentPuzzleIndex(), 4);  // nothing saved: nothing changes
}

TEST_F(SavedPuzzle, ASavedLevelThatDoesNotFitThePackIsDiscarded) {
  // Each row has one defect, and one is enough to discard the whole save. The list has 56 levels,
  // so 56 is the first index beyond it. Level 0 has three words, so found word 3 is out of range.
  // In the "4,0" and "4,4" row the pair (4, 4) is the last letter of STARE and fits, but (0, 4)
  // lies beyond RATS, whose letters are 0 to 3. The piece "2 " fails for its trailing space alone.
  const struct {
    const char* what;
    int index;
    const char *found, *hintWords, *hintChars;
  } cases[] = {
      {"index beyond the level list", 56, "", "", ""},
      {"negative index", -5, "", "", ""},
      {"word the level does not have", 0, "0,3", "", ""},
      {"negative word", 0, "-1", "", ""},
      {"hinted word the level does not have", 0, "", "5", "0"},
      {"letter beyond its word", 4, "", "4,0", "4,4"},  // STARE has 5 letters, RATS 4
      {"negative letter", 0, "", "0", "-1"},
      {"hint lists of different lengths", 0, "", "0,1", "0"},
      {"piece that is not decimal", 0, "1,x", "", ""},
      {"piece with trailing junk", 0, "", "1", "2 "},
  };
  StartGame();
  GameDataController& gdc = *GameDataController::instance;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Written straight to the preferences, because SetPuzzleState would take the index from the
    // level being played.
    PlayerPrefs::SetInt("PuzzleIndexToSave", c.index);
    PlayerPrefs::SetString("PuzzleWordIndexes", c.found);
    PlayerPrefs::SetString("HintWordIndexes", c.hintWords);
    PlayerPrefs::SetString("HintWordCharcterIndexes", c.hintChars);
    PlayerPrefs::SetString("PuzzleExtraWord", "ARE");
    // No row uses level 2, so finding it unchanged later shows that the refused save did not touch
    // the current level.
    gdc.SetCurrentPuzzleIndex(2);
    // A new capture for each row keeps a warning of an earlier row from satisfying the check.
    LogCapture log;
    // Reading the index is also what validates the save: a bad one gives -1 and is wiped from the
    // store.
    EXPECT_EQ(gdc.GetSavedPuzzleIndexToSave(), -1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "saved level in progress is discarded"));
    EXPECT_EQ(PlayerPrefs::GetInt("PuzzleIndexToSave"), -1);
    EXPECT_EQ(PlayerPrefs::GetString("PuzzleExtraWord", "x"), "");

    // Asked directly, the restore refuses as well and leaves the current level.
    PlayerPrefs::SetInt("PuzzleIndexToSave", c.index);
    // The discard above has reset the store, so the bad save must be written again before
    // GetPuzzleState is tried on its own.
    PlayerPrefs::SetString("PuzzleWordIndexes", c.found);
    PlayerPrefs::SetString("HintWordIndexes", c.hintWords);
    PlayerPrefs::SetString("HintWordCharcterIndexes", c.hintChars);
    EXPECT_FALSE(gdc.GetPuzzleState());
    EXPECT_EQ(gdc.currentPuzzleIndex(), 2);
    EXPECT_EQ(gdc.PuzzleIndexToSave, -1);
  }
  // The last letter of the longest word is still a valid hint.
  PlayerPrefs::SetInt("PuzzleIndexToSave", 4);
  // Word 4, letter 4 is the pair that passed in the table; found words 0 and 4 are the two ends of
  // a five-word level.
  PlayerPrefs::SetString("HintWordIndexes", "4");
  PlayerPrefs::SetString("HintWordCharcterIndexes", "4");
  PlayerPrefs::SetString("PuzzleWordIndexes", "0,4");
  EXPECT_EQ(gdc.GetSavedPuzzleIndexToSave(), 4);
}

TEST_F(SavedPuzzle, EverythingComesBackAfterARestart) {
  GameDataController& gdc = StartGame();
  gdc.SetCredit(1234);
  gdc.SetScore(5678);
  gdc.SetHighestPuzzleIndex(6);
  GameDataController& playing = Open(4);
  screen.level->PuzzleWords[2].isFound = true;
  screen.level->PuzzleWords[0].isFound = true;
  // The pair (4, 0) appears twice on purpose. Unlike found words, hints come back with their
  // duplicates and in the order given.
  screen.hintWords = {4, 4, 1};
  screen.hintChars = {0, 0, 3};
  screen.extra = {u"ARE", u"SEA"};
  playing.SetPuzzleState(screen.Now());
  // Words 2 and 0 were marked in that order but come back ascending.
  const std::vector<int> found = {0, 2};

  // Keeps the expected state, then empties the screen, so that whatever returns after the restart
  // must come from the store.
  FakeLevelScreen before = screen;
  screen = FakeLevelScreen();
  GameDataController& again = Restart();
  EXPECT_EQ(again.credit(), 1234);
  EXPECT_EQ(again.score(), 5678);
  EXPECT_EQ(again.highestPuzzleIndex(), 6);
  // The current level is not carried over a restart: it is -1 until GetPuzzleState restores 4.
  EXPECT_EQ(again.currentPuzzleIndex(), -1);
  ASSERT_EQ(again.GetSavedPuzzleIndexToSave(), 4);
  ASSERT_TRUE(again.GetPuzzleState());
  EXPECT_EQ(again.currentPuzzleIndex(), 4);
  EXPECT_EQ(again.savedLevel().foundPuzzleWordIndexes, found);
  EXPECT_EQ(again.savedLevel().HintWordIndexes, (std::vector<int>{4, 4, 1}));
  EXPECT_EQ(again.savedLevel().HintWordCharcterIndexes, (std::vector<int>{0, 0, 3}));
  EXPECT_EQ(again.savedLevel().foundExtraWords, before.extra);
  // The same puzzle is built again, word for word.
  wordplay::PuzzleUncrossed rebuilt = again.getCurrentPuzzle();
  // The save holds word indexes and not words, so it relies on the level line giving the same word
  // order each time. The flags are set again here before the two puzzles are compared.
  for (int w : again.savedLevel().foundPuzzleWordIndexes) rebuilt.PuzzleWords[static_cast<std::size_t>(w)].isFound = true;
  EXPECT_EQ(rebuilt, *before.level);
}

}  // namespace
