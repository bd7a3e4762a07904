#include "app/Automation.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/UI.h"
#include "platform/sdk/WebClient.h"
#include "puzzle/Utf16.h"

namespace app {
namespace {

// One table per value type: Handler, Field and Setter are different function types, so each gets
// its own static map and equal names in two tables do not clash.
template <class T>
std::map<std::string, T>& Registry() {
  // Built at the first call, so a registration made during static initialisation elsewhere still
  // finds a constructed map.
  static std::map<std::string, T> registry;
  return registry;
}

// The carriage return counts as blank, so a script with Windows line ends parses the same. An
// input of nothing but blanks gives an empty string.
std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

// Runs of spaces and tabs count as one separator, so "a  b" gives two arguments. There is no
// quoting: a command whose argument may hold spaces has to use `rest` instead.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    // After trailing blanks i and j both stand at the end; without this test an empty argument
    // would be added.
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Parent before children, depth first. Inactive and destroyed objects are passed on too, so the
// callback has to filter them.
void ForEachObject(const engine::GameObject& obj, const std::function<void(const engine::GameObject&)>& fn) {
  fn(obj);
  for (const auto& child : obj.children()) ForEachObject(*child, fn);
}

void NoArguments(const ScriptLine& line) {
  if (!line.args.empty()) throw ScriptError(line.command + " takes no argument, got \"" + line.rest + "\"");
}

// The whole rest of the line is the name, not the first argument, so object names with spaces
// work. The reference points into `line` and lives as long as it does.
const std::string& NeedName(const ScriptLine& line) {
  if (line.rest.empty()) throw ScriptError(line.command + " needs an object name");
  return line.rest;
}

constexpr long long kMaxFrames = 10'000'000;  // about 46 hours of game time
constexpr double kFrameSeconds = 1.0 / 60.0;
// 10,000,000 frames at 1/60 s are about 166,666.67 s; the error messages cut this to 166666.
constexpr double kMaxSeconds = static_cast<double>(kMaxFrames) * kFrameSeconds;

// A script's number of seconds of game time: a plain number from 0 to
// kMaxSeconds, or nothing.
std::optional<double> GameSeconds(const std::string& a) {
  char* end = nullptr;
  const double seconds = std::strtod(a.c_str(), &end);
  // strtod stops at the first character it cannot use, so "5s" leaves `end` on the "s" and is
  // refused. It also accepts "inf" and "nan", which is why the finite test is needed.
  if (end == a.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) {
    return std::nullopt;
  }
  return seconds;
}

// Whole frames until at least `seconds` have passed (a small margin keeps
// 0.5 s at exactly 30 frames despite rounding).
long long FramesFor(double seconds) { return static_cast<long long>(std::ceil(seconds / kFrameSeconds - 1e-6)); }

void CmdFrames(ScriptHost& host, const ScriptLine& line) {
  if (line.args.size() != 1) throw ScriptError("frames needs one whole number, got \"" + line.rest + "\"");
  const std::string& a = line.args[0];
  long long n = 0;
  const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), n);
  // from_chars reports overflow through `ec` and leaves `end` short on input such as "12x" or
  // "1.5"; both must be checked before n can be used.
  if (ec != std::errc() || end != a.data() + a.size() || n < 0 || n > kMaxFrames) {
    throw ScriptError("frames needs a whole number from 0 to " + std::to_string(kMaxFrames) + ", got \"" + a +
                      "\"");
  }
  host.RunFrames(n);
}

void CmdWait(ScriptHost& host, const ScriptLine& line) {
  if (line.args.size() != 1) throw ScriptError("wait needs a number of seconds, got \"" + line.rest + "\"");
  const std::string& a = line.args[0];
  const std::optional<double> seconds = GameSeconds(a);
  if (!seconds) {
    throw ScriptError("wait needs a number of seconds from 0 to " + std::to_string(static_cast<long long>(kMaxSeconds)) +
                      ", got \"" + a + "\"");
  }
  host.RunFrames(FramesFor(*seconds));
}

// The object a script names, checked to be within a finger's reach.
engine::GameObject& Reachable(const ScriptLine& line) {
  // Lookup comes first, so a wrong or ambiguous name is reported as such before any question of
  // what covers the object.
  auto& obj = ResolveObject(NeedName(line));
  RequireFingerReaches(obj, "\"" + line.rest + "\"");
  return obj;
}

