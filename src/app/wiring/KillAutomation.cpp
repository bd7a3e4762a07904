#include "app/wiring/KillAutomation.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/Automation.h"

namespace app::wiring {

namespace {

// `kill`: the process ends at once by SIGKILL. Nothing of the game's own
// stop runs (no quit handlers, no flush of the preference store), so what a
// later run finds on disk is exactly what the game had stored by this frame.
// What was printed before (dump lines) is written out first.
void CmdKill(ScriptHost&, const ScriptLine& line) {
  if (!line.args.empty()) throw ScriptError("kill takes no argument, got \"" + line.rest + "\"");
  std::cout.flush();
  std::fflush(nullptr);
  ::kill(::getpid(), SIGKILL);
  ::pause();  // SIGKILL cannot be caught; the process ends here
}

}  // namespace

void RegisterKillAutomation() { ScriptCommands::Register("kill", CmdKill); }

}  // namespace app::wiring
