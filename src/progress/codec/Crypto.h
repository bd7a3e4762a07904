#pragma once
// The cipher layer of the stored-value codec: two-key triple DES in ECB mode
// with PKCS #7 padding, keyed with the MD5 digest of the build's pass phrase,
// carried as Base64 text. The crypto library's block functions are used
// directly: its algorithm lookup would load its configuration and build its
// tables of every algorithm (megabytes of the process's memory) for the one
// cipher and digest the codec needs. The build's key schedule is made once
// and only read afterwards, so any thread may use it.
#include <string>
#include <string_view>

namespace progress::codec {

class Crypto {
 public:
  // Makes the build's key schedule, so that the first value stored does not
  // wait for it. From any thread, any number of times.
  static void Prepare();

  // The pass phrase set for this build.
  static std::string_view PassPhrase();

  // Base64 of the cipher text of the UTF-8 bytes of `plain`.
  static std::string Encrypt(std::string_view plain);
  // The text deciphered from Base64 cipher text. Throws CodecError on bad
  // Base64, a length that is not whole blocks or bad padding.
  static std::string Decrypt(std::string_view base64);

  // The same with another pass phrase (fixtures and tools).
  static std::string Encrypt(std::string_view plain, std::string_view passPhrase);
  static std::string Decrypt(std::string_view base64, std::string_view passPhrase);
};

}  // namespace progress::codec
