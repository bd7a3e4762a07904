/*
 * Counts and logs each request for the two explanations without showing anything; both counters
 * belong to the process, not to an object, and no code here sets them back to zero.
 */
#include "screens/TutorialController.h"

#include "platform/engine/Log.h"

namespace screens {

namespace {
int gTutorialStarts = 0;
int gDictionaryTutorials = 0;
}  // namespace

void TutorialController::StartTutorial() {
  ++gTutorialStarts;
  engine::Log::Info("TutorialController: first-play tutorial asked for");
}
int TutorialController::startRequests() { return gTutorialStarts; }

void DictionaryTutorial::OpenDictionaryPanelInGame() {
  ++gDictionaryTutorials;
  engine::Log::Info("DictionaryTutorial: dictionary explanation asked for");
}
int DictionaryTutorial::openRequests() { return gDictionaryTutorials; }

}  // namespace screens
