// A purchase survives a SIGKILL from outside at the moment the store hears
// it was granted. The test watches the data folder (inotify) and kills the
// game from this process a few microseconds after the test store's file is
// replaced by the confirmation, on each path a delivery takes: a new
// purchase, a delivery held from an earlier run, a restore. The game's own
// `kill` command waits for the preference writer, so it could not show a
// grant that is still only in memory when the store forgets the delivery.
#include <sys/inotify.h>

#include <chrono>
#include <cstring>

#include "Hardening.h"
#include "LiveGame.h"
#include "app/Options.h"

namespace hardening {
namespace {

constexpr const char* kNoAds = "com.tallfern.glyphtrek.noads";
constexpr const char* kStoreFile = "store_purchases.json";
constexpr int kStartCredit = 300;
constexpr int kPack1Coins = 240;

// Waits until the store's file has been replaced `times` times in `folder`
// (a rename onto it); false when that does not happen within 60 s.
bool WaitForStoreWrites(int watch, int times) {
  alignas(inotify_event) char buffer[4096];
  while (times > 0) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) return false;
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (e->len > 0 && std::strcmp(e->name, kStoreFile) == 0 && --times == 0) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return true;
}

void SpinFor(std::chrono::microseconds delay) {
  const auto until = std::chrono::steady_clock::now() + delay;
  while (std::chrono::steady_clock::now() < until) {
  }
}

struct Path {
  const char* name;
  const char* storeFile;  // what the store holds before the start ("" none)
  const char* script;
  int writesToConfirmation;  // the store's file is replaced this often up to the confirmation
};

const Path kPaths[] = {
    {"new purchase", "",
     "wait 2\ntap ShopButtonInWelcomeScreen\nwait 1\nstore next buy\ntap Pack1\nwait 3\n", 2},
    {"held from an earlier run",
     R"({"pending": [{"transaction": "T7", "product": "com.tallfern.glyphtrek.coinpack1"}], "owned": []})",
     "wait 3\n", 1},
    {"restore", R"({"pending": [], "owned": ["com.tallfern.glyphtrek.noads"]})",
     "wait 2\ntap ShopButtonInWelcomeScreen\nwait 1\nstore restore\nwait 3\n", 2},
};

TEST(PurchaseKill, AGrantIsOnDiskBeforeTheStoreForgetsTheDelivery) {
  constexpr int kTrials = 14;  // per path, 0 to 200 microseconds after the confirmation
  for (const Path& path : kPaths) {
    int lost = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
      const auto delay = std::chrono::microseconds(trial * 200 / (kTrials - 1));
      SCOPED_TRACE(std::string(path.name) + ", killed " + std::to_string(delay.count()) + " us after the confirmation");
      const fs::path dir = FreshDir("buykill");
      StoreProgress(dir / "data", {{progress::kHighestPuzzleIndexKey, 20},
                                   {progress::kCurrentPuzzleIndexKey, 20},
                                   {progress::kCreditKey, kStartCredit}});
      if (*path.storeFile) std::ofstream(dir / "data" / kStoreFile) << path.storeFile;
      const int watch = ::inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(::inotify_add_watch(watch, (dir / "data").c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
      {
        LiveGame game(dir, "killed.log");
        ASSERT_TRUE(game.started());
        game.Send(path.script);
        ASSERT_TRUE(WaitForStoreWrites(watch, path.writesToConfirmation)) << ReadText(dir / "killed.log");
        SpinFor(delay);
        const int status = game.Kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself before the kill";
      }
      ::close(watch);
      // The next start delivers whatever the store still holds; the grant
      // must be there exactly once either way.
      const auto after = Play(dir, "wait 3\ndump\n");
      ASSERT_EQ(after.exitCode, 0) << after.log;
      ASSERT_EQ(after.dumps.size(), 1u);
      const json& d = after.dumps[0];
      EXPECT_EQ(d["shop"]["pendingDeliveries"], json::array());
      bool kept = false;
      if (std::string(path.name) == "restore") {
        kept = d["adsRemoved"] == true;
        EXPECT_EQ(d["shop"]["owned"], json::array({kNoAds}));
      } else {
        kept = d["credit"] == kStartCredit + kPack1Coins;
        EXPECT_TRUE(d["credit"] == kStartCredit || kept) << d["credit"] << ": paid twice";
      }
      if (!kept) ++lost;
      if (!HasFailure()) fs::remove_all(dir);
    }
    EXPECT_EQ(lost, 0) << path.name << ": the grant was lost in " << lost << " of " << kTrials << " kills";
  }
}

}  // namespace
}  // namespace hardening
