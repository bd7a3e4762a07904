// The shop and the local test store, played headless: buying through the
// shop's items and the confirmation card, what each pack grants, the loading
// overlay on every path that starts no purchase, and deliveries the store
// still holds when the game starts again.
#include <gtest/gtest.h>

#include "support/EconomyRun.h"

namespace economy_games {
namespace {

// Every script fragment ends in a newline, so fragments can be joined with +. This one needs the
// welcome screen, so it follows kSettle wherever it is used.
constexpr const char* kOpenShop = "tap ShopButtonInWelcomeScreen\nwait 1\n";
constexpr const char* kPack1 = "com.tallfern.glyphtrek.coinpack1";

// One player buys pack 2 and then pack 3 in a single run, so the balance adds up from dump to
// dump. The two packs lie on either side of the ads rule: after pack 2 the ads are still there,
// after pack 3 they are gone.
TEST(Store, PacksGrantTheirCoinsAndOnlyPacksThreeToSixRemoveAds) {
  Player p("packs");
  // Each tap on a pack has its own "store next buy" before it, which lets the purchase go through
  // without a tap on StoreBuyButton.
  const auto run = p.Run(std::string(kSettle) + kOpenShop + "dump\n" +
                         "store next buy\ntap Pack2\nwait 3\ndump\n"
                         "store next buy\ntap Pack3\nwait 3\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  // An ASSERT, because the lines below index into dumps; a run that stopped early must end the
  // test here and not read past the vector.
  ASSERT_EQ(run.dumps.size(), 3u);
  const json& shop = run.dumps[0]["shop"];
  EXPECT_TRUE(shop["open"]);
  EXPECT_EQ(run.dumps[0]["ActiveScreen"], "ShopPanel");
  // Prices come from the store's catalogue, coin counts from the tuning.
  EXPECT_EQ(shop["items"]["Pack1"]["price"], "$0.99");
  // The counts are compared as the label's text, so the thousands separator and the bundle's "x"
  // prefix are part of what is checked.
  EXPECT_EQ(shop["items"]["Pack1"]["CoinCount"], "240");
  EXPECT_EQ(shop["items"]["Pack6"]["CoinCount"], "20,000");
  EXPECT_EQ(shop["items"]["SuperBundle"]["CoinCount"], "x16,000");
  EXPECT_TRUE(shop["items"]["Noads"]["shown"]);
  EXPECT_EQ(run.dumps[1]["credit"], 300 + 800);
  EXPECT_FALSE(run.dumps[1]["adsRemoved"]);
  // The total is 2500: the 1100 left after pack 2 plus 1400 for pack 3.
  EXPECT_EQ(run.dumps[2]["credit"], 300 + 800 + 1400);
  EXPECT_TRUE(run.dumps[2]["adsRemoved"]);
  // The no-ads item goes away although it was not bought itself: pack 3 removed the ads, which
  // leaves nothing for the item to sell.
  EXPECT_FALSE(run.dumps[2]["shop"]["items"]["Noads"]["shown"]);
  EXPECT_TRUE(run.dumps[2]["shop"]["open"]) << "the shop stays open while the store handles a purchase";
  EXPECT_FALSE(run.dumps[2]["shop"]["loading"]);
}

// Without "store next buy" a tap on a pack brings up the card. The run leaves it three ways in
// turn, by its cancel button, by the back key and by buying, and only the last may change the
// balance.
TEST(Store, TheConfirmationCardBuysOnlyOnBuyAndTheBackKeyIsItsCancel) {
  Player p("card");
  const auto run = p.Run(std::string(kSettle) + kOpenShop +
                         "tap Pack1\nwait 0.5\ndump\n"                // the card asks
                         "tap StoreCancelButton\nwait 1\ndump\n"      // cancelled
                         "tap Pack1\nwait 0.5\nback\nwait 1\ndump\n"  // back on the card
                         "tap Pack1\nwait 0.5\ntap StoreBuyButton\nwait 3\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 4u);
  EXPECT_TRUE(run.dumps[0]["shop"]["confirmCard"]);
  // The loading overlay is up while the card waits for an answer, so both ways of cancelling below
  // have to take it down again.
  EXPECT_TRUE(run.dumps[0]["shop"]["loading"]);
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.dumps[i]["credit"], 300);
    EXPECT_FALSE(run.dumps[i]["shop"]["confirmCard"]);
    EXPECT_FALSE(run.dumps[i]["shop"]["loading"]);
    EXPECT_TRUE(run.dumps[i]["shop"]["open"]) << "back closed the card, not the shop";
  }
  EXPECT_EQ(run.dumps[3]["credit"], 300 + 240);
  // One line for the cancel button and one for the back key; the purchase that follows must not
  // add a third.
  EXPECT_EQ(Count(p.Log(), "PurchaseFailureReason: UserCancelled"), 2);
}

TEST(Store, EveryPathThatStartsNoPurchaseClosesTheLoadingOverlay) {
  {
    SCOPED_TRACE("the store could not start");
    Player p("noinit");
    // Written before the run, so that the game finds the setting when it starts.
    p.Write("settings.json", R"({"storeInitialization": "PurchasingUnavailable"})");
    // Only two frames pass between a tap and its dump, so an overlay that closes late fails the
    // test too. The pack and the no-ads item are both tapped, and each has its own dump.
    const auto run = p.Run(std::string(kSettle) + kOpenShop + "tap Pack1\nframes 2\ndump\ntap Noads\nframes 2\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 2u);
    for (const json& d : run.dumps) {
      EXPECT_FALSE(d["shop"]["loading"]);
      EXPECT_EQ(d["shop"]["items"]["Pack1"]["price"], "") << "no prices before the store is ready";
      EXPECT_EQ(d["credit"], 300);
    }
    const std::string log = p.Log();
    EXPECT_NE(log.find("OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"), std::string::npos);
    // One line for each of the two taps.
    EXPECT_EQ(Count(log, "BuyProductID FAIL. Not initialized."), 2);
    // With no prices the bonus labels stay hidden rather than show nonsense.
    EXPECT_EQ(run.dumps[0]["shop"]["items"]["Pack2"]["InfoText"], "");
  }
  {
    SCOPED_TRACE("a product the store does not sell");
    Player p("missing");
    // The data folder's catalogue lacks coin pack 2.
    p.Write("store_catalogue.json", R"({"currency": "USD", "products": [
      {"id": "com.tallfern.glyphtrek.coinpack1", "title": "240 Coins", "price": 0.99}]})");
    // The catalogue above lists pack 1 alone and the tap is on pack 2, so the request gets past
    // the "Not initialized" check of the block above and fails on the product instead.
    const auto run = p.Run(std::string(kSettle) + kOpenShop + "tap Pack2\nframes 2\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_FALSE(run.dumps[0]["shop"]["loading"]);
    EXPECT_EQ(run.dumps[0]["credit"], 300);
    EXPECT_NE(p.Log().find("BuyProductID: FAIL. Not purchasing product, either is not found or is not available"),
              std::string::npos);
  }
}

// Both blocks start from the same store file with T7 still pending and differ only in whether the
// game has T7 on record as granted. The first must pay it, the second must not, and in both the
// store's pending list ends up empty.
TEST(Store, ADeliveryTheStoreStillHoldsIsGrantedOnceAcrossStarts) {
  const std::string pending = R"({"pending": [{"transaction": "T7", "product": ")" + std::string(kPack1) +
                              R"("}], "owned": [], "nextTransaction": 8})";
  {
    SCOPED_TRACE("the game never saw the delivery");
    Player p("pending");
    p.Write("store_purchases.json", pending);
    // "restart" begins again within the same run, while the second Run below is a new start on the
    // same data folder. The balance has to read 540 after the first start, after the restart and
    // after the new start; 780 would mean T7 was paid twice.
    const auto first = p.Run(std::string(kSettle) + "dump\nrestart\nwait 2\ndump\n");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_EQ(first.dumps.size(), 2u);
    EXPECT_EQ(first.dumps[0]["credit"], 300 + 240);
    EXPECT_EQ(first.dumps[0]["shop"]["pendingDeliveries"], json::array());
    EXPECT_EQ(first.dumps[1]["credit"], 300 + 240);
    const auto again = p.Run(std::string(kSettle) + "dump\n");
    ASSERT_EQ(again.dumps.size(), 1u);
    EXPECT_EQ(again.dumps[0]["credit"], 300 + 240);
  }
  {
    SCOPED_TRACE("granted, then killed before the store heard the confirmation");
    // The player starts with 540, which is 300 with pack 1's 240 already in it, so the right
    // outcome is no change.
    Player p("granted", 540);
    engine::PlayerPrefs::Open(p.data() / app::kPrefsFileName);
    // The value is the transaction id from the pending file; that match is what marks the delivery
    // as already paid.
    engine::PlayerPrefs::SetString("com.tallfern.store.granted", "T7");
    // The game runs as a process of its own, so the record must be on disk, and the file closed
    // here, before Run starts it.
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    p.Write("store_purchases.json", pending);
    const auto run = p.Run(std::string(kSettle) + "dump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["credit"], 540);
    // A delivery recognised as granted still has to be confirmed to the store, or it would come
    // back at every start.
    EXPECT_EQ(run.dumps[0]["shop"]["pendingDeliveries"], json::array());
  }
}