// Reachability is checked before any input is sent, so a failed tap leaves no pointer held down.
// Press and release are both issued before the one frame runs.
void CmdTap(ScriptHost& host, const ScriptLine& line) {
  auto& obj = Reachable(line);
  engine::Input::PressObject(obj);
  engine::Input::ReleasePointer();
  host.RunFrames(1);
}

// The pointer stays down after this command; a later `release` ends the press, with `enter` lines
// between them forming a drag.
void CmdPress(ScriptHost& host, const ScriptLine& line) {
  engine::Input::PressObject(Reachable(line));
  host.RunFrames(1);
}

void CmdEnter(ScriptHost& host, const ScriptLine& line) {
  engine::Input::EnterObject(Reachable(line));
  host.RunFrames(1);
}

// Takes no object and makes no reach check, since the pointer goes up wherever it is.
void CmdRelease(ScriptHost& host, const ScriptLine& line) {
  NoArguments(line);
  engine::Input::ReleasePointer();
  host.RunFrames(1);
}

void CmdBack(ScriptHost& host, const ScriptLine& line) {
  NoArguments(line);
  engine::Input::BackKey();
  host.RunFrames(1);
}

// `type TEXT`: the letters of TEXT as keys of the keyboard, in the order
// written, dispatched in the next frame (a space is the space bar).
void CmdType(ScriptHost& host, const ScriptLine& line) {
  if (line.rest.empty()) throw ScriptError("type needs the letters to type, e.g. \"type CAT\"");
  // Reads `rest` rather than the arguments, so spaces between letters become key presses, two in a
  // row included. Spaces at the ends were trimmed with the line; `key space` can send those.
  for (char16_t unit : wordplay::ToUtf16(line.rest)) {
    if (unit == u' ') {
      engine::Input::PressKey(engine::Key::Space);
    } else {
      engine::Input::TypeCharacter(static_cast<char32_t>(unit));
    }
  }
  host.RunFrames(1);
}

// `key NAME`: one named key of the keyboard.
void CmdKey(ScriptHost& host, const ScriptLine& line) {
  static const std::map<std::string, engine::Key> keys = {{"enter", engine::Key::Enter},
                                                          {"backspace", engine::Key::Backspace},
                                                          {"escape", engine::Key::Escape},
                                                          {"space", engine::Key::Space}};
  // A missing or extra argument is turned into "not found", so both cases share the error below.
  // Names are case-sensitive.
  const auto it = line.args.size() == 1 ? keys.find(line.args[0]) : keys.end();
  if (it == keys.end()) {
    throw ScriptError("key needs one of enter, backspace, escape, space; got \"" + line.rest + "\"");
  }
  engine::Input::PressKey(it->second);
  host.RunFrames(1);
}

// `webwait [SECONDS]`: frames run until no web request is in flight and the
// answers are delivered, for at most SECONDS of real time (10 by default).
// A headless game's clock runs far faster than any server answers, so a
// script that needs an answer waits for it here instead of guessing a time.
void CmdWebWait(ScriptHost& host, const ScriptLine& line) {
  double limit = 10;
  if (line.args.size() > 1) throw ScriptError("webwait takes at most one number of seconds, got \"" + line.rest + "\"");
  if (line.args.size() == 1) {
    char* end = nullptr;
    limit = std::strtod(line.args[0].c_str(), &end);
    // Written as a negated range so that "nan", which fails every comparison, is refused along
    // with zero and negative numbers.
    if (end == line.args[0].c_str() || *end != '\0' || !(limit > 0 && limit <= 600)) {
      throw ScriptError("webwait: the seconds must be a number from 0 to 600, got \"" + line.args[0] + "\"");
    }
  }
  // The limit is measured on the steady clock, so a change of the system time cannot shorten or
  // stretch it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (sdk::WebClient::InFlight() > 0) {
    if (std::chrono::steady_clock::now() > until) {
      throw ScriptError("webwait: " + std::to_string(sdk::WebClient::InFlight()) + " web request(s) still unanswered after " +
                        line.rest + " s");
    }
    host.RunFrames(1);
    // Gives the server real time between frames. With at least 1 ms per pass, the default 10 s
    // allow at most about 10,000 frames, some 167 s of game time; without the sleep the game's
    // clock would run much further ahead.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  host.RunFrames(1);  // the answers are handed to the game in the frame after they arrive
}

