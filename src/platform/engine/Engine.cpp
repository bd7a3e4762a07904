#include "platform/engine/Engine.h"

#include <deque>
#include <limits>
#include <mutex>

#include "platform/engine/GuardedCall.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"

namespace engine {

struct Engine::Posted {
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
};

namespace {

struct Live {
  Component* component;
  std::shared_ptr<LifeToken> life;
};

// Components of the objects active in the hierarchy and not being destroyed,
// in tree order (parent before children, siblings in order).
void CollectActive(const GameObject& obj, std::vector<Live>& out) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  for (const auto& c : obj.components()) {
    if (c->destroyed()) continue;
    out.push_back({c.get(), c->lifeToken()});
  }
  for (const auto& child : obj.children()) CollectActive(*child, out);
}

std::vector<Live> ActiveComponents(Scene& scene) {
  std::vector<Live> out;
  for (const auto& root : scene.roots()) CollectActive(*root, out);
  return out;
}

// Still worth calling: alive, awake, enabled, on an active object.
bool Callable(const Live& l) {
  return l.life->alive && l.component->awoken() && l.component->isActiveAndEnabled();
}

void LayoutTree(GameObject& obj) {
  if (!obj.activeSelf() || obj.destroyed()) return;
  for (const auto& c : obj.components()) {
    if (!c->enabled() || c->destroyed()) continue;
    if (auto* g = dynamic_cast<GridLayoutGroup*>(c.get())) g->Apply(obj);
    else if (auto* r = dynamic_cast<RadialLayout*>(c.get())) r->Apply(obj);
    else if (auto* v = dynamic_cast<VerticalLayoutGroup*>(c.get())) v->Apply(obj);
  }
  for (const auto& child : obj.children()) LayoutTree(*child);
}

}  // namespace

Engine::Engine() : posted_(std::make_unique<Posted>()) {}
Engine::~Engine() = default;

// Never destroyed: objects torn down during static destruction would
// otherwise reach an engine that is already gone.
Engine& Engine::Get() {
  static Engine* engine = new Engine();
  return *engine;
}

Scene& Engine::scene() {
  if (!scene_) scene_ = std::make_unique<Scene>("Untitled");
  return *scene_;
}

void Engine::SetScene(std::unique_ptr<Scene> next) {
  if (!next) next = std::make_unique<Scene>("Untitled");
  std::vector<std::unique_ptr<GameObject>> kept;
  if (scene_) {
    std::vector<GameObject*> keep;
    for (const auto& root : scene_->roots())
      if (root->dontDestroyOnLoad() && !root->destroyed()) keep.push_back(root.get());
    for (GameObject* root : keep) kept.push_back(scene_->ReleaseRoot(root));
    // The old scene stays the active one while it is torn down, so that
    // OnDestroy code that looks at the scene finds the scene it lived in.
    TearDown(*scene_);
  }
  scene_ = std::move(next);
  {
    DeferAwake quiet;
    for (auto& root : kept) scene_->AdoptRoot(std::move(root));
  }
  std::vector<GameObject*> roots;
  for (const auto& root : scene_->roots()) roots.push_back(root.get());
  const auto life = scene_.get();
  for (GameObject* root : roots) {
    if (scene_.get() != life) return;  // an Awake loaded yet another scene
    root->ActivateTree();
  }
  ++sceneLoads_;
  Scene& loaded = *scene_;
  for (const auto& hook : sceneLoadedHooks_) {
    hook(loaded);
    if (scene_.get() != &loaded) return;
  }
}

void Engine::TearDown(Scene& s) {
  // Roots created by OnDestroy code are torn down too, a few rounds at most.
  for (int round = 0; round < 4 && !s.roots().empty(); ++round) {
    std::vector<Ref<GameObject>> roots;
    for (const auto& root : s.roots()) roots.emplace_back(root.get());
    for (auto& root : roots)
      if (GameObject* r = root.get()) DestroyNow(r);
  }
  while (!s.roots().empty()) s.ReleaseRoot(s.roots().back().get());
}

