// The progress store: loading and migration of the progress values, write-
// through, the one-shot questions, the advertising rules, the level events,
// level data by language and the puzzles built from it.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "progress/anticheat/PreferenceStoreExtensions.h"
#include "progress/anticheat/SafeInt.h"
#include "ProgressHarness.h"
#include "puzzle/Utf16.h"

namespace {

using economy::FirebaseRemoteConfigController;
using economy::RemoteConfigController;
using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;
using progress::GameDataController;
using progress::StaticGameDataController;
using progress::anticheat::PreferenceStoreExtensions;
using progress::anticheat::SafeInt;
using progress_test::FakeLegacyStore;
using progress_test::ProgressTest;

// Reads past the controller, straight from the store. A missing or empty entry shows as -999,
// which no test writes, while an undecodable one throws.
int StoredValue(const char* key) {
  return PreferenceStoreExtensions::GetFromPreferenceStore<SafeInt>(key, SafeInt(-999)).Value();
}

// These are the names before encoding. The store holds them only in encoded form, so they have to
// be looked up through PreferenceStoreExtensions.
const char* const kProgressKeys[] = {"CreditNew", "CurrentPuzzleIndexNew", "ScoreNew", "HighestPuzzleIndexNew"};

TEST_F(ProgressTest, FreshInstallStartsFromTheDefaultsAndStoresThem) {
  RemoteConfigController::initial_coin = 321;  // read at the moment of loading
  GameDataController& gdc = StartGame();
  EXPECT_EQ(GameDataController::instance, &gdc);
  EXPECT_EQ(gdc.credit(), 321);
  EXPECT_EQ(gdc.score(), 0);
  EXPECT_EQ(gdc.highestPuzzleIndex(), 0);
  EXPECT_EQ(gdc.currentPuzzleIndex(), -1);
  EXPECT_EQ(gdc.recentlyStartedPuzzle, -1);
  // On disk, not only in memory.
  PlayerPrefs::Close();
  PlayerPrefs::Open(prefsFile());
  for (const char* key : kProgressKeys) EXPECT_TRUE(PreferenceStoreExtensions::HasKey(key)) << key;
  EXPECT_EQ(StoredValue("CreditNew"), 321);
  EXPECT_EQ(StoredValue("CurrentPuzzleIndexNew"), -1);
}

TEST_F(ProgressTest, EverySetWritesThroughAndFlushes) {
  GameDataController& gdc = StartGame();
  // Each row pairs a key with its setter and getter. The highest index is read through the static
  // class to show that both classes share one value.
  const struct {
    const char* key;
    std::function<void(int)> set;
    std::function<int()> get;
  } values[] = {
      {"CreditNew", [&](int v) { gdc.SetCredit(v); }, [&] { return gdc.credit(); }},
      {"CurrentPuzzleIndexNew", [&](int v) { gdc.SetCurrentPuzzleIndex(v); }, [&] { return gdc.currentPuzzleIndex(); }},
      {"ScoreNew", [&](int v) { gdc.SetScore(v); }, [&] { return gdc.score(); }},
      {"HighestPuzzleIndexNew", [&](int v) { gdc.SetHighestPuzzleIndex(v); },
       [&] { return StaticGameDataController::highestPuzzleIndex(); }},
  };
  // The values are 17, 117, 217 and 317, so a setter that wrote to another row's key would show up
  // as a wrong number.
  int value = 17;
  for (const auto& v : values) {
    const int saves = PlayerPrefs::SaveCount();
    v.set(value);
    EXPECT_EQ(v.get(), value) << v.key;
    // Exactly one flush for each set: none would risk losing the value if the game were killed,
    // and a second would be a wasted write.
    EXPECT_EQ(PlayerPrefs::SaveCount(), saves + 1) << v.key;
    EXPECT_EQ(StoredValue(v.key), value) << v.key;
    value += 100;
  }
}

// The old keys are the current names without "New". A value found there is written under the new
// key at the first load, and from then on the new key alone counts.
TEST_F(ProgressTest, LegacyValuesMigrateOnceAndAreNotReadAgain) {
  auto legacy = std::make_shared<FakeLegacyStore>();
  legacy->values = {{"Credit", 900}, {"Score", 77}, {"HighestPuzzleIndex", 12}};
  StaticGameDataController::SetLegacyStore(legacy);
  GameDataController& gdc = StartGame();
  EXPECT_EQ(gdc.credit(), 900);
  EXPECT_EQ(gdc.score(), 77);
  EXPECT_EQ(gdc.highestPuzzleIndex(), 12);
  EXPECT_EQ(gdc.currentPuzzleIndex(), -1);  // has no legacy key
  EXPECT_EQ(StoredValue("CreditNew"), 900);

  // Other values and a zeroed counter expose a second migration in two ways: a progress value
  // would turn into 5, or the count of reads would rise.
  legacy->values = {{"Credit", 5}, {"Score", 5}, {"HighestPuzzleIndex", 5}};
  legacy->reads = 0;
  GameDataController& again = Restart();
  EXPECT_EQ(again.credit(), 900);
  EXPECT_EQ(again.score(), 77);
  EXPECT_EQ(again.highestPuzzleIndex(), 12);
  EXPECT_EQ(legacy->reads, 0);
}

// The fallback is decided for each value on its own: the score comes from the old store although
// the credit is missing there.
TEST_F(ProgressTest, ValuesAbsentFromTheLegacyStoreTakeTheDefault) {
  auto legacy = std::make_shared<FakeLegacyStore>();
  legacy->values = {{"Score", 40}};
  StaticGameDataController::SetLegacyStore(legacy);
  GameDataController& gdc = StartGame();
  EXPECT_EQ(gdc.credit(), 200);
  EXPECT_EQ(gdc.score(), 40);
  EXPECT_EQ(StoredValue("CreditNew"), 200);
}

// Damaged text costs the player the value for this session but not the entry itself. It stays as
// it was until the next set replaces it, and the error in the log names the key.
TEST_F(ProgressTest, AnUnreadableStoredValueFallsBackWithoutTouchingTheEntry) {
  const std::string creditKey = PreferenceStoreExtensions::EncodedKey("CreditNew");
  const std::string scoreKey = PreferenceStoreExtensions::EncodedKey("ScoreNew");
  PlayerPrefs::SetString(creditKey, "not an encoded value");
  PlayerPrefs::SetString(scoreKey, "");  // empty: the default, silently
  // The capture has to begin before StartGame, because the error is logged while the values load.
  LogCapture log;
  GameDataController& gdc = StartGame();
  EXPECT_EQ(gdc.credit(), 200);
  EXPECT_EQ(gdc.score(), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"CreditNew\" cannot be read"));
  EXPECT_FALSE(log.Contains(LogLevel::Error, "\"ScoreNew\""));
  EXPECT_EQ(PlayerPrefs::GetString(creditKey), "not an encoded value");
  gdc.SetCredit(55);
  EXPECT_EQ(StoredValue("CreditNew"), 55);
}

