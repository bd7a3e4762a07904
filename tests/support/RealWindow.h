#pragma once
// The game in its real window, driven as a player drives it.
//
//   realwindow::Screen screen(1366, 768);         // Xvfb on a free display, openbox on it
//   ASSERT_TRUE(screen.ok()) << screen.error();
//   realwindow::Game game(screen, dataDir, {{"consent.regulatedRegion", false}});
//   ASSERT_TRUE(game.ok()) << game.error();
//   auto dump = game.Until([](const json& d) { return d["ActiveScreen"] == "Gameplayscreen"; });
//   screen.Click(*game.ButtonAt(dump, "ShopButton"));
//   screen.Type("the"); screen.Key(XK_Return);
//   realwindow::Screen::SavePng(screen.Shot(), "shop.png", game.Area());
//
// Screen starts its own X server (Xvfb with -displayfd, so it takes a display
// number nobody uses, and -nolisten tcp) and, unless asked not to, the small
// window manager openbox, so that windows get frames, title bars and a place
// of the manager's choosing as on a desktop. Input goes through the XTest
// extension: the server makes real pointer, wheel and key events of it, in
// the server's keyboard layout (SetKeyboardLayout runs setxkbmap). Shot reads
// the root window back. The destructor ends the manager and the server, the
// processes this Screen started and no others.
//
// Game starts the game as players run it (build/glyphtrek, or the program
// named by GLYPHTREK_GAME) on that screen with its own data folder and a
// settings file written from the given values (no time server unless one is
// given, so no test reaches any address), its standard output and error kept
// in the data folder. It reads the game back through --dump-file: Dump sends
// SIGUSR1 and waits for the game to write the dump's JSON. Stop ends it with
// SIGTERM (as a desktop closing the session would) and gives its exit code.
//
// A test program that includes this header links X11 and Xtst: add its
// folder to GT_REAL_WINDOW_TESTS in CMakeLists.txt, which also labels its
// tests "window" (ctest -L window runs them alone).
#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace realwindow {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Point {
  int x = 0, y = 0;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A root-window picture, 8-bit RGB rows.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

inline void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Starts `argv` with `env` added to (or, for an empty value, removed from)
// this process's environment; its standard output and error go to the named
// files (none: /dev/null). `keepFd` stays open in the child.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                   const fs::path& out = {}, const fs::path& err = {}, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);  // its own group: a signal to the test never reaches it by accident
  for (const auto& [k, v] : env) {
    if (v.empty()) unsetenv(k.c_str());
    else setenv(k.c_str(), v.c_str(), 1);
  }
  const int devnull = open("/dev/null", O_RDWR);
  dup2(devnull, 0);
  const int o = out.empty() ? devnull : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = err.empty() ? devnull : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(o, 1);
  dup2(e, 2);
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keepFd) close(fd);
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits up to `seconds` for `pid` to end; its exit code, 128 + signal for a
// signal, or nothing while it still runs.
inline std::optional<int> WaitExit(pid_t pid, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -1;
    if (Clock::now() >= end) return std::nullopt;
    Sleep(0.02);
  }
}

