// The level screen's operations that belong to the in-game watch offer.
// They do the least that keeps the level flow right until its own code
// replaces this file: the watch offer never shows.
#include <algorithm>

#include "ads/MyAdManager.h"
#include "economy/RemoteConfigController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"
#include "platform/engine/UI.h"
#include "screens/GameManager.h"
#include "screens/TutorialController.h"
#include "services/SoundManager.h"
#include "wordplay/BoardObjectPool.h"
#include "wordplay/LetterWheel.h"
#include "wordplay/LevelManager.h"
#include "words/DictionaryController.h"
#include "words/LocalizationController.h"

namespace wordplay {

using engine::GameObject;
using engine::Tween;

// ---- in-game watch offer -------------------------------------------------------------

void LevelManager::ShowWatchButtonInGame() {}
void LevelManager::WatchvideoInGame() { engine::Log::Info("LevelManager: watch offer (not built yet)"); }

}  // namespace wordplay