void CmdPause(ScriptHost&, const ScriptLine& line) {
  NoArguments(line);
  // Already in the background: nothing more happens.
  if (!engine::Engine::Get().paused()) engine::Engine::Get().SetPaused(true);
}

void CmdResume(ScriptHost&, const ScriptLine& line) {
  NoArguments(line);
  // A `resume` without an earlier `pause` changes nothing, so the game sees no return from a
  // background it was not in.
  if (engine::Engine::Get().paused()) engine::Engine::Get().SetPaused(false);
}

// App::Restart does not register the built-in commands again: they were entered by App::Start and
// the tables here outlive the restart. A failed boot comes back as a ScriptError and ends the
// script.
void CmdRestart(ScriptHost& host, const ScriptLine& line) {
  NoArguments(line);
  host.Restart();
}

void CmdSet(ScriptHost&, const ScriptLine& line) {
  if (line.args.size() < 2) throw ScriptError("set needs a tuning value's name and a value, got \"" + line.rest + "\"");
  const std::string& name = line.args[0];
  // The value is cut from `rest`, not taken from the arguments, so blanks inside it survive: "set
  // NAME a  b" passes "a  b". `rest` is trimmed and begins with the name, so find returns 0.
  const std::string value = Trim(std::string_view(line.rest).substr(line.rest.find(name) + name.size()));
  const auto* setter = TuningSetters::Find(name);
  if (!setter) throw ScriptError("set: unknown tuning value \"" + name + "\"");
  std::string error;
  // The setter does the parsing and supplies the reason; the name is put in front here.
  if (!(*setter)(value, error)) throw ScriptError("set " + name + ": " + error);
}

void CmdShot(ScriptHost& host, const ScriptLine& line) {
  if (line.rest.empty()) throw ScriptError("shot needs a file name");
  std::string error;
  if (!host.Shot(line.rest, error)) throw ScriptError("shot: " + error);
}

// shotx SCALE FILE: the frame at SCALE (1 to 4) times the canvas size.
void CmdShotScaled(ScriptHost& host, const ScriptLine& line) {
  if (line.args.size() < 2) throw ScriptError("shotx needs a scale and a file name, got \"" + line.rest + "\"");
  float scale = 0;
  try {
    std::size_t used = 0;
    scale = std::stof(line.args[0], &used);
    // stof ignores trailing characters: "2x" yields 2 with one of two characters used. Setting the
    // scale to 0 sends it, like the exceptions stof throws, to the single range error below.
    if (used != line.args[0].size()) scale = 0;
  } catch (const std::exception&) {
    scale = 0;
  }
  if (!(scale >= 1 && scale <= 4)) throw ScriptError("shotx: the scale must be a number from 1 to 4, got \"" + line.args[0] + "\"");
  // Everything after the scale is the file name, so it may contain spaces.
  const std::string file = Trim(std::string_view(line.rest).substr(line.rest.find(line.args[0]) + line.args[0].size()));
  std::string error;
  if (!host.ShotScaled(file, scale, error)) throw ScriptError("shotx: " + error);
}

// What a dump prints is on disk: it waits, as the next frame's start would,
// for the preference writer to finish the saves of the frames already run,
// so a kill from the moment the line is out finds at least what it shows.
// `dump FIELD ...` prints only the named fields (a cheap look at a few
// values, e.g. from a script that polls every frame); an unknown field is an
// error naming it, before anything is printed.
void CmdDump(ScriptHost& host, const ScriptLine& line) {
  nlohmann::json out;
  if (line.args.empty()) {
    engine::PlayerPrefs::WaitForWriter();
    out = DumpFields::Dump();
  } else {
    for (const std::string& name : line.args) {
      if (!DumpFields::Known(name)) throw ScriptError("dump: unknown field \"" + name + "\"");
    }
    // Waits after the names are checked and before the values are read; reading first could print
    // a value whose save is still under way.
    engine::PlayerPrefs::WaitForWriter();
    out = DumpFields::Dump(line.args);
  }
  // dump() without an indent writes no line breaks and escapes those inside strings, so one object
  // is exactly one line of output.
  host.out() << out.dump() << '\n';
  // Without the flush the line could stay in the buffer while a program reading the output waits
  // for it.
  host.out().flush();
}

