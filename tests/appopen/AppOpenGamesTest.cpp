// App-open ads in scripted headless games: the player leaves the game and
// comes back (the script's pause, a wait, resume), and the first ad network's
// full-screen card shows or does not, for the reason the game logs. The
// default tuning holds throughout: resume ads on, a 60 s cooldown after an
// app-open ad (and after the start), a return within 2 s shows none, start
// ads off unless a game turns them on.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/GameRun.h"
#include "support/HeadlessRun.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The first network fills app-open ads; the script waits out the cooldown
// that starts with the game, on the welcome screen of a returning player.
constexpr const char* kSettle = "adnet first appOpen fill true\nwait 70\n";

// Away for `seconds`, back, and two frames for the network's app-state report
// and the ad's first report to reach the game.
std::string Away(const std::string& seconds) { return "pause\nwait " + seconds + "\nresume\nframes 2\n"; }

struct Game {
  gt_testing::HeadlessRun run;
  std::string log;                  // the game's log file
  std::vector<std::string> events;  // the app-open analytics events, in order

  const json& dump(std::size_t i) const { return run.dumps.at(i); }
  // The log from the `n`-th time the game went to the background (0-based)
  // to the next: everything one return decided and did.
  std::string Return(std::size_t n) const {
    const std::string marker = "App State changed to : Background";
    std::size_t at = 0;
    for (std::size_t i = 0; i <= n; ++i) {
      at = log.find(marker, i == 0 ? 0 : at + 1);
      if (at == std::string::npos) return {};
    }
    const std::size_t next = log.find(marker, at + 1);
    return log.substr(at, next == std::string::npos ? std::string::npos : next - at);
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  }
};

// Whether every line appears in `text`, each after the one before it.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const auto& line : lines) {
    const std::size_t found = text.find(line, at);
    if (found == std::string::npos) {
      return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order in:\n" << text;
    }
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

bool CardUp(const json& dump) { return !dump["ads"]["card"].is_null(); }

class AppOpenGames : public ::testing::Test {
 protected:
  // A failing game's folder stays, with its log, to be read.
  void TearDown() override {
    if (HasFailure()) return;
    for (const auto& dir : dirs_) fs::remove_all(dir);
  }
  // `prepare` may put files into the data folder before the game starts.
  Game Play(const std::string& script, bool expectClean = true,
            const std::function<void(const fs::path&)>& prepare = {}) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path dir = games::FreshDir("appopen-" + name + "-" + std::to_string(dirs_.size() + 1));
    dirs_.push_back(dir);
    if (prepare) prepare(dir / "data");
    Game g{gt_testing::RunHeadless(dir, dir / "data", script, "", 7, "--start-level 3"), {}, {}};
    if (expectClean) {
      EXPECT_EQ(g.run.exitCode, 0) << g.run.log.substr(g.run.log.size() > 3000 ? g.run.log.size() - 3000 : 0);
    }
    std::ifstream logFile(dir / "data" / "glyphtrek.log");
    g.log.assign(std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>());
    std::ifstream analytics(dir / "data" / "analytics.jsonl");
    for (std::string line; std::getline(analytics, line);) {
      const json e = json::parse(line, nullptr, false);
      if (e.is_object() && e.value("name", "").rfind("c_ad_openads_", 0) == 0) g.events.push_back(e["name"]);
    }
    return g;
  }
  std::vector<fs::path> dirs_;
};

