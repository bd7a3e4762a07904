// The one way the game reads and writes the files of its data folder: what
// may stand in place of a file (huge, a FIFO, a link, a folder), nesting,
// appended lines after a cut-off one, and bytes echoed into the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/DataFile.h"
#include "platform/engine/Log.h"
#include "support/FileBytes.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Status = DataFileRead::Status;

// Gives a test that touches the disk an empty folder of its own under the system's temporary
// directory; the process id keeps parallel runs apart and the name argument keeps the tests of one
// run apart. Those tests fill the folder, call DataFile on its paths, check the returned status or
// message together with the bytes on disk, and delete the folder at the end. The parser, Printable
// and DataFields tests need no folder, because they work on text held in memory.
fs::path Fresh(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("gt-datafile-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(DataFile, ReadsOnlyRegularFilesWithinTheirCapAndNeverBlocksOrFollowsALink) {
  const fs::path dir = Fresh("read");
  std::ofstream(dir / "ok.json") << "{\"a\": 1}";
  std::ofstream(dir / "target.json") << "outside";
  fs::create_symlink(dir / "target.json", dir / "link.json");
  // /dev/zero never reports an end of file, so a reader that followed this link would have no
  // natural point to stop.
  fs::create_symlink("/dev/zero", dir / "zero.json");
  // A plain open of a FIFO for reading waits until some writer opens it, and none does here, so a
  // blocking reader would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0644), 0);
  fs::create_directory(dir / "folder.json");
  {
    std::ofstream big(dir / "big.json");
  }
  // 100u << 20 is 104857600 bytes, the size the expected refusal quotes; the cap it is held
  // against is the 64 << 10 = 65536 passed to Read below.
  fs::resize_file(dir / "big.json", 100u << 20);  // sparse: costs no disk

  struct Case {
    const char* name;
    Status status;
    const char* why;
  };
  for (const Case& c : {Case{"ok.json", Status::Read, ""}, Case{"none.json", Status::Missing, ""},
                        Case{"link.json", Status::Refused, "symbolic link"},
                        Case{"zero.json", Status::Refused, "symbolic link"},
                        Case{"fifo.json", Status::Refused, "not a regular file"},
                        Case{"folder.json", Status::Refused, "not a regular file"},
                        Case{"big.json", Status::Refused, "104857600 bytes, more than the 65536 bytes allowed"}}) {
    SCOPED_TRACE(c.name);
    const DataFileRead r = DataFile::Read(dir / c.name, 64 << 10);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
    if (c.status == Status::Read) {
      EXPECT_EQ(r.text, "{\"a\": 1}");
    }
  }
  fs::remove_all(dir);
}

TEST(DataFile, JsonNestedBeyondTheLimitIsRefusedOrCutAndOverflowsAreNamed) {
  // Deep enough that code recursing once per level would risk running out of stack.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  std::string why;
  EXPECT_FALSE(DataFile::ParseJson(deep, why));
  EXPECT_NE(why.find("nested deeper than 64 levels"), std::string::npos) << why;

  // Cut: the shallow part stays, the deep value is left out.
  bool cut = false;
  const std::string mixed = "{\"keep\": 5, \"deep\": {\"i\": " + deep + "}}";
  // Passing the cut flag changes the outcome: the depth that was refused outright above now yields
  // a document, and the flag tells the caller that something is absent from it.
  const auto doc = DataFile::ParseJson(mixed, why, DataFile::kMaxJsonDepth, &cut);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(cut);
  EXPECT_EQ((*doc)["keep"], 5);

  // Exactly 64 levels still parse, so the limit is inclusive and the 65th level is the first one
  // too many.
  const std::string fine = std::string(64, '[') + std::string(64, ']');
  EXPECT_TRUE(DataFile::ParseJson(fine, why));
  // With a limit of 2 this holds one real level, the object; counting the four brackets in the
  // string would make five and refuse it.
  EXPECT_TRUE(DataFile::ParseJson("{\"a\": \"[[[[\"}", why, 2)) << "brackets inside text do not count";

  // 1e400 is valid JSON grammar but beyond the largest double, about 1.8e308, so the refusal has
  // to come from the number's conversion.
  EXPECT_FALSE(DataFile::ParseJson("{\"scene\": 1e400}", why));
  EXPECT_NE(why.find("number overflow"), std::string::npos) << why;
}

TEST(DataFile, AppendedLinesStartFreshAfterACutLineAndNeverGoThroughALink) {
  const fs::path dir = Fresh("append");
  // The last record has no newline. AppendLine has to end that line first, otherwise the new
  // record would be glued to the torn one and neither could be parsed.
  std::ofstream(dir / "events.jsonl") << "{\"a\":1}\n{\"cut";
  EXPECT_EQ(DataFile::AppendLine(dir / "events.jsonl", "{\"b\":2}"), "");
  EXPECT_EQ(gt_testing::ReadBytes(dir / "events.jsonl"), "{\"a\":1}\n{\"cut\n{\"b\":2}\n");
  EXPECT_EQ(DataFile::AppendLine(dir / "new.jsonl", "x"), "");
  EXPECT_EQ(gt_testing::ReadBytes(dir / "new.jsonl"), "x\n");

  std::ofstream(dir / "outside.txt") << "keep";
  fs::create_symlink(dir / "outside.txt", dir / "linked.jsonl");
  // The return value is the error text, so a non-empty string means the append was refused.
  EXPECT_NE(DataFile::AppendLine(dir / "linked.jsonl", "x"), "");
  EXPECT_EQ(gt_testing::ReadBytes(dir / "outside.txt"), "keep");
  // A replace renames over the link itself; the file it pointed to stays.
  EXPECT_EQ(DataFile::WriteAtomically(dir / "linked.jsonl", "new"), "");
  EXPECT_EQ(gt_testing::ReadBytes(dir / "outside.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(dir / "linked.jsonl"));
  fs::remove_all(dir);
}

TEST(DataFile, SetAsideNeverOverwritesAnEarlierCopy) {
  const fs::path dir = Fresh("aside");
  // The second pass creates f.json anew after the first was moved away, and the suffix climbs from
  // 1 to 2 instead of reusing the taken name.
  for (const char* text : {"first", "second"}) {
    std::ofstream(dir / "f.json") << text;
    std::string error;
    EXPECT_TRUE(DataFile::SetAside(dir / "f.json", error)) << error;
  }
  EXPECT_EQ(gt_testing::ReadBytes(dir / "f.json.damaged-1"), "first");
  EXPECT_EQ(gt_testing::ReadBytes(dir / "f.json.damaged-2"), "second");
  fs::remove_all(dir);
}

TEST(DataFile, LogTextEscapesBytesThatAreNotUtf8) {
  EXPECT_EQ(DataFile::Printable("caf\xc3\xa9 ok"), "caf\xc3\xa9 ok");
  // ff can't occur in UTF-8, and c3 opens a two-byte sequence that "(" doesn't continue, so c3
  // alone is escaped and "(" stays. The newline is escaped too, which keeps echoed text on one log
  // line.
  EXPECT_EQ(DataFile::Printable("a\xff\xc3(b\n"), "a\\xff\\xc3(b\\x0a");
  EXPECT_EQ(DataFile::Printable("\xed\xa0\x80"), "\\xed\\xa0\\x80") << "a lone surrogate is no UTF-8";
  // The limit counts the kept text only; the three dots come on top, giving 13 characters.
  EXPECT_EQ(DataFile::Printable(std::string(500, 'x'), 10), std::string(10, 'x') + "...");
}

TEST(DataFields, AValueOfTheWrongTypeOrRangeIsLeftOutWithAWarningNamingFileAndKey) {
  const auto doc = nlohmann::json::parse(
      R"({"nextId": "7", "repeatDays": 7, "afterQuit": "yes", "big": 9223372036854775807, "huge": 18446744073709551615,
          "name": 5, "list": {}, "ok": true})");
  LogCapture log;
  DataFields f(doc, "reminders.json");
  EXPECT_FALSE(f.Integer("nextId", 1, 100));
  EXPECT_EQ(f.Integer("repeatDays", 1, 365), 7);
  EXPECT_FALSE(f.Flag("afterQuit"));
  // A whole number can fail in two ways: "big" fits 64 signed bits but exceeds the INT32_MAX asked
  // for, while "huge" is 2^64 - 1 and fits no int64_t at all.
  EXPECT_FALSE(f.Integer("big", 0, INT32_MAX));
  EXPECT_FALSE(f.Integer("huge", 0, INT64_MAX));
  EXPECT_FALSE(f.Text("name"));
  EXPECT_EQ(f.Array("list"), nullptr);
  EXPECT_EQ(f.Flag("ok"), true);
  EXPECT_FALSE(f.Text("absent"));
  // The six are nextId, afterQuit, big, huge, name and list. The absent key gives no value either,
  // but adds no warning.
  EXPECT_EQ(log.Count(LogLevel::Warning), 6);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "reminders.json: \"nextId\" is not a whole number"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "reminders.json: \"afterQuit\" is not true or false; left out"));
}

}  // namespace
}  // namespace engine
