// The level screen played in-process on the real Main scene and level pack:
// scene wiring, tracing, the word check, extra and bonus words, last-word
// marks, the word-bag panel, the pool and the level-end clearing.
#include <unistd.h>
#include <algorithm>
#include <fstream>

#include "LevelScreenHarness.h"
#include "app/wiring/SettingsWiring.h"
#include "app/wiring/Wiring.h"
#include "economy/ShopController.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "sound/SoundManager.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LetterWheel.h"
#include "puzzle/Utf16.h"
#include "services/RemoteContent.h"
#include "support/TestPictures.h"
#include "platform/engine/PictureFile.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace wordplay::testing {
namespace {

using engine::GameObject;

// The search covers the whole list and takes nothing out of it, so a sound from an earlier step of
// the same test matches as well while it is still listed. Without a sound manager the answer is
// false.
bool Played(const std::string& sound) {
  auto* s = services::SoundManager::instance;
  return s && std::find(s->played().begin(), s->played().end(), sound) != s->played().end();
}

// Counts cells, not children: a cell with two children of the same name adds one. Each row is
// walked by its own length, and positions without a cell are skipped.
int CountNamed(LevelManager& level, const char* child) {
  int n = 0;
  for (std::size_t r = 0; r < level.board.GridCellObjects.size(); ++r) {
    for (std::size_t c = 0; c < level.board.GridCellObjects[r].size(); ++c) {
      GameObject* cell = level.CellAt(static_cast<int>(r), static_cast<int>(c));
      if (cell && cell->Find(child)) ++n;
    }
  }
  return n;
}

// The letters of one word as the board shows them: shown letters, "#" for
// hidden ones.
std::string RowOf(LevelManager& level, const std::u16string& word) {
  const auto& words = level.level->PuzzleWords;
  for (std::size_t w = 0; w < words.size(); ++w) {
    // The first puzzle word equal to the given one decides; its index is also its word number on
    // the board, which CellOf takes.
    if (words[w].word != word) continue;
    std::string out;
    for (std::size_t k = 0; k < word.size(); ++k) {
      GameObject* cell = level.CellOf(static_cast<int>(w), static_cast<int>(k));
      // A position without a cell reads as "#" too, just like a hidden letter. KNOW with only its
      // first letter shown gives "K###".
      out += (cell && CellLetterShown(*cell)) ? CellText(*cell)->text : "#";
    }
    return out;
  }
  // A word the level does not have gives "?", which cannot be mistaken for a row of hidden letters
  // such as "###".
  return "?";
}

// ---- scene and wiring ---------------------------------------------------------

TEST_F(LevelScreenTest, TheMainSceneWiresEveryComponentAndOpensTheFirstLevel) {
  // No progress is seeded, so the fresh store leads to level 0.
  Boot();
  LevelManager& level = *Level();
  // The fields have different pointer types, so each is cast to a plain const void* to fit into
  // one list.
  for (const void* field : {static_cast<const void*>(level.board.glg), static_cast<const void*>(level.board.pool),
                            static_cast<const void*>(level.board.CoinImage), static_cast<const void*>(level.highlightImage),
                            static_cast<const void*>(level.wordCheck.letterTemplate), static_cast<const void*>(level.board.gamePlayBG),
                            static_cast<const void*>(level.WordBagButton), static_cast<const void*>(level.ShuffleButton),
                            static_cast<const void*>(level.wordCheck.CollectedStringPanel),
                            static_cast<const void*>(level.wordCheck.CelebrationPanel), static_cast<const void*>(level.wordCheck.WarningPanel),
                            static_cast<const void*>(level.extraWords.extraWordPanel), static_cast<const void*>(level.canvas)}) {
    EXPECT_NE(field, nullptr);
  }
  ASSERT_NE(UILetterController::instance, nullptr);
  ASSERT_NE(TraceManager::instance, nullptr);
  ASSERT_NE(words::DictionaryController::instance, nullptr);
  // The dictionary is read in the background; a word asked about waits for it.
  EXPECT_TRUE(words::DictionaryController::instance->ContainsKey(u"THE"));
  // Has to follow ContainsKey, which waits for the background reading; looked at earlier, the
  // dictionary could still be empty.
  EXPECT_FALSE(words::DictionaryController::instance->tdkdictionary.empty()) << "the real dictionary is loaded";
  EXPECT_NE(economy::ShopController::instance, nullptr);
  EXPECT_EQ(screens::GameManager::instance->ActiveScreen, screens::GameManager::Screens::Gameplayscreen);

  // Level 0 of the English pack: THE with HE and THE.
  ASSERT_TRUE(level.level.has_value());
  EXPECT_EQ(level.level->LettersInPuzzle, u"THE");
  // One row for each of the two words, and as many columns as the longest has letters: HE and THE
  // give 2 rows of 3, which leaves the position (0, 2) behind HE empty.
  EXPECT_EQ(level.board.GridCellObjects.size(), 2u);
  EXPECT_EQ(level.board.GridCellObjects[0].size(), 3u);
  EXPECT_EQ(UILetterController::instance->Buttons().size(), 3u);
  EXPECT_EQ(UILetterController::instance->positons.size(), 3u);
  // The empty position of row 0 stays invisible, the word cells popped in.
  EXPECT_EQ(level.CellAt(0, 2)->rect().localScale.x, 0);
  EXPECT_EQ(level.CellAt(0, 0)->rect().localScale.x, 1);
  EXPECT_EQ(level.board.levelWordsLengths, (std::vector<int>{2, 3}));
}

TEST_F(LevelScreenTest, AMissingSceneObjectStopsTheWiringWithItsPath) {
  std::string error;
  // Loads the scene without BootMainGame, so that an object can be taken out before the wiring
  // called below looks for it.
  ASSERT_TRUE(app::LoadMainScene(error)) << error;
  auto& scene = engine::Engine::Get().scene();
  GameObject* shop = scene.Find("Canvas/GameplayScreen/TopBar/ShopButton");
  ASSERT_NE(shop, nullptr);
  // Detaching is enough: the wiring looks the button up by its path, and that path no longer leads
  // to it.
  shop->SetParent(nullptr, false);
  app::wiring::SceneWiring w(scene);
  EXPECT_FALSE(app::wiring::WireLevelScreen(w));
  EXPECT_NE(w.error().find("Canvas/GameplayScreen/TopBar/ShopButton"), std::string::npos) << w.error();
}

// Each area's wiring stops at its first missing object with the one message,
// also where the object is looked up below one it found (a tile's label).
TEST_F(LevelScreenTest, EveryAreaStopsAtAMissingObjectWithItsPath) {
  // One object to take out and the wiring function that must miss it. The function is a pointer,
  // so a case for another area needs only a new row in the table.
  struct Case {
    const char* path;
    bool (*wire)(app::wiring::SceneWiring&);
  };
  const Case cases[] = {
      {"Canvas/Panels/WellcomeScreenUI/crossPromoOnMainScreen/Label", &app::wiring::WireSettings},
      {"Canvas/Panels/FinishLevelPanel/crossPromoOnFinishScreen/Label", &app::wiring::WireSettings},
      {"Canvas/Panels/RatePanel/BG/SendRateButton", &app::wiring::WireSettings},
      {"Canvas/Panels/LeaderboardPanel/BG/CloseLeaderboardButton", &app::wiring::WireSettings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case needs a complete scene, since the one before lost an object. The fixture's own
    // SetUp ran before the first case and its TearDown runs after the last, so the calls stay
    // paired.
    TearDown();
    SetUp();
    std::string error;
    ASSERT_TRUE(app::LoadMainScene(error)) << error;
    auto& scene = engine::Engine::Get().scene();
    // Looked up anew in every round, because the scene of the previous round is gone after the
    // reset.
    GameObject* gone = scene.Find(c.path);
    ASSERT_NE(gone, nullptr);
    gone->SetParent(nullptr, false);
    app::wiring::SceneWiring w(scene);
    EXPECT_FALSE(c.wire(w));
    EXPECT_NE(w.error().find(c.path), std::string::npos) << w.error();
  }
}

// ---- tracing ---------------------------------------------------------------------

class TracingTest : public LevelScreenTest {
 protected:
  // Finds the wheel's button for a letter; copy picks among equal letters in the order of
  // Buttons(), from 0. Gives null when the wheel has too few of them.
  GameObject* Button(char16_t letter, int copy = 0) {
    for (GameObject* b : UILetterController::instance->Buttons()) {
      // The count goes down only on a matching letter, as && skips the right side otherwise. With
      // TTAH and copy 1, the first T compares 1 with 0 and leaves 0, and the second T is returned.
      if (b->GetComponent<LetterButtonController>()->letter() == std::u16string(1, letter) && copy-- == 0) return b;
    }
    return nullptr;
  }
  // The button must not be null. The frame after each input lets the wheel take it in before the
  // next one arrives.
  void Press(GameObject* b) {
    engine::Input::PressObject(*b);
    Frames(1);
  }
  void Enter(GameObject* b) {
    engine::Input::EnterObject(*b);
    Frames(1);
  }
  void Release() {
    engine::Input::ReleasePointer();
    Frames(1);
  }
  // Hides the fixture's Trace(word) within this class, so the tests here run a whole word with
  // Command("trace", ...) instead.
  TraceManager& Trace() { return *TraceManager::instance; }
};

// Walks the undo rule through its cases on a wheel of three letters: only entering the
// second-to-last letter takes one back, and entering any other letter already in the trace changes
// nothing.
TEST_F(TracingTest, SlidingBackUndoesOnlyTheLastLetter) {
  Boot();
  GameObject *t = Button(u'T'), *h = Button(u'H'), *e = Button(u'E');
  Press(t);
  Enter(h);
  EXPECT_EQ(Trace().CollectedString, u"TH");
  EXPECT_EQ(Trace().lineRenderer->positionCount(), 3) << "two letters and the loose end";
  Enter(t);  // the second-to-last letter: takes H back
  EXPECT_EQ(Trace().CollectedString, u"T");
  EXPECT_TRUE(Played("letterrelease"));
  Enter(h);
  Enter(e);
  EXPECT_EQ(Trace().CollectedString, u"THE");
  // The count is the same as for TH above, but made up differently: three letters and no loose
  // end, against two letters and one.
  EXPECT_EQ(Trace().lineRenderer->positionCount(), 3) << "a trace of every letter has no loose end";
  Enter(t);  // an earlier letter that is not the second-to-last: nothing
  EXPECT_EQ(Trace().CollectedString, u"THE");
  Enter(e);  // the last one itself: nothing
  EXPECT_EQ(Trace().CollectedString, u"THE");
  Release();
  EXPECT_EQ(Trace().CollectedString, u"");
  EXPECT_EQ(Trace().mouseState, TraceManager::MouseStates::Released);
}

TEST_F(TracingTest, OneLetterIsNotLookedUpAndTheLineFadesAfterARelease) {
  Boot();
  GameObject* t = Button(u'T');
  // Taken before the press, as the press recolours the button; the fade at the end must bring back
  // exactly this colour.
  const engine::Color idle = t->GetComponent<engine::Image>()->color;
  Press(t);
  EXPECT_EQ(t->GetComponent<engine::Image>()->color, Level()->board.LevelColor);
  Release();
  // Neither the sound of a wrong word nor a warning text may come: a single letter ends the trace
  // without any check.
  EXPECT_FALSE(Played("wrongword"));
  EXPECT_FALSE(Level()->wordCheck.CollectedStringPanel->activeSelf());
  EXPECT_EQ(Level()->wordCheck.warningText->text, "");
  // Longer than the fade of 0.15 s, so the line's points and the button's colour have been reset
  // by now.
  Wait(0.2f);
  EXPECT_EQ(Trace().lineRenderer->positionCount(), 0);
  EXPECT_EQ(t->GetComponent<engine::Image>()->color, idle);
}

TEST_F(TracingTest, PressingAgainDuringTheFadeResetsThePreviousTraceAtOnce) {
  Boot();
  GameObject *t = Button(u'T'), *h = Button(u'H'), *e = Button(u'E');
  const engine::Color idle = h->GetComponent<engine::Image>()->color;
  Press(h);
  Enter(e);
  Release();  // HE is a level word; the fade-out routine now runs for 0.15 s
  // The test says something only while the fade still runs; had it ended already, the checks below
  // would hold without the new press doing anything.
  ASSERT_TRUE(Trace().lineFadeRoutine.running());
  Press(t);
  EXPECT_FALSE(Trace().lineFadeRoutine.running());
  // The press ends the fade early, so it has to do what the fade would have done at its end: empty
  // the list of buttons to clear and give them back their idle colour. Otherwise H and E would
  // stay coloured during the new trace.
  EXPECT_TRUE(Trace().ClearedSelectedLetterButtons.empty());
  EXPECT_EQ(h->GetComponent<engine::Image>()->color, idle);
  EXPECT_EQ(e->GetComponent<engine::Image>()->color, idle);
  EXPECT_EQ(Trace().CollectedString, u"T");
}

TEST_F(TracingTest, RepeatedLettersAreSeparateChoices) {
  SeedHighest(9);  // level 9 of the pack: TTAH with HAT and THAT
  Boot();
  CloseExplanations();
  // This level opens with the pick-up hint's lesson and the wheel does not answer until it is
  // done. It uncovers a cell, but no whole word, so THAT is still there to be found.
  UseTheTaughtPickUpHint(0, 0);
  ASSERT_EQ(Level()->level->LettersInPuzzle, u"TTAH");
  // Letters are told apart by button, not by character: entering copy 0 again is ignored although
  // a T is still to come, while copy 1 completes the word.
  Press(Button(u'T', 0));
  Enter(Button(u'H'));
  Enter(Button(u'A'));
  Enter(Button(u'T', 0));  // the same button again: nothing
  EXPECT_EQ(Trace().CollectedString, u"THA");
  Enter(Button(u'T', 1));  // the other T
  EXPECT_EQ(Trace().CollectedString, u"THAT");
  Release();
  EXPECT_TRUE(Level()->level->PuzzleWords[static_cast<std::size_t>(WordIndex(u"THAT"))].isFound);
}

TEST_F(TracingTest, TracedAndTypedWordsAreRaisedWithTheirString) {
  SeedHighest(11);  // KNOW, with OWN as an extra word
  Boot();
  CloseExplanations();
  std::vector<std::u16string> raised;
  // The listener writes into a local vector through a reference, so it is removed by its id below,
  // before that vector goes out of scope.
  const auto id = Trace().WordSubmitted.AddListener([&](const std::u16string& w) { raised.push_back(w); });
  Press(Button(u'K'));
  Release();  // one letter is no word: nothing is raised
  Command("trace", {"KWO"});
  // The keyboard path: the characters are collected one by one and Enter submits them, which must
  // raise the same event as letting go of the wheel.
  for (char32_t c : {U'O', U'W', U'N'}) engine::Input::TypeCharacter(c);
  engine::Input::PressKey(engine::Key::Enter);
  Frames(1);
  Trace().WordSubmitted.RemoveListener(id);
  EXPECT_EQ(raised, (std::vector<std::u16string>{u"KWO", u"OWN"}));
  EXPECT_EQ(Level()->foundExtraWords(), (std::vector<std::u16string>{u"OWN"})) << "the level screen got it too";
}

TEST_F(TracingTest, ShuffleDealsTheSameSlotsOut) {
  SeedHighest(9);
  Boot();
  // A copy, not a reference, so that the shuffle cannot change the slots it is compared with.
  auto before = UILetterController::instance->positons;
  UILetterController::instance->ShuffleLettersLikeWordSpace();
  // Time for the buttons to arrive at their new slots before their positions are read.
  Wait(0.3f);
  std::vector<engine::Vec2> after;
  for (GameObject* b : UILetterController::instance->Buttons()) after.push_back(b->rect().anchoredPosition);
  // Orders by x and then by y. The shuffle may give any order, so both lists are sorted and only
  // the set of slots is compared.
  auto key = [](engine::Vec2 a, engine::Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
  std::sort(before.begin(), before.end(), key);
  std::sort(after.begin(), after.end(), key);
  // Stops the test on different sizes, since the loop below indexes both lists with one counter.
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(before[i].x, after[i].x, 0.01f);
    EXPECT_NEAR(before[i].y, after[i].y, 0.01f);
  }
  EXPECT_TRUE(Played("shuffleorposcard"));
}

// ---- the word check --------------------------------------------------------------

TEST_F(LevelScreenTest, AStringOfAnotherLengthWarnsAndStoresNothing) {
  SeedHighest(14);  // YEHT with THE and THEY: no word of two letters
  Boot();
  CloseExplanations();
  // HE has to be a real word here, so that it can only be turned down for its length and not for
  // being unknown.
  ASSERT_TRUE(words::DictionaryController::instance->ContainsKey(u"HE")) << "the test needs a real word";
  Trace("HE");
  // The warning names the length that was tried, two letters for HE; only the digit is looked for,
  // so the wording may change with the language.
  EXPECT_NE(Level()->wordCheck.warningText->text.find('2'), std::string::npos) << Level()->wordCheck.warningText->text;
  EXPECT_TRUE(Played("wrongword"));
  // Position 0 is the strip in view and 350 the strip put away; the two waits look at it 0.3 s and
  // then 2.3 s after the word.
  Wait(0.3f);
  EXPECT_NEAR(Level()->wordCheck.WarningPanel->rect().anchoredPosition.y, 0, 0.5f) << "the strip slid in";
  Wait(2.0f);
  EXPECT_NEAR(Level()->wordCheck.WarningPanel->rect().anchoredPosition.y, 350, 0.5f) << "and went back up";
  EXPECT_TRUE(Level()->foundExtraWords().empty());
  // The -1 is the default handed to GetInt, so reading it back means that no level in progress has
  // been stored.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(progress::kPuzzleIndexToSaveKey, -1), -1);
}

TEST_F(LevelScreenTest, ANonWordShakesTheTraceAway) {
  SeedHighest(11);
  Boot();
  CloseExplanations();
  // KWO has three letters, as NOW has, so it passes the length check and fails only as a word.
  // That is why the warning text stays empty.
  Trace("KWO");
  EXPECT_TRUE(Played("wrongword"));
  EXPECT_EQ(Level()->wordCheck.warningText->text, "");
  Wait(0.3f);
  EXPECT_FALSE(Level()->wordCheck.CollectedStringPanel->activeSelf());
  EXPECT_TRUE(Level()->foundExtraWords().empty());
  EXPECT_EQ(engine::PlayerPrefs::GetInt(progress::kPuzzleIndexToSaveKey, -1), -1);
}

TEST_F(LevelScreenTest, AWrongWordIsShakenAwayFromTheWordItself) {
  SeedHighest(11);
  Boot();
  CloseExplanations();
  // The word is judged with the wheel's own string already empty.
  ASSERT_TRUE(TraceManager::instance->CollectedString.empty());
  // No trace is run here, so the panel is opened by hand; this is the state in which a released
  // word is judged.
  Level()->wordCheck.CollectedStringPanel->SetActive(true);
  // The word comes in as the argument. A check that looked at the wheel's string instead would see
  // an empty one and have nothing to shake.
  Level()->LookUpWordInPuzzle(u"KWO");
  EXPECT_TRUE(Level()->wordCheck.CollectedStringPanel->activeSelf()) << "shaken first, not hidden at once";
  Wait(0.3f);
  EXPECT_FALSE(Level()->wordCheck.CollectedStringPanel->activeSelf());
}

TEST_F(LevelScreenTest, TheLevelInProgressIsSavedOnlyWithALevelOnABoardInPlay) {
  SeedHighest(11);
  Boot();
  CloseExplanations();
  ASSERT_EQ(engine::PlayerPrefs::GetInt(progress::kPuzzleIndexToSaveKey, -1), -1);
  // The level is kept and put back afterwards, so that the second half differs from normal play in
  // one thing only, the board that was left.
  std::optional<PuzzleUncrossed> shown = Level()->level;
  Level()->level.reset();
  Level()->SaveLevelInProgress();
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(progress::kPuzzleWordIndexesKey)) << "no level: nothing written";
  Level()->level = shown;

  Level()->LeaveBoard();
  // Starts after LeaveBoard, so the message found can only come from the save that is refused.
  engine::LogCapture log;
  Level()->SaveLevelInProgress();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "no longer in play"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt(progress::kPuzzleIndexToSaveKey, -1), -1);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(progress::kPuzzleWordIndexesKey));
}