TEST_F(AppOpenGames, AwayNinetySecondsShowsTheFirstNetworksCardWithItsReportsAndEvents) {
  const Game g = Play(std::string(kSettle) + "dump\n" + Away("90") + "dump\nadclick\nwait 3\ndump\nadclose\nwait 2\ndump\n");
  ASSERT_EQ(g.run.dumps.size(), 4u);
  EXPECT_TRUE(g.dump(0)["appOpen"]["CanShowAd"]) << "an ad is held before the player leaves";
  EXPECT_FALSE(CardUp(g.dump(0)));

  const json& shown = g.dump(1);
  ASSERT_TRUE(CardUp(shown)) << shown["ads"];
  EXPECT_EQ(shown["ads"]["card"]["format"], "App-open ad");
  EXPECT_EQ(shown["ads"]["card"]["network"], "Local ad network · direct");
  EXPECT_FALSE(shown["ads"]["card"]["closeButton"]) << "not closable in its first seconds";
  // The countdown runs to the close control (two seconds for an app-open
  // ad), not to the end of the ad.
  EXPECT_EQ(shown["ads"]["card"]["countdown"], "2");
  EXPECT_EQ(shown["ads"]["card"]["status"], "You can close the ad in 2 s");

  EXPECT_EQ(shown["ads"]["onScreen"]["network"], "first");
  EXPECT_EQ(shown["ads"]["onScreen"]["format"], "appOpen");
  EXPECT_TRUE(shown["appOpen"]["showing"]);
  EXPECT_EQ(shown["ActiveScreen"], "WelcomeScreen") << "the card lies over the screen the player left";

  EXPECT_TRUE(g.dump(2)["ads"]["card"]["closeButton"]);
  const json& closed = g.dump(3);
  EXPECT_FALSE(CardUp(closed));
  EXPECT_FALSE(closed["appOpen"]["showing"]);
  EXPECT_EQ(closed["ads"]["impressions"]["first"]["appOpen"], 1);
  EXPECT_EQ(closed["ads"]["loadRequests"]["first"]["appOpen"], 2) << "the spent ad is replaced";
  EXPECT_TRUE(closed["appOpen"]["CanShowAd"]) << "and the next one has loaded";

  EXPECT_TRUE(InOrder(g.Return(0), {"App State changed to : Background", "App State changed to : Foreground",
                                    "Showing app open ad.", "Local ad network: first appOpen on screen",
                                    "App open ad full screen content opened.",
                                    "c_ad_openads_onresume_total eventi gonderildi",
                                    "App open ad recorded an impression.", "App open ad paid 4000 USD.",
                                    "App open ad was clicked.", "c_ad_openads_click_total eventi gonderildi",
                                    "App open ad full screen content closed.",
                                    "c_ad_openads_impression_total eventi gonderildi", "Destroying app open ad.",
                                    "App open ad loaded with response"}));
  EXPECT_EQ(g.events, (std::vector<std::string>{"c_ad_openads_onresume_total", "c_ad_openads_click_total",
                                                "c_ad_openads_impression_total"}));
}

TEST_F(AppOpenGames, TheMusicPausesUnderTheAdAndPlaysAgainAfterIt) {
  // In a level the city's music plays; an app-open ad over it pauses it as
  // the game's interstitial and rewarded ads do.
  const Game g = Play(std::string(kSettle) + "tap PlayButtonInMainScreen\nwait 3\ndump audio ads\n" + Away("90") +
                      "dump audio ads\nwait 3\nadclose\nwait 1\ndump audio ads\n");
  ASSERT_EQ(g.run.dumps.size(), 3u);
  EXPECT_TRUE(g.dump(0)["audio"]["music"]["playing"]) << g.dump(0)["audio"];
  ASSERT_TRUE(CardUp(g.dump(1))) << g.dump(1)["ads"];
  EXPECT_FALSE(g.dump(1)["audio"]["music"]["playing"]) << "the music goes on under the ad";
  EXPECT_FALSE(CardUp(g.dump(2)));
  EXPECT_TRUE(g.dump(2)["audio"]["music"]["playing"]) << "the music stays paused after the ad";
}

TEST_F(AppOpenGames, TheHouseAdCarriesTheGamesNameInThePlayersLanguage) {
  const struct {
    const char* locale;
    const char* name;
  } languages[] = {{"en_GB.UTF-8", "GlyphTrek"}, {"es_ES.UTF-8", "Letras Viajeras"}, {"pt_BR.UTF-8", "Letras Viajantes"}};
  for (const auto& l : languages) {
    const fs::path dir = games::FreshDir(std::string("appopen-name-") + l.locale);
    dirs_.push_back(dir);
    const auto run = gt_testing::RunHeadless(dir, dir / "data", std::string(kSettle) + Away("90") + "dump ads\n",
                                             std::string("LANG=") + l.locale, 7, "--start-level 3");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.dumps.size(), 1u);
    ASSERT_TRUE(CardUp(run.dumps[0])) << run.dumps[0];
    EXPECT_EQ(run.dumps[0]["ads"]["card"]["title"], l.name) << l.locale;
  }
}