// `until FIELD[.KEY...] VALUE [SECONDS]`: frames run one by one until the
// dump field (or the value at that path inside it) equals VALUE, written as
// JSON without spaces (true, 3, "Gameplayscreen", null); none when it holds
// already. Not reached within SECONDS of virtual time (60 by default), the
// script stops with the value last seen.
void CmdUntil(ScriptHost& host, const ScriptLine& line) {
  if (line.args.size() < 2 || line.args.size() > 3) {
    throw ScriptError("until needs a dump field (FIELD or FIELD.KEY...), a value and at most a number of seconds, got \"" +
                      line.rest + "\"");
  }
  std::vector<std::string> path;
  // Splits at dots: "level.index" gives "level" and then "index". The first part is the dump
  // field, the others are keys looked up inside its value.
  for (std::size_t from = 0;;) {
    const std::size_t dot = line.args[0].find('.', from);
    path.push_back(line.args[0].substr(from, dot == std::string::npos ? std::string::npos : dot - from));
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  if (!DumpFields::Known(path.front())) throw ScriptError("until: unknown field \"" + path.front() + "\"");
  // The last argument turns off exceptions, so bad JSON comes back as a discarded value. A bare
  // word such as Gameplayscreen is refused here; it needs its quotes.
  const nlohmann::json wanted = nlohmann::json::parse(line.args[1], nullptr, false);
  if (wanted.is_discarded()) throw ScriptError("until: the value must be JSON (true, 3, \"text\", null), got " + line.args[1]);
  double seconds = 60;
  if (line.args.size() == 3) {
    const std::optional<double> given = GameSeconds(line.args[2]);
    if (!given) {
      throw ScriptError("until: the seconds must be a number from 0 to " +
                        std::to_string(static_cast<long long>(kMaxSeconds)) + ", got \"" + line.args[2] + "\"");
    }
    seconds = *given;
  }
  const auto current = [&] {
    // Asks for the one field by name, so the other fields are not computed on every frame.
    nlohmann::json value = DumpFields::Dump({path.front()})[path.front()];
    for (std::size_t i = 1; i < path.size(); ++i) {
      // A missing key, or a step into something that is not an object, reads as null. Waiting for
      // null therefore also succeeds while the path does not exist; array elements cannot be
      // reached by index.
      if (!value.is_object() || !value.contains(path[i])) return nlohmann::json();
      // The child is moved out first, because the assignment that follows replaces the parent
      // holding it.
      nlohmann::json inner = std::move(value[path[i]]);
      value = std::move(inner);
    }
    return value;
  };
  const long long limit = FramesFor(seconds);
  nlohmann::json seen = current();
  // The value is read before the first frame and again after each one. With 0.5 s the limit is 30:
  // up to 30 frames run, and the error comes if the 31st reading still differs. With 0 s there is
  // a single reading.
  for (long long frame = 0; seen != wanted; ++frame) {
    // Checked before the limit, because App::RunFrames runs nothing after a start failure and the
    // loop would only count up to a misleading timeout.
    if (!engine::Engine::Get().startFailure().empty()) return;  // the runner says why
    if (frame == limit) {
      throw ScriptError("until: " + line.args[0] + " is " + seen.dump() + ", not " + wanted.dump() + ", after " +
                        std::to_string(frame) + " frames");
    }
    host.RunFrames(1);
    seen = current();
  }
}

}  // namespace

// Assigning through the index operator replaces an existing entry, which is how a feature takes
// over a built-in name.
void ScriptCommands::Register(const std::string& name, Handler handler) {
  Registry<Handler>()[name] = std::move(handler);
}
void ScriptCommands::Unregister(const std::string& name) { Registry<Handler>().erase(name); }
// Null for an unknown name. Otherwise the pointer leads into the table: adding other names leaves
// it valid, unregistering this one does not.
const ScriptCommands::Handler* ScriptCommands::Find(const std::string& name) {
  auto& r = Registry<Handler>();
  auto it = r.find(name);
  return it == r.end() ? nullptr : &it->second;
}

