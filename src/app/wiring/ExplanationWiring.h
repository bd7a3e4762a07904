#pragma once
// The queue that shows the level screen's one-time explanations one after
// another, and its dump field "explanations": {"current", "waiting"}.
#include "app/wiring/Wiring.h"

namespace app::wiring {

bool WireExplanationQueue(SceneWiring& w);

}  // namespace app::wiring
