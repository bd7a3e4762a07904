/*
 * Enciphers text and wraps it in Base64, and undoes both steps in reverse order. Both directions
 * run through Run and differ in the context handed to it: the thread's reused one from BuildCipher
 * for the build's pass phrase, or a temporary one for another phrase. Failures surface as
 * CodecError, except in Prepare, which swallows them.
 */
#include "progress/codec/Crypto.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <array>

#include "progress/codec/Base64.h"
#include "progress/codec/CodecError.h"
#include "progress/codec/CodecSettings.h"

namespace progress::codec {
namespace {

// sizeof counts the terminating zero of the literal, hence the - 1 here and in PassPhrase.
static_assert(sizeof(kPassPhrase) - 1 == 20, "the codec pass phrase must be 20 characters long");

// An MD5 digest has 16 bytes, exactly the two 8-byte keys that two-key triple DES takes.
std::array<unsigned char, 16> KeyOf(std::string_view passPhrase) {
  std::array<unsigned char, 16> key{};
  unsigned int length = 0;
  if (EVP_Digest(passPhrase.data(), passPhrase.size(), key.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != key.size()) {
    throw CodecError("crypto: the key digest could not be computed");
  }
  return key;
}

// The triple-DES algorithm, looked up in the crypto library once.
const EVP_CIPHER* TripleDes() {
  // Initialised once even when several threads arrive together. The fetched cipher is kept until
  // the process ends, so callers must not free it.
  static const EVP_CIPHER* const cipher = [] {
    const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr);
    return fetched ? fetched : EVP_des_ede_ecb();
  }();
  return cipher;
}

// A cipher per thread and direction, keyed once for the build's pass phrase
// and re-armed for every value; other pass phrases (fixtures, tools) get a
// cipher of their own for one use.
struct ArmedCipher {
  Crypto::Cipher ctx;
  bool keyed = false;
};

// The context stays owned by the calling thread's slot: do not free it or hand it to another
// thread, and finish one value before asking for the same direction again.
EVP_CIPHER_CTX* BuildCipher(bool encrypt) {
  thread_local ArmedCipher ciphers[2];
  ArmedCipher& c = ciphers[encrypt ? 1 : 0];
  if (!c.keyed) {
    c.ctx = Crypto::GetTripleDESCryptoServiceProvider(encrypt, Crypto::PassPhrase());
    c.keyed = true;
  } else if (EVP_CipherInit_ex(c.ctx.get(), nullptr, nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1) {
    // Makes the next call build a new context instead of trying to re-arm this one.
    c.keyed = false;
    throw CodecError("crypto: the triple-DES cipher could not be set up");
  }
  return c.ctx.get();
}

std::string Run(EVP_CIPHER_CTX* ctx, std::string_view input, const char* what) {
  // Padding adds 1 to 8 bytes, so the output can outgrow the input by one block at most: 5 bytes
  // become 8, and 16 become 24.
  std::string out(input.size() + 8, '\0');
  int written = 0;
  int tail = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx, outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx, outBytes + written, &tail) != 1) {
    throw CodecError(std::string("crypto: ") + what);
  }
  out.resize(static_cast<std::size_t>(written + tail));
  return out;
}

}  // namespace

void Crypto::CipherDeleter::operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }

// The results are dropped because only the loading they cause matters. Each thread still keys its
// own contexts on first use.
void Crypto::Prepare() {
  try {
    TripleDes();
    KeyOf(PassPhrase());
  } catch (const CodecError&) {
  }
}

std::string_view Crypto::PassPhrase() { return {kPassPhrase, sizeof(kPassPhrase) - 1}; }

Crypto::Cipher Crypto::GetTripleDESCryptoServiceProvider(bool encrypt, std::string_view passPhrase) {
  Cipher ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw CodecError("crypto: no cipher context");
  const auto key = KeyOf(passPhrase);
  // DES-EDE is the two-key form: the first 8 key bytes serve again as the third key.
  if (EVP_CipherInit_ex(ctx.get(), TripleDes(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
    throw CodecError("crypto: the triple-DES cipher could not be set up");
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);  // PKCS #7 to the 8-byte block
  return ctx;
}

std::string Crypto::Encrypt(std::string_view plain, std::string_view passPhrase) {
  // Compares the characters, so passing the build's phrase explicitly also takes the reused
  // cipher.
  if (passPhrase == PassPhrase()) return Base64Encode(Run(BuildCipher(true), plain, "encryption failed"));
  Cipher ctx = GetTripleDESCryptoServiceProvider(true, passPhrase);
  return Base64Encode(Run(ctx.get(), plain, "encryption failed"));
}

std::string Crypto::Decrypt(std::string_view base64, std::string_view passPhrase) {
  const std::string cipherText = Base64Decode(base64);
  // Padding turns even an empty text into one full block of 8 bytes, so empty cipher text can
  // never come from Encrypt.
  if (cipherText.empty() || cipherText.size() % 8 != 0) {
    throw CodecError("crypto: the cipher text is not a whole number of blocks");
  }
  if (passPhrase == PassPhrase()) return Run(BuildCipher(false), cipherText, "the padding is invalid and cannot be removed");
  Cipher ctx = GetTripleDESCryptoServiceProvider(false, passPhrase);
  return Run(ctx.get(), cipherText, "the padding is invalid and cannot be removed");
}

std::string Crypto::Encrypt(std::string_view plain) { return Encrypt(plain, PassPhrase()); }
std::string Crypto::Decrypt(std::string_view base64) { return Decrypt(base64, PassPhrase()); }

}  // namespace progress::codec
