// The stored-value codec: an entry's text from the preference store is
// deciphered, inflated and read as JSON. Every damaged layer is a CodecError,
// which the store reports before it falls back to the default.
#include "FuzzSupport.h"
#include "progress/anticheat/SafeInt.h"
#include "progress/codec/Base64.h"
#include "progress/codec/GZip.h"
#include "progress/codec/SerializationHelper.h"

using namespace progress;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text = fuzz::Text(data, size);
  // The whole chain, as the store reads a progress value and a text value.
  try {
    (void)codec::SerializationExtensions::Deserialize<anticheat::SafeInt>(text);
  } catch (const codec::CodecError&) {
  }
  try {
    (void)codec::SerializationExtensions::Deserialize<std::string>(text);
  } catch (const codec::CodecError&) {
  }
  // The inner layers on their own, so that the fuzzer reaches them without
  // having to find a valid cipher text first.
  try {
    (void)codec::GZip::DecompressData(text);
  } catch (const codec::CodecError&) {
  }
  try {
    (void)codec::GZip::Decompress(text);
  } catch (const codec::CodecError&) {
  }
  try {
    (void)codec::SerializationHelper<anticheat::SafeInt>::Deserialize(text, false);
  } catch (const codec::CodecError&) {
  }
  return 0;
}
