#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine {

// ---- Scene ------------------------------------------------------------------------

Scene::~Scene() = default;

GameObject& Scene::CreateRoot(std::string name) {
  auto root = std::make_unique<GameObject>(std::move(name));
  root->scene_ = this;
  GameObject& ref = *root;
  roots_.push_back(std::move(root));
  return ref;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> root, int index) {
  if (!root) return;
  GameObject* raw = root.get();
  raw->parent_ = nullptr;
  raw->scene_ = this;
  const std::size_t at = (index < 0 || static_cast<std::size_t>(index) > roots_.size())
                             ? roots_.size()
                             : static_cast<std::size_t>(index);
  roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(at), std::move(root));
  raw->ActivateTree();  // a no-op while the tree is being built
}

std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& r) { return r.get() == root; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  roots_.erase(it);
  out->scene_ = nullptr;
  return out;
}

GameObject* Scene::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (const auto& r : roots_) {
    if (r->name() != first) continue;
    if (rest.empty()) return r.get();
    return r->Find(rest);
  }
  return nullptr;
}

namespace {
void CollectNamed(GameObject& o, std::string_view name, std::vector<GameObject*>& out) {
  if (o.name() == name) out.push_back(&o);
  for (const auto& c : o.children()) CollectNamed(*c, name, out);
}
}  // namespace

std::vector<GameObject*> Scene::FindAllNamed(std::string_view name) const {
  std::vector<GameObject*> out;
  for (const auto& r : roots_) CollectNamed(*r, name, out);
  return out;
}

}  // namespace engine
