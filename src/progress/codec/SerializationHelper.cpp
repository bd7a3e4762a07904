/*
 * Joins the gzip layer and the cipher for JSON that is already written: compress then encipher on
 * the way in, the reverse on the way out.
 */
#include "progress/codec/SerializationHelper.h"

#include "progress/codec/Crypto.h"
#include "progress/codec/GZip.h"

namespace progress::codec::detail {

std::optional<std::string> CompressAndEncrypt(std::string_view json, std::string_view passPhrase) {
  const std::optional<std::string> compressed = GZip::CompressData(json);
  if (!compressed) return std::nullopt;
  return Crypto::Encrypt(*compressed, passPhrase);
}

std::string DecryptAndDecompress(std::string_view data, std::string_view passPhrase) {
  if (data.empty()) throw CodecError("dataToDeserialize cannot be null or empty!");
  const std::string compressed = Crypto::Decrypt(data, passPhrase);
  std::optional<std::string> json = GZip::DecompressData(compressed);
  // DecompressData returns nothing for empty input, so that case becomes an error here instead of
  // an empty JSON text.
  if (!json) throw CodecError("gzip: the deciphered text is empty");
  return std::move(*json);
}

std::string_view BuildPassPhrase() { return Crypto::PassPhrase(); }

}  // namespace progress::codec::detail