TEST_F(LevelScreenTest, ABonusWordOnTheNewestLevelPaysOneCoinPerLetter) {
  SeedHighest(11);
  Boot();
  CloseExplanations();
  const int know = WordIndex(u"KNOW");
  ASSERT_TRUE(Level()->level->PuzzleWords[static_cast<std::size_t>(know)].isBonusWord);
  // One coin on each letter of KNOW; the credit must rise by the same 4.
  EXPECT_EQ(CountNamed(*Level(), "coin"), 4);
  const int credit = Data().credit();
  Trace("KNOW");
  // Saved before any animation ends.
  EXPECT_EQ(engine::PlayerPrefs::GetString(progress::kPuzzleWordIndexesKey), std::to_string(know));
  EXPECT_EQ(engine::PlayerPrefs::GetInt(progress::kPuzzleIndexToSaveKey, -1), 11);
  // Stored with the word, so that no kill can lose them; the label counts
  // them up as they land on the shop.
  EXPECT_EQ(Data().credit(), credit + 4) << "coins are stored with the word";
  // Read from the store as well as from the controller, since only the stored value would outlast
  // the game being killed here.
  EXPECT_EQ(progress::LoadProgressValue(progress::kCreditKey, progress::kCreditLegacyKey, -1), credit + 4);
  // The label lags behind on purpose of the display: the credit is already 4 higher, while the
  // text still shows the old sum until the coins land.
  EXPECT_EQ(Level()->ShopCreditText->text, words::LocalizationController::FormatN0(credit));
  Wait(2.5f);
  EXPECT_EQ(Level()->ShopCreditText->text, words::LocalizationController::FormatN0(credit + 4));
  EXPECT_EQ(Data().credit(), credit + 4);
  EXPECT_EQ(progress::LoadProgressValue(progress::kCreditKey, progress::kCreditLegacyKey, -1), credit + 4);
  EXPECT_EQ(CountNamed(*Level(), "coin"), 0);
  EXPECT_EQ(RowOf(*Level(), u"KNOW"), "KNOW");
  EXPECT_FALSE(Level()->wordCheck.CelebrationText->text.empty()) << "a bonus word is always praised";

  // Found again: a flash and a shake, and nothing else changes.
  const std::string stored = engine::PlayerPrefs::GetString(progress::kPuzzleWordIndexesKey);
  Trace("KNOW");
  EXPECT_TRUE(Played("wordalreadyfound"));
  Wait(1.0f);
  EXPECT_EQ(Data().credit(), credit + 4);
  EXPECT_EQ(engine::PlayerPrefs::GetString(progress::kPuzzleWordIndexesKey), stored);
  // The second KNOW must not be added again; the saved list holds each found word once.
  EXPECT_EQ(Data().savedLevel().foundPuzzleWordIndexes.size(), 1u);
  GameObject* first = Level()->CellOf(know, 0);
  // Compared with a small tolerance because the colour is the end of an animated flash, not a
  // plain assignment.
  const engine::Color now = CellImage(*first)->color, found = Level()->board.LevelColor;
  EXPECT_NEAR(now.r, found.r, 1e-3f) << "the flash ends on the found colour";
  EXPECT_NEAR(now.g, found.g, 1e-3f);
  EXPECT_NEAR(now.b, found.b, 1e-3f);
}