void Engine::Frame(float unscaledStep) {
  Time::BeginFrame(unscaledStep);
  PlayerPrefs::BeginFrame();
  // 1. input events (pointer, back key)
  Input::Dispatch();
  // 2. fixed steps due in this frame: FixedUpdate, then routines waiting for
  //    the fixed step
  RunFixedSteps();
  // 3. Start where due, then Update, in tree order
  RunUpdates();
  // 4. waiting routines that are due resume
  RoutineRunner::ResumeDue();
  // 5. tweens advance
  Tween::Advance(Time::deltaTime(), Time::unscaledDeltaTime());
  // 6. the main-thread queue drains (posted callbacks, then the dispatcher)
  RunPosted();
  if (drain_) {
    auto drain = drain_;  // the hook may replace itself
    drain();
  }
  // 7. deferred destroys
  RunDestroys();
  // 8. layout groups place their children
  RunLayout();
  // 9. the frame's saves go to the preference writer as one snapshot
  PlayerPrefs::EndFrame();
  // 10. rendering is the desktop loop's, after this call returns
  Input::EndFrame();
}

void Engine::RunFixedSteps() {
  const double step = Time::fixedDeltaTime();
  fixedAccumulator_ += Time::deltaTime();
  // As many fixed steps as the accumulated scaled time allows; the small
  // tolerance keeps 0.02 s frames at exactly one step each.
  while (fixedAccumulator_ + 1e-6 >= step) {
    fixedAccumulator_ -= step;
    Time::SetInFixedStep(true);
    for (const Live& l : ActiveComponents(scene())) {
      if (!Callable(l) || !l.component->started_) continue;
      GuardedCall(l.component, "FixedUpdate", [&] { l.component->FixedUpdate(); });
    }
    RoutineRunner::ResumeFixedStep();
    Time::SetInFixedStep(false);
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Engine::RunUpdates() {
  const std::vector<Live> live = ActiveComponents(scene());
  for (const Live& l : live) {
    if (!Callable(l) || l.component->started_) continue;
    l.component->started_ = true;
    GuardedCall(l.component, "Start", [&] { l.component->Start(); });
  }
  for (const Live& l : live) {
    if (!Callable(l) || !l.component->started_) continue;
    GuardedCall(l.component, "Update", [&] { l.component->Update(); });
  }
}

void Engine::RunPosted() {
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard lock(posted_->mutex);
      if (posted_->queue.empty()) break;
      action = std::move(posted_->queue.front());
      posted_->queue.pop_front();
    }
    if (!action) continue;
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error(std::string("A callback posted to the main thread failed: ") + e.what());
    } catch (...) {
      Log::Error("A callback posted to the main thread failed");
    }
  }
}

void Engine::Post(std::function<void()> action) {
  std::lock_guard lock(posted_->mutex);
  posted_->queue.push_back(std::move(action));
}

void Engine::QueueDestroy(GameObject* obj, float delaySeconds) {
  if (!obj || obj->destroyed()) return;
  if (delaySeconds > 0) {
    // A delayed destroy leaves the object working until its time comes.
    pending_.push_back({Ref<GameObject>(obj), {}, Time::timeExact() + delaySeconds});
    return;
  }
  obj->MarkDestroyPending();
  pending_.push_back({Ref<GameObject>(obj), {}, -std::numeric_limits<double>::infinity()});
}

void Engine::QueueDestroy(Component* c) {
  if (!c || c->destroyed()) return;
  c->destroyPending_ = true;
  pending_.push_back({{}, Ref<Component>(c), -std::numeric_limits<double>::infinity()});
}

void Engine::RunDestroys() {
  const double now = Time::timeExact();
  // OnDestroy code may destroy more; those go in this same phase.
  for (int round = 0; round < 64; ++round) {
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : pending_) (p.due <= now ? due : later).push_back(std::move(p));
    pending_ = std::move(later);
    if (due.empty()) return;
    for (auto& p : due) {
      if (GameObject* o = p.object.get()) DestroyNow(o);
      if (Component* c = p.component.get()) DestroyNow(c);
    }
  }
}

void Engine::DestroyNow(GameObject* obj) {
  if (!obj || !obj->lifeToken()->alive) return;
  const auto life = obj->lifeToken();
  obj->TeardownTree();
  if (!life->alive) return;
  std::unique_ptr<GameObject> owned = obj->Detach();
  life->alive = false;
  owned.reset();  // frees the subtree (nobody owns a loose root: it only dies)
}