// The component exists but no frame has run, so the first call to credit() has to load the value
// itself, and that load raises the event.
TEST_F(ProgressTest, CoinsAndScoreLoadLazilyBeforeStartUp) {
  PreferenceStoreExtensions::SetToPreferenceStore(SafeInt(640), "CreditNew");
  auto& obj = engine::Engine::Get().scene().CreateRoot("GameDataController");
  auto& gdc = obj.AddComponent<GameDataController>();  // Awake only, no frame yet
  int shown = -1;
  // The listener is added before the first read, and -1 marks that it has not been called. If
  // Awake had already loaded the credit, the event would have been missed.
  gdc.CreditInitialized.AddListener([&](int coins) { shown = coins; });
  EXPECT_EQ(gdc.credit(), 640);
  EXPECT_EQ(shown, 640);
  EXPECT_EQ(gdc.score(), 0);
}

// The current index belongs to one session. Start-up writes -1 over the stored 7 too, so the store
// and memory agree.
TEST_F(ProgressTest, StartUpResetsTheCurrentIndex) {
  GameDataController& gdc = StartGame();
  gdc.SetCurrentPuzzleIndex(7);
  GameDataController& again = Restart();
  EXPECT_EQ(again.currentPuzzleIndex(), -1);
  EXPECT_EQ(StoredValue("CurrentPuzzleIndexNew"), -1);
}

