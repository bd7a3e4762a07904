#pragma once
// Progress values in the preference store through the stored-value codec:
// the entry's key is the encoded text of the key string, its value the
// encoded text of the item. Nothing here flushes the store.
#include <string>

#include "platform/engine/Prefs.h"
#include "progress/codec/SerializationHelper.h"

namespace progress::anticheat {

class PreferenceStoreExtensions {
 public:
  // The store key under which `key` is kept (the encoded key string).
  static std::string EncodedKey(const std::string& key);

  template <class T>
  static void SetToPreferenceStore(const T& value, const std::string& key) {
    engine::PlayerPrefs::SetString(EncodedKey(key), codec::SerializationExtensions::Serialize(value).value_or(""));
  }

  // The item under `key`; `defaultValue` when the entry is missing or empty.
  // Throws codec::CodecError when the entry cannot be decoded.
  template <class T>
  static T GetFromPreferenceStore(const std::string& key, const T& defaultValue) {
    const std::string stored = engine::PlayerPrefs::GetString(EncodedKey(key), "");
    if (stored.empty()) return defaultValue;
    return codec::SerializationExtensions::Deserialize<T>(stored);
  }

  static bool HasKey(const std::string& key) { return engine::PlayerPrefs::HasKey(EncodedKey(key)); }
};

}  // namespace progress::anticheat
