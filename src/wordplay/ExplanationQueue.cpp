/*
 * Opens explanations one at a time on the level screen. Show either opens a request at once or
 * files it in waiting_ by rank. Update then polls the shown callback of the open one, and when it
 * reports closed, opens the first waiting entry, provided the board is laid in and the level
 * screen is in front. The queue learns of a closing only through that callback, so it has to turn
 * false when the explanation goes.
 */
#include "wordplay/ExplanationQueue.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "wordplay/LevelManager.h"

namespace wordplay {

ExplanationQueue* ExplanationQueue::instance = nullptr;
std::function<bool()> ExplanationQueue::levelScreenInFront;

void ExplanationQueue::Awake() {
  if (instance != nullptr && instance != this) {
    engine::GameObject::Destroy(this);
    return;
  }
  instance = this;
}

void ExplanationQueue::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool ExplanationQueue::BoardBeingLaidIn() {
  const auto* level = LevelManager::instance;
  return level && level->level && !level->boardReady();
}

void ExplanationQueue::Show(const std::string& name, Rank rank, std::function<void()> open,
                            std::function<bool()> shown) {
  ExplanationQueue* queue = instance;
  if (!queue) {
    open();
    return;
  }
  const bool busy = !queue->waiting_.empty() || (queue->currentShown_ && queue->currentShown_());
  if (!busy && !BoardBeingLaidIn()) {
    queue->current_ = name;
    queue->currentShown_ = std::move(shown);
    open();
    return;
  }
  engine::Log::Info("Explanations: " + name + " waits for its turn");
  // Stopping at the first higher rank keeps equal ranks in the order asked: with ranks 0, 1, 2
  // waiting, a new 1 goes just before the 2.
  auto at = std::find_if(queue->waiting_.begin(), queue->waiting_.end(),
                         [rank](const Entry& e) { return e.rank > rank; });
  queue->waiting_.insert(at, {name, rank, std::move(open), std::move(shown)});
}

std::vector<std::string> ExplanationQueue::waiting() const {
  std::vector<std::string> names;
  for (const Entry& e : waiting_) names.push_back(e.name);
  return names;
}

void ExplanationQueue::Update() {
  if (currentShown_ && currentShown_()) return;
  if (!current_.empty()) {
    current_.clear();
    currentShown_ = nullptr;
  }
  if (waiting_.empty() || BoardBeingLaidIn()) return;
  // The next one waits for the level screen itself: not over the welcome
  // screen, the finish panel or the pick-a-cell screen.
  if (levelScreenInFront && !levelScreenInFront()) return;
  OpenNext();
}

void ExplanationQueue::OpenNext() {
  // The entry leaves waiting_ before open() runs, so open() may itself call Show and change the
  // list.
  Entry next = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  current_ = next.name;
  currentShown_ = std::move(next.shown);
  engine::Log::Info("Explanations: " + next.name + " opens");
  next.open();
}

}  // namespace wordplay