void DumpFields::Register(const std::string& name, Field field) { Registry<Field>()[name] = std::move(field); }
void DumpFields::Unregister(const std::string& name) { Registry<Field>().erase(name); }
// Calls each field while walking the table, so a field function must not unregister itself.
nlohmann::json DumpFields::Dump() {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, field] : Registry<Field>()) out[name] = field();
  return out;
}
bool DumpFields::Known(const std::string& name) { return Registry<Field>().count(name) > 0; }
nlohmann::json DumpFields::Dump(const std::vector<std::string>& names) {
  nlohmann::json out = nlohmann::json::object();
  for (const std::string& name : names) {
    auto it = Registry<Field>().find(name);
    // Unknown names are skipped without a word; CmdDump and CmdUntil test Known first to turn them
    // into errors. The index operator is avoided on the table because it would insert an empty
    // function.
    if (it != Registry<Field>().end()) out[name] = it->second();
  }
  return out;
}

void TuningSetters::Register(const std::string& name, Setter setter) {
  Registry<Setter>()[name] = std::move(setter);
}
void TuningSetters::Unregister(const std::string& name) { Registry<Setter>().erase(name); }
// Same contract as ScriptCommands::Find: null when unknown, otherwise a pointer that holds until
// the name is unregistered.
const TuningSetters::Setter* TuningSetters::Find(const std::string& name) {
  auto& r = Registry<Setter>();
  auto it = r.find(name);
  return it == r.end() ? nullptr : &it->second;
}

engine::GameObject& ResolveObject(const std::string& name) {
  if (name.empty()) throw ScriptError("needs an object name");
  const engine::Scene& scene = engine::Engine::Get().scene();
  if (engine::GameObject* obj = scene.Find(name); obj && !obj->destroyed()) {
    // An inactive direct match is an error at once; the search below is not tried, so the script
    // cannot end up on another object of the same name.
    if (!obj->activeInHierarchy()) throw ScriptError("object \"" + obj->Path() + "\" is not active");
    return *obj;
  }
  const bool isPath = name.find('/') != std::string::npos;
  // The leading slash makes the match begin at a whole path step: "BG/Close" fits
  // "Canvas/Panel/BG/Close" but not "Canvas/OldBG/Close".
  const std::string tail = "/" + name;
  std::vector<engine::GameObject*> found;
  for (const auto& root : scene.roots()) {
    ForEachObject(*root, [&](const engine::GameObject& o) {
      // Only active, living objects are candidates, so hidden copies of a name do not make it
      // ambiguous.
      if (o.destroyed() || !o.activeInHierarchy()) return;
      const bool match = isPath ? o.Path().ends_with(tail) : o.name() == name;
      if (match) found.push_back(const_cast<engine::GameObject*>(&o));
    });
  }
  if (found.empty()) {
    throw ScriptError("no active object \"" + name + "\" (neither a path from the scene root nor the name of an active object)");
  }
  if (found.size() > 1) {
    std::string list;
    for (std::size_t i = 0; i < found.size(); ++i) {
      // Long lists are cut: with nine candidates the message shows eight paths and then ", ...",
      // while the count still says nine.
      if (i == 8) {
        list += ", ...";
        break;
      }
      list += (i ? ", " : "") + found[i]->Path();
    }
    throw ScriptError("\"" + name + "\" names " + std::to_string(found.size()) + " active objects: " + list +
                      "; use a path");
  }
  return *found.front();
}

namespace {

std::string Point(engine::Vec2 p) {
  // Rounding a coordinate that is infinite or not a number to an integer has no meaningful result,
  // so such points are caught first.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "(nowhere)";
  return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
         std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

// Climbs from `obj` to the scene root; an object counts as within itself, and null is within
// nothing.
bool IsWithin(const engine::GameObject* obj, const engine::GameObject& root) {
  for (; obj; obj = obj->parent()) {
    if (obj == &root) return true;
  }
  return false;
}

// The nearest object from `obj` up whose canvas group lets touches through.
const engine::GameObject* PassThroughGroup(const engine::GameObject& obj) {
  for (const engine::GameObject* o = &obj; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      // Disabled and destroyed groups are passed over, since the search is for a group that has an
      // effect now.
      auto* g = dynamic_cast<const engine::CanvasGroup*>(c.get());
      if (g && g->enabled() && !c->destroyed() && !g->blocksRaycasts) return o;
    }
  }
  return nullptr;
}

}  // namespace