// A new word's letters fly one per cell: a cell that something else takes
// over during the flight (a hint showing it first cancels its tweens) ends
// that letter's flight alone, and clearing the board ends them all; each
// ended flight takes its flying letter away and counts its coin.
TEST_F(LevelScreenTest, EachLettersFlightIsBoundToItsCell) {
  SeedHighest(11);
  Boot();
  CloseExplanations();
  const int know = WordIndex(u"KNOW");
  const int credit = Data().credit();
  // Searches the whole scene by name, so letters count wherever they hang and not only those below
  // the board.
  auto flying = [] { return engine::Engine::Get().scene().FindAllNamed("FlyingLetter").size(); };
  Trace("KNOW");
  // Three frames are 0.05 s: the flying letters exist by then but have not left yet.
  Frames(3);  // before the letters set off
  EXPECT_EQ(flying(), 4u);
  GameObject* first = Level()->CellOf(know, 0);
  ASSERT_NE(first, nullptr);
  engine::Tween::Cancel(*first);  // as a hint's reveal does
  SetCellLetterShown(*first, true);
  // The flight notices in the next frame that its cell was taken over, and then removes its letter
  // and counts its coin.
  Frames(1);
  EXPECT_EQ(flying(), 3u) << "the first letter's flight ended with its cell";
  // Only the first letter's coin is on the label, so it shows credit + 1 while the other three are
  // still to land.
  EXPECT_EQ(Level()->ShopCreditText->text, words::LocalizationController::FormatN0(credit + 1))
      << "its coin is counted at once";
  Wait(2.5f);
  EXPECT_EQ(RowOf(*Level(), u"KNOW"), "KNOW") << "the other letters landed";
  EXPECT_EQ(Level()->ShopCreditText->text, words::LocalizationController::FormatN0(credit + 4));
  EXPECT_EQ(flying(), 0u);

  // The board cleared in mid-flight (the back key): no letter is left
  // hanging over the next screen.
  Trace("NOW");
  // Late enough for the letters of NOW to be on their way, early enough that they have not all
  // landed; the ASSERT below makes sure of it.
  Wait(0.4f);
  ASSERT_GT(flying(), 0u);
  engine::Input::BackKey();
  Wait(1.0f);
  EXPECT_FALSE(Level()->boardInPlay()) << "the back key left the board";
  EXPECT_EQ(flying(), 0u);
}

