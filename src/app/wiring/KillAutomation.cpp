#include "app/wiring/KillAutomation.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/Automation.h"
#include "platform/engine/Prefs.h"

namespace app::wiring {

namespace {

// `kill`: the process ends by SIGKILL as the next frame starts. Nothing of
// the game's own stop runs (no quit handlers, no pause), so what a later run
// finds on disk is exactly what the game had stored by the frames already
// run: like every frame's start, the kill waits for the preference writer to
// finish the saves those frames handed it, and no longer. What was printed
// before (dump lines) is written out first.
void CmdKill(ScriptHost&, const ScriptLine& line) {
  if (!line.args.empty()) throw ScriptError("kill takes no argument, got \"" + line.rest + "\"");
  engine::PlayerPrefs::WaitForWriter();
  std::cout.flush();
  std::fflush(nullptr);
  ::kill(::getpid(), SIGKILL);
  ::pause();  // SIGKILL cannot be caught; the process ends here
}

}  // namespace

void RegisterKillAutomation() { ScriptCommands::Register("kill", CmdKill); }

}  // namespace app::wiring
