// The player's coins, score and progress survive a SIGKILL at any frame.
// The headless game is fed its script on standard input and killed (by
// SIGKILL, so that nothing of the game's own stop runs) at random frames, at
// random moments of wall time (which land anywhere, a save included), and at
// every frame of the level's end; a second game on the same data folder then
// plays the level to its end the way a player would, and the coins, score and
// level reached must be exactly those of a game that was never killed: a
// reward lost shows as less, a reward paid twice as more.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "Hardening.h"
#include "LiveGame.h"
#include "app/Options.h"

extern char** environ;

namespace hardening {
namespace {

// The twelfth level (index 11) has a bonus word; a player who reached it
// with 300 coins plays its bonus word, an extra word and every other word.
constexpr int kLevelIndex = 11;
constexpr const char* kExplanations[] = {"BonusWordInformPanel/BG/CloseButton", "CloseDictionaryTutorialButton",
                                         "ExtraWordInformPanel/BG/CloseButton"};

// The preference store is one per process: seeding is done under a lock,
// since the trials run on several threads.
// How each shows in dump's "visible" list, and its close button.
const std::pair<const char*, const char*> kExplanationsShown[] = {
    {"BonusWordInformPanel", kExplanations[0]},
    {"CloseDictionaryTutorialButton", kExplanations[1]},
    {"ExtraWordInformPanel", kExplanations[2]}};

fs::path Seeded(const std::string& name) {
  static std::mutex store;
  std::lock_guard<std::mutex> lock(store);
  const fs::path dir = FreshDir(name);
  engine::Log::SetEcho(false);
  engine::PlayerPrefs::Open(dir / "data" / app::kPrefsFileName);
  progress::StoreProgressValue(progress::kHighestPuzzleIndexKey, kLevelIndex);
  progress::StoreProgressValue(progress::kCurrentPuzzleIndexKey, kLevelIndex);
  progress::StoreProgressValue(progress::kCreditKey, 300);
  engine::PlayerPrefs::Save();
  engine::PlayerPrefs::Close();
  engine::Log::SetEcho(true);
  return dir;
}

struct Plan {
  std::string letters;
  std::string bonus;
  std::string extra;
  std::vector<std::string> words;  // the bonus word first, then the others
};

// Steps of the uninterrupted play, each one script line; every wait is
// spelled out frame by frame so that a kill can follow any frame.
std::vector<std::string> Steps(const Plan& plan, std::size_t* lastWordStep) {
  std::vector<std::string> steps;
  auto wait = [&](int frames) {
    for (int i = 0; i < frames; ++i) steps.push_back("frames 1\n");
  };
  wait(180);
  steps.push_back("tap PlayButtonInMainScreen\n");
  wait(120);
  steps.push_back(std::string("tap ") + kExplanations[0] + "\n");
  wait(30);
  steps.push_back(std::string("tap ") + kExplanations[1] + "\n");
  wait(30);
  steps.push_back("trace " + plan.bonus + "\n");
  wait(60);
  steps.push_back("trace " + plan.extra + "\n");
  wait(60);
  steps.push_back(std::string("tap ") + kExplanations[2] + "\n");
  wait(30);
  for (std::size_t i = 1; i < plan.words.size(); ++i) {
    steps.push_back("trace " + plan.words[i] + "\n");
    if (i + 1 < plan.words.size()) wait(60);
  }
  if (lastWordStep) *lastWordStep = steps.size() - 1;
  wait(600);
  return steps;
}

// Plays on from wherever the data folder stands, as a player would: closes
// the explanation in front, opens the level from the welcome screen, finds
// what is not yet found, and watches the level's end. The state at the end.
json PlayToTheEnd(const fs::path& dir, const Plan& plan, const std::string& logName, std::string& trail,
                  json* started = nullptr) {
  LiveGame game(dir, logName);
  if (!game.started()) return nullptr;
  game.Send("wait 3\n");
  json d;
  for (int step = 0; step < 40; ++step) {
    d = game.Dump();
    if (d.is_null()) return nullptr;
    if (step == 0 && started) *started = d;
    if (d["highestPuzzleIndex"] != kLevelIndex) break;
    trail += "[" + std::to_string(step) + "] ";
    // The explanation in front is the last one drawn.
    std::string front;
    for (const auto& v : d["visible"]) {
      for (const auto& [shown, close] : kExplanationsShown) {
        if (v == shown) front = close;
      }
    }
    if (!front.empty()) {
      game.Send("tap " + front + "\nwait 1\n");
      trail += "tap " + front + "; ";
      continue;
    }
    const auto& visible = d["visible"];
    if (std::find(visible.begin(), visible.end(), "PlayButtonInMainScreen") != visible.end()) {
      game.Send("tap PlayButtonInMainScreen\nwait 2\n");
      trail += "play; ";
      continue;
    }
    if (d["level"].is_object() && d["level"]["LettersInPuzzle"] == plan.letters) {
      std::set<std::string> found;
      for (const auto& w : d["level"]["PuzzleWords"]) {
        if (w["isFound"]) found.insert(w["word"].get<std::string>());
      }
      std::string next;
      for (const auto& w : plan.words) {
        if (w == plan.bonus && !found.count(w)) {
          next = w;
          break;
        }
      }
      bool extraFound = false;
      for (const auto& w : d["foundExtraWords"]) extraFound = extraFound || w == plan.extra;
      if (next.empty() && !extraFound) next = plan.extra;
      for (const auto& w : plan.words) {
        if (next.empty() && !found.count(w)) next = w;
      }
      if (!next.empty()) {
        game.Send("trace " + next + "\nwait 1\n");
        trail += "trace " + next + "; ";
        continue;
      }
    }
    game.Send("wait 1\n");
    trail += "wait; ";
  }
  if (d["highestPuzzleIndex"] == kLevelIndex) trail += "(gave up)";
  // The level's end plays out in full.
  game.Send("wait 10\n");
  d = game.Dump();
  game.Wait();
  return d;
}

struct Reached {
  int credit = -1, score = -1, highest = -1;
  bool operator==(const Reached&) const = default;
};
Reached Of(const json& d) {
  if (!d.is_object()) return {};
  auto whole = [&](const char* key) {
    return d.contains(key) && d[key].is_number_integer() ? d[key].get<int>() : -1;
  };
  return {whole("credit"), whole("score"), whole("highestPuzzleIndex")};
}
std::string Show(const Reached& r) {
  return "credit " + std::to_string(r.credit) + ", score " + std::to_string(r.score) + ", highest index " +
         std::to_string(r.highest);
}

class KillTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::signal(SIGPIPE, SIG_IGN);  // a write to a game just killed
    // The level as the game opens it, and an extra word for it: a word of
    // the dictionary spelled from the wheel that is not one of the level's.
    plan_ = Plan{};
    const fs::path dir = Seeded("kill-plan");
    {
      LiveGame game(dir, "plan.txt");
      game.Send("wait 3\ntap PlayButtonInMainScreen\nwait 2\n");
      const json d = game.Dump();
      game.Wait();
      ASSERT_TRUE(d.is_object() && d["level"].is_object());
      plan_.letters = d["level"]["LettersInPuzzle"];
      for (const auto& w : d["level"]["PuzzleWords"]) {
        const std::string word = w["word"];
        if (w["isBonusWord"]) plan_.bonus = word;
      }
      plan_.words.push_back(plan_.bonus);
      for (const auto& w : d["level"]["PuzzleWords"]) {
        if (w["word"] != plan_.bonus) plan_.words.push_back(w["word"]);
      }
    }
    ASSERT_FALSE(plan_.bonus.empty());
    std::ifstream in(fs::path(GT_SOURCE_DIR) / "assets/LevelData/en/Dictionary.json");
    const json dictionary = json::parse(in);
    const std::set<std::string> words(plan_.words.begin(), plan_.words.end());
    for (const auto& item : dictionary["items"]) {
      const std::string key = item["key"];
      if (key.size() < 3 || words.count(key)) continue;
      std::multiset<char> wheel(plan_.letters.begin(), plan_.letters.end());
      bool fits = true;
      for (char c : key) {
        auto it = wheel.find(c);
        if (it == wheel.end()) {
          fits = false;
          break;
        }
        wheel.erase(it);
      }
      if (fits) {
        plan_.extra = key;
        break;
      }
    }
    ASSERT_FALSE(plan_.extra.empty()) << "no extra word for " << plan_.letters;

