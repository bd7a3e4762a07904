#pragma once
// The QA interface: a script of one command per line drives the headless
// game on the virtual clock (each frame 1/60 s). Blank lines and lines
// starting with '#' are skipped.
//
//   frames N        run N frames
//   wait SECONDS    run frames until that much virtual time has passed
//   tap NAME        press and release on an object (a click), then one frame
//   press NAME      pointer down on an object, then one frame
//   enter NAME      pointer moves onto an object, then one frame
//   release         pointer up where the pointer is, then one frame
//   back            the device back key, then one frame
//   pause, resume   the app goes to the background / comes back
//   restart         quit the way the app quits, start again on the same data
//   set NAME VALUE  set a tuning value by its field name
//   shot FILE       write the current frame as PNG (relative to the working
//                   folder)
//   dump            one JSON object on one line of standard output
//   dump FIELD ...  the same with only the named fields (an unknown one is
//                   an error)
//   until FIELD[.KEY...] VALUE [SECONDS]
//                   frames one by one until that dump value equals VALUE
//                   (JSON without spaces), at most SECONDS (60) of time
//   trace WORD      (added by the letter wheel through ScriptCommands)
//
// NAME is a path from the scene root ("Canvas/Panel/BG/Close"), the tail of
// exactly one active object's path ("BG/Close"), or the name of exactly one
// active object ("Close"). An error stops the script with
// "script line N: ..." on standard error and a non-zero exit code.
//
// tap, press, enter (and trace, tapcell) touch an object as a finger at its
// centre would: whatever lies on top there takes the touch. When that is not
// the named object or one of its children (a pop-up's backdrop covers it, a
// group lets touches through it, it is off the screen or too small to hit),
// the script stops with an error saying what covers it. A button that does
// not take clicks now (not interactable, or in a non-interactable group) is
// no error: the tap simply does nothing, as for a player.
//
// Later features extend the interface without touching the runner: commands
// through ScriptCommands, dump fields through DumpFields, tuning values for
// `set` through TuningSetters.
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Object.h"

namespace app {

// What a script command may ask of the running game.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void RunFrames(long long count) = 0;
  virtual void Restart() = 0;
  virtual bool Shot(const std::string& file, std::string& error) = 0;
  // The frame drawn `scale` times the canvas size (2: a 1080 x 1920 window).
  virtual bool ShotScaled(const std::string& file, float scale, std::string& error) {
    if (scale == 1.0f) return Shot(file, error);
    error = "this game cannot draw at another size";
    return false;
  }
  virtual std::ostream& out() = 0;
};

struct ScriptLine {
  int number = 0;
  std::string command;
  std::string rest;               // everything after the command, trimmed
  std::vector<std::string> args;  // `rest` split at spaces
};

// Thrown by a command handler; the runner adds "script line N: ".
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptCommands {
 public:
  using Handler = std::function<void(ScriptHost&, const ScriptLine&)>;
  // Registers (or replaces) a command.
  static void Register(const std::string& name, Handler handler);
  static void Unregister(const std::string& name);
  static const Handler* Find(const std::string& name);
};

class DumpFields {
 public:
  using Field = std::function<nlohmann::json()>;
  // Registers (or replaces) a field of `dump`.
  static void Register(const std::string& name, Field field);
  static void Unregister(const std::string& name);
  static nlohmann::json Dump();
  // Only the named fields (names not registered are left out).
  static nlohmann::json Dump(const std::vector<std::string>& names);
  static bool Known(const std::string& name);
};

class TuningSetters {
 public:
  // Parses `value` and sets the tuning value; false with `error` (for example
  // "expected a whole number") when the value does not fit.
  using Setter = std::function<bool(const std::string& value, std::string& error)>;
  static void Register(const std::string& name, Setter setter);
  static void Unregister(const std::string& name);
  static const Setter* Find(const std::string& name);
};

// Finds the object a script names (see above). Throws ScriptError naming the
// object or, for an ambiguous name, the candidates.
engine::GameObject& ResolveObject(const std::string& name);

// Throws ScriptError ("\"NAME\" is covered by \"PATH\"" and the like) unless
// a finger at the object's centre would land on it or one of its children.
// `what` opens the message: the object as the script named it, in quotes.
void RequireFingerReaches(const engine::GameObject& obj, const std::string& what);

// Names of the active objects on screen that carry a Button, a CanvasGroup
// (screens and panels fade through one) or a name ending in "Panel" or
// "Screen"/"screen", in draw order, skipping fully transparent ones. The
// default "visible" field of dump.
std::vector<std::string> VisibleNames();

class ScriptRunner {
 public:
  // Runs every line of `script`. Returns 0 when all ran, 1 after an error
  // (written to `err` as "script line N: ...").
  int Run(std::istream& script, ScriptHost& host, std::ostream& err);
  static void RegisterBuiltins();
};

}  // namespace app