// Wherever the kill falls, the coins were either saved by the first run or are delivered by the
// second, so 540 is the one right balance: 300 means the purchase was lost, 780 that it was paid
// twice.
TEST(Store, APurchaseKilledInTheFramesAfterItsDeliveryKeepsItsCoinsAndIsNotPaidTwice) {
  for (const char* stop : {"frames 1\nkill\n", "frames 3\nkill\n", "wait 1\nkill\n"}) {
    SCOPED_TRACE(stop);
    // The name repeats on each turn, and the expected total counts on every turn starting again
    // from 300 coins.
    Player p("killbuy");
    const auto first = p.Run(std::string(kSettle) + kOpenShop + "store next buy\ntap Pack1\n" + stop);
    EXPECT_EQ(first.exitCode, 128 + 9) << "ended by SIGKILL";
    const auto second = p.Run(std::string(kSettle) + "dump\n");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    ASSERT_EQ(second.dumps.size(), 1u);
    EXPECT_EQ(second.dumps[0]["credit"], 300 + 240);
    EXPECT_EQ(second.dumps[0]["shop"]["pendingDeliveries"], json::array());
  }
}

TEST(Store, ARestoreDeliversTheOwnedNoAdsAgain) {
  Player p("restore");
  // Bought in an earlier run, then the ads-removed state was lost (a new
  // device): the store still knows the player owns it.
  p.Write("store_purchases.json",
          R"({"pending": [], "owned": ["com.tallfern.glyphtrek.noads"], "nextTransaction": 3})");
  // The first dump comes before the restore and shows that ownership in the store's file does not
  // remove the ads by itself.
  const auto run = p.Run(std::string(kSettle) + "dump\n" + kOpenShop + "store restore\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_FALSE(run.dumps[0]["adsRemoved"]);
  EXPECT_TRUE(run.dumps[1]["adsRemoved"]);
  EXPECT_FALSE(run.dumps[1]["shop"]["open"]) << "a restore closes the shop";
}

TEST(Store, TransactionIdsNeverRepeatWhenTheStoreFileIsLost) {
  Player p("ids");
  const auto first = p.Run(std::string(kSettle) + "store deliver " + kPack1 + "\nwait 1\ndump\n");
  ASSERT_EQ(first.exitCode, 0) << first.log;
  // The store's file goes, but the game's own record of granted transactions stays. If numbering
  // began again at an id used before, the second delivery would look already paid and the balance
  // would stop at 540 instead of reaching 1340.
  fs::remove(p.data() / "store_purchases.json");
  const auto second = p.Run(std::string(kSettle) + "store deliver com.tallfern.glyphtrek.coinpack2\nwait 1\ndump\n");
  ASSERT_EQ(second.exitCode, 0) << second.log;
  ASSERT_EQ(second.dumps.size(), 1u);
  EXPECT_EQ(second.dumps[0]["credit"], 300 + 240 + 800) << "the second delivery was taken for the first";
  EXPECT_EQ(Count(p.Log(), "was granted before"), 0);
}

TEST(Store, EveryDeliveryReadableInADamagedStoreFileIsDeliveredAndTheFileIsKeptAside) {
  const std::string pack = std::string(kPack1);
  struct Case {
    const char* what;
    std::string bytes;
    // In the last case this is T7's pay alone, since the T8 entry names no product to grant.
    int coins;  // what the readable deliveries pay
    const char* logged;
  };
  const Case cases[] = {
      {"cut off", R"({"pending": [{"transaction": "T7", "product": ")" + pack + R"("}], "owned": [)", 240,
       "the file is not valid JSON"},
      {"bytes flipped", "{\"pending\": [{\"transaction\": \"T7\", \"product\": \"" + pack + "\"}]\x01, \x7f\"owned\": []}", 240,
       "1 deliveries read out of it"},
      {"a numeric transaction", R"({"pending": [{"transaction": 7, "product": ")" + pack + R"("}], "owned": []})", 240, ""},
      {"pending an object", R"({"pending": {"transaction": "T7", "product": ")" + pack + R"("}, "owned": []})", 240,
       "\"pending\" is an object"},
      {"an entry without a product", R"({"pending": [{"transaction": "T8"}, {"transaction": "T7", "product": ")" + pack +
                                         R"("}], "owned": [5]})", 240, "the owned product 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p("damagedstore");
    p.Write("store_purchases.json", c.bytes);
    // The extra pack 2 shows that the store still works after reading a damaged file: 300 + 240 +
    // 800 makes 1340 in each case.
    const auto run = p.Run(std::string(kSettle) + "store deliver com.tallfern.glyphtrek.coinpack2\nwait 1\ndump\n");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["credit"], 300 + c.coins + 800);
    EXPECT_EQ(run.dumps[0]["shop"]["pendingDeliveries"], json::array());
    const std::string log = p.Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The numeric transaction is left out because its file is well-formed JSON; the checks for a
    // damaged file apply to the other cases.
    if (std::string(c.what) != "a numeric transaction") {
      EXPECT_EQ(ReadText(p.data() / "store_purchases.json.damaged-1"), c.bytes) << "kept aside, not written over";
      EXPECT_NE(log.find("store_purchases.json is damaged"), std::string::npos) << log;
    }
  }
}