// From 4 both indexes move to 5. Replaying level 1 moves the current index to 2 but leaves the
// highest at 5, so a replay cannot take back progress.
TEST_F(ProgressTest, AdvancingRaisesTheHighestIndexOnlyForward) {
  GameDataController& gdc = StartGame();
  gdc.SetCurrentPuzzleIndex(4);
  gdc.SetHighestPuzzleIndex(4);
  gdc.IncreaseCurrentPuzzleIndex();
  EXPECT_EQ(gdc.currentPuzzleIndex(), 5);
  EXPECT_EQ(gdc.highestPuzzleIndex(), 5);
  gdc.SetCurrentPuzzleIndex(1);  // a replay
  gdc.IncreaseCurrentPuzzleIndex();
  EXPECT_EQ(gdc.currentPuzzleIndex(), 2);
  EXPECT_EQ(gdc.highestPuzzleIndex(), 5);
  EXPECT_EQ(StoredValue("HighestPuzzleIndexNew"), 5);
}

// The event depends on the highest index. It goes from 7 to 8 without an event, and reaching 9
// sends it. The replay, the restart and the jump to 54 must not send it again, while 54 sends an
// event of its own.
TEST_F(ProgressTest, LevelEventsAreSentOnceOverTheLifeOfTheInstall) {
  RemoteConfigController::isFirebaseInitialized = true;
  GameDataController& gdc = StartGame();
  LogCapture log;
  // Counts the lines whose whole text is the event name plus the fixed ending, so a line that
  // merely mentions the event does not count.
  auto sent = [&](const char* event) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text == std::string(event) + " eventi gonderildi" ? 1 : 0;
    return n;
  };
  gdc.SetCurrentPuzzleIndex(7);
  gdc.IncreaseCurrentPuzzleIndex();  // highest 8: not yet
  EXPECT_EQ(sent("ce_level_complete_9"), 0);
  gdc.IncreaseCurrentPuzzleIndex();  // highest 9
  EXPECT_EQ(sent("ce_level_complete_9"), 1);
  // This mark, stored under the event's own name, is what prevents a second sending after the
  // restart.
  EXPECT_EQ(PlayerPrefs::GetInt("ce_level_complete_9"), 1);
  gdc.SetCurrentPuzzleIndex(2);
  gdc.IncreaseCurrentPuzzleIndex();
  GameDataController& again = Restart();
  // Set again so that the events below do not depend on what a restart does to the flag.
  RemoteConfigController::isFirebaseInitialized = true;
  again.SetCurrentPuzzleIndex(53);
  again.IncreaseCurrentPuzzleIndex();
  again.IncreaseCurrentPuzzleIndex();
  EXPECT_EQ(sent("ce_level_complete_9"), 1);
  EXPECT_EQ(sent("ce_level_complete_54"), 1);
}

// The mark is stored even when analytics cannot send, so the event is given up rather than
// postponed. The highest index jumps from 0 to 10 here, which shows that passing 9 is enough and
// landing on it is not required.
TEST_F(ProgressTest, ALevelEventThatCannotBeSentIsNeverSentLater) {
  GameDataController& gdc = StartGame();  // analytics not ready
  LogCapture log;
  gdc.SetCurrentPuzzleIndex(9);
  gdc.IncreaseCurrentPuzzleIndex();
  EXPECT_TRUE(PlayerPrefs::HasKey("ce_level_complete_9"));
  RemoteConfigController::isFirebaseInitialized = true;
  gdc.IncreaseCurrentPuzzleIndex();
  EXPECT_FALSE(log.Contains("ce_level_complete_9"));
}

// Asking uses up the answer: the first call stores a mark and returns true, so a caller must ask
// only when it will act on the result. Each question has its own mark, so asking one leaves the
// other open.
TEST_F(ProgressTest, OneShotQuestionsAnswerTrueOnceAcrossRestarts) {
  GameDataController& gdc = StartGame();
  EXPECT_TRUE(gdc.isFirstTimeBonusWord());
  EXPECT_FALSE(gdc.isFirstTimeBonusWord());
  EXPECT_TRUE(gdc.isFirstTimeExtraWord());
  GameDataController& again = Restart();
  EXPECT_FALSE(again.isFirstTimeBonusWord());
  EXPECT_FALSE(again.isFirstTimeExtraWord());
  // A stored 0 does not count as set.
  PlayerPrefs::DeleteKey("isFirstTimeBonusWord");
  PlayerPrefs::SetInt("isFirstTimeBonusWord", 0);
  EXPECT_TRUE(again.isFirstTimeBonusWord());
}

