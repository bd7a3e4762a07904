// glyphtrek: the game in a window, or headless under a script (see
// app/Automation.h for the script commands).
#include <iostream>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/App.h"
#include "app/Options.h"
#include "app/Version.h"
#include "app/wiring/ServicesWiring.h"
#include "platform/desktop/Window.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // One heap for every thread. The game's workers (the scenes' and the
  // dictionary's reads, the saves) allocate for a moment and hand what they
  // made to the main thread; with a heap of their own each kept a megabyte
  // or more that no thread used again.
  mallopt(M_ARENA_MAX, 1);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  app::Options options;
  std::string error;
  if (!app::ParseOptions(args, options, error)) {
    std::cerr << "glyphtrek: " << error << "\n" << app::Usage();
    return 2;
  }
  if (options.version) {
    std::cout << "glyphtrek " << app::kVersion << "\n";
    return 0;
  }
  if (options.help) {
    std::cout << app::Usage();
    return 0;
  }
  if (options.sendReminder) {
    std::filesystem::path dataDir;
    if (!app::ResolveDataDir(options.dataDir, dataDir, error)) {
      std::cerr << "glyphtrek: " << error << std::endl;
      return 1;
    }
    return app::wiring::SendScheduledReminder(dataDir, *options.sendReminder);
  }
  // Without a display the window game stops before it starts anything.
  if (!options.headless && !desktop::DisplayNamed()) {
    std::cerr << desktop::kNoDisplayMessage << std::endl;
    return 2;
  }
  app::App game(options);
  if (!game.Start(error)) {
    std::cerr << "glyphtrek: " << error << std::endl;
    return 1;
  }
  const int code = options.headless ? game.RunScript() : game.RunWindow();
  game.Shutdown();
  return code;
}
