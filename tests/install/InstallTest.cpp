// The installed game: the build is installed into a temporary DESTDIR under
// /usr as the Debian package installs it, every file is checked to be where
// it belongs (and nothing else is installed), the desktop entry, metainfo,
// icons and manual page agree on the game's names and version, and the
// installed game, started from there with no GLYPHTREK_ASSETS, plays the
// first level on its own installed assets and opens its window (on a private
// Xvfb display) with the application icon.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sdk/AppIdentity.h"
#include "support/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;

using gt_testing::RunProgram;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The version of the newest debian/changelog entry: "glyphtrek (VERSION) ...".
std::string ChangelogVersion() {
  std::ifstream in(fs::path(GT_SOURCE_DIR) / "debian" / "changelog");
  std::string first;
  std::getline(in, first);
  std::smatch m;
  if (!std::regex_search(first, m, std::regex(R"(^glyphtrek \(([^)]+)\))"))) return "";
  return m[1];
}

class InstalledGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::temp_directory_path() / ("gt_install_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    const auto install = RunProgram("cmake", root_, "--install '" + std::string(GT_BUILD_DIR) + "' --prefix /usr",
                                    "DESTDIR='" + (root_ / "destdir").string() + "'");
    installLog_ = install.output + install.log;
    installed_ = install.exitCode == 0;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }
  void SetUp() override { ASSERT_TRUE(installed_) << installLog_; }

  static fs::path Destdir() { return root_ / "destdir"; }
  static fs::path Usr() { return Destdir() / "usr"; }
  static std::string AppId() { return sdk::kAppId; }

  static fs::path root_;
  static bool installed_;
  static std::string installLog_;
};
fs::path InstalledGame::root_;
bool InstalledGame::installed_ = false;
std::string InstalledGame::installLog_;