TEST_F(AppOpenGames, TheReturnsOfOneSessionAreJudgedInTheirOrder) {
  struct Step {
    const char* name;
    std::string script;      // ends with the player back in the game
    const char* reason;      // the line that return logs (an ad shown: the show itself)
    const char* cardFormat;  // the full-screen ad up after it (nullptr: none)
    std::string after;       // what the player does next (closing the ad, ...)
  };
  const std::vector<Step> steps = {
      {"back within 2 s", Away("1"), "Player returned very fast, do not show the app open ad.", nullptr, ""},
      {"away 90 s", Away("90"), "Showing app open ad.", "appOpen", "wait 3\nadclose\nwait 1\n"},
      {"30 s after that ad closed", "wait 25\n" + Away("5"), "Still in cooldown, do not show the app open ad.",
       nullptr, ""},
      {"during a rewarded video, answered at its reward", "adreward\nwait 1\n" + Away("90"),
       "Player is already watching ads, do not show the app open ad.", "rewarded", "adclose\nwait 2\n"},
      {"away 90 s again", Away("90"), "Showing app open ad.", "appOpen", ""},
  };
  std::string script = std::string("adnet mediation rewarded fill true\n") + kSettle;
  for (const Step& s : steps) script += s.script + "dump\n" + s.after;
  const Game g = Play(script);
  ASSERT_EQ(g.run.dumps.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    const json& d = g.dump(i);
    const std::string decided = g.Return(i);
    EXPECT_NE(decided.find(steps[i].reason), std::string::npos) << decided;
    const bool appOpen = steps[i].cardFormat && std::string(steps[i].cardFormat) == "appOpen";
    EXPECT_EQ(d["appOpen"]["showing"], appOpen);
    if (!appOpen) {
      EXPECT_EQ(decided.find("Showing app open ad."), std::string::npos) << decided;
    }
    ASSERT_EQ(CardUp(d), steps[i].cardFormat != nullptr) << d["ads"];
    if (steps[i].cardFormat) {
      EXPECT_EQ(d["ads"]["onScreen"]["format"], steps[i].cardFormat);
    }
    if (!appOpen && steps[i].cardFormat) {
      // The video earned its reward while the player was away and was
      // answered then: only its card on screen keeps the app-open ad back.
      EXPECT_FALSE(d["ads"]["IsWatchingAds"]);
      EXPECT_EQ(d["ads"]["answers"]["rewarded:Rewarded"], 1);
    }
  }
  EXPECT_NE(g.run.output.find("RewardedAdResult Rewarded"), std::string::npos) << "the video ran to its end";
  EXPECT_EQ(g.events, (std::vector<std::string>{"c_ad_openads_onresume_total", "c_ad_openads_impression_total",
                                                "c_ad_openads_onresume_total"}));
}