// Ends a process this test started: SIGTERM, then SIGKILL after `grace`.
inline int EndProcess(pid_t pid, double grace = 5) {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  if (auto code = WaitExit(pid, grace)) return *code;
  kill(pid, SIGKILL);
  return WaitExit(pid, 10).value_or(-1);
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Screen {
 public:
  explicit Screen(int width, int height, bool windowManager = true) : width_(width), height_(height) {
    work_ = fs::temp_directory_path() / ("glyphtrek-x-" + std::to_string(getpid()) + "-" + std::to_string(++Count()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = "no pipe";
      return;
    }
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry, "-nolisten", "tcp",
                   "-noreset"},
                  {}, {}, work_ / "xvfb.log", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 100) > 0) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
      }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      error_ = "Xvfb did not start: " + ReadFile(work_ / "xvfb.log");
      return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
    x_ = XOpenDisplay(display_.c_str());
    if (!x_) {
      error_ = "cannot connect to Xvfb on " + display_;
      return;
    }
    int event = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x_, &event, &err, &major, &minor)) {
      error_ = "the X server has no XTest extension";
      return;
    }
    if (windowManager && !StartWindowManager()) return;
    ok_ = true;
  }

  ~Screen() {
    if (x_) XCloseDisplay(x_);
    EndProcess(wm_);
    EndProcess(xvfb_);
    std::error_code ec;
    fs::remove_all(work_, ec);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Display* x() const { return x_; }

  // The keyboard layout of the server, as setxkbmap names it ("es", "pt").
  bool SetKeyboardLayout(const std::string& layout) {
    const pid_t pid = Spawn({"setxkbmap", "-display", display_, "-layout", layout}, {});
    const bool done = WaitExit(pid, 20).value_or(-1) == 0;
    XSync(x_, False);
    return done;
  }

  // ---- input ----
  void MoveTo(Point p) {
    XTestFakeMotionEvent(x_, 0, p.x, p.y, CurrentTime);
    XSync(x_, False);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(x_, button, down ? True : False, CurrentTime);
    XSync(x_, False);
  }
  void Click(Point p) {
    MoveTo(p);
    Sleep(0.05);
    Button(1, true);
    Sleep(0.05);
    Button(1, false);
  }
  // Presses at the first point, slides through the others in small steps
  // (as a hand moves), releases at the last.
  void Drag(const std::vector<Point>& path, double secondsPerLeg = 0.15) {
    if (path.empty()) return;
    MoveTo(path[0]);
    Sleep(0.05);
    Button(1, true);
    for (std::size_t i = 1; i < path.size(); ++i) {
      const int steps = 8;
      for (int s = 1; s <= steps; ++s) {
        MoveTo({path[i - 1].x + (path[i].x - path[i - 1].x) * s / steps,
                path[i - 1].y + (path[i].y - path[i - 1].y) * s / steps});
        Sleep(secondsPerLeg / steps);
      }
    }
    Sleep(0.05);
    Button(1, false);
  }
  // One wheel notch per step: up (away from the player) for positive steps.
  void Wheel(Point at, int notches) {
    MoveTo(at);
    Sleep(0.05);
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
      Button(button, true);
      Button(button, false);
      Sleep(0.05);
    }
  }
  // Presses and releases the key that makes `keysym` in the current layout
  // (with Shift or AltGr when that is how the layout makes it).
  bool Key(KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(x_, keysym);
    if (code == 0) return false;
    int level = 0;
    for (; level < 4; ++level) {
      if (XkbKeycodeToKeysym(x_, code, 0, level) == keysym) break;
    }
    if (level == 4) level = 0;
    const KeyCode shift = XKeysymToKeycode(x_, XK_Shift_L);
    const KeyCode altgr = XKeysymToKeycode(x_, XK_ISO_Level3_Shift);
    if ((level & 1) && shift) XTestFakeKeyEvent(x_, shift, True, CurrentTime);
    if ((level & 2) && altgr) XTestFakeKeyEvent(x_, altgr, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    if ((level & 2) && altgr) XTestFakeKeyEvent(x_, altgr, False, CurrentTime);
    if ((level & 1) && shift) XTestFakeKeyEvent(x_, shift, False, CurrentTime);
    XSync(x_, False);
    Sleep(0.03);
    return true;
  }
  // Types Latin-1 text key by key (the keysym of a Latin-1 letter is its
  // code point); false when the layout has no key for a letter.
  bool Type(const std::u32string& text) {
    for (char32_t c : text) {
      if (c > 0xFF || !Key(static_cast<KeySym>(c))) return false;
    }
    return true;
  }

  // ---- windows ----
  // The top-level client window whose title is `title`.
  std::optional<Window> FindWindow(const std::string& title) const {
    std::optional<Window> found;
    std::function<void(Window)> walk = [&](Window w) {
      if (found) return;
      char* name = nullptr;
      if (XFetchName(x_, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match) {
          found = w;
          return;
        }
      }
      Window root = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      if (XQueryTree(x_, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; ++i) walk(children[i]);
        if (children) XFree(children);
      }
    };
    walk(DefaultRootWindow(x_));
    return found;
  }
  // A window's own area on the screen.
  Rect ClientRect(Window w) const {
    XWindowAttributes a{};
    XGetWindowAttributes(x_, w, &a);
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &rx, &ry, &child);
    return {rx, ry, a.width, a.height};
  }
  // The window with the manager's frame around it (title bar included).
  Rect FrameRect(Window w) const {
    Rect r = ClientRect(w);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom(x_, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(x_, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 4) {
      const auto* e = reinterpret_cast<const long*>(data);  // left, right, top, bottom
      r = {r.x - static_cast<int>(e[0]), r.y - static_cast<int>(e[2]), r.width + static_cast<int>(e[0] + e[1]),
           r.height + static_cast<int>(e[2] + e[3])};
    }
    if (data) XFree(data);
    return r;
  }
  // The player minimises the window (the manager's iconify).
  void Minimise(Window w) {
    XIconifyWindow(x_, w, DefaultScreen(x_));
    XSync(x_, False);
  }
  // The player brings the window back (a click on it in a task bar).
  void Activate(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x_, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager: the manager obeys at once
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XMapRaised(x_, w);
    XSync(x_, False);
  }

  // ---- pictures ----
  Picture Shot() const {
    Picture p;
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), 0, 0, static_cast<unsigned>(width_),
                              static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = width_;
    p.height = height_;
    p.rgb.resize(static_cast<std::size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const unsigned long px = XGetPixel(image, x, y);
        unsigned char* o = &p.rgb[(static_cast<std::size_t>(y) * width_ + x) * 3];
        o[0] = static_cast<unsigned char>((px & image->red_mask) >> 16);
        o[1] = static_cast<unsigned char>((px & image->green_mask) >> 8);
        o[2] = static_cast<unsigned char>(px & image->blue_mask);
      }
    }
    XDestroyImage(image);
    return p;
  }
  // Writes a picture (or the part `area` of it) as PNG.
  static bool SavePng(const Picture& p, const fs::path& file, std::optional<Rect> area = std::nullopt) {
    Rect a = area.value_or(Rect{0, 0, p.width, p.height});
    a.x = std::clamp(a.x, 0, p.width);
    a.y = std::clamp(a.y, 0, p.height);
    a.width = std::clamp(a.width, 0, p.width - a.x);
    a.height = std::clamp(a.height, 0, p.height - a.y);
    if (a.width == 0 || a.height == 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, a.width, a.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    for (int y = 0; y < a.height; ++y) {
      std::memcpy(static_cast<unsigned char*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                  p.At(a.x, a.y + y), static_cast<std::size_t>(a.width) * 3);
    }
    const bool saved = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return saved;
  }

 private:
  static int& Count() {
    static int n = 0;
    return n;
  }
  bool StartWindowManager() {
    // Openbox with its default configuration; its caches in our own folder.
    wm_ = Spawn({"openbox", "--sm-disable"},
                {{"DISPLAY", display_},
                 {"XDG_CONFIG_HOME", (work_ / "config").string()},
                 {"XDG_CACHE_HOME", (work_ / "cache").string()},
                 {"HOME", work_.string()}},
                {}, work_ / "openbox.log");
    // Ready once it names itself on the root window.
    const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      const bool set = XGetWindowProperty(x_, DefaultRootWindow(x_), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data) == Success &&
                       count == 1;
      if (data) XFree(data);
      if (set) return true;
      if (WaitExit(wm_, 0)) break;
      Sleep(0.05);
    }
    error_ = "openbox did not start: " + ReadFile(work_ / "openbox.log");
    return false;
  }

  int width_, height_;
  fs::path work_;
  pid_t xvfb_ = -1, wm_ = -1;
  std::string display_, error_;
  Display* x_ = nullptr;
  bool ok_ = false;
};

