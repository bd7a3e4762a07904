#include "progress/anticheat/PreferenceStoreExtensions.h"

#include <map>

namespace progress::anticheat {

std::string PreferenceStoreExtensions::EncodedKey(const std::string& key) {
  // The encoding is deterministic and the pass phrase fixed for the build,
  // so each key is encoded once per run; only the handful of progress keys
  // ever pass through here.
  static std::map<std::string, std::string, std::less<>> cache;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::string encoded = codec::SerializationExtensions::Serialize(key).value_or("");
  cache.emplace(key, encoded);
  return encoded;
}

}  // namespace progress::anticheat