TEST(Store, ADeliveryJustBeforeOrAfterARestartIsGrantedOnceByTheNextScene) {
  // The scripts deliver before a restart, deliver in the restarted scene as soon as its store is
  // ready and restart again, and restart right after a tap that buys. None waits between the
  // delivery or tap and the restart, so the delivery meets the change of scene.
  for (const char* script : {"store deliver com.tallfern.glyphtrek.coinpack1\nrestart\nwait 3\ndump\n",
                             "restart\nuntil shop.storeInitialized true\nstore deliver com.tallfern.glyphtrek.coinpack1\nrestart\nwait 3\ndump\n",
                             "store next buy\ntap ShopButtonInWelcomeScreen\nwait 1\ntap Pack1\nrestart\nwait 3\ndump\n"}) {
    SCOPED_TRACE(script);
    Player p("restartdeliver");
    const auto run = p.Run(std::string(kSettle) + script);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["credit"], 300 + 240);
    EXPECT_EQ(run.dumps[0]["shop"]["pendingDeliveries"], json::array());
  }
}

TEST(Store, NoAdsBoughtOnItsOfferClosesTheOfferAndIsNeverSoldTwice) {
  Player p("noadsoffer");
  // The second attempt is also set to buy, so its refusal comes from the store's ownership check
  // and not from a cancelled card.
  const auto run = p.Run(std::string(kSettle) + "shop noads\nwait 1\nstore next buy\ntap NoAdsBuyButton\nwait 2\ndump\n" +
                         "shop noads\nwait 1\nstore next buy\ntap NoAdsBuyButton\nwait 2\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_TRUE(run.dumps[0]["adsRemoved"]);
  EXPECT_FALSE(run.dumps[0]["shop"]["noAdsPanel"]) << "the offer stays open after its purchase";
  EXPECT_EQ(run.dumps[1]["shop"]["owned"], json::array({"com.tallfern.glyphtrek.noads"}));
  const std::string log = p.Log();
  // The log must show one processed purchase for the two attempts; the second appears as a
  // DuplicateTransaction failure instead.
  EXPECT_EQ(Count(log, "PurchaseProcessingResult com.tallfern.glyphtrek.noads"), 1) << log;
  EXPECT_NE(log.find("PurchaseFailureReason: DuplicateTransaction"), std::string::npos) << log;
}

TEST(Store, ThePlayPassIsSoldByTheTestStore) {
  Player p("playpass");
  // The dump before the delivery shows the pass off, so the delivery is what turns it on.
  const auto run = p.Run(std::string(kSettle) + "dump\nstore deliver com.tallfern.glyphtrek.playpass.pack1\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_FALSE(run.dumps[0]["shop"]["playPass"]);
  EXPECT_TRUE(run.dumps[1]["shop"]["playPass"]);
}

}  // namespace
}  // namespace economy_games