// The game's build: GLYPHTREK_GAME, else build/glyphtrek of this tree.
inline fs::path GameProgram() {
  if (const char* g = std::getenv("GLYPHTREK_GAME"); g && *g) return g;
#ifdef GT_BUILD_DIR
  return fs::path(GT_BUILD_DIR) / "glyphtrek";
#else
  return "glyphtrek";
#endif
}

class Game {
 public:
  // `settings`: the settings file's values (merged over the test defaults:
  // no time server). `args`: more command-line options. `env`: variables
  // set for the game (an empty value unsets one).
  Game(const Screen& screen, const fs::path& dataDir, const json& settings = json::object(),
       const std::vector<std::string>& args = {}, std::vector<std::pair<std::string, std::string>> env = {})
      : screen_(screen), data_(dataDir) {
    fs::create_directories(data_);
    json s = {{"trustedTimeUrl", ""}};
    s.update(settings);
    std::ofstream(data_ / "settings.json") << s.dump();
    dumpFile_ = data_ / "window-dump.json";
    std::vector<std::string> argv = {GameProgram().string(), "--data-dir", data_.string(), "--dump-file",
                                     dumpFile_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    env.insert(env.begin(), {{"DISPLAY", screen.display()},
                             {"WAYLAND_DISPLAY", ""},
                             {"SDL_VIDEODRIVER", ""},
                             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/glyphtrek-test-bus"},
                             {"XDG_RUNTIME_DIR", (data_ / "runtime").string()}});
    pid_ = Spawn(argv, env, data_ / "stdout.txt", data_ / "stderr.txt");
    // The window is there once it has been mapped with its title.
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      if (auto code = WaitExit(pid_, 0)) {
        pid_ = -1;
        error_ = "the game ended with " + std::to_string(*code) + ": " + ReadFile(data_ / "stderr.txt");
        return;
      }
      if (auto w = screen_.FindWindow("GlyphTrek")) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(screen_.x(), *w, &a) && a.map_state == IsViewable) {
          window_ = *w;
          return;
        }
      }
      Sleep(0.05);
    }
    error_ = "no game window after 60 s";
  }
  ~Game() {
    if (pid_ > 0) EndProcess(pid_);
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  Window window() const { return window_; }
  Rect Area() const { return screen_.ClientRect(window_); }
  pid_t pid() const { return pid_; }
  std::string Stderr() const { return ReadFile(data_ / "stderr.txt"); }
  std::string Log() const { return ReadFile(data_ / "glyphtrek.log"); }

  // The game's dump, written on SIGUSR1; null when none came in `seconds`.
  json Dump(double seconds = 10) {
    if (pid_ <= 0) return nullptr;
    std::error_code ec;
    fs::remove(dumpFile_, ec);
    kill(pid_, SIGUSR1);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (auto code = WaitExit(pid_, 0)) {
        error_ = "the game ended with " + std::to_string(*code) + ": " + Stderr();
        pid_ = -1;
        return nullptr;
      }
      if (fs::exists(dumpFile_, ec)) {
        const json d = json::parse(ReadFile(dumpFile_), nullptr, false);
        if (!d.is_discarded()) return d;
      }
      Sleep(0.02);
    }
    return nullptr;
  }
  // Dumps until `done` holds for one; the last dump either way.
  json Until(const std::function<bool(const json&)>& done, double seconds = 30) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    json d;
    do {
      d = Dump();
      if (!d.is_null() && done(d)) return d;
      Sleep(0.05);
    } while (Clock::now() < end);
    return d;
  }
  // Waits until `seconds` of the game's own time have passed (its frames
  // run them, however loaded the machine is); the dump then.
  json WaitGameSeconds(double seconds) {
    const json start = Dump();
    if (!start.is_object()) return start;
    const double until = start["time"].get<double>() + seconds;
    return Until([&](const json& d) { return d["time"].get<double>() >= until; }, 60);
  }
  bool WaitForLog(const std::string& line, double seconds = 20) const {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    do {
      if (Log().find(line) != std::string::npos) return true;
      Sleep(0.05);
    } while (Clock::now() < end);
    return false;
  }

  // Where a canvas point (y up, 540 x 960) is on the screen: the canvas is
  // letterboxed into the window's own area, as large as fits and centred.
  Point ToScreen(double cx, double cy) const {
    const Rect r = screen_.ClientRect(window_);
    const double scale = std::min(r.width / 540.0, r.height / 960.0);
    const double left = r.x + (r.width - 540.0 * scale) / 2, top = r.y + (r.height - 960.0 * scale) / 2;
    return {static_cast<int>(left + cx * scale + 0.5), static_cast<int>(top + (960.0 - cy) * scale + 0.5)};
  }
  // The screen point of the one button on screen whose path ends with
  // `/name` (dump field "buttons"); nothing when there is none or several.
  std::optional<Point> ButtonAt(const json& dump, const std::string& name) const {
    std::optional<Point> found;
    int hits = 0;
    if (!dump.contains("buttons")) return found;
    for (const auto& [path, p] : dump["buttons"].items()) {
      if (path == name || path.ends_with("/" + name)) {
        ++hits;
        found = ToScreen(p[0].get<double>(), p[1].get<double>());
      }
    }
    if (hits != 1) return std::nullopt;
    return found;
  }

  // Ends the game as a desktop would (SIGTERM); its exit code.
  int Stop() {
    const int code = EndProcess(pid_, 20);
    pid_ = -1;
    return code;
  }

 private:
  const Screen& screen_;
  fs::path data_, dumpFile_;
  pid_t pid_ = -1;
  Window window_ = 0;
  std::string error_;
};

}  // namespace realwindow
