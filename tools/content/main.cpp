// glyphtrek-content: builds the level packs of every language into assets/.
//
//   glyphtrek-content [--assets DIR] [--data DIR] [--share DIR]
//                     [--languages en,es,pt] [--levels N] [--texts-only]
// --texts-only rewrites only the interface tables (Config/languages), which
// takes a moment instead of the whole level build.
#include <iostream>
#include <sstream>
#include <string>

#include "content/Pack.h"
#include "platform/engine/Log.h"

int main(int argc, char** argv) {
  gtcontent::PackOptions o;
  o.assets = GT_DEFAULT_ASSETS_DIR;
  o.contentData = std::filesystem::path(GT_DEFAULT_ASSETS_DIR).parent_path() / "tools" / "content" / "data";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "glyphtrek-content: " << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--assets") o.assets = value();
    else if (arg == "--data") o.contentData = value();
    else if (arg == "--share") o.systemShare = value();
    else if (arg == "--texts-only") o.textsOnly = true;
    else if (arg == "--levels") {
      try {
        o.levels = std::stoi(value());
      } catch (const std::exception&) {
        std::cerr << "glyphtrek-content: --levels needs a number\n";
        return 2;
      }
    } else if (arg == "--languages") {
      o.languages.clear();
      std::stringstream list(value());
      std::string code;
      while (std::getline(list, code, ',')) if (!code.empty()) o.languages.push_back(code);
    } else {
      std::cerr << "usage: glyphtrek-content [--assets DIR] [--data DIR] [--share DIR] [--languages en,es,pt] [--levels N] [--texts-only]\n";
      return 2;
    }
  }
  try {
    gtcontent::BuildPacks(o);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("glyphtrek-content: ") + e.what());
    return 1;
  }
  return 0;
}