void RequireFingerReaches(const engine::GameObject& obj, const std::string& quoted) {
  const engine::Vec2 at = engine::Input::TouchPoint(obj);
  const engine::Vec2 screen = engine::Engine::Get().canvasSize();
  // Negated so that coordinates that are not a number count as off the screen. The edges
  // themselves are still on it.
  if (!(at.x >= 0 && at.y >= 0 && at.x <= screen.x && at.y <= screen.y)) {
    throw ScriptError(quoted + " is off the screen: its centre is at " + Point(at) + " on a screen of " +
                      std::to_string(std::lround(screen.x)) + " x " + std::to_string(std::lround(screen.y)));
  }
  const engine::GameObject* hit = engine::Input::HitTest(at);
  // A hit on a child is enough: touching the label inside a button counts as touching the button.
  if (hit && IsWithin(hit, obj)) return;
  // Worked out once, as several of the messages below end with it. These run from the most
  // specific cause to the most general, so their order decides which explanation the script's
  // author sees.
  const std::string lands =
      hit ? "a finger at its centre " + Point(at) + " lands on \"" + hit->Path() + "\""
          : "nothing at its centre " + Point(at) + " takes a touch";
  // A group that lets touches through hides everything in it from the finger.
  if (const engine::GameObject* group = PassThroughGroup(obj)) {
    throw ScriptError(quoted + " cannot be touched: the canvas group on \"" + group->Path() +
                      "\" lets touches through, " + lands);
  }
  // The touch landed on an ancestor, so nothing lies over the object; calling it covered would
  // mislead.
  if (hit && IsWithin(&obj, *hit)) throw ScriptError(quoted + " takes no touch of its own: " + lands + ", which holds it");
  if (hit) throw ScriptError(quoted + " is covered by \"" + hit->Path() + "\"");
  throw ScriptError(quoted + " cannot be touched: " + lands + " (no raycast target there, or it has no size)");
}

std::vector<std::string> VisibleNames() {
  std::vector<std::string> names;
  std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
    // Returns before the children, so everything under an inactive object is left out as well.
    if (!o.activeSelf() || o.destroyed()) return;
    const std::string& n = o.name();
    const bool panelish = o.GetComponent<engine::Button>() || o.GetComponent<engine::CanvasGroup>() ||
                          n.ends_with("Panel") || n.ends_with("Screen") || n.ends_with("screen");
    // A transparent object is left out by itself; its children are still visited and judged on
    // their own alpha.
    if (panelish && engine::EffectiveAlpha(o) > 0.001f) names.push_back(n);
    for (const auto& child : o.children()) walk(*child);
  };
  for (const auto& root : engine::Engine::Get().scene().roots()) walk(*root);
  return names;
}

namespace {

// The box of an object on the canvas: left, bottom, right, top.
std::array<float, 4> CanvasBox(const engine::GameObject& o) {
  engine::Vec2 c[4];
  o.rect().GetWorldCorners(c);
  std::array<float, 4> b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const auto& p : c) b = {std::min(b[0], p.x), std::min(b[1], p.y), std::max(b[2], p.x), std::max(b[3], p.y)};
  return b;
}

// Where a finger touches each button on screen, by the button's path: what
// a test that drives the game with a real pointer aims at.
nlohmann::json ButtonPoints() {
  nlohmann::json out = nlohmann::json::object();
  std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
    if (!o.activeSelf() || o.destroyed()) return;
    if (o.GetComponent<engine::Button>() && engine::EffectiveAlpha(o) > 0.001f) {
      const engine::Vec2 p = engine::Input::TouchPoint(o);
      out[o.Path()] = {p.x, p.y};
    }
    for (const auto& child : o.children()) walk(*child);
  };
  for (const auto& root : engine::Engine::Get().scene().roots()) walk(*root);
  return out;
}