TEST_F(InstalledGame, EveryFileIsWhereThePackagePutsItAndNothingElseIsInstalled) {
  std::set<std::string> expected = {
      "usr/games/glyphtrek",
      "usr/share/applications/" + AppId() + ".desktop",
      "usr/share/metainfo/" + AppId() + ".metainfo.xml",
      "usr/share/man/man6/glyphtrek.6",
      "usr/share/icons/hicolor/scalable/apps/" + std::string(sdk::kIconName) + ".svg",
  };
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
    expected.insert("usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" +
                    sdk::kIconName + ".png");
  // Every asset of the source tree, but its notes for developers and the
  // desktop's icons (installed in the icon theme above; the window keeps
  // one size of them).
  const fs::path assets = fs::path(GT_SOURCE_DIR) / "assets";
  for (const auto& e : fs::recursive_directory_iterator(assets)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), assets).generic_string();
    if (e.path().filename() == "README.md") continue;
    if (rel.rfind("Icons/", 0) == 0 && rel != "Icons/" + std::string(sdk::kIconName) + "-128.png") continue;
    expected.insert("usr/share/games/glyphtrek/" + rel);
  }
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(Destdir())) {
    if (!e.is_directory()) found.insert(fs::relative(e.path(), Destdir()).generic_string());
  }
  for (const std::string& f : expected) EXPECT_TRUE(found.count(f)) << "not installed: " << f;
  for (const std::string& f : found) EXPECT_TRUE(expected.count(f)) << "installed but not expected: " << f;
  EXPECT_EQ(fs::status(Usr() / "games" / "glyphtrek").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST_F(InstalledGame, DesktopEntryMetainfoIconsAndManualPageAgree) {
  const std::string desktop = ReadFile(Usr() / "share" / "applications" / (AppId() + ".desktop"));
  EXPECT_NE(desktop.find("\nExec=glyphtrek\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=" + std::string(sdk::kIconName) + "\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nCategories=Game;LogicGame;\n"), std::string::npos) << desktop;
  // The names the game gives itself in its three interface languages.
  for (const auto& [key, lang] : {std::pair{"Name=", "en"}, {"Name[es]=", "es"}, {"Name[pt]=", "pt"}}) {
    const auto table = nlohmann::json::parse(
        ReadFile(Usr() / "share" / "games" / "glyphtrek" / "Config" / "languages" / ("locdata_" + std::string(lang) + ".json")),
        nullptr, false);
    std::string name;
    for (const auto& item : table["items"])
      if (item["key"] == "game_name") name = item["value"];
    ASSERT_FALSE(name.empty()) << lang;
    EXPECT_NE(desktop.find("\n" + std::string(key) + name + "\n"), std::string::npos) << key << name;
  }

  const std::string meta = ReadFile(Usr() / "share" / "metainfo" / (AppId() + ".metainfo.xml"));
  EXPECT_NE(meta.find("<id>" + AppId() + "</id>"), std::string::npos);
  EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + AppId() + ".desktop</launchable>"), std::string::npos);
  EXPECT_NE(meta.find("<binary>glyphtrek</binary>"), std::string::npos);
  const std::string version = ChangelogVersion();
  ASSERT_FALSE(version.empty());
  EXPECT_NE(meta.find("<release version=\"" + version + "\""), std::string::npos) << meta;
  EXPECT_EQ(meta.find('@'), std::string::npos) << "a placeholder was left unfilled";
  // Every screenshot the metainfo names is one of docs/screenshots.
  const std::regex image(R"(<image[^>]*>[^<]*/([a-z0-9-]+\.png)</image>)");
  int images = 0;
  for (auto it = std::sregex_iterator(meta.begin(), meta.end(), image); it != std::sregex_iterator(); ++it, ++images)
    EXPECT_TRUE(fs::exists(fs::path(GT_SOURCE_DIR) / "docs" / "screenshots" / (*it)[1].str())) << (*it)[1];
  EXPECT_GE(images, 3);

  const std::string man = ReadFile(Usr() / "share" / "man" / "man6" / "glyphtrek.6");
  EXPECT_NE(man.find(".TH GLYPHTREK 6 "), std::string::npos);
  EXPECT_NE(man.find("\"glyphtrek " + version + "\""), std::string::npos);
  // Every option the command line takes (as src/app/Options.cpp compares
  // them) has its entry in the manual page.
  const std::string parser = ReadFile(fs::path(GT_SOURCE_DIR) / "src" / "app" / "Options.cpp");
  const std::regex optionCompare(R"re(a == "(--[a-z-]+)")re");
  int options = 0;
  for (auto it = std::sregex_iterator(parser.begin(), parser.end(), optionCompare); it != std::sregex_iterator();
       ++it, ++options) {
    std::string escaped;
    for (char ch : (*it)[1].str()) escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
    bool listed = false;
    for (const char* macro : {"\n.B ", "\n.BI ", "\n.BR "}) listed = listed || man.find(macro + escaped) != std::string::npos;
    EXPECT_TRUE(listed) << (*it)[1] << " has no entry in glyphtrek.6";
  }
  EXPECT_GE(options, 8);
}

// The desktop's own validators and man accept the installed files.
TEST_F(InstalledGame, ValidatorsAcceptTheDesktopEntryMetainfoAndManualPage) {
  const auto desktop = RunProgram("desktop-file-validate", root_,
                                  "'" + (Usr() / "share" / "applications" / (AppId() + ".desktop")).string() + "'");
  EXPECT_EQ(desktop.exitCode, 0) << desktop.output << desktop.log;
  EXPECT_EQ(desktop.output + desktop.log, "");
  const auto meta = RunProgram("appstreamcli", root_,
                               "validate --no-net --pedantic '" +
                                   (Usr() / "share" / "metainfo" / (AppId() + ".metainfo.xml")).string() + "'");
  EXPECT_EQ(meta.exitCode, 0) << meta.output << meta.log;
  const auto man = RunProgram("man", root_, "--warnings -l '" + (Usr() / "share" / "man" / "man6" / "glyphtrek.6").string() + "'",
                              "LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat");
  EXPECT_EQ(man.exitCode, 0) << man.log;
  EXPECT_EQ(man.log, "") << "man warned";
  EXPECT_NE(man.output.find("SYNOPSIS"), std::string::npos);
}

