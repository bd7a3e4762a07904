#pragma once
// Scenes: a named set of root objects. The engine has one active scene plus
// the objects kept across loads. Scenes are data: assets/Scenes/<name>.json
// describes the object tree with rect transforms, built-in components and
// their values; a scene loader builds it.
//
// Scene file layout:
//   {"name": "Main", "root": OBJECT}
//   OBJECT = {"name": "...", "active": true,
//             "rect": {"pos": [x, y], "size": [w, h], "pivot": [x, y],
//                      "anchorMin": [x, y], "anchorMax": [x, y],
//                      "scale": [x, y, z], "rotation": [x, y, z]},
//             "components": [{"type": "Image", "color": "#RRGGBBAA", ...}],
//             "children": [OBJECT, ...]}
// Unknown component types or fields are reported with the object's path and
// skipped; a file that cannot be parsed fails the load with a clear error.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nlohmann/json_fwd.hpp"
#include "platform/engine/Object.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  const std::string& name() const { return name_; }
  GameObject& CreateRoot(std::string name);
  void AdoptRoot(std::unique_ptr<GameObject> root, int index = -1);
  std::unique_ptr<GameObject> ReleaseRoot(GameObject* root);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  // "Canvas/Gameplay/Board": first root named "Canvas", then the child path.
  GameObject* Find(std::string_view path) const;
  // Every object with this name (active or not), in tree order.
  std::vector<GameObject*> FindAllNamed(std::string_view name) const;

 private:
  friend class GameObject;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

// Builds built-in components from their JSON description. The registry is
// open so that later code can add its own types.
class ComponentFactory {
 public:
  using Builder = std::function<bool(GameObject&, const nlohmann::json&, std::string& error)>;
  static void Register(const std::string& type, Builder builder);
  static bool Build(GameObject& obj, const nlohmann::json& desc, std::string& error);
  static bool Known(const std::string& type);
  // For builders: a field that names another object of the scene file by its
  // path relative to the scene root ("Shop/Scroll/Content"; a path that
  // starts with the root's own name works too). `assign` gets the object
  // once the whole tree is built; an unknown path is logged with the object's
  // path and leaves the field empty. Outside a scene load the path is looked
  // up in the active scene at once.
  static void DeferReference(GameObject& from, const std::string& field, const std::string& path,
                             std::function<void(GameObject*)> assign);
};

class SceneLoader {
 public:
  // Reads assets/Scenes/<name>.json into a new Scene. On failure returns
  // nothing and writes the reason to `error`.
  static std::unique_ptr<Scene> Load(const std::string& name, std::string& error);
  static std::unique_ptr<Scene> FromJsonText(const std::string& name, const std::string& text,
                                             std::string& error);
  // The same from a document parsed already (SceneFiles): only the objects
  // are built here.
  static std::unique_ptr<Scene> FromDocument(const std::string& name, const nlohmann::json& doc,
                                             std::string& error);

 private:
  static std::unique_ptr<Scene> BuildScene(const std::string& name, const nlohmann::json& doc, std::string& error);
};

// Scene files read and parsed ahead on a worker thread, so that a scene made
// of many files costs the main thread only the building of its objects. A
// document is the file's JSON, or a discarded value when the file is missing
// or not JSON. Safe to call from the main thread only.
class SceneFiles {
 public:
  // Starts reading and parsing these files, in this order, on one worker
  // thread (after any earlier batch was dropped, see Clear); `then` runs on
  // the worker when they are parsed (other work the boot needs later).
  static void Prefetch(std::vector<std::filesystem::path> files, std::function<void()> then = {});
  // The document of a file: the worker's, or read and parsed now. While the
  // worker is still on it the caller parses the batch's other files (from
  // its end) instead of idling. It stays ahead for the Take that follows.
  static std::shared_ptr<const nlohmann::json> Get(const std::filesystem::path& file);
  // The same, handed out once: a later Get or Take reads the file again.
  static std::shared_ptr<const nlohmann::json> Take(const std::filesystem::path& file);
  // A document the caller is done with, freed on the worker thread when it
  // still runs (the main thread is spared the tree's thousands of frees).
  static void Release(std::shared_ptr<const nlohmann::json> doc);
  // Waits for the worker and drops every document not taken (an engine
  // reset does it too, so a new run reads the files as they are then).
  static void Clear();
};

}  // namespace engine