// Indexes count from zero, so 3 is the fourth level. Asking too early returns false and stores
// nothing, which keeps the one true answer for later. The odd spelling "Pnael" is part of the
// stored key, so correcting it would make the question answer true again for existing players.
TEST_F(ProgressTest, DictionaryExplanationWaitsForTheFourthLevel) {
  GameDataController& gdc = StartGame();
  gdc.SetHighestPuzzleIndex(2);
  EXPECT_FALSE(gdc.isFirstTimeDictionaryInformPnael());
  EXPECT_FALSE(PlayerPrefs::HasKey("isFirstTimeDictionaryInformPnael"));
  gdc.SetHighestPuzzleIndex(3);
  EXPECT_TRUE(gdc.isFirstTimeDictionaryInformPnael());
  EXPECT_FALSE(gdc.isFirstTimeDictionaryInformPnael());
}

// The first loop tries the listed indexes 4, 14 and 24 along with neighbours on either side, so a
// rule such as "from level 4 on" would fail.
TEST_F(ProgressTest, RatePanelOpensOnTheListedLevelsUntilDeclined) {
  GameDataController& gdc = StartGame();
  for (int index : {3, 4, 5, 14, 24, 25}) {
    gdc.SetCurrentPuzzleIndex(index);
    EXPECT_EQ(gdc.isTimeToOpenRatePanel(), index == 4 || index == 14 || index == 24) << index;
  }
  gdc.SetCurrentPuzzleIndex(14);
  EXPECT_TRUE(gdc.isTimeToOpenRatePanel());  // every time, nothing is stored
  // The list is text and is read at each call, so the change takes effect at once: 14 no longer
  // opens the panel and 3 now does.
  FirebaseRemoteConfigController::_androidRateUsLevels = "3";
  EXPECT_FALSE(gdc.isTimeToOpenRatePanel());
  gdc.SetCurrentPuzzleIndex(3);
  EXPECT_TRUE(gdc.isTimeToOpenRatePanel());
  PlayerPrefs::SetInt("DontAskAgainRatePanel", 0);  // presence is enough
  EXPECT_FALSE(gdc.isTimeToOpenRatePanel());
}

// The offer belongs to highest index 13 exactly; both 12 and 14 are refused. A player who goes
// past it without being asked does not get it later.
TEST_F(ProgressTest, NoAdsOfferShowsOnceAndOnlyAtItsLevel) {
  GameDataController& gdc = StartGame();
  gdc.SetHighestPuzzleIndex(12);
  EXPECT_FALSE(gdc.isTimeToShowNoAdsPanel());
  gdc.SetHighestPuzzleIndex(14);
  EXPECT_FALSE(gdc.isTimeToShowNoAdsPanel());
  gdc.SetHighestPuzzleIndex(13);
  // While the pass is active the answer is false, but the offer is not used up: once the flag is
  // cleared, the same index still gets its one true answer.
  StaticGameDataController::IsPlayPassActive = true;
  EXPECT_FALSE(gdc.isTimeToShowNoAdsPanel());
  StaticGameDataController::IsPlayPassActive = false;
  EXPECT_TRUE(gdc.isTimeToShowNoAdsPanel());
  EXPECT_FALSE(gdc.isTimeToShowNoAdsPanel());
  GameDataController& again = Restart();
  again.SetHighestPuzzleIndex(13);
  EXPECT_FALSE(again.isTimeToShowNoAdsPanel());
}

TEST_F(ProgressTest, NoAdsOfferIsNotMadeOnceAdsAreRemoved) {
  GameDataController& gdc = StartGame();
  // Index 13 on a fresh install would otherwise bring the offer, so RemoveAds is the only reason
  // for the refusal.
  gdc.SetHighestPuzzleIndex(13);
  gdc.RemoveAds();
  EXPECT_FALSE(gdc.isTimeToShowNoAdsPanel());
}

// The two limits differ at equality. Kind 1 stays removed up to and including its begin level, so
// 5 against 5 is removed and 6 is not. Kind 2 starts at its level, so 4 against 5 is removed and 5
// is not. Kinds 3 and 0 show ads even at highest index 0.
TEST_F(ProgressTest, AdKindsFollowTheirStartLevels) {
  StartGame();
  const struct {
    int highest, bannerBegin, interstitialStart, kind;
    bool removed;
  } cases[] = {
      {5, 5, 7, 1, true},   {6, 5, 7, 1, false},  {0, 0, 7, 1, true},  {5, 0, 5, 2, false},
      {4, 0, 5, 2, true},   {7, 0, 7, 2, false},  {0, 0, 7, 3, false}, {0, 0, 7, 0, false},
  };
  for (const auto& c : cases) {
    // Each case sets all three static inputs, so none depends on what the case before it left
    // behind.
    StaticGameDataController::SetHighestPuzzleIndex(c.highest);
    RemoteConfigController::banner_ads_begin = c.bannerBegin;
    FirebaseRemoteConfigController::_androidInterstitialStartLevel = c.interstitialStart;
    EXPECT_EQ(StaticGameDataController::IsAdsRemoved(c.kind), c.removed)
        << "highest " << c.highest << " kind " << c.kind;
  }
}

