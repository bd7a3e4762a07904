#pragma once
// The cipher layer of the stored-value codec: two-key triple DES in ECB mode
// with PKCS #7 padding, keyed with the MD5 digest of the build's pass phrase,
// carried as Base64 text. Values under the build's pass phrase reuse one keyed
// cipher per thread and direction, re-armed for every value (the key digest
// and the algorithm lookup are done once); other pass phrases set up a cipher
// for one use. Nothing is shared between threads.
#include <memory>
#include <string>
#include <string_view>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace progress::codec {

class Crypto {
 public:
  struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const;
  };
  using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

  // Loads the crypto library's configuration and the key digest and cipher
  // the codec uses, so that the first value stored does not wait for them
  // (several milliseconds). From any thread, any number of times; a failure
  // is left for the first real use to report.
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

  // A cipher set up with the key, mode and padding above, for one use.
  static Cipher GetTripleDESCryptoServiceProvider(bool encrypt, std::string_view passPhrase);
};

}  // namespace progress::codec