TEST_F(LevelScreenTest, AReplayedBonusLevelShowsAndPaysNoCoins) {
  SeedHighest(12);
  // The furthest level is 12 but the one in progress is 11, which makes KNOW a bonus word on a
  // level already passed.
  engine::PlayerPrefs::SetInt(progress::kPuzzleIndexToSaveKey, 11);  // level 11 in progress
  Boot();
  CloseExplanations();
  // Makes sure the seeded values really opened level 11; on another level the absence of coins
  // would prove nothing.
  ASSERT_EQ(Data().currentPuzzleIndex(), 11);
  EXPECT_EQ(CountNamed(*Level(), "coin"), 0);
  const int credit = Data().credit();
  Trace("KNOW");
  Wait(2.5f);
  EXPECT_EQ(Data().credit(), credit);
  EXPECT_EQ(RowOf(*Level(), u"KNOW"), "KNOW");
}

TEST_F(LevelScreenTest, AnExtraWordGoesToTheBagOnceAndIsSaved) {
  SeedHighest(11);
  Boot();
  CloseExplanations();
  // OWN is in the dictionary and has the length of NOW, but is not a word of this level, so it
  // goes to the bag instead of the board.
  Trace("OWN");
  EXPECT_EQ(Level()->foundExtraWords(), (std::vector<std::u16string>{u"OWN"}));
  EXPECT_EQ(engine::PlayerPrefs::GetString(progress::kPuzzleExtraWordKey), "OWN");
  EXPECT_TRUE(Level()->WordBagButton->activeSelf()) << "the first extra word ever shows the bag";
  Wait(1.0f);
  EXPECT_EQ(Level()->WordBagCountText->text, "1");
  CloseExplanations();  // the word bag's, for the first extra word
  Trace("OWN");
  Wait(1.0f);
  EXPECT_EQ(Level()->foundExtraWords().size(), 1u);
  EXPECT_EQ(Level()->WordBagCountText->text, "1");
  Trace("WON");
  Wait(1.0f);
  // The store keeps one string with commas between the words, in the order they were found.
  EXPECT_EQ(engine::PlayerPrefs::GetString(progress::kPuzzleExtraWordKey), "OWN,WON");

  // The panel lists them alphabetically and blocks the other controls.
  Trace("WOK");
  Wait(1.0f);
  Level()->ShowExtraWordsPanel();
  EXPECT_TRUE(screens::GameManager::instance->backButtonDisabled);
  EXPECT_FALSE(Level()->ShuffleButton->GetComponent<engine::Button>()->interactable);
  EXPECT_FALSE(Level()->ShopButton->GetComponent<engine::Button>()->interactable);
  // Sorted for display only: found as OWN, WON, WOK, shown as OWN, WOK, WON. The last check of
  // this test makes sure that the stored order is not touched by it.
  EXPECT_EQ(Level()->extraWords.extraWordPanelText->text, "OWN, WOK, WON");
  // The panel opens and closes by scaling between 0 and 1, and 0.6 s is enough for either way.
  Wait(0.6f);
  EXPECT_FLOAT_EQ(Level()->extraWords.extraWordPanel->rect().localScale.x, 1);
  Level()->ShowExtraWordsPanel();  // the same button closes it
  Wait(0.6f);
  EXPECT_FLOAT_EQ(Level()->extraWords.extraWordPanel->rect().localScale.x, 0);
  EXPECT_FALSE(screens::GameManager::instance->backButtonDisabled);
  EXPECT_TRUE(Level()->ShuffleButton->GetComponent<engine::Button>()->interactable);
  EXPECT_EQ(engine::PlayerPrefs::GetString(progress::kPuzzleExtraWordKey), "OWN,WON,WOK") << "stored in the order found";
}

