/*
 * Loads and stores single progress values through the encoded preference store and answers whether
 * ads are off. A load tries the current key, then the legacy store, then the default, and writes
 * what the last two give under the current key. Value writes end in FlushProgress, which does
 * nothing while a ProgressBatch is open; the outermost batch saves when it ends. The highest index
 * is held in memory and stays 0 until InitHighestPuzzleIndex or SetHighestPuzzleIndex runs, so the
 * ad answers that depend on it need one of them first.
 */
#include "progress/StaticGameDataController.h"

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "progress/anticheat/PreferenceStoreExtensions.h"
#include "tuning/FirebaseRemoteConfigController.h"
#include "tuning/RemoteConfigController.h"

namespace progress {
namespace {

// A static inside a function is created on first use, so the slot does not depend on the order in
// which the program's globals are set up.
std::shared_ptr<LegacyProgressStore>& LegacyStoreSlot() {
  static std::shared_ptr<LegacyProgressStore> store;
  return store;
}

}  // namespace

using anticheat::PreferenceStoreExtensions;
using anticheat::SafeInt;

bool StaticGameDataController::IsPlayPassActive = false;
SafeInt StaticGameDataController::highestPuzzleIndex_{0};

int LoadProgressValue(const char* key, const char* legacyKey, int defaultValue) {
  if (PreferenceStoreExtensions::HasKey(key)) {
    // An entry of another type (a number where the encoded text belongs)
    // is named; an empty text is the default, as the codec writes it.
    const char* const kNoText = "\x01";
    // The key is known to exist, so getting the marker back means that the entry is not a text. An
    // empty marker could not be told from a stored empty text.
    if (engine::PlayerPrefs::GetString(PreferenceStoreExtensions::EncodedKey(key), kNoText) == kNoText) {
      engine::Log::Error("Stored progress value \"" + std::string(key) + "\" holds no encoded text; using " +
                         std::to_string(defaultValue) + " until it is next set, the stored entry is left as it is");
      return defaultValue;
    }
    try {
      return PreferenceStoreExtensions::GetFromPreferenceStore<SafeInt>(key, SafeInt(defaultValue)).Value();
    } catch (const std::exception& e) {
      engine::Log::Error("Stored progress value \"" + std::string(key) + "\" cannot be read (" + e.what() +
                         "); using " + std::to_string(defaultValue) +
                         " until it is next set, the stored entry is left as it is");
      return defaultValue;
    }
  }
  int value = defaultValue;
  if (legacyKey != nullptr) {
    if (LegacyProgressStore* legacy = StaticGameDataController::legacyStore()) {
      if (std::optional<int> old = legacy->GetInt(legacyKey)) {
        value = *old;
        engine::Log::Info("Progress value \"" + std::string(legacyKey) + "\" moved to \"" + key + "\"");
      }
    }
  }
  // Storing even the default makes HasKey true at the next load, so the legacy value is taken over
  // at most once and cannot later replace newer progress.
  StoreProgressValue(key, value);
  return value;
}

namespace {
// Counts open batches. Two nested ones take it through 1, 2, 1, 0, and only the step to 0 saves.
// It is a plain int, so batches and flushes belong on one thread.
int g_batchDepth = 0;
}  // namespace

ProgressBatch::ProgressBatch() { ++g_batchDepth; }
ProgressBatch::~ProgressBatch() {
  if (--g_batchDepth == 0) engine::PlayerPrefs::Save();
}

void FlushProgress() {
  if (g_batchDepth == 0) engine::PlayerPrefs::Save();
}

void StoreProgressValue(const char* key, int value) {
  PreferenceStoreExtensions::SetToPreferenceStore(SafeInt(value), key);
  FlushProgress();
}

void StaticGameDataController::SetHighestPuzzleIndex(int value) {
  highestPuzzleIndex_ = value;
  StoreProgressValue(kHighestPuzzleIndexKey, value);
}

void StaticGameDataController::InitHighestPuzzleIndex() {
  highestPuzzleIndex_ = LoadProgressValue(kHighestPuzzleIndexKey, kHighestPuzzleIndexLegacyKey, 0);
}

bool StaticGameDataController::IsAdsRemoved() { return engine::PlayerPrefs::GetInt(kAdsRemovedKey, 0) != 0; }

bool StaticGameDataController::IsAdsRemoved(int adsno) {
  if (IsAdsRemoved()) return true;
  const int highest = highestPuzzleIndex();
  // The two limits differ at the edge. With a limit of 10, interstitials are off up to index 9 and
  // allowed at 10, while banners are still off at 10 and allowed from 11.
  switch (adsno) {
    case 2:
      return highest < economy::FirebaseRemoteConfigController::InterstitialStartLevel();
    case 1:
      return highest <= economy::RemoteConfigController::banner_ads_begin;
    default:
      return false;
  }
}

void StaticGameDataController::SetAdsRemovedFlag() {
  engine::PlayerPrefs::SetInt(kAdsRemovedKey, 1);
  // Saves directly and not through FlushProgress, so the flag reaches the disk even while a batch
  // is open.
  engine::PlayerPrefs::Save();
}

void StaticGameDataController::SetLegacyStore(std::shared_ptr<LegacyProgressStore> store) {
  LegacyStoreSlot() = std::move(store);
}

// The pointer is borrowed from the slot; do not keep it across a call to SetLegacyStore.
LegacyProgressStore* StaticGameDataController::legacyStore() { return LegacyStoreSlot().get(); }

// Resets memory only: stored entries and the plugged-in legacy store remain, and
// InitHighestPuzzleIndex loads the index again.
void StaticGameDataController::ResetForNewRun() {
  highestPuzzleIndex_ = 0;
  IsPlayPassActive = false;
}

}  // namespace progress
