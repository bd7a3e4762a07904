// The screen flow and the level finish in the real Main scene, in-process on
// the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/wiring/MapWiring.h"
#include "platform/sdk/Attribution.h"

#include "tuning/RemoteConfigController.h"
#include "platform/engine/Input.h"
#include "platform/engine/UI.h"
#include "screens/GameManager.h"
#include "screens/PassportController.h"
#include "wordplay/SectionGiftAnimator.h"
#include "services/AdjustEventManager.h"
#include "wordplay/LevelFinish.h"
#include "puzzle/LevelLine.h"
#include "wordplay/LevelScreenHarness.h"
#include "puzzle/Utf16.h"
#include "words/LocalizationController.h"

namespace {

using screens::GameManager;
using S = GameManager::Screens;
namespace fs = std::filesystem;
using P = GameManager::PreviousScreen;

// The tests share one pattern: seed saved progress, boot the scene, drive the controllers
// directly, let virtual time pass, then read the singletons and scene objects. Seeding has to come
// before the boot, because the screens take their starting state from the saved values.
class ScreenFlow : public wordplay::testing::LevelScreenTest {
 protected:
  // The instance is dereferenced unchecked, so this may be called only after the scene has been
  // booted.
  GameManager& Gm() const { return *GameManager::instance; }
  // Finds every word of the open level and runs the completion.
  void FinishLevel(int completions = 1) {
    // The words are marked found without being traced, so no letters or coins are in flight when
    // the finish begins.
    for (auto& w : Level()->level->PuzzleWords) w.isFound = true;
    // Repeated calls follow each other with no frame in between, which is how two completions in
    // the same moment reach the level.
    for (int i = 0; i < completions; ++i) Level()->GameOver();
  }
  static float Alpha(engine::GameObject* panel) { return panel->GetComponent<engine::Image>()->color.a; }
  // A pop-up animates in two parts: the panel's own image fades, while its BG child, the box,
  // scales. Both helpers expect those parts to exist.
  static float BgScale(engine::GameObject* panel) { return panel->Find("BG")->transform().localScale.x; }
};

TEST_F(ScreenFlow, AFirstStartOpensTheFirstLevelWithTheBackKeyBlocked) {
  Boot();
  EXPECT_EQ(Gm().ActiveScreen, S::Gameplayscreen);
  EXPECT_FALSE(Gm().WellcomeScreen->activeSelf());
  EXPECT_TRUE(Gm().GameplayScreen->activeSelf());
  EXPECT_TRUE(Gm().backButtonDisabled);
  EXPECT_EQ(Data().currentPuzzleIndex(), 0);
  // Back is called directly, past the input layer, which shows that the block is enforced inside
  // Back as well.
  Gm().Back();
  EXPECT_EQ(Gm().ActiveScreen, S::Gameplayscreen);
}

TEST_F(ScreenFlow, AReturningPlayerSeesTheWelcomeScreenWithGroupedCoins) {
  SeedHighest(2);
  progress::StoreProgressValue(progress::kCreditKey, 12345);
  std::string error;
  // The scene is booted without the harness's Boot, which ends with a level open; this test needs
  // to stop at the welcome screen.
  ASSERT_TRUE(app::BootMainGame(error)) << error;
  Wait(1.5f);
  EXPECT_EQ(Gm().ActiveScreen, S::WelcomeScreen);
  EXPECT_TRUE(Gm().WellcomeScreen->activeSelf());
  EXPECT_FALSE(Gm().GameplayScreen->activeSelf());
  EXPECT_EQ(Gm().ShopCreditTextInWelcomeScreen->text, "12,345");
  EXPECT_FLOAT_EQ(Gm().PlayButtonInMainScreen->transform().localScale.x >= 1.0f, true) << "the play button pulses from 1";
  // The bounds leave one unit on each side of -22, so the slide may still be settling.
  EXPECT_GT(Gm().crossPromoOnMainScreen->transform().anchoredPosition.x, -23.0f);
  EXPECT_LT(Gm().crossPromoOnMainScreen->transform().anchoredPosition.x, -21.0f) << "the tile slid in";
  Gm().Play();
  Wait(0.5f);
  EXPECT_EQ(Gm().ActiveScreen, S::Gameplayscreen);
  EXPECT_FALSE(Gm().WellcomeScreen->activeSelf());
  EXPECT_FLOAT_EQ(Gm().PlayButtonInMainScreen->transform().localScale.x, 0.0f) << "ready for the next pop-in";
  // Leaving the screen parks the tile at 350 again, the same place where it stays when ads have
  // been removed.
  EXPECT_FLOAT_EQ(Gm().crossPromoOnMainScreen->transform().anchoredPosition.x, 350.0f);
}

TEST_F(ScreenFlow, WithAdsRemovedTheCrossPromotionTileStaysAway) {
  SeedHighest(2);
  engine::PlayerPrefs::SetInt(progress::kAdsRemovedKey, 1);
  std::string error;
  ASSERT_TRUE(app::BootMainGame(error)) << error;
  Wait(1.5f);
  EXPECT_EQ(Gm().ActiveScreen, S::WelcomeScreen);
  EXPECT_FLOAT_EQ(Gm().crossPromoOnMainScreen->transform().anchoredPosition.x, 350.0f);
}

TEST_F(ScreenFlow, TheBackKeyActsByTheScreenInFront) {
  SeedHighest(2);
  Boot();
  struct Case {
    S screen;
    P prescreen;
    S expected;
  };
  // Two similarly named fields decide where Back leads. From the gameplay screen it follows
  // prescreen, and with MainLevelScreen there it stays put; the rate, passport and language panels
  // return to PreScreen. The last five rows are screens on which the key does nothing.
  const Case cases[] = {
      {S::Gameplayscreen, P::WellcomeScreen, S::WelcomeScreen},
      {S::Gameplayscreen, P::SubLevelScreen, S::SubLevelScreen},
      {S::Gameplayscreen, P::MainLevelScreen, S::Gameplayscreen},
      {S::WelcomeScreen, P::WellcomeScreen, S::ExitConfirmPopUp},
      {S::ExitConfirmPopUp, P::WellcomeScreen, S::WelcomeScreen},
      {S::MainLevelScreen, P::WellcomeScreen, S::WelcomeScreen},
      {S::SubLevelScreen, P::WellcomeScreen, S::MainLevelScreen},
      {S::RatePanel, P::WellcomeScreen, S::SettingsPanel},  // back to PreScreen
      {S::PassportPanel, P::WellcomeScreen, S::SettingsPanel},
      {S::LanguageScreen, P::WellcomeScreen, S::SettingsPanel},
      {S::DialogAdPanel, P::WellcomeScreen, S::DialogAdPanel},
      {S::DictionaryTutorialPanel, P::WellcomeScreen, S::DictionaryTutorialPanel},
      {S::LevelFinishPanel, P::WellcomeScreen, S::LevelFinishPanel},
      {S::OfferWallScreen, P::WellcomeScreen, S::OfferWallScreen},
      {S::PickUpHintScreen, P::WellcomeScreen, S::PickUpHintScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(screens::ScreenName(c.screen));
    // The state is written directly without opening the panels, so each row tests only the
    // decision in Back.
    Gm().ActiveScreen = c.screen;
    Gm().PreScreen = S::SettingsPanel;
    Gm().prescreen = c.prescreen;
    Gm().Back();
    // The wait lets a pop-up opened or closed by this row finish its animation before the next row
    // overwrites the state.
    Wait(0.5f);
    EXPECT_EQ(screens::ScreenName(Gm().ActiveScreen), screens::ScreenName(c.expected));
  }
  // Blocked: nothing happens, whatever is in front.
  Gm().ActiveScreen = S::WelcomeScreen;
  Gm().backButtonDisabled = true;
  engine::Input::BackKey();
  Wait(0.5f);
  EXPECT_EQ(Gm().ActiveScreen, S::WelcomeScreen);
  EXPECT_FALSE(Gm().exitConfirmPopUp->activeSelf());
  Gm().backButtonDisabled = false;
  engine::Input::BackKey();  // the device key reaches Back
  Wait(0.5f);
  EXPECT_EQ(Gm().ActiveScreen, S::ExitConfirmPopUp);
}

TEST_F(ScreenFlow, ThePopUpPanelsShareTheirAnimationAndBlockTheBackKey) {
  SeedHighest(2);
  Boot();
  engine::GameObject* panel = Gm().ExtraWordInformPanel;
  Gm().OpenExtraWordInformPanel();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(Gm().backButtonDisabled);
  // The box is already at zero scale before any frame has run, so it cannot flash at full size.
  EXPECT_FLOAT_EQ(BgScale(panel), 0.0f);
  Wait(0.2f);
  // Partway through, the fade is somewhere between 0 and its end value of 0.5. The wide bounds
  // check that it is moving without fixing the easing curve.
  EXPECT_GT(Alpha(panel), 0.1f);
  EXPECT_LT(Alpha(panel), 0.4f);
  Wait(0.25f);
  EXPECT_FLOAT_EQ(Alpha(panel), 0.5f);
  EXPECT_FLOAT_EQ(BgScale(panel), 1.0f);
  Gm().Back();
  EXPECT_EQ(Gm().ActiveScreen, S::Gameplayscreen) << "the back key does nothing over an explanation";
  Gm().CloseExtraWordInformPanel();
  // Closing frees the back key at once, while the panel itself stays active until its animation
  // ends.
  EXPECT_FALSE(Gm().backButtonDisabled);
  Wait(0.2f);
  EXPECT_TRUE(panel->activeSelf()) << "still closing";
  Wait(0.25f);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FLOAT_EQ(Alpha(panel), 0.0f);

  // The exit confirmation takes 0.2 s and names its screen.
  Gm().ActiveScreen = S::WelcomeScreen;
  Gm().OpenExitConfirmPopUp();
  EXPECT_EQ(Gm().ActiveScreen, S::ExitConfirmPopUp);
  Wait(0.25f);
  EXPECT_FLOAT_EQ(BgScale(Gm().exitConfirmPopUp), 1.0f);
  Gm().CloseExitConfirmPopUp();
  Wait(0.25f);
  EXPECT_FALSE(Gm().exitConfirmPopUp->activeSelf());
  EXPECT_EQ(Gm().ActiveScreen, S::WelcomeScreen);

  // The second-level explanation keeps the key blocked through its fade-in,
  // even when something clears the flag meanwhile.
  Gm().OpenSecondLevelInformPanel();
  Wait(0.1f);
  Gm().backButtonDisabled = false;
  Wait(0.1f);
  EXPECT_TRUE(Gm().backButtonDisabled);
}

TEST_F(ScreenFlow, ALevelFinishesOnceWhenTwoCompletionsLandTogether) {
  SeedHighest(2);
  Boot();
  // The level's worth and the total are read before the finish, because the payout changes the
  // total.
  const int worth = Data().GetScore(2);
  const int score = Data().score();
  FinishLevel(2);  // a traced word and a hint completion in the same moment
  // No time has passed since GameOver, so progress moves on within the call itself. The second
  // call must not push it to 4.
  EXPECT_EQ(Data().currentPuzzleIndex(), 3);
  EXPECT_EQ(Data().highestPuzzleIndex(), 3);
  Wait(7);
  EXPECT_EQ(Data().score(), score + worth) << "the score is paid once";
  EXPECT_EQ(Gm().ActiveScreen, S::LevelFinishPanel);
  EXPECT_EQ(Level()->ScoreText->text, std::to_string(score + worth));

  // The next level finishes again as usual.
  Level()->OnClickNext();
  Level()->OnClickNext();  // a double tap starts one advance
  Wait(0.5f);
  // The next board is awaited frame by frame, with a cap of 240 frames so that a board that never
  // gets ready fails the test instead of hanging it.
  for (int i = 0; i < 240 && !Level()->boardReady(); ++i) Frames(1);
  Wait(0.5f);
  ASSERT_EQ(Data().currentPuzzleIndex(), 3);
  // The open board is compared with one built from the content for index 3, which shows that the
  // double tap neither skipped a level nor left the old board in place.
  EXPECT_EQ(Level()->level->LettersInPuzzle, wordplay::BuildPuzzle(std::string_view(Data().levelData().PuzzleWords[3]), 3).LettersInPuzzle);
  FinishLevel();
  EXPECT_EQ(Data().currentPuzzleIndex(), 4);
}

TEST_F(ScreenFlow, ExtraWordsPayOneCoinEachOnAFirstCompletion) {
  SeedHighest(2);
  Boot();
  // Found extra words are put straight into the list; what they spell does not matter here, only
  // that there are three, which makes three coins.
  Level()->foundExtraWordsList = {u"AB", u"CD", u"EF"};
  const int credit = Data().credit();
  FinishLevel();
  // Meanwhile the plane circles the city: the container's start angle runs
  // from 180 to 0 and the plane turns with it while it fades in and out.
  auto* parts = Level()->finisher.FinishLevelPanel->GetComponent<wordplay::FinishPanel>();
  ASSERT_NE(parts, nullptr);
  bool circled = false;
  // Single frames are needed because the flight can only be seen while it happens; one long wait
  // would show just its end.
  for (int frame = 0; frame < 7 * 60; ++frame) {
    Frames(1);
    const float angle = parts->PlaneContainerrlg->startAngle;
    // The ends of the turn and the frames where the plane is almost transparent are left out.
    if (angle > 1 && angle < 179 && parts->Plane->color.a > 0.05f) {
      circled = true;
      // The plane's rotation trails the start angle by half a turn: at 90 degrees it must stand at
      // -90.
      EXPECT_NEAR(parts->Plane->transform().localEulerAngles.z, angle - 180, 0.01f);
    }
  }
  // Without this flag the test would pass even if the plane never flew, since the check inside the
  // loop would not run.
  EXPECT_TRUE(circled);
  EXPECT_EQ(Data().credit(), credit + 3);
  EXPECT_EQ(Level()->ShopCreditText->text, std::to_string(credit + 3));
  EXPECT_EQ(Level()->WordBagCountText->text, "");
  std::vector<engine::GameObject*> flying = engine::Engine::Get().scene().FindAllNamed("FlyingExtraWordCoin");
  EXPECT_TRUE(flying.empty()) << "every coin is gone after landing";
}

TEST_F(ScreenFlow, TheFinishPanelBackControlMovesOnOrCollectsTheGiftFirst) {
  // Index 8 is the ninth level, the last of the first section, so finishing it brings up the gift.
  SeedHighest(8);
  Boot();
  ASSERT_EQ(Data().currentPuzzleIndex(), 8);
  const int credit = Data().credit();
  FinishLevel();
  Wait(2);
  Level()->OnClickBackButton();  // mid-sequence: the gift must not be skipped
  Wait(5);
  // The level finish had already moved the index to 9; the early press has neither skipped the
  // gift nor advanced a second time.
  EXPECT_EQ(Data().currentPuzzleIndex(), 9);
  // This flag makes the back control collect the gift instead of acting as the next button.
  ASSERT_TRUE(Level()->finisher.ReturnWithSectionCompletionGift);
  auto* gift = screens::SectionGiftAnimator::instance;
  ASSERT_NE(gift, nullptr);
  EXPECT_TRUE(gift->CollectButton->activeSelf());
  engine::GameObject* label = gift->CollectButton->Find("Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::Text>()->text, "Collect 20");
  Level()->OnClickBackButton();
  Level()->OnClickBackButton();  // pressed twice: one gift
  Wait(1.5f);
  EXPECT_EQ(Data().credit(), credit + economy::RemoteConfigController::level_finish_gift_coin);
  // The credit is checked again later because a second payment could arrive with a delay, after
  // the first check has passed.
  Wait(3);
  EXPECT_EQ(Data().credit(), credit + economy::RemoteConfigController::level_finish_gift_coin);
  EXPECT_EQ(Gm().ActiveScreen, S::Gameplayscreen);
  EXPECT_EQ(Data().currentPuzzleIndex(), 9);

  // Without a gift, the back control is the next button.
  FinishLevel();
  Wait(7);
  ASSERT_FALSE(Level()->finisher.ReturnWithSectionCompletionGift);
  Level()->OnClickBackButton();
  Wait(3);
  EXPECT_EQ(Gm().ActiveScreen, S::Gameplayscreen);
  EXPECT_EQ(Data().currentPuzzleIndex(), 10);
}

TEST_F(ScreenFlow, TheLastLevelOfACityStampsThePassportAndShowsTheCityBanner) {
  SeedHighest(53);
  Boot();
  ASSERT_EQ(Data().currentPuzzleIndex(), 53);
  // The count runs on across tests in the same process, so only its increase is compared.
  const int stamps = app::wiring::PassportRequestsSoFar().stamps;
  FinishLevel();
  Wait(7);
  ASSERT_TRUE(Level()->finisher.ReturnWithSectionCompletionGift) << "the city's last section is complete too";
  Level()->OnClickBackButton();
  Wait(1.2f);  // the gift box's ten coins fly (about 1.4 s), a second later the advance and the stamp
  Wait(2.1f);
  EXPECT_EQ(app::wiring::PassportRequestsSoFar().stamps, stamps + 1);
  // The stamp belongs to the city just completed, at index 0, although the saved level already
  // lies in the next one.
  EXPECT_EQ(app::wiring::PassportRequestsSoFar().lastCity, Data().levelData().CityNamesForCDN[0]);
  ASSERT_NE(screens::PassportController::instance, nullptr);
  EXPECT_TRUE(screens::PassportController::instance->isOpen()) << "the passport slides in to be stamped";
  Wait(5.6f);  // the stamping, then the banner
  EXPECT_FALSE(screens::PassportController::instance->isOpen());
  // The banner names where the player arrives: the second city, then the section at index 6 with
  // the number 1 for its first level.
  const std::string banner = Data().levelData().CityNames[1] + "\n" + Data().levelData().SectionNames[6] + " 1";
  EXPECT_EQ(Level()->finisher.sectionText->text, banner);
  EXPECT_GT(Level()->finisher.sectionText->transform().localScale.x, 0.5f);
  Wait(3);
  // The banner leaves by shrinking to nothing, so its scale and not its active flag tells that it
  // is gone.
  EXPECT_FLOAT_EQ(Level()->finisher.sectionText->transform().localScale.x, 0.0f);
  EXPECT_EQ(Data().currentPuzzleIndex(), 54);
  EXPECT_EQ(Gm().ActiveScreen, S::Gameplayscreen);
}

TEST_F(ScreenFlow, ConfirmingTheCurrentLanguageKeepsTheSavedLevel) {
  SeedHighest(2);
  Boot();
  // Finding one word makes the game save the level in progress, which is the state the language
  // panel must not disturb.
  Trace(wordplay::ToUtf8(Level()->level->PuzzleWords[0].word));
  Wait(1);
  ASSERT_EQ(engine::PlayerPrefs::GetInt(progress::kPuzzleIndexToSaveKey, -1), 2);
  auto& loc = *words::LocalizationController::instance;
  // Opening the panel copies the active screen into PreScreen, and closing it goes back there.
  Gm().ActiveScreen = S::WelcomeScreen;
  loc.OpenLanguagePanel();
  EXPECT_EQ(Gm().ActiveScreen, S::LanguageScreen);
  EXPECT_EQ(Gm().PreScreen, S::WelcomeScreen);
  EXPECT_EQ(loc.LanguageButtonText[0]->text, "<b>English</b>");
  // A tap only previews the choice: the labels and the confirm button change at once, but nothing
  // is applied before the panel is closed.
  loc.OnClickLanguageButton("es");
  EXPECT_EQ(loc.LanguageButtonText[0]->text, "English");
  EXPECT_EQ(loc.LanguageButtonText[1]->text, "<b>Español</b>");
  EXPECT_EQ(loc.CloseText->text, "Confirmar");
  loc.OnClickLanguageButton("de");  // selects without marking
  EXPECT_EQ(loc.selectedlanguage, "de");
  EXPECT_EQ(loc.LanguageButtonText[1]->text, "Español");
  // The player ends on the language already in use, so closing the panel has no change to apply.
  loc.OnClickLanguageButton("en");
  EXPECT_EQ(loc.CloseText->text, "Confirm");
  loc.CloseLanguagePanel();
  Wait(0.5f);
  EXPECT_EQ(Gm().ActiveScreen, S::WelcomeScreen);
  EXPECT_FALSE(loc.LanguagePanel->activeSelf());
  // The default of -1 makes a deleted save show up as a failure.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(progress::kPuzzleIndexToSaveKey, -1), 2) << "nothing was reloaded";
  EXPECT_EQ(Data().language(), "en");
}

TEST(LevelFinishRules, SectionLevelsFinished) {
  // Counting starts again after each full section, but a full section reports its size and not
  // zero: with nine levels, 9 gives 9, 10 gives 1 and 18 gives 9.
  const int cases[][3] = {{1, 9, 1}, {8, 9, 8}, {9, 9, 9}, {10, 9, 1}, {18, 9, 9}, {5, 4, 1}, {4, 4, 4}};
  for (const auto& c : cases) EXPECT_EQ(wordplay::SectionLevelsFinished(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

class Milestones : public wordplay::testing::LevelScreenTest {};

TEST_F(Milestones, EachNeedsThePreviousOneAndEnoughPlayTimeForNewPlayers) {
  using services::AdjustEventManager;
  using services::FraudPreventionHelper;
  // The attribution service takes the events into a file of its own.
  sdk::JsonLinesAttribution attribution(fs::temp_directory_path() / ("gt-attribution-" + std::to_string(getpid())));
  // The service is handed over as a pointer to a local object, so it has to be uninstalled before
  // this test returns.
  sdk::InstallAttribution(&attribution);
  wordplay::SendLevelMilestone(50);
  EXPECT_FALSE(AdjustEventManager::IsEventSentBefore(wordplay::kMilestone50Token)) << "level 20's event was not sent";
  wordplay::SendLevelMilestone(20);
  EXPECT_TRUE(AdjustEventManager::IsEventSentBefore(wordplay::kMilestone20Token));
  engine::PlayerPrefs::SetInt(FraudPreventionHelper::IsNewUserKey, 1);
  wordplay::SendLevelMilestone(50);
  EXPECT_FALSE(AdjustEventManager::IsEventSentBefore(wordplay::kMilestone50Token)) << "a new player has not played 20 minutes";
  // This is 1201 seconds, one past the twenty minutes, so the test does not settle what happens at
  // exactly 1200.
  engine::PlayerPrefs::SetInt(FraudPreventionHelper::PlayTimeKey, 20 * 60 + 1);
  wordplay::SendLevelMilestone(50);
  EXPECT_TRUE(AdjustEventManager::IsEventSentBefore(wordplay::kMilestone50Token));
  engine::PlayerPrefs::DeleteKey(FraudPreventionHelper::IsNewUserKey);
  // The play time applies only to players marked as new. With the mark deleted, having sent the
  // event for 50 is enough for 100.
  wordplay::SendLevelMilestone(100);
  EXPECT_TRUE(AdjustEventManager::IsEventSentBefore(wordplay::kMilestone100Token)) << "earlier players pass at once";
  wordplay::SendLevelMilestone(49);
  // Having reached 100 does not open the way to 500, and 49 is no milestone, so it must not help
  // either.
  wordplay::SendLevelMilestone(500);
  EXPECT_FALSE(AdjustEventManager::IsEventSentBefore(wordplay::kMilestone500Token));
  // The pointer is cleared while the object still exists, and the file is deleted only after
  // nothing can write to it through the installed service.
  sdk::InstallAttribution(nullptr);
  fs::remove(fs::temp_directory_path() / ("gt-attribution-" + std::to_string(getpid())));
}

}  // namespace