TEST_F(LevelScreenTest, TheLastWordIsMarkedAfterThreeQuietSeconds) {
  SeedHighest(11);
  Boot();
  CloseExplanations();
  Trace("KNOW");
  // Two looks around the limit of three seconds: 2.8 s is just short of it, and 3.8 s is past it.
  Wait(2.8f);
  EXPECT_EQ(CountNamed(*Level(), "highlight"), 0);
  Wait(1.0f);
  EXPECT_EQ(CountNamed(*Level(), "highlight"), 3) << "each hidden cell of NOW";
  Trace("NOW");
  // The marks go between 0.2 s and 0.3 s after the word, so a change to the delay before the
  // letters fly has to be followed here.
  Wait(0.2f);
  EXPECT_EQ(CountNamed(*Level(), "highlight"), 3) << "the marks stay until the letters fly";
  Wait(0.1f);
  EXPECT_EQ(CountNamed(*Level(), "highlight"), 0) << "placing the word removes its marks";
}

TEST_F(LevelScreenTest, NewPlayersGetNoLastWordMarks) {
  SeedHighest(1);  // DNO with DON and NOD
  Boot();
  Trace("DON");
  // Past the three seconds after which level 11 shows its marks, with NOD as the only word left,
  // so the early level alone keeps them away.
  Wait(4.0f);
  EXPECT_EQ(CountNamed(*Level(), "highlight"), 0);
}