TEST_F(AppOpenGames, AReturnFromAHandOffShowsNoAdAndTheNextReturnMay) {
  struct Case {
    const char* name;
    const char* handOff;
    bool safeExit;  // the hand-off marked the next return as the player's own
    bool storeLacksPack1 = false;
  };
  constexpr const char* kBuyPack1 = "tap ShopButtonInWelcomeScreen\nwait 1\nstore next buy\ntap Pack1\nwait 3\nback\nwait 1\n";
  const std::vector<Case> cases = {
      {"a purchase", kBuyPack1, true},
      {"a purchase of a pack the store does not sell", kBuyPack1, false, true},
      {"a support mail", "tap SettingsButtonInMainScreen\nwait 1\ntap SupportButtonOnSettings\nwait 1\n", true},
      {"a support mail that opened nothing",
       "opener fails\ntap SettingsButtonInMainScreen\nwait 1\ntap SupportButtonOnSettings\nwait 1\n", false},
  };
  // The store's catalogue without the first coin pack: the shop still shows
  // the pack, and the store has nothing to sell for it.
  const auto withoutPack1 = [](const fs::path& data) {
    std::ifstream in(fs::path(GT_SOURCE_DIR) / "assets" / "Config" / "store_catalogue.json");
    json catalogue = json::parse(in);
    json& products = catalogue["products"];
    for (auto it = products.begin(); it != products.end();) {
      it = (*it)["id"] == "com.tallfern.glyphtrek.coinpack1" ? products.erase(it) : it + 1;
    }
    std::ofstream(data / "store_catalogue.json") << catalogue.dump();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a mark the first return shows the ad: it is closed, and the
    // next return comes after the cooldown.
    const std::string closeIt = c.safeExit ? "" : "wait 3\nadclose\nwait 61\n";
    const Game g = Play(std::string(kSettle) + c.handOff + "dump\n" + Away("90") + "dump\n" + closeIt + Away("90") +
                            "dump\n",
                        true, c.storeLacksPack1 ? std::function<void(const fs::path&)>(withoutPack1) : nullptr);
    ASSERT_EQ(g.run.dumps.size(), 3u);
    const json& handedOff = g.dump(0);
    EXPECT_EQ(handedOff["appOpen"]["IsSafeExit"], c.safeExit);
    EXPECT_EQ(handedOff["ads"]["safeExits"], 1) << "the hand-off asked for the safe exit once";
    if (std::string(c.name).find("mail") != std::string::npos) {
      ASSERT_EQ(handedOff["openedUrls"].size(), 1u);
      EXPECT_EQ(handedOff["openedUrls"][0]["url"].get<std::string>().rfind("mailto:", 0), 0u);
      EXPECT_EQ(handedOff["openedUrls"][0]["opened"], c.safeExit);
    } else {
      EXPECT_EQ(handedOff["credit"], c.storeLacksPack1 ? 200 : 200 + 240) << "bought only what the store sells";
    }
    const json& back = g.dump(1);
    EXPECT_FALSE(back["appOpen"]["IsSafeExit"]) << "no mark is left after the return";
    if (c.safeExit) {
      EXPECT_FALSE(CardUp(back));
      EXPECT_TRUE(back["appOpen"]["CanShowAd"]) << "the ad is kept for a later return";
      EXPECT_NE(g.Return(0).find("Player previously exited safely, do not show the app open ad."), std::string::npos);
      EXPECT_TRUE(CardUp(g.dump(2))) << "the next return shows it";
      EXPECT_EQ(g.dump(2)["ads"]["impressions"]["first"]["appOpen"], 1);
    } else {
      // Nothing took the player away: this return is like any other.
      EXPECT_TRUE(CardUp(back));
      EXPECT_NE(g.Return(0).find("Showing app open ad."), std::string::npos);
      EXPECT_EQ(g.dump(2)["ads"]["impressions"]["first"]["appOpen"], 2);
    }
  }
}

