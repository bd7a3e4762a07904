/*
 * Hangs the explanation queue on the panels object, tells it how to check that the gameplay screen
 * is in front, and publishes its state to the dump.
 */
#include "app/wiring/ExplanationWiring.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "screens/GameManager.h"
#include "wordplay/ExplanationQueue.h"

namespace app::wiring {

bool WireExplanationQueue(SceneWiring& w) {
  engine::GameObject* panels = w.Object("Canvas/Panels");
  if (!w.ok()) return false;
  panels->AttachComponent(std::make_unique<wordplay::ExplanationQueue>());
  // Looked up at each call, so without a screen manager the answer is simply false.
  wordplay::ExplanationQueue::levelScreenInFront = [] {
    const auto* gm = screens::GameManager::instance;
    return gm && gm->ActiveScreen == screens::GameManager::Screens::Gameplayscreen;
  };
  DumpFields::Register("explanations", []() -> nlohmann::json {
    const auto* queue = wordplay::ExplanationQueue::instance;
    if (!queue) return nullptr;
    return {{"current", queue->current()}, {"waiting", queue->waiting()}};
  });
  return true;
}

}  // namespace app::wiring