// ---- pool and clearing --------------------------------------------------------------

TEST_F(LevelScreenTest, ThePoolResetsReturnedCellsAndDestroysStrangers) {
  Boot();
  BoardObjectPool& pool = *Level()->board.pool;
  // The cell is given everything that play can leave on one: a coin, a mark, another colour and a
  // shown letter. Any of these left over would turn up on the next board that takes the cell.
  GameObject& cell = pool.GetObject();
  GameObject::Instantiate(*Level()->board.CoinImage, &cell).SetName("coin");
  GameObject::Instantiate(*Level()->highlightImage, &cell).SetName("highlight");
  CellImage(cell)->color = engine::Color{1, 0, 0, 1};
  SetCellLetterShown(cell, true);
  pool.ReturnObject(cell);
  Frames(1);
  EXPECT_EQ(cell.Find("coin"), nullptr);
  EXPECT_EQ(cell.Find("highlight"), nullptr);
  EXPECT_EQ(CellImage(cell)->color, pool.defautlColor);
  EXPECT_FALSE(CellLetterShown(cell));
  EXPECT_FALSE(cell.activeSelf());
  // A returned cell goes to the end of the inactive list.
  EXPECT_EQ(pool.inactiveInstances.back(), &cell);

  engine::LogCapture log;
  GameObject& stranger = engine::Engine::Get().scene().CreateRoot("Stranger");
  // The Ref turns false once its object is destroyed. The plain reference must not be used after
  // the frame below, as nothing is left behind it.
  engine::Ref<GameObject> ref(&stranger);
  pool.ReturnObject(stranger);
  Frames(1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Stranger was returned to a pool it wasn't spawned from! Destroying."));
  EXPECT_FALSE(ref);
}

TEST_F(LevelScreenTest, TheLevelEndClearingReturnsEmptyPositionsAtOnce) {
  SeedHighest(11);
  Boot();
  LevelManager& level = *Level();
  // The shorter word is in row 0, so NOW fills columns 0 to 2 and column 3 is the empty position,
  // while row 1 is full with KNOW.
  GameObject* empty = level.CellAt(0, 3);  // NOW is one letter shorter than KNOW
  GameObject* letter = level.CellAt(1, 0);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(letter, nullptr);
  // No frame runs between this start and the two checks below, so the empty position has to go
  // back in the part of the coroutine that runs at once.
  level.StartCoroutine(level.clearGridAnimate());
  EXPECT_EQ(empty->parent(), &level.board.pool->gameObject()) << "back in the pool without animation";
  EXPECT_EQ(letter->parent(), &level.board.glg->gameObject());
  Wait(1.0f);
  EXPECT_EQ(letter->rect().localScale.x, 0) << "faded cells end invisible and stay in the board";
  EXPECT_EQ(letter->parent(), &level.board.glg->gameObject());
}

}  // namespace
}  // namespace wordplay::testing