TEST_F(ProgressTest, RemovingAdsIsStoredFlushedAndAnnounced) {
  GameDataController& gdc = StartGame();
  // A high index, since kinds 1 and 2 also count as removed at low levels, which would let the
  // checks after RemoveAds pass without it.
  gdc.SetHighestPuzzleIndex(40);
  int announced = 0;
  gdc.AdsRemoved.AddListener([&] { ++announced; });
  EXPECT_FALSE(gdc.isAdsRemoved());
  EXPECT_FALSE(gdc.isAdsRemoved(3));
  const int saves = PlayerPrefs::SaveCount();
  gdc.RemoveAds();
  EXPECT_EQ(announced, 1);
  // Only some increase is required, since the number of flushes is not part of the rule.
  EXPECT_GT(PlayerPrefs::SaveCount(), saves);
  for (int kind : {1, 2, 3}) EXPECT_TRUE(gdc.isAdsRemoved(kind)) << kind;
  GameDataController& again = Restart();
  // After the restart the answer has to come from the store, and the controller and the static
  // class must give the same one.
  EXPECT_TRUE(again.isAdsRemoved());
  EXPECT_TRUE(StaticGameDataController::IsAdsRemoved());
}

TEST_F(ProgressTest, PuzzlesAreBuiltFromTheCurrentLevel) {
  GameDataController& gdc = StartGame();
  // -1 asks for the current level, which is itself -1 after start-up. The pack has 56 levels, so
  // 55 is the last valid index and 56 is refused.
  EXPECT_THROW(gdc.MakePuzzle(-1), wordplay::PuzzleError);  // no level chosen yet
  EXPECT_THROW(gdc.MakePuzzle(56), wordplay::PuzzleError);
  gdc.SetCurrentPuzzleIndex(11);
  const wordplay::PuzzleUncrossed bonus = gdc.MakePuzzle(-1);
  ASSERT_EQ(bonus.PuzzleWords.size(), 3u);
  EXPECT_EQ(bonus.PuzzleWords[0].word, u"RAT");
  EXPECT_TRUE(bonus.PuzzleWords[0].isBonusWord);
  // Level 10, right before the bonus level, has no bonus words, so the mark follows the level and
  // is not set on all puzzles.
  gdc.SetCurrentPuzzleIndex(10);
  for (const auto& w : gdc.MakePuzzle(-1).PuzzleWords) EXPECT_FALSE(w.isBonusWord);
  gdc.SetCurrentPuzzleIndex(0);
  EXPECT_EQ(gdc.GetScore(), 9);
  // One point for each letter of the words: 3 + 4 + 3 + 3 = 13. An index outside the pack scores 0
  // instead of throwing as MakePuzzle does.
  EXPECT_EQ(gdc.GetScore(1), 13);  // TEA RATE EAT ATE
  EXPECT_EQ(gdc.GetScore(99), 0);
}

// Unlike MakePuzzle, getCurrentPuzzle does not pass the error on while level 0 can be built. It
// logs the bad index, returns level 0 and stores 0 as the current index, so the next read does not
// fail again.
TEST_F(ProgressTest, ALevelThatCannotBeBuiltMovesThePlayerToLevelZero) {
  GameDataController& gdc = StartGame();
  gdc.SetCurrentPuzzleIndex(70);
  LogCapture log;
  const wordplay::PuzzleUncrossed p = gdc.getCurrentPuzzle();
  EXPECT_EQ(p.LettersInPuzzle, u"ABCD");
  EXPECT_EQ(gdc.currentPuzzleIndex(), 0);
  EXPECT_EQ(StoredValue("CurrentPuzzleIndexNew"), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Puzzle index 70 is outside the level pack \"LevelData/en/PuzzleWords\""));
}