TEST_F(InstalledGame, PrintsTheChangelogsVersion) {
  const auto run = RunProgram(Usr() / "games" / "glyphtrek", root_, "--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "glyphtrek " + ChangelogVersion() + "\n");
}

TEST_F(InstalledGame, PlaysTheFirstLevelOnItsInstalledAssets) {
  const fs::path data = root_ / "data";
  const auto run = RunProgram(Usr() / "games" / "glyphtrek", root_,
                              "--headless --data-dir '" + data.string() + "' --seed 7 --script '" + GT_TESTS_DIR +
                                  "/install/play_first_level.txt'",
                              "env -u GLYPHTREK_ASSETS LANG=en_US.UTF-8");
  ASSERT_EQ(run.exitCode, 0) << run.output << run.log;
  const auto& dumps = run.dumps;
  ASSERT_EQ(dumps.size(), 2u) << run.output;
  EXPECT_EQ(dumps[0]["ActiveScreen"], "Gameplayscreen");
  EXPECT_EQ(dumps[0]["currentPuzzleIndex"], 0);
  EXPECT_EQ(dumps[1]["highestPuzzleIndex"], 1) << "the first level was not finished";
  EXPECT_EQ(dumps[1]["currentPuzzleIndex"], 1);
  // It read the installed assets, not the source tree's.
  const std::string log = ReadFile(data / "glyphtrek.log");
  EXPECT_NE(log.find("Assets: " + (Usr() / "share" / "games" / "glyphtrek").string() + "\n"), std::string::npos)
      << log.substr(0, 2000);
}

// A process started with fork and exec, stopped (SIGTERM, then SIGKILL) when
// it goes out of scope.
class Child {
 public:
  // `env` entries ("NAME=value") are set and "-NAME" entries unset in the
  // child; its standard output goes to `out` when that is not negative.
  Child(std::vector<std::string> argv, const std::vector<std::string>& env, int out = -1) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const std::string& e : env) {
      if (e[0] == '-') unsetenv(e.c_str() + 1);
      else putenv(strdup(e.c_str()));
    }
    if (out >= 0) dup2(out, 1);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

TEST_F(InstalledGame, ItsWindowShowsTheApplicationIcon) {
  // A private display: Xvfb picks a free number and writes it to the pipe.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  Child xvfb({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "640x1000x24", "-nolisten", "tcp"},
             {});
  close(pipeFds[1]);
  std::string number;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;

  const fs::path data = root_ / "window-data";
  Child game({(Usr() / "games" / "glyphtrek").string(), "--data-dir", data.string()},
             {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "-GLYPHTREK_ASSETS", "-WAYLAND_DISPLAY"});
  // The game's top-level window, by its title, once it is mapped.
  std::string window;
  for (int i = 0; i < 200 && window.empty() && game.running(); ++i) {
    const auto tree = RunProgram("xwininfo", root_, "-display " + display + " -root -children");
    std::smatch m;
    if (std::regex_search(tree.output, m, std::regex(R"re((0x[0-9a-f]+) "GlyphTrek")re"))) window = m[1];
    else std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(window.empty()) << "no GlyphTrek window appeared\n" << ReadFile(data / "glyphtrek.log").substr(0, 2000);
  const auto icon = RunProgram("xprop", root_, "-display " + display + " -id " + window + " _NET_WM_ICON WM_CLASS");
  EXPECT_NE(icon.output.find("Icon (128 x 128)"), std::string::npos) << icon.output.substr(0, 300);
  // The desktop entry's StartupWMClass matches the window's class.
  EXPECT_NE(icon.output.find("WM_CLASS(STRING) = \"glyphtrek\""), std::string::npos) << icon.output.substr(0, 300);
}

}  // namespace