namespace wordplay::testing {
namespace {

// ---- the mouse ---------------------------------------------------------------------

TEST_F(LevelScreenTest, APointerDraggedAcrossTheWheelSpellsAWord) {
  Boot();
  // Gives the middle of a letter's button as a pointer position. For a letter the wheel lacks it
  // gives a point far outside, so the word check fails instead of a null button being read.
  auto centre = [](char16_t letter) {
    for (GameObject* b : UILetterController::instance->Buttons()) {
      if (b->GetComponent<LetterButtonController>()->letter() == std::u16string(1, letter)) {
        return b->rect().position().xy();
      }
    }
    return engine::Vec2{-1000, -1000};
  };
  const engine::Vec2 t = centre(u'T'), h = centre(u'H'), e = centre(u'E');
  engine::Input::PointerDown(t);
  Frames(1);
  // Halfway between T and H the pointer touches no button, so the string stays at T while the
  // follower image goes along.
  engine::Input::PointerMove((t + h) * 0.5f);  // between letters: only the follower moves
  Frames(1);
  EXPECT_EQ(TraceManager::instance->CollectedString, u"T");
  const engine::Vec3 follower = TraceManager::instance->image->rect().position();
  EXPECT_NEAR(follower.x, ((t + h) * 0.5f).x, 0.5f);
  engine::Input::PointerMove(h);
  Frames(1);
  engine::Input::PointerMove(e);
  Frames(1);
  EXPECT_EQ(TraceManager::instance->CollectedString, u"THE");
  engine::Input::PointerUp({10, 10});  // lifted far from the wheel
  Frames(1);
  EXPECT_TRUE(Level()->level->PuzzleWords[static_cast<std::size_t>(WordIndex(u"THE"))].isFound);
}

// ---- background -------------------------------------------------------------------

TEST(PictureSize, ReadsJpegAndPngHeaders) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("gt-picture-size-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A PNG signature and IHDR of 8 x 8; a JPEG with an APP0 segment and a
  // baseline frame of 640 x 360.
  const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                               0, 0, 0, 8, 0, 0, 0, 8};
  const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11,
                                0x08, 0x01, 0x68, 0x02, 0x80};
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is read. The sizes come from sizeof, which works only while png and jpeg are arrays.
  std::ofstream(dir / "a.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  std::ofstream(dir / "b.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg), sizeof jpeg);
  std::ofstream(dir / "c.jpg") << "not a picture";
  int w = 0, h = 0;
  ASSERT_TRUE(engine::ReadPictureSize(dir / "a.png", w, h));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  ASSERT_TRUE(engine::ReadPictureSize(dir / "b.jpg", w, h));
  // Width and height differ here, so an exchange of the two would show, which the square PNG
  // cannot reveal.
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  // A file that is no picture and a file that does not exist are both answered with false.
  EXPECT_FALSE(engine::ReadPictureSize(dir / "c.jpg", w, h));
  EXPECT_FALSE(engine::ReadPictureSize(dir / "missing.jpg", w, h));
  std::filesystem::remove_all(dir);
}

