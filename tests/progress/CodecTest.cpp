// The stored-value codec against vectors made with the gzip and openssl
// command-line programs (fixtures/make_codec_vectors.sh), its round trips and
// its failures, and the preference-store accessors built on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Prefs.h"
#include "progress/anticheat/PreferenceStoreExtensions.h"
#include "progress/anticheat/SafeInt.h"
#include "progress/codec/Base64.h"
#include "progress/codec/Crypto.h"
#include "progress/codec/GZip.h"
#include "progress/codec/SerializationHelper.h"

namespace {

using namespace progress::codec;
using progress::anticheat::PreferenceStoreExtensions;
using progress::anticheat::SafeInt;
namespace fs = std::filesystem;

// A missing or malformed fixture makes parse throw, so the calling test fails instead of going on
// with an empty document.
nlohmann::json Vectors() {
  std::ifstream in(fs::path(GT_TESTS_DIR) / "progress/fixtures/codec_vectors.json");
  return nlohmann::json::parse(in);
}

TEST(Codec, MatchesVectorsMadeWithCommandLineTools) {
  const nlohmann::json doc = Vectors();
  const std::string phrase = doc.at("passPhrase");
  // Without this check an empty list would let the loop below pass with nothing compared.
  ASSERT_GE(doc.at("vectors").size(), 4u);
  for (const auto& v : doc.at("vectors")) {
    const std::string json = v.at("json"), b1 = v.at("b1"), encoded = v.at("encoded");
    SCOPED_TRACE(json);
    // Each layer is checked alone before the whole chain, so a failure shows where the difference
    // starts. The comparison is byte for byte: a compressor that emitted another valid gzip stream
    // for the same text would still fail here.
    EXPECT_EQ(GZip::CompressData(json), b1);
    EXPECT_EQ(Crypto::Encrypt(b1, phrase), encoded);
    EXPECT_EQ(detail::CompressAndEncrypt(json, phrase), encoded);
    EXPECT_EQ(detail::DecryptAndDecompress(encoded, phrase), json);
  }
}

TEST(Codec, WritesJsonAsTheStoreExpects) {
  EXPECT_EQ(SerializationHelper<std::string>::SerializeAsJson("CreditNew"), "\"CreditNew\"");
  EXPECT_EQ(SerializationHelper<std::string>::SerializeAsJson("a\"b"), "\"a\\\"b\"");
  // The field name and the lack of spaces are part of the stored text, so changing either changes
  // what gets enciphered.
  EXPECT_EQ(SerializationHelper<SafeInt>::SerializeAsJson(SafeInt(200)), "{\"value\":200}");
  EXPECT_EQ(SerializationHelper<SafeInt>::Serialize(SafeInt(-1), false), "{\"value\":-1}");
  const SafeInt* none = nullptr;
  EXPECT_EQ(SerializationHelper<SafeInt>::Serialize(none, true), std::nullopt);
  // Empty text has no encoded form. The result is an empty optional, which is why the tests
  // dereference it only for text that is not empty.
  EXPECT_EQ(SerializationHelper<std::string>::CompressAndEncryptData(""), std::nullopt);
  EXPECT_EQ(GZip::CompressData(""), std::nullopt);
  EXPECT_EQ(GZip::DecompressData(""), std::nullopt);
}

TEST(Codec, IsDeterministicAndTiedToThePassPhrase) {
  const auto a = SerializationExtensions::Serialize(std::string("ScoreNew"));
  const auto b = SerializationExtensions::Serialize(std::string("ScoreNew"));
  ASSERT_TRUE(a.has_value());
  // Keys are encoded by the same codec and looked up by their encoded text. A random salt or a
  // timestamp in the output would make every saved entry impossible to find.
  EXPECT_EQ(a, b);
  EXPECT_EQ(Crypto::PassPhrase().size(), 20u);
  // Another phrase gives another key text, so nothing stored is found again.
  const std::string b1 = *GZip::CompressData("\"ScoreNew\"");
  EXPECT_NE(Crypto::Encrypt(b1, "AnotherPassPhrase!20"), *a);
  EXPECT_THROW(Crypto::Decrypt(*a, "AnotherPassPhrase!20"), CodecError);
}

TEST(Codec, RoundTripsItemsOfEveryKind) {
  // The minimum is written as a difference because 2147483648 does not fit an int, so its negated
  // literal would have a wider type and select another Serialize.
  EXPECT_EQ(SerializationExtensions::Deserialize<int>(*SerializationExtensions::Serialize(-2147483647 - 1)),
            -2147483647 - 1);
  EXPECT_EQ(SerializationExtensions::Deserialize<bool>(*SerializationExtensions::Serialize(true)), true);
  const std::string text = "São Paulo, \"Ça va\"\n";
  EXPECT_EQ(SerializationExtensions::Deserialize<std::string>(*SerializationExtensions::Serialize(text)), text);
  for (int v : {0, 1, -1, 200, 2147483647}) {
    EXPECT_EQ(SerializationExtensions::Deserialize<SafeInt>(*SerializationExtensions::Serialize(SafeInt(v))).Value(),
              v);
  }
  // A long text spans many cipher blocks and a real DEFLATE stream.
  std::string longText;
  // The products stay below 16 million, so int does not overflow. The remainders run 0, 919, 838
  // and so on, taking each value below 1000 once before repeating, which gives the same 7780
  // characters on each run.
  for (int i = 0; i < 2000; ++i) longText += std::to_string(i * 7919 % 1000) + ",";
  EXPECT_EQ(SerializationExtensions::Deserialize<std::string>(*SerializationExtensions::Serialize(longText)),
            longText);
}

TEST(Codec, PopulateObjectReusesTheExistingItem) {
  std::map<std::string, int> item{{"a", 1}, {"b", 2}};
  // Populating merges: "a" is absent from the JSON and keeps 1, "b" is overwritten and "c" is
  // added. The false means the text is plain JSON, not enciphered.
  SerializationHelper<std::map<std::string, int>>::PopulateObject("{\"b\":5,\"c\":6}", false, item);
  EXPECT_EQ(item, (std::map<std::string, int>{{"a", 1}, {"b", 5}, {"c", 6}}));
}

TEST(Codec, EmptyInputFailsWithItsMessage) {
  // The message matters as well as the type, hence the explicit catch; FAIL ends the test if
  // nothing is thrown.
  try {
    SerializationExtensions::Deserialize<SafeInt>("");
    FAIL() << "no error";
  } catch (const CodecError& e) {
    EXPECT_STREQ(e.what(), "dataToDeserialize cannot be null or empty!");
  }
  EXPECT_THROW(SerializationHelper<int>::Deserialize("", false), CodecError);
}

TEST(Codec, DamagedTextFailsAtEachLayer) {
  const std::string goodB1 = *GZip::CompressData("{\"value\":5}");
  std::string truncatedGzip = GZip::Compress("{\"value\":5}");
  // A gzip stream ends in an 8-byte trailer, a checksum and a length. Cutting 6 bytes leaves the
  // compressed data whole, so only the incomplete trailer can give the damage away.
  truncatedGzip.resize(truncatedGzip.size() - 6);
  std::string flippedGzip = GZip::Compress("{\"value\":5}");
  // A gzip header without optional fields takes 10 bytes, so index 12 falls inside the compressed
  // data.
  flippedGzip[12] ^= 0x55;
  // The cases go layer by layer, and each is built with the real functions so that it passes the
  // earlier layers and fails at the intended one. The out-of-range record holds 2 to the power 32,
  // which would turn into 0 if it were simply cut to 32 bits. The last case exceeds the limit by
  // five bytes, four of them brackets and quotes.
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"not Base64", "this is not base64!"},
      {"Base64 of a partial block", Base64Encode("12345")},
      {"bad padding", Base64Encode("12345678")},
      {"deciphers to text that is not Base64", Crypto::Encrypt("plain words")},
      {"deciphers to something that is not gzip", Crypto::Encrypt(Base64Encode("not gzip at all"))},
      {"truncated gzip", Crypto::Encrypt(Base64Encode(truncatedGzip))},
      {"damaged gzip", Crypto::Encrypt(Base64Encode(flippedGzip))},
      {"JSON of another shape", *SerializationExtensions::Serialize(std::string("five"))},
      {"integer record out of range", Crypto::Encrypt(*GZip::CompressData("{\"value\":4294967296}"))},
      {"not JSON", Crypto::Encrypt(*GZip::CompressData("{value:"))},
      // A few kilobytes that would inflate to many megabytes.
      {"inflates beyond the limit",
       Crypto::Encrypt(*GZip::CompressData("[\"" + std::string(GZip::kMaxInflatedBytes + 1, 'A') + "\"]"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(SerializationExtensions::Deserialize<SafeInt>(c.data), CodecError);
  }
  // The same hand-built chain with undamaged text still decodes, so the failures above come from
  // the damage.
  EXPECT_EQ(SerializationExtensions::Deserialize<SafeInt>(Crypto::Encrypt(goodB1)).Value(), 5);
}

TEST(Codec, OnlyWholePaddingIsTakenOff) {
  // ECB enciphers each block alone: the first block of a value's cipher text
  // is a cipher text of its own whose last bytes are whatever the value had
  // there, so every ending can be tried as padding.
  auto firstBlockOf = [](const std::string& plain) {
    return Base64Encode(Base64Decode(Crypto::Encrypt(plain)).substr(0, 8));
  };
  // The last byte gives a count n from 1 to 8, and the last n bytes must all equal n. "123456"
  // with two bytes of 2 loses both; eight bytes of 8 leave nothing; the character '8' is 56 as a
  // count and is refused.
  const struct {
    std::string plain;
    const char* deciphered;  // nullptr: refused
  } cases[] = {
      {"123456\x02\x02", "123456"},
      {std::string(8, '\x08'), ""},
      {"1234567\x01", "1234567"},
      {"1234567\x02", nullptr},         // the byte before the count is not the count
      {std::string("1234567") + '\0', nullptr},  // no padding is not allowed
      {"12345678", nullptr},            // a count beyond the block
      {"1\x07\x07\x07\x07\x07\x07\x07", "1"},
      {"\x07\x07\x07\x07\x07\x07\x06\x07", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    if (c.deciphered) {
      EXPECT_EQ(Crypto::Decrypt(firstBlockOf(c.plain)), c.deciphered);
    } else {
      EXPECT_THROW(Crypto::Decrypt(firstBlockOf(c.plain)), CodecError);
    }
  }
}

TEST(Codec, Base64IsStrict) {
  EXPECT_EQ(Base64Decode("TWFu"), "Man");
  EXPECT_EQ(Base64Decode("TWE="), "Ma");
  EXPECT_EQ(Base64Decode("TQ=="), "M");
  EXPECT_EQ(Base64Decode(""), "");
  // In turn: a length that is not a multiple of four, a lone character carrying only 6 bits, data
  // after padding, a space, a character of the URL-safe alphabet, and a letter following the
  // padding sign.
  for (const char* bad : {"TQ=", "T===", "TQ==TQ==", " TWFu", "TW-u", "TQ=a"}) {
    EXPECT_THROW(Base64Decode(bad), CodecError) << bad;
  }
}

TEST(SafeIntValue, BehavesAsAnInt32AndHidesItsValue) {
  SafeInt v = 41;
  ++v;
  EXPECT_EQ(v, 42);
  v += 100;
  v -= 42;
  EXPECT_EQ(v.Value(), 100);
  // Sums stop at the ends of the range rather than wrapping round.
  SafeInt top = 2147483647;
  top += 1;
  EXPECT_EQ(top.Value(), 2147483647);
  // The operand is 8589934588, which cut to 32 bits would be -4 and lower the value, so the sum
  // has to be formed in a wider type before it is limited.
  top += 2147483647LL * 4;
  EXPECT_EQ(top.Value(), 2147483647);
  SafeInt bottom = -2147483647 - 1;
  bottom -= 5;
  EXPECT_EQ(bottom.Value(), -2147483647 - 1);
  EXPECT_EQ(SafeInt::Add(2147483000, 1000), 2147483647);
  EXPECT_EQ(SafeInt::Add(5, INT64_MIN), -2147483647 - 1);
  EXPECT_EQ(SafeInt::Add(-10, 15), 5);
  const SafeInt copy = v;
  EXPECT_EQ(copy.Value(), 100);
  EXPECT_TRUE(copy.Intact());
  // The plain value is nowhere among the object's words.
  const auto* words = reinterpret_cast<const std::uint32_t*>(&v);
  int plain = 0;
  // The value of v is 100 by now (41 + 1 + 100 - 42), so this counts the words that hold it in the
  // clear.
  for (std::size_t i = 0; i < sizeof(SafeInt) / 4; ++i) plain += words[i] == 100u ? 1 : 0;
  EXPECT_LE(plain, 1);  // a mask may happen to be anything, but not every word
}

// The preference store is process-wide, so each test opens it on a folder of its own and closes it
// before that folder is deleted.
class PreferenceStoreCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("gt_progress_codec_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
  }
  void TearDown() override {
    engine::PlayerPrefs::Close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(PreferenceStoreCodec, StoresEncodedKeysAndValuesThatSurviveAReopen) {
  PreferenceStoreExtensions::SetToPreferenceStore(SafeInt(1234), "ScoreNew");
  EXPECT_TRUE(PreferenceStoreExtensions::HasKey("ScoreNew"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("ScoreNew"));  // never in the clear
  for (const auto& [key, value] : engine::PlayerPrefs::Snapshot()) {
    EXPECT_EQ(key.find("Score"), std::string::npos);
    // std::get throws for any other type, so this also requires the number to be stored as a
    // string.
    EXPECT_EQ(std::get<std::string>(value).find("1234"), std::string::npos);
  }
  engine::PlayerPrefs::Save();
  engine::PlayerPrefs::Close();
  engine::PlayerPrefs::Open(dir_ / "prefs.json");
  // The default differs from the stored value, so an entry lost in the reopen would show as 0.
  EXPECT_EQ(PreferenceStoreExtensions::GetFromPreferenceStore<SafeInt>("ScoreNew", SafeInt(0)).Value(), 1234);
}

TEST_F(PreferenceStoreCodec, MissingOrEmptyEntriesReadAsTheDefault) {
  EXPECT_EQ(PreferenceStoreExtensions::GetFromPreferenceStore<SafeInt>("CreditNew", SafeInt(7)).Value(), 7);
  // Written straight to the store under the encoded key, since the accessor would encode the
  // value. The entry then exists, yet reads as the default, so HasKey alone does not promise a
  // value.
  engine::PlayerPrefs::SetString(PreferenceStoreExtensions::EncodedKey("CreditNew"), "");
  EXPECT_TRUE(PreferenceStoreExtensions::HasKey("CreditNew"));
  EXPECT_EQ(PreferenceStoreExtensions::GetFromPreferenceStore<SafeInt>("CreditNew", SafeInt(7)).Value(), 7);
  engine::PlayerPrefs::SetString(PreferenceStoreExtensions::EncodedKey("CreditNew"), "garbage");
  // Text that cannot be decoded is reported rather than replaced by the default, so a damaged
  // entry is not mistaken for a missing one.
  EXPECT_THROW(PreferenceStoreExtensions::GetFromPreferenceStore<SafeInt>("CreditNew", SafeInt(7)), CodecError);
}

}  // namespace