// Level 0 is the fallback for any level that cannot be built, so a pack without it leaves nothing
// to play. Start-up therefore tries it, asks the engine to quit and keeps the reason in
// levelPackError().
TEST_F(ProgressTest, ALevelPackWithoutAUsableFirstLevelStopsStartUp) {
  UseAssets("broken");
  LogCapture log;
  GameDataController& gdc = StartGame();
  EXPECT_TRUE(engine::Engine::Get().quitRequested());
  EXPECT_NE(gdc.levelPackError().find("\"LevelData/en/PuzzleWords\" cannot build level 0"), std::string::npos);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Level pack \"LevelData/en/PuzzleWords\" cannot build level 0"));
  // With level 0 itself unusable there is nothing to fall back to, so here the error does reach
  // the caller.
  gdc.SetCurrentPuzzleIndex(0);
  EXPECT_THROW(gdc.getCurrentPuzzle(), wordplay::PuzzleError);
}

TEST_F(ProgressTest, AWorkingLevelPackDoesNotStopStartUp) {
  GameDataController& gdc = StartGame();
  EXPECT_FALSE(engine::Engine::Get().quitRequested());
  EXPECT_TRUE(gdc.levelPackError().empty());
  EXPECT_TRUE(gdc.IsLoadedGameData);
}

// The language is read from the preferences at start-up, which is why the switch to "es" needs a
// restart before the other pack, with 2 levels instead of 56, is used.
TEST_F(ProgressTest, LevelDataFollowsTheStoredLanguage) {
  GameDataController& en = StartGame();
  EXPECT_EQ(en.language(), "en");
  EXPECT_EQ(en.LevelCount(), 56);
  // Index 53 lies in London and 54 in Paris. The calls with -1 or without an argument follow the
  // current index, while those given 54 answer for that level and leave the current one alone.
  en.SetCurrentPuzzleIndex(53);
  EXPECT_EQ(en.GetSectionName(-1), "Hyde Park 9");
  EXPECT_EQ(en.GetCityNameForCDN(), "london6");
  EXPECT_EQ(en.GetCityNameViaLanguage(54), "Paris");
  EXPECT_EQ(en.GetCityNameForSound(54), "paris");
  EXPECT_EQ(en.GetLevelColor(0), engine::Color::FromBytes(0x3A, 0x7B, 0xD5));
  PlayerPrefs::SetString("language", "es");
  GameDataController& es = Restart();
  EXPECT_EQ(es.language(), "es");
  EXPECT_EQ(es.LevelCount(), 2);
  EXPECT_EQ(es.GetSectionName(1), "Torre 2");
}

// The routine asks the callback again in each frame until it returns something usable. The flag is
// false in the meantime although start-up had already loaded a language, so it cannot be mistaken
// for the earlier load.
TEST_F(ProgressTest, LanguageRoutineWaitsForALanguage) {
  GameDataController& gdc = StartGame();
  std::string language;
  std::string loaded;
  // The listener is added before the coroutine starts, so the event cannot be missed, and it
  // reports which language was loaded.
  gdc.GameDataLoaded.AddListener([&](const std::string& l) { loaded = l; });
  gdc.StartCoroutine(gdc.LoadGameDataViaLanguage([&] { return language; }));
  for (int i = 0; i < 3; ++i) {
    engine::Engine::Get().Frame(1.0f / 60);
    EXPECT_FALSE(gdc.IsLoadedGameData);
    // The first two frames see an empty string and the third one sees spaces, which must count as
    // no language too.
    if (i == 1) language = "  ";
  }
  language = "es";
  engine::Engine::Get().Frame(1.0f / 60);
  EXPECT_TRUE(gdc.IsLoadedGameData);
  EXPECT_EQ(loaded, "es");
  EXPECT_EQ(gdc.LevelCount(), 2);
}

// The later controller gives way: instance still points to the first, and the whole object
// "Another" is gone from the scene, not just its component. The frame in between gives the removal
// time to take effect.
TEST_F(ProgressTest, ASecondControllerRemovesItself) {
  GameDataController& first = StartGame();
  auto& other = engine::Engine::Get().scene().CreateRoot("Another");
  other.AddComponent<GameDataController>();
  engine::Engine::Get().Frame(1.0f / 60);
  EXPECT_EQ(GameDataController::instance, &first);
  EXPECT_EQ(engine::Engine::Get().scene().Find("Another"), nullptr);
}

}  // namespace