TEST_F(LevelScreenTest, TheDownloadedPictureIsTheBackgroundFromTheSectionsFirstLevelOn) {
  // Downloaded and marked before the game starts: the first level's section
  // is the one the scene's background already shows built in.
  const auto folder = services::PicturesFolder();
  std::filesystem::create_directories(folder);
  const auto file = folder / "london1.jpg";
  std::ofstream(file, std::ios::binary) << gt_testing::PictureBytes(90, 160, 0x2040A0, 0xA04020, true);
  // The mark's key is "SavedImage" followed by the file's name; the picture counts as downloaded
  // with both the mark and the file in place.
  engine::PlayerPrefs::SetInt("SavedImagelondon1.jpg", 1);
  Boot();
  LevelManager& level = *Level();
  ASSERT_EQ(Data().GetCityNameForCDN(-1), "london1");
  Frames(2);
  // Two objects share the background's place, one for the downloaded picture and one for the
  // built-in sprite, and exactly one of them may be active.
  EXPECT_TRUE(level.board.gameplaybgRawImage->gameObject().activeSelf());
  EXPECT_FALSE(level.board.gamePlayBG->gameObject().activeSelf());
  EXPECT_EQ(level.board.gameplaybgRawImage->texturePath, file.string());

  // What cannot be shown is forgotten (mark and file) and the section's own
  // picture shows: a damaged picture, one beyond the screen's size. An 8 x 8
  // placeholder keeps the section's own too.
  struct Case {
    const char* what;
    std::string bytes;
    // Whether the mark and the file are expected to be gone afterwards; the two go or stay
    // together.
    bool forgotten;
  };
  const Case cases[] = {
      {"damaged", gt_testing::DamagedPng(90, 160), true},
      {"too large", gt_testing::BombPng(30000, 30000), true},
      {"8 x 8", gt_testing::PictureBytes(8, 8, 0x102030, 0x102030, false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces what the previous case left, or creates the file again where that case had it
    // deleted. The mark is set again for the same reason.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    engine::PlayerPrefs::SetInt("SavedImagelondon1.jpg", 1);
    // Another section's sprite is put in first, so that finding london1 below shows that it was
    // really set and not just left from before.
    level.board.gamePlayBG->sprite = "Prefabs/london2";  // as after a level of another section
    level.StartCoroutine(level.SetBackgroundImage());
    Frames(2);
    EXPECT_FALSE(level.board.gameplaybgRawImage->gameObject().activeSelf());
    EXPECT_TRUE(level.board.gamePlayBG->gameObject().activeSelf());
    EXPECT_EQ(level.board.gamePlayBG->sprite, "Prefabs/london1");
    EXPECT_EQ(engine::PlayerPrefs::HasKey("SavedImagelondon1.jpg"), !c.forgotten);
    EXPECT_EQ(std::filesystem::exists(file), !c.forgotten);
  }
}

}  // namespace
}  // namespace wordplay::testing