    // What a game never killed ends with.
    const fs::path whole = Seeded("kill-whole");
    std::string script;
    for (const auto& s : Steps(plan_, nullptr)) script += s;
    LiveGame game(whole, "whole.txt");
    const auto started = std::chrono::steady_clock::now();
    game.Send(script);
    const json mid = game.Dump();
    game.Wait();
    playWall_ = std::chrono::steady_clock::now() - started;
    std::string trail;
    const json end = PlayToTheEnd(whole, plan_, "whole-after.txt", trail);
    expected_ = Of(end);
    ASSERT_EQ(Of(mid), expected_) << "the play itself reaches the end: " << mid.dump();
    ASSERT_EQ(expected_.highest, kLevelIndex + 1);
    ASSERT_GT(expected_.credit, 300 + static_cast<int>(plan_.bonus.size())) << "the bonus and the extra word paid";
  }

  // Kills the play as `kill` says, plays on in a second game, and compares.
  // Returns "" when nothing was lost or paid twice, else what differed.
  // `kill` kills the game; it returns the game's state in the frame it was
  // killed when it knows it (null otherwise), which the game started again
  // must show unchanged: nothing earned up to that frame is lost.
  static std::string Trial(const std::string& trialName, const std::function<json(LiveGame&)>& kill) {
    // A name of its own per trial, also when the suite is repeated, so that
    // the folder of a failed trial stays to be read.
    static std::atomic<int> serial{0};
    const std::string name = trialName + "-" + std::to_string(serial++);
    const fs::path dir = Seeded(name);
    json atKill;
    {
      LiveGame game(dir, "killed.txt");
      if (!game.started()) return name + ": the game did not start";
      atKill = kill(game);
      const int status = game.Kill();
      if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
        return name + ": the game ended by itself (status " + std::to_string(status) + ") instead of being killed";
      }
    }
    // The folder as the kill left it, for the report of a failure.
    fs::copy(dir / "data", dir / "as-killed", fs::copy_options::recursive);
    std::string trail;
    json started;
    const json end = PlayToTheEnd(dir, plan_, "after.txt", trail, &started);
    if (end.is_null()) return name + ": the game did not start again or did not answer; see " + dir.string();
    // (Killed while the game still loads, the state is not known yet.)
    if (Of(atKill).credit >= 0 && Of(started) != Of(atKill)) {
      return name + ": killed with " + Show(Of(atKill)) + ", started again with " + Show(Of(started)) + " (see " +
             dir.string() + ")";
    }
    const Reached got = Of(end);
    if (got == expected_) {
      fs::remove_all(dir);
      return "";
    }
    return name + ": " + Show(got) + " instead of " + Show(expected_) + " (played on: " + trail + "; see " +
           dir.string() + ")";
  }

  // Runs `count` trials, four at a time; every failure is reported.
  static void RunTrials(int count, const std::function<std::string(int)>& trial) {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
      workers.emplace_back([&] {
        for (int i = next++; i < count; i = next++) {
          std::string failure = trial(i);
          if (!failure.empty()) {
            std::lock_guard<std::mutex> lock(mutex);
            failures.push_back(std::move(failure));
          }
        }
      });
    }
    for (auto& t : workers) t.join();
    for (const auto& f : failures) ADD_FAILURE() << f;
    std::cout << "[ kills  ] " << count << " kills, " << count << " restarts checked, " << failures.size()
              << " with something lost or paid twice\n";
  }

  static Plan plan_;
  static Reached expected_;
  static std::chrono::steady_clock::duration playWall_;
};

