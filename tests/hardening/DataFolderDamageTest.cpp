// Every file of the data folder damaged in every way, met by a real start:
// cut off, bytes flipped, grown to 100 MB, nested 300,000 deep, holding a
// value of the wrong type (each value in turn), bytes that are no UTF-8, a
// FIFO in its place, and a link to a file outside the folder. The game
// starts and plays, nothing outside the folder changes, and the player's
// coins and progress are what they were; the files the game reads at a
// level's end (the leaderboard, the milestones) are met by playing the
// first level to its end.
#include <sys/stat.h>

#include <functional>

#include "Hardening.h"
#include "app/DataFolderLock.h"
#include "app/Options.h"

namespace hardening {
namespace {

using gt_testing::HeadlessRun;

std::string CatalogueText() { return ReadText(fs::path(GT_SOURCE_DIR) / "assets/Config/store_catalogue.json"); }

struct DataFileCase {
  const char* name;
  std::function<std::string()> sample;  // a good file of its kind
  bool json;                            // one JSON document (not lines, not plain text)
  bool atLevelEnd;                      // read when a level ends, not at the start
};

const DataFileCase kFiles[] = {
    {"store_purchases.json", [] { return std::string(R"({"pending": [], "owned": [], "nextTransaction": 3})"); }, true,
     false},
    {"store_catalogue.json", CatalogueText, true, false},
    {"consent.json", [] { return std::string(R"({"consent": true})"); }, true, false},
    {"reminders.json",
     [] {
       return std::string(R"({"nextId": 3, "channels": [{"id": "channel_id_001", "name": "GlyphTrek", "description": "d"}],
 "pending": [{"id": 2, "channel": "channel_id_001", "title": "GlyphTrek", "text": "come back", "smallIcon": "",
   "largeIcon": "", "fire": "2030-01-10T18:30:00+01:00", "repeatDays": 7, "afterQuit": false}]})");
     },
     true, false},
    {"leaderboard.json", [] { return std::string(R"({"best": 120, "last": 80})"); }, true, true},
    {"remote_settings.json", [] { return std::string(R"({"and_showlevel_rateus": "4,14", "interstitial_sec": 30})"); },
     true, false},
    {"settings.json", [] { return std::string(R"({"storeInitialization": "ok", "consent.answer": "given"})"); }, true,
     false},
    {"analytics.jsonl", [] { return std::string("{\"kind\":\"event\",\"name\":\"x\",\"time\":1}\n"); }, false, false},
    {"attribution.jsonl", [] { return std::string("{\"event\":\"x\",\"time\":\"2027-01-01T00:00:00+00:00\"}\n"); },
     false, true},
    {"install_id", [] { return std::string("0123456789abcdef0123456789abcdef\n"); }, false, false},
    {app::kLockFileName, [] { return std::string("1\n"); }, false, false},
    {app::kLogFileName, [] { return std::string("[info] an earlier run\n"); }, false, false},
};

void PrintTo(const DataFileCase& file, std::ostream* out) { *out << file.name; }

// A copy of `doc` with the value at `path` replaced by one of another type.
json WrongType(const json& v) {
  if (v.is_string()) return 5;
  if (v.is_number()) return "7";
  if (v.is_boolean()) return "yes";
  if (v.is_array()) return json::object();
  return "x";
}

void EachValue(const json& doc, const json::json_pointer& at, const std::function<void(const json::json_pointer&)>& f) {
  if (!at.empty()) f(at);
  const json& v = doc[at];
  if (v.is_object()) {
    for (const auto& [key, child] : v.items()) EachValue(doc, at / key, f);
  } else if (v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) EachValue(doc, at / i, f);
  }
}

struct Damage {
  std::string what;
  std::string bytes;
  enum Kind { Bytes, Huge, Fifo, LinkOut } kind = Bytes;
};

std::vector<Damage> Damages(const DataFileCase& file) {
  const std::string good = file.sample();
  std::vector<Damage> all;
  all.push_back({"cut off", good.substr(0, good.size() / 2)});
  std::string flipped = good;
  for (std::size_t at : {good.size() / 5, good.size() / 2, good.size() * 4 / 5}) flipped[at] ^= 0x24;
  all.push_back({"bits flipped", flipped});
  all.push_back({"huge", good, Damage::Huge});
  all.push_back({"nested 300,000 deep", std::string(300000, '[') + std::string(300000, ']')});
  std::string notUtf8 = good;
  notUtf8.insert(notUtf8.find('"') == std::string::npos ? 0 : notUtf8.find('"') + 1, "\xff\xfe\xc3(");
  all.push_back({"bytes that are no UTF-8", notUtf8});
  all.push_back({"a FIFO", "", Damage::Fifo});
  all.push_back({"a link out of the folder", good, Damage::LinkOut});
  if (file.json) {
    const json doc = json::parse(good);
    EachValue(doc, json::json_pointer(), [&](const json::json_pointer& at) {
      json wrong = doc;
      wrong[at] = WrongType(doc[at]);
      all.push_back({"a wrong type at " + at.to_string(), wrong.dump()});
    });
  }
  return all;
}

