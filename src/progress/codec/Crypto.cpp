/*
 * Turns text into Base64 cipher text and back with two-key triple DES, the key being the MD5
 * digest of a pass phrase. Encrypting pads the text, enciphers it block by block and encodes the
 * result; decrypting runs the same steps backwards and throws CodecError when the block length or
 * the padding is wrong. There is no chaining and no random start value, so equal text under an
 * equal phrase gives equal output, which lookups by encoded store key depend on.
 */
#include "progress/codec/Crypto.h"

// The block functions are the library's older interface, kept in its 3.x
// series; the codec's values must stay readable, so the algorithm is fixed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/md5.h>

#include <array>
#include <cstring>
#include <utility>

#include "progress/codec/Base64.h"
#include "progress/codec/CodecError.h"
#include "progress/codec/CodecSettings.h"

namespace progress::codec {
namespace {

static_assert(sizeof(kPassPhrase) - 1 == 20, "the codec pass phrase must be 20 characters long");

constexpr std::size_t kBlock = 8;

// DES-EDE is the two-key form: the first half of the 16-byte key serves again
// as the third key.
struct KeySchedule {
  DES_key_schedule first{};
  DES_key_schedule second{};
};

KeySchedule KeyOf(std::string_view passPhrase) {
  std::array<unsigned char, MD5_DIGEST_LENGTH> digest{};
  MD5(reinterpret_cast<const unsigned char*>(passPhrase.data()), passPhrase.size(), digest.data());
  KeySchedule key;
  DES_cblock half;
  // Digest bytes 0 to 7 make the first key and bytes 8 to 15 the second. The unchecked setter
  // takes them as they are, without testing parity bits.
  std::memcpy(half, digest.data(), kBlock);
  DES_set_key_unchecked(&half, &key.first);
  std::memcpy(half, digest.data() + kBlock, kBlock);
  DES_set_key_unchecked(&half, &key.second);
  return key;
}

// Built once, on the first call; Prepare makes that call early so that later ones find the
// schedule ready.
const KeySchedule& BuildKey() {
  static const KeySchedule key = KeyOf(Crypto::PassPhrase());
  return key;
}

// Works in place, so `size` must be a multiple of 8: a shorter last block would be read and
// written past its end.
void RunBlocks(const KeySchedule& key, unsigned char* bytes, std::size_t size, int direction) {
  for (std::size_t at = 0; at < size; at += kBlock) {
    DES_cblock in;
    std::memcpy(in, bytes + at, kBlock);
    DES_ecb3_encrypt(&in, reinterpret_cast<DES_cblock*>(bytes + at), const_cast<DES_key_schedule*>(&key.first),
                     const_cast<DES_key_schedule*>(&key.second), const_cast<DES_key_schedule*>(&key.first), direction);
  }
}

std::string Encipher(const KeySchedule& key, std::string_view plain) {
  // PKCS #7: 1 to 8 bytes, each holding their count, always added.
  const std::size_t padding = kBlock - plain.size() % kBlock;
  // 20 bytes of text get 4 bytes of padding, making 24; empty text becomes one whole block of
  // padding.
  std::string out(plain);
  out.append(padding, static_cast<char>(padding));
  RunBlocks(key, reinterpret_cast<unsigned char*>(out.data()), out.size(), DES_ENCRYPT);
  return out;
}

// The caller must pass at least one whole block, as Decrypt checks, since back() needs a last byte
// and up to 8 are inspected.
std::string Decipher(const KeySchedule& key, std::string cipherText) {
  RunBlocks(key, reinterpret_cast<unsigned char*>(cipherText.data()), cipherText.size(), DES_DECRYPT);
  const auto padding = static_cast<unsigned char>(cipherText.back());
  bool padded = padding >= 1 && padding <= kBlock;
  for (std::size_t i = 1; padded && i <= padding; ++i) {
    padded = static_cast<unsigned char>(cipherText[cipherText.size() - i]) == padding;
  }
  if (!padded) throw CodecError("crypto: the padding is invalid and cannot be removed");
  cipherText.resize(cipherText.size() - padding);
  return cipherText;
}

}  // namespace

void Crypto::Prepare() { BuildKey(); }

std::string_view Crypto::PassPhrase() { return {kPassPhrase, sizeof(kPassPhrase) - 1}; }

std::string Crypto::Encrypt(std::string_view plain, std::string_view passPhrase) {
  return Base64Encode(Encipher(passPhrase == PassPhrase() ? BuildKey() : KeyOf(passPhrase), plain));
}

std::string Crypto::Decrypt(std::string_view base64, std::string_view passPhrase) {
  std::string cipherText = Base64Decode(base64);
  if (cipherText.empty() || cipherText.size() % kBlock != 0) {
    throw CodecError("crypto: the cipher text is not a whole number of blocks");
  }
  return Decipher(passPhrase == PassPhrase() ? BuildKey() : KeyOf(passPhrase), std::move(cipherText));
}

std::string Crypto::Encrypt(std::string_view plain) { return Encrypt(plain, PassPhrase()); }
std::string Crypto::Decrypt(std::string_view base64) { return Decrypt(base64, PassPhrase()); }

}  // namespace progress::codec