TEST_F(AppOpenGames, MinimisingDuringTheAdShowsItOnceAndLosesNoAnswer) {
  const Game g = Play(std::string(kSettle) + Away("90") + "dump\n" + Away("90") + "dump\nadclose\nwait 1\ndump\n" +
                      "wait 60\n" + Away("90") + "dump\n");
  ASSERT_EQ(g.run.dumps.size(), 4u);
  ASSERT_TRUE(CardUp(g.dump(0)));
  const json& again = g.dump(1);
  ASSERT_TRUE(CardUp(again)) << "the ad is still up after the player came back to it";
  EXPECT_GT(again["ads"]["onScreen"]["elapsed"].get<double>(), 90) << "the same card, not a new one";
  EXPECT_EQ(again["ads"]["impressions"]["first"]["appOpen"], 1);
  EXPECT_EQ(again["ads"]["loadRequests"]["first"]["appOpen"], 1);
  const std::string second = g.Return(1);
  EXPECT_NE(second.find("App open ad is already on screen!"), std::string::npos) << second;
  EXPECT_EQ(second.find("Showing app open ad."), std::string::npos) << second;

  EXPECT_FALSE(CardUp(g.dump(2)));
  EXPECT_FALSE(g.dump(2)["appOpen"]["showing"]) << "the close was heard";
  // Every ad answered once: one resume event per show, one impression per
  // close, and the game goes on showing ads after the cooldown.
  ASSERT_TRUE(CardUp(g.dump(3)));
  EXPECT_EQ(g.dump(3)["ads"]["impressions"]["first"]["appOpen"], 2);
  EXPECT_EQ(g.events, (std::vector<std::string>{"c_ad_openads_onresume_total", "c_ad_openads_impression_total",
                                                "c_ad_openads_onresume_total"}));
}

TEST_F(AppOpenGames, TheStartAdComesOncePerDayOfItsIntervalAndItsDateIsKept) {
  // Start ads on: the first start shows one and keeps its date; a start 3
  // hours later shows none; one the next day does; one with the clock set
  // back before the kept date does not take that date.
  struct Start {
    const char* name;
    const char* clock;
    bool shown;
    const char* keptDatePrefix;  // the stored date after that start
  };
  const std::vector<Start> starts = {
      {"the first start", "2026-12-23T10:00:00+01:00", true, "12/23/2026 10:00:"},
      {"3 hours later", "2026-12-23T13:00:00+01:00", false, "12/23/2026 10:00:"},
      {"the next day", "2026-12-24T10:30:00+01:00", true, "12/24/2026 10:30:"},
      {"the clock set back a week", "2026-12-17T09:00:00+01:00", true, "12/17/2026 09:00:"},
  };
  std::string script = "adnet first appOpen fill true\n";
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (i > 0) script += "restart\n";
    script += std::string("clock ") + starts[i].clock + "\nset app_open_ad_on_start_enabled true\nwait 8\ndump\n";
    if (starts[i].shown) script += "wait 2\nadclose\nwait 1\n";
  }
  const Game g = Play(script);
  ASSERT_EQ(g.run.dumps.size(), starts.size());
  int shown = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE(starts[i].name);
    const json& d = g.dump(i);
    EXPECT_EQ(CardUp(d), starts[i].shown) << d["ads"];
    if (starts[i].shown) {
      ++shown;
      EXPECT_EQ(d["ads"]["onScreen"]["format"], "appOpen");
    }
    ASSERT_TRUE(d["appOpen"]["lastShownDate"].is_string()) << d["appOpen"];
    const std::string kept = d["appOpen"]["lastShownDate"];
    EXPECT_EQ(kept.rfind(starts[i].keptDatePrefix, 0), 0u) << kept;
  }
  EXPECT_EQ(g.Count("c_ad_openads_onstart_total eventi gonderildi"), shown);
  EXPECT_EQ(g.Count("the last start ad's date \"12/24/2026 10:30:"), 1) << "the date ahead of the clock is named";
  EXPECT_EQ(g.Count("App State changed"), 0) << "no return took part";
}

TEST_F(AppOpenGames, AMalformedLineOfTheAdCommandsStopsTheScriptNamingIt) {
  struct Case {
    const char* line;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"adclick", "adclick: no ad is on screen"},
      {"adclick now", "adclick takes no argument"},
      {"set app_open_ad_on_start_enabled maybe", "set app_open_ad_on_start_enabled:"},
      {"set app_open_ad_on_resume_show_interval_in_seconds soon", "set app_open_ad_on_resume_show_interval_in_seconds:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Game g = Play(std::string("wait 1\n") + c.line + "\ndump\n", false);
    EXPECT_NE(g.run.exitCode, 0);
    EXPECT_TRUE(g.run.dumps.empty());
    EXPECT_NE(g.run.log.find(std::string("script line 2: ") + c.message), std::string::npos) << g.run.log;
  }
}

}  // namespace
