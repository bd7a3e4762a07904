#pragma once
// Progress state that lives for the whole process, before and without the
// scene's GameDataController: the furthest puzzle reached, the play-pass
// state, and the ads-removed flag. The ad policy reads these at any time.
#include <memory>
#include <optional>
#include <string>

#include "progress/anticheat/SafeInt.h"

namespace progress {

// The protected store of earlier versions of the game, read once to migrate
// coins, score and the highest index. The game has no access to it, so by
// default it holds nothing; tests plug in one that does.
class LegacyProgressStore {
 public:
  virtual ~LegacyProgressStore() = default;
  virtual std::optional<int> GetInt(const std::string& key) = 0;
};

// Store keys of the progress values (they pass through the codec).
inline constexpr const char* kCreditKey = "CreditNew";
inline constexpr const char* kCreditLegacyKey = "Credit";
inline constexpr const char* kCurrentPuzzleIndexKey = "CurrentPuzzleIndexNew";
inline constexpr const char* kScoreKey = "ScoreNew";
inline constexpr const char* kScoreLegacyKey = "Score";
inline constexpr const char* kHighestPuzzleIndexKey = "HighestPuzzleIndexNew";
inline constexpr const char* kHighestPuzzleIndexLegacyKey = "HighestPuzzleIndex";
// Plain key of the ads-removed flag (1 = removed).
inline constexpr const char* kAdsRemovedKey = "AdsRemoved";

// Loads one progress value: the stored entry if there is one (a stored text
// that cannot be decoded is logged and the default used, leaving the entry
// as it is until the value is next set); otherwise the legacy value or the
// default, written under the new key at once.
int LoadProgressValue(const char* key, const char* legacyKey, int defaultValue);
// Writes a progress value under its key and flushes the store to disk
// (at the end of the open batch, if there is one).
void StoreProgressValue(const char* key, int value);

// Several progress values stored as one: while a batch lives, nothing is
// flushed value by value; the end of the outermost batch flushes them in
// one save, so that no kill can fall between them (a finished level's score,
// its coins and the index that moves on; a found word and its coins).
class ProgressBatch {
 public:
  ProgressBatch();
  ~ProgressBatch();
  ProgressBatch(const ProgressBatch&) = delete;
  ProgressBatch& operator=(const ProgressBatch&) = delete;
};
// Flushes the store to disk now, or at the end of the open batch.
void FlushProgress();

class StaticGameDataController {
 public:
  // Set by the purchase handling when an active play pass is found; not stored.
  static bool IsPlayPassActive;

  static int highestPuzzleIndex() { return highestPuzzleIndex_.Value(); }
  static void SetHighestPuzzleIndex(int value);
  static void InitHighestPuzzleIndex();

  // The ads-removed flag.
  static bool IsAdsRemoved();
  // Whether ads of one kind are off for now: 1 banner, 2 interstitial.
  static bool IsAdsRemoved(int adsno);
  // Sets the ads-removed flag and flushes the store.
  static void SetAdsRemovedFlag();

  static void SetLegacyStore(std::shared_ptr<LegacyProgressStore> store);
  static LegacyProgressStore* legacyStore();

  // Puts the process-wide state back to how a new run of the program finds
  // it (highest index 0, no play pass). The scripted restart and tests use it.
  static void ResetForNewRun();

 private:
  static anticheat::SafeInt highestPuzzleIndex_;
};

}  // namespace progress