namespace economy_games {
namespace {

TEST(Shop, OpensFromTheWelcomeAndLevelScreensAndTheBackKeyReturnsToWhereItWasOpened) {
  Player p("back");
  const auto run = p.Run(std::string(kSettle) + "dump\n" + kOpenShop + "dump\nback\nwait 1\ndump\n" +
                         kIntoTheLevel + "dump\n"
                         "tap Canvas/GameplayScreen/TopBar/ShopButton\nwait 1\ndump\nback\nwait 1\ndump\n");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  ASSERT_EQ(run.dumps.size(), 6u);
  // The expected screens in dump order: the shop opened and left from the welcome screen, then the
  // same from a level. ActiveScreen spells "Gameplayscreen" with a small s, unlike the object path
  // in the script.
  const char* screens[] = {"WelcomeScreen", "ShopPanel", "WelcomeScreen", "Gameplayscreen", "ShopPanel",
                           "Gameplayscreen"};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.dumps[i]["ActiveScreen"], screens[i]);
    // The open flag must agree with the screen's name, so it is true in dumps 1 and 4 and false in
    // the others.
    EXPECT_EQ(run.dumps[i]["shop"]["open"], std::string(screens[i]) == "ShopPanel");
  }
}

}  // namespace
}  // namespace economy_games
