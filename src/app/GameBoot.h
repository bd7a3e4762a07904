#pragma once
// The game's start: loads the Main scene with its fragments, attaches and
// wires the game's components by path, and registers the level screen's
// script command and dump fields. A missing object stops the start with an
// error naming its path.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace app {

// Builds the Main scene into the engine (replacing the current one).
bool BootMainGame(std::string& error);

// The fragment files of assets/Scenes/Main/ in the order they are attached
// (by file name).
std::vector<std::filesystem::path> MainSceneFragmentFiles();

// Starts reading and parsing the fragments on a worker thread
// (engine::SceneFiles), so that the main scene's build finds them parsed;
// `then` runs on that thread afterwards.
void PrefetchMainScene(std::function<void()> then = {});

// Reads assets/Scenes/Main.json and attaches every fragment of
// assets/Scenes/Main/ ({"parent": path, "root": OBJECT}) in file-name order.
// Exposed for tests.
bool LoadMainScene(std::string& error);

}  // namespace app