// A file's mode, size, time and bytes: whether anything outside the folder changed.
std::string Fingerprint(const fs::path& folder) {
  std::string print;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    print += e.path().string() + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
             std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
             (fs::is_regular_file(fs::symlink_status(e.path())) ? ReadText(e.path()) : "") + "\n";
  }
  return print;
}

// Where the player stands after the run's script: coins, level, score.
json Standing(const HeadlessRun& run) {
  if (run.dumps.empty()) return nullptr;
  const json& d = run.dumps.back();
  return {{"credit", d["credit"]}, {"highest", d["highestPuzzleIndex"]}, {"score", d.value("score", json())}};
}

HeadlessRun Start(const fs::path& dir, bool atLevelEnd) {
  return Play(dir, atLevelEnd ? std::string(kFirstLevelWithExtraWord) + "dump\n" : "wait 3\ndump\n", "timeout 30");
}

fs::path Seeded(const std::string& name, bool atLevelEnd) {
  const fs::path dir = FreshDir(name);
  fs::create_directories(dir / "outside");
  if (!atLevelEnd) {
    StoreProgress(dir / "data", {{progress::kCreditKey, kCredit},
                                 {progress::kHighestPuzzleIndexKey, kHighest},
                                 {progress::kCurrentPuzzleIndexKey, kHighest}});
  }
  return dir;
}

class DataFolderDamage : public ::testing::TestWithParam<DataFileCase> {};

TEST_P(DataFolderDamage, TheGameStartsKeepsTheProgressAndTouchesNothingOutsideTheFolder) {
  const DataFileCase& file = GetParam();
  // What an undamaged folder gives.
  const fs::path base = Seeded("base", file.atLevelEnd);
  std::ofstream(base / "data" / file.name) << file.sample();
  const HeadlessRun baseline = Start(base, file.atLevelEnd);
  ASSERT_EQ(baseline.exitCode, 0) << baseline.log;
  const json expected = Standing(baseline);
  ASSERT_FALSE(expected.is_null());
  fs::remove_all(base);

  int n = 0;
  for (const Damage& damage : Damages(file)) {
    SCOPED_TRACE(std::string(file.name) + ": " + damage.what);
    const fs::path dir = Seeded("damage-" + std::to_string(n++), file.atLevelEnd);
    const fs::path target = dir / "data" / file.name;
    const fs::path outside = dir / "outside" / file.name;
    switch (damage.kind) {
      case Damage::Bytes: std::ofstream(target, std::ios::binary) << damage.bytes; break;
      case Damage::Huge:
        std::ofstream(target, std::ios::binary) << damage.bytes;
        fs::resize_file(target, 100u << 20);  // sparse: no disk is spent
        break;
      case Damage::Fifo: ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); break;
      case Damage::LinkOut:
        std::ofstream(outside, std::ios::binary) << damage.bytes;
        fs::create_symlink(outside, target);
        break;
    }
    const std::string before = Fingerprint(dir / "outside");
    const HeadlessRun run = Start(dir, file.atLevelEnd);
    if (run.exitCode != 0) {
      // Every damage is tried, so that one that stops the game does not hide the others.
      ADD_FAILURE() << "exit code " << run.exitCode << " (124 is a hang, 134 an abort)\n" << run.log;
      continue;
    }
    EXPECT_EQ(Standing(run), expected) << run.log;
    EXPECT_EQ(Fingerprint(dir / "outside"), before) << "a file outside the data folder changed";
    // The next start after the damage starts too (nothing left that stops it).
    const HeadlessRun again = Play(dir, "wait 2\ndump\n", "timeout 30");
    EXPECT_EQ(again.exitCode, 0) << again.log;
    if (!HasFailure()) fs::remove_all(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DataFolderDamage, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<DataFileCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The reminder-sending program the user timers start reads the same
// schedule: a wrong value in it ends that program with a code, never an abort.
TEST(DataFolderDamage, TheReminderSenderEndsCleanlyOnEveryWrongValue) {
  const DataFileCase& reminders = kFiles[3];
  ASSERT_STREQ(reminders.name, "reminders.json");
  int n = 0;
  for (const Damage& damage : Damages(reminders)) {
    if (damage.kind != Damage::Bytes) continue;
    SCOPED_TRACE(damage.what);
    const fs::path dir = FreshDir("sender-" + std::to_string(n++));
    std::ofstream(dir / "data" / "reminders.json", std::ios::binary) << damage.bytes;
    const auto run = gt_testing::RunGame(dir, "--send-reminder 2 --data-dir '" + (dir / "data").string() + "'",
                                         "env -u DBUS_SESSION_BUS_ADDRESS timeout 30");
    EXPECT_TRUE(run.exitCode >= 0 && run.exitCode <= 2) << run.exitCode << "\n" << run.log;
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace hardening
