#pragma once
// The first-play tutorial and the dictionary explanation. For now only the
// entry points the level screen calls; they log and remember that they were
// asked, so the level flow stays right until the tutorials are built.
namespace screens {

class TutorialController {
 public:
  static void StartTutorial();
  static int startRequests();
};

class DictionaryTutorial {
 public:
  static void OpenDictionaryPanelInGame();
  static int openRequests();
};

}  // namespace screens