void Engine::DestroyNow(Component* c) {
  if (!c || !c->lifeToken()->alive) return;
  GameObject* owner = c->owner_;
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    GuardedCall(c, "OnDisable", [&] { c->OnDisable(); });
  }
  RoutineRunner::StopAllOn(c);
  if (c->awoken_) {
    c->awoken_ = false;
    GuardedCall(c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  if (!c->lifeToken()->alive || !owner) return;
  auto& list = owner->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) {
      std::unique_ptr<Component> dead = std::move(*it);
      list.erase(it);
      break;
    }
  }
}

void Engine::RunLayout() {
  if (!scene_) return;
  std::vector<GameObject*> roots;
  for (const auto& root : scene_->roots()) roots.push_back(root.get());
  for (GameObject* root : roots) LayoutTree(*root);
}

void Engine::SetPaused(bool paused) {
  paused_ = paused;
  // Going away the window loses focus first; coming back it regains it last.
  const std::vector<Live> live = ActiveComponents(scene());
  if (paused) {
    for (const Live& l : live)
      if (Callable(l)) GuardedCall(l.component, "OnApplicationFocus", [&] { l.component->OnApplicationFocus(false); });
    for (const Live& l : live)
      if (Callable(l)) GuardedCall(l.component, "OnApplicationPause", [&] { l.component->OnApplicationPause(true); });
    // A game in the background may be ended without a word: everything
    // stored so far goes to disk now.
    PlayerPrefs::Flush();
  } else {
    for (const Live& l : live)
      if (Callable(l)) GuardedCall(l.component, "OnApplicationPause", [&] { l.component->OnApplicationPause(false); });
    for (const Live& l : live)
      if (Callable(l)) GuardedCall(l.component, "OnApplicationFocus", [&] { l.component->OnApplicationFocus(true); });
  }
}

void Engine::Quit() {
  if (quitting_) return;
  quitting_ = true;
  // Every awoken component hears of the quit, also on inactive objects, so
  // that nothing that must store its state on the way out is missed.
  std::vector<Live> all;
  std::function<void(const GameObject&)> collect = [&](const GameObject& o) {
    for (const auto& c : o.components())
      if (!c->destroyed()) all.push_back({c.get(), c->lifeToken()});
    for (const auto& child : o.children()) collect(*child);
  };
  for (const auto& root : scene().roots()) collect(*root);
  for (const Live& l : all) {
    if (!l.life->alive || !l.component->awoken()) continue;
    GuardedCall(l.component, "OnApplicationQuit", [&] { l.component->OnApplicationQuit(); });
  }
  // The quit writes the store once, whatever its handlers saved, and waits
  // for the writer.
  PlayerPrefs::Save();
  PlayerPrefs::Flush();
  TearDown(scene());
}

void Engine::FailStart(const std::string& reason) {
  Log::Error("The game cannot start: " + reason);
  if (startFailure_.empty()) startFailure_ = reason;
  PlayerPrefs::SetReadOnly(true);
  quitRequested_ = true;
}

void Engine::Reset() {
  if (scene_) TearDown(*scene_);
  scene_.reset();
  pending_.clear();
  RoutineRunner::Reset();
  Tween::Reset();
  Input::Reset();
  Time::Reset();
  {
    std::lock_guard lock(posted_->mutex);
    posted_->queue.clear();
  }
  drain_ = nullptr;
  paused_ = false;
  quitting_ = false;
  quitRequested_ = false;
  startFailure_.clear();
  sceneLoads_ = 0;
  fixedAccumulator_ = 0;
  for (const auto& clear : newRun_) {
    if (clear) clear();
  }
}

void Engine::AddSceneLoadedHook(std::function<void(Scene&)> hook) {
  sceneLoadedHooks_.push_back(std::move(hook));
}

void Engine::OnNewRun(LongLived state, std::function<void()> clear) {
  newRun_.at(static_cast<std::size_t>(state)) = std::move(clear);
}

}  // namespace engine