// Every scroll view on screen by its path: its own box and its content's
// box on the canvas, and its vertical position (1 top, 0 bottom).
nlohmann::json ScrollViews() {
  nlohmann::json out = nlohmann::json::object();
  std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
    if (!o.activeSelf() || o.destroyed()) return;
    if (auto* s = o.GetComponent<engine::ScrollRect>(); s && s->content) {
      out[o.Path()] = {{"view", CanvasBox(o)},
                       {"content", CanvasBox(*s->content)},
                       {"vertical", s->verticalNormalizedPosition()}};
    }
    for (const auto& child : o.children()) walk(*child);
  };
  for (const auto& root : engine::Engine::Get().scene().roots()) walk(*root);
  return out;
}

}  // namespace

void ScriptRunner::RegisterBuiltins() {
  ScriptCommands::Register("frames", CmdFrames);
  ScriptCommands::Register("wait", CmdWait);
  ScriptCommands::Register("tap", CmdTap);
  ScriptCommands::Register("press", CmdPress);
  ScriptCommands::Register("enter", CmdEnter);
  ScriptCommands::Register("release", CmdRelease);
  ScriptCommands::Register("back", CmdBack);
  ScriptCommands::Register("type", CmdType);
  ScriptCommands::Register("key", CmdKey);
  ScriptCommands::Register("webwait", CmdWebWait);
  ScriptCommands::Register("pause", CmdPause);
  ScriptCommands::Register("resume", CmdResume);
  ScriptCommands::Register("restart", CmdRestart);
  ScriptCommands::Register("set", CmdSet);
  ScriptCommands::Register("shot", CmdShot);
  ScriptCommands::Register("shotx", CmdShotScaled);
  ScriptCommands::Register("dump", CmdDump);
  ScriptCommands::Register("until", CmdUntil);
  // Fields every build has; game features replace the placeholders.
  DumpFields::Register("frame", [] { return engine::Time::frameCount(); });
  DumpFields::Register("time", [] { return std::round(engine::Time::time() * 1000.0) / 1000.0; });
  DumpFields::Register("ActiveScreen", [] { return nlohmann::json(nullptr); });
  DumpFields::Register("level", [] { return nlohmann::json(nullptr); });
  DumpFields::Register("levelScreen", [] { return nlohmann::json(nullptr); });
  DumpFields::Register("visible", [] { return VisibleNames(); });
  DumpFields::Register("buttons", ButtonPoints);
  DumpFields::Register("scrollViews", ScrollViews);
}

int ScriptRunner::Run(std::istream& script, ScriptHost& host, std::ostream& err) {
  // A game that cannot start plays no further line: the script stops there,
  // before a command could act on a half-built game.
  auto cannotStart = [&err] {
    const std::string& reason = engine::Engine::Get().startFailure();
    if (reason.empty()) return false;
    err << "the game cannot start: " << reason << std::endl;
    return true;
  };
  std::string text;
  int number = 0;
  while (std::getline(script, text)) {
    if (cannotStart()) return 1;
    // Counts blank lines and comments too, so the number in an error matches the line in the
    // script file.
    ++number;
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    ScriptLine line;
    line.number = number;
    const auto space = trimmed.find_first_of(" \t");
    line.command = trimmed.substr(0, space);
    // For "tap  BG/Close" the command is "tap" and the rest "BG/Close", the extra blank trimmed
    // away. Without any blank the whole line is the command and the rest is empty.
    line.rest = space == std::string::npos ? std::string() : Trim(std::string_view(trimmed).substr(space));
    line.args = Split(line.rest);
    try {
      const auto* handler = ScriptCommands::Find(line.command);
      if (!handler) throw ScriptError("unknown command \"" + line.command + "\"");
      (*handler)(host, line);
    } catch (const std::exception& e) {
      // Any standard exception ends up here, not just ScriptError, so one thrown inside the game
      // during a command is also reported with its line.
      err << "script line " << number << ": " << e.what() << std::endl;
      return 1;
    }
  }
  // A failure raised by the last line has no next line to be noticed at, so it is checked once
  // more before success is returned.
  return cannotStart() ? 1 : 0;
}

}  // namespace app