Plan KillTest::plan_;
Reached KillTest::expected_;
std::chrono::steady_clock::duration KillTest::playWall_;

std::string StepsUpTo(const std::vector<std::string>& steps, std::size_t count) {
  std::string script;
  for (std::size_t i = 0; i < count && i < steps.size(); ++i) script += steps[i];
  return script;
}

// After a random frame of the play: the game kills itself with `kill`
// between two frames.
TEST_F(KillTest, KilledAtRandomFramesNothingIsLostOrPaidTwice) {
  const std::vector<std::string> steps = Steps(plan_, nullptr);
  std::mt19937 random(20);
  std::vector<std::size_t> cut(60);
  for (auto& c : cut) c = std::uniform_int_distribution<std::size_t>(1, steps.size())(random);
  RunTrials(static_cast<int>(cut.size()), [&](int i) {
    return Trial("kill-frame-" + std::to_string(i), [&](LiveGame& game) {
      game.Send(StepsUpTo(steps, cut[static_cast<std::size_t>(i)]));
      const json atKill = game.Dump();
      game.Send("kill\n");
      game.Wait();
      return atKill;
    });
  });
}

// At a random moment of wall time: SIGKILL from outside, wherever the game
// is (inside a frame, inside a save).
TEST_F(KillTest, KilledAtRandomMomentsNothingIsLostOrPaidTwice) {
  std::string script;
  for (const auto& s : Steps(plan_, nullptr)) script += s;
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(playWall_).count();
  std::mt19937 random(21);
  std::vector<long long> delays(60);
  for (auto& d : delays) d = std::uniform_int_distribution<long long>(0, span)(random);
  RunTrials(static_cast<int>(delays.size()), [&](int i) {
    return Trial("kill-moment-" + std::to_string(i), [&](LiveGame& game) {
      game.Send(script);
      std::this_thread::sleep_for(std::chrono::microseconds(delays[static_cast<std::size_t>(i)]));
      return json();
    });
  });
}

// Every frame from the last word's trace to five seconds after it: the
// board clears, the level is recorded, the finish panel counts the score and
// pays the extra word's coin. The frames are shared out among four shards
// (every fourth frame each), which the suite runs side by side.
constexpr int kLevelEndShards = 4;
class KillAtLevelEndTest : public KillTest, public ::testing::WithParamInterface<int> {};

TEST_P(KillAtLevelEndTest, KilledAtEveryFrameOfTheLevelEndNothingIsLostOrPaidTwice) {
  std::size_t last = 0;
  const std::vector<std::string> steps = Steps(plan_, &last);
  const int frames = 300;
  const int shard = GetParam();
  std::vector<int> mine;
  for (int i = shard; i <= frames; i += kLevelEndShards) mine.push_back(i);
  RunTrials(static_cast<int>(mine.size()), [&](int n) {
    const int i = mine[static_cast<std::size_t>(n)];
    return Trial("kill-end-" + std::to_string(i), [&](LiveGame& game) {
      game.Send(StepsUpTo(steps, last + 1 + static_cast<std::size_t>(i)));
      const json atKill = game.Dump();
      game.Send("kill\n");
      game.Wait();
      return atKill;
    });
  });
}
INSTANTIATE_TEST_SUITE_P(Shard, KillAtLevelEndTest, ::testing::Range(0, kLevelEndShards));

}  // namespace
}  // namespace hardening
