#include "app/wiring/ExplanationWiring.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "screens/ExplanationQueue.h"

namespace app::wiring {

bool WireExplanationQueue(SceneWiring& w) {
  engine::GameObject* panels = w.Object("Canvas/Panels");
  if (!w.ok()) return false;
  panels->AttachComponent(std::make_unique<screens::ExplanationQueue>());
  DumpFields::Register("explanations", []() -> nlohmann::json {
    const auto* queue = screens::ExplanationQueue::instance;
    if (!queue) return nullptr;
    return {{"current", queue->current()}, {"waiting", queue->waiting()}};
  });
  return true;
}

}  // namespace app::wiring
