#pragma once
// The stored-value codec: an item is written as JSON (J), J is gzip-compressed
// and carried as Base64 (B1), and B1 is enciphered with triple DES and carried
// as Base64 again. The encoding is deterministic, so the store finds an entry
// by encoding its key again.
//
// Items are any type nlohmann::json can convert to and from.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/DataFile.h"

#include "progress/codec/CodecError.h"

namespace progress::codec {

// The non-generic stages, shared by every item type.
namespace detail {
// Encoded text of a J that is already made; nothing for empty input.
std::optional<std::string> CompressAndEncrypt(std::string_view json, std::string_view passPhrase);
// J inside an encoded text; throws CodecError (empty input included).
std::string DecryptAndDecompress(std::string_view data, std::string_view passPhrase);
std::string_view BuildPassPhrase();
}  // namespace detail

template <class T>
class SerializationHelper {
 public:
  // J of the item; with `encrypt`, its encoded text. A null item yields nothing.
  static std::optional<std::string> Serialize(const T& item, bool encrypt) {
    const std::string json = SerializeAsJson(item);
    if (!encrypt) return json;
    return CompressAndEncryptData(json);
  }
  static std::optional<std::string> Serialize(const T* item, bool encrypt) {
    if (item == nullptr) return std::nullopt;
    return Serialize(*item, encrypt);
  }

  // The inverse of Serialize. Throws CodecError for empty input and for any
  // stage that fails (bad Base64, bad padding, damaged gzip, wrong JSON).
  static T Deserialize(std::string_view data, bool decrypt) {
    if (data.empty()) throw CodecError("dataToDeserialize cannot be null or empty!");
    return FromJson(decrypt ? detail::DecryptAndDecompress(data, detail::BuildPassPhrase())
                            : std::string(data));
  }

  // Reads `data` (J, or an encoded text with `decrypt`) into an existing
  // item: fields present in the JSON replace the item's, the rest stay.
  static void PopulateObject(std::string_view data, bool decrypt, T& item) {
    if (data.empty()) throw CodecError("dataToDeserialize cannot be null or empty!");
    const nlohmann::json parsed = ParseJson(decrypt ? detail::DecryptAndDecompress(data, detail::BuildPassPhrase())
                                                    : std::string(data));
    nlohmann::json current = item;
    if (current.is_object() && parsed.is_object()) {
      current.update(parsed);
    } else {
      current = parsed;
    }
    item = Convert(current);
  }

  static std::string SerializeAsJson(const T& item) { return nlohmann::json(item).dump(); }

  static std::optional<std::string> CompressAndEncryptData(std::string_view serializedData) {
    return detail::CompressAndEncrypt(serializedData, detail::BuildPassPhrase());
  }

 private:
  static nlohmann::json ParseJson(const std::string& json) {
    // With the nesting limit of every stored file: a value nested thousands
    // deep would exhaust the stack when copied.
    std::string why;
    std::optional<nlohmann::json> doc = engine::DataFile::ParseJson(json, why);
    if (!doc) throw CodecError("json: " + why);
    return std::move(*doc);
  }
  static T Convert(const nlohmann::json& j) {
    try {
      return j.get<T>();
    } catch (const nlohmann::json::exception& e) {
      throw CodecError(std::string("json: ") + e.what());
    }
  }
  static T FromJson(const std::string& json) { return Convert(ParseJson(json)); }
};

// The same with encryption always on.
namespace SerializationExtensions {
template <class T>
std::optional<std::string> Serialize(const T& item) {
  return SerializationHelper<T>::Serialize(item, true);
}
template <class T>
T Deserialize(std::string_view data) {
  return SerializationHelper<T>::Deserialize(data, true);
}
}  // namespace SerializationExtensions

}  // namespace progress::codec
