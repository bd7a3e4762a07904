// Number formats and casing by culture, and the interface-text tables.
#include <unistd.h>
#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <limits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/UI.h"
#include "wordplay/LevelFinish.h"
#include "words/Culture.h"
#include "words/LocalizationController.h"

namespace {

using words::CultureForLanguage;
using words::CultureInfo;
using words::LocalizationController;
namespace fs = std::filesystem;

// U+00A0 prints like an ordinary space but is two bytes in UTF-8, so an expectation typed with a
// plain space would fail while looking identical in the test output.
const std::string kNbsp = "\u00a0";

TEST(Culture, LanguagesMapToTheirCultures) {
  const std::pair<const char*, const char*> cases[] = {
      {"tr", "tr-TR"}, {"en", "en-US"}, {"es", "es-ES"}, {"de", "de-DE"}, {"pt", "pt-PT"}};
  for (const auto& [code, culture] : cases) EXPECT_EQ(CultureForLanguage(code).Name, culture) << code;
}

// Restores one environment variable when it goes.
class EnvGuard {
 public:
  // Only the pointer to the name is kept, so the name must outlive the guard; a string literal
  // does.
  explicit EnvGuard(const char* name) : name_(name) {
    // The value is copied because a later setenv may invalidate the pointer getenv returned. A
    // variable that is not set leaves old_ empty, which the destructor tells apart from one set to
    // an empty string.
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // Setting the variable to "" here would leave it defined, which is not the state the test
      // started from.
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Culture, AnyOtherLanguageUsesTheDeviceCulture) {
  // The guard has to be made before the first setenv, or it would remember the test's own value
  // instead of the caller's.
  EnvGuard all("LC_ALL");
  // LC_ALL outranks the other locale variables, so the result does not depend on how the machine
  // running the test is set up.
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(CultureForLanguage("fr").Name, "fr-FR");
  // A code outside the game's five languages still gets the device's culture, not English: the
  // grouping here is the French one taken from LC_ALL.
  EXPECT_EQ(CultureForLanguage("xx").N0(1234567), "1" + std::string("\u202f") + "234" + "\u202f" + "567")
      << "French groups with narrow no-break spaces";
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(CultureForLanguage("fr").Name, "en-US") << "the C locale names no culture";
  // Both the encoding and the modifier are dropped and the underscore becomes a hyphen:
  // "es_ES.UTF-8@euro" gives "es-ES".
  setenv("LC_ALL", "es_ES.UTF-8@euro", 1);
  EXPECT_EQ(words::DeviceCulture().Name, "es-ES");
}

TEST(Culture, AmountsGroupThousandsWithoutDecimals) {
  struct Case {
    const char* culture;
    long long value;
    std::string expected;
  };
  const Case cases[] = {
      {"en-US", 0, "0"},
      {"en-US", 999, "999"},
      {"en-US", 1234, "1,234"},
      {"en-US", 1234567, "1,234,567"},
      {"en-US", -1234, "-1,234"},
      {"es-ES", 1234, "1.234"},  // four digits group too
      {"de-DE", 1234567, "1.234.567"},
      {"tr-TR", 20000, "20.000"},
      {"pt-PT", 1234567, "1" + kNbsp + "234" + kNbsp + "567"},
  };
  // The culture is built straight from its name, so a failure here points at the grouping and not
  // at the mapping from language codes.
  for (const auto& c : cases) EXPECT_EQ(CultureInfo{c.culture}.N0(c.value), c.expected) << c.culture << " " << c.value;
}

// The amounts of the game's cultures are grouped by the game itself: exactly
// as ICU's number formatting groups them, to the ends of the range.
TEST(Culture, AmountsOfTheGamesCulturesAreWhatIcuWrites) {
  // The values sit on both sides of each new group (999 and 1000, 999999 and 1000000). The
  // smallest long long has no positive counterpart in the type, so code that negates first and
  // then groups would overflow on it.
  const long long values[] = {0, 7, -7, 999, -999, 1000, -1000, 12345, 999999, 1000000, -1234567, 20000,
                              std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()};
  for (const char* culture : {"en-US", "es-ES", "pt-PT", "de-DE", "tr-TR"}) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(culture, status);
    for (long long value : values) {
      // ON_ALIGNED groups four-digit amounts as well. With ICU's default strategy, Spanish and
      // European Portuguese leave 1000 ungrouped, and the comparison would fail for a difference
      // the game intends.
      auto formatted = icu::number::NumberFormatter::withLocale(locale)
                           .precision(icu::number::Precision::integer())
                           .grouping(UNUM_GROUPING_ON_ALIGNED)
                           .formatInt(static_cast<int64_t>(value), status);
      std::string icu;
      formatted.toString(status).toUTF8String(icu);
      // ICU calls do nothing once the status holds an error, so this one check covers the locale
      // lookup, the formatting and the conversion to text.
      ASSERT_TRUE(U_SUCCESS(status));
      EXPECT_EQ(CultureInfo{culture}.N0(value), icu) << culture << " " << value;
    }
  }
}

// Section and city names are title-cased by the game's own word rule: for
// every name of the content, in every culture of the game, and for a few
// harder texts, exactly what ICU's word break iterator gives.
TEST(Culture, TitlesOfTheContentsNamesAreWhatIcuWrites) {
  // These texts press on the word rule: apostrophes inside, before and after a word, a leading
  // digit, runs of spaces, hyphens at the ends, a Greek final sigma, and dotted and dotless i.
  std::vector<std::string> names = {"o'hare",      "rock 'n' roll", "2nd avenue",   "ΟΔΟΣ ΑΘΗΝΩΝ", "l'été à paris",
                                    "  two  spaces ", "fisherman’s wharf", "st. stephen's", "-end-", "x'", "'y",
                                    "istanbul boğazı", "IŞIK İZMİR", "são paulo"};
  // The lambda calls itself, so it needs a named std::function captured by reference. Iterating a
  // JSON object yields its values, so keys are not collected as names.
  std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& node) {
    if (node.is_string()) names.push_back(node.get<std::string>());
    if (node.is_array() || node.is_object()) {
      for (const auto& child : node) collect(child);
    }
  };
  const std::filesystem::path data = engine::Resources::Root() / "LevelData";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    const std::string file = entry.path().filename().string();
    if (file != "SectionNames.json" && file != "CityNames.json" && file != "CityNamesForCDN.json") continue;
    std::ifstream in(entry.path());
    collect(nlohmann::json::parse(in));
    ++files;
  }
  // Without this check a wrong resource root or renamed files would let the test pass on the
  // handwritten texts alone.
  ASSERT_GE(files, 4u) << "the content's name files under " << data;
  for (const char* culture : {"en-US", "es-ES", "pt-PT", "de-DE", "tr-TR"}) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(culture, status);
    const CultureInfo info{culture};
    for (const std::string& name : names) {
      // Each name is tried as written and in lower case, the form the casing test below uses for
      // capitals before it makes titles.
      for (const std::string& text : {name, info.ToLower(name)}) {
        icu::UnicodeString icu = icu::UnicodeString::fromUTF8(text);
        // With no iterator passed, ICU opens its own word break iterator for the locale, which is
        // the reference the game's rule is held to.
        icu.toTitle(nullptr, locale);
        std::string expected;
        icu.toUTF8String(expected);
        EXPECT_EQ(info.ToTitleCase(text), expected) << culture << " \"" << text << "\"";
      }
    }
  }
}

// The fraction is multiplied by 100 and rounded: 0.254 becomes 25.4 and then 25. The culture
// decides on which side the sign stands and whether a no-break space separates it.
TEST(Culture, PercentagesAreWholeNumbers) {
  EXPECT_EQ(CultureInfo{"en-US"}.P0(0.25), "25%");
  EXPECT_EQ(CultureInfo{"en-US"}.P0(0.254), "25%");
  EXPECT_EQ(CultureInfo{"en-US"}.P0(1.5), "150%");
  EXPECT_EQ(CultureInfo{"tr-TR"}.P0(0.25), "%25");
  EXPECT_EQ(CultureInfo{"es-ES"}.P0(0.25), "25" + kNbsp + "%");
}

TEST(Culture, CasingFollowsTheCulture) {
  const CultureInfo tr{"tr-TR"}, en{"en-US"}, pt{"pt-PT"};
  EXPECT_EQ(tr.ToLower("İSTANBUL"), "istanbul");
  EXPECT_EQ(tr.ToLower("ISPARTA"), "ısparta") << "a Turkish capital I is the dotless i";
  EXPECT_EQ(en.ToLower("ISPARTA"), "isparta");
  EXPECT_EQ(tr.ToTitleCase("istanbul boğazı"), "İstanbul Boğazı");
  EXPECT_EQ(en.ToTitleCase(en.ToLower("BIG BEN")), "Big Ben");
  EXPECT_EQ(pt.ToTitleCase(pt.ToLower("PRAÇA DO COMÉRCIO")), "Praça Do Comércio");
}

// ---- the tables ------------------------------------------------------------------

class TextTables : public ::testing::Test {
 protected:
  // Every test gets an empty resource root and preferences file of its own. The old root is read
  // before SetRoot replaces it, since TearDown has to put it back.
  void SetUp() override {
    oldRoot_ = engine::Resources::Root();
    // The process id and the test name keep tests that run at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("gt-texts-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Config/languages");
    engine::Resources::SetRoot(dir_);
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::Open(dir_ / "prefs.json");
  }
  // The order matters: the real root is restored before Load("en"), so that the static text table
  // is refilled from the game's own files for later tests, and the directory goes last, after the
  // preferences in it are closed.
  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::Close();
    engine::Resources::SetRoot(oldRoot_);
    LocalizationController::Load("en");
    fs::remove_all(dir_);
  }
  void Write(const std::string& code, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and a Load on the next line reads it whole.
    std::ofstream(dir_ / "Config/languages" / ("locdata_" + code + ".json")) << text;
  }
  fs::path dir_, oldRoot_;
};

TEST_F(TextTables, TheFirstOfTwoEqualKeysWinsAndAMissingKeySaysSo) {
  // The numeric key is the one item counted as skipped. The second "play" is ignored without being
  // counted, or the warning below would speak of two.
  Write("tt", R"({"items": [{"key": "play", "value": "first"}, {"key": "play", "value": "second"},
                            {"key": 7, "value": "not a text key"}, {"key": "next", "value": "Onward"}]})");
  engine::LogCapture log;
  LocalizationController::Load("tt");
  EXPECT_EQ(LocalizationController::GetLocalizedValue("play"), "first");
  EXPECT_EQ(LocalizationController::GetLocalizedValue("next"), "Onward");
  EXPECT_EQ(LocalizationController::GetLocalizedValue("nothing"), "missingTextString");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "skipped 1 item"));
}

TEST_F(TextTables, AMissingOrBrokenTableFallsBackToEnglish) {
  Write("en", R"({"items": [{"key": "play", "value": "Play"}]})");
  Write("br", "{not json");
  // "zz" has no file and "br" has one that does not parse; both must end in the same fallback. The
  // capture is made anew each time, so the second error cannot be satisfied by the first.
  for (const char* code : {"zz", "br"}) {
    engine::LogCapture log;
    LocalizationController::Load(code);
    EXPECT_EQ(LocalizationController::GetLocalizedValue("play"), "Play") << code;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "showing English texts")) << code;
  }
}

TEST_F(TextTables, ATableWithoutItemsIsRejected) {
  LocalizationController::Load("tt");
  words::LocalizationData data;
  std::string error;
  EXPECT_FALSE(words::ParseLocalizationData(R"({"entries": []})", data, error));
  EXPECT_EQ(error, "no \"items\" list");
  EXPECT_FALSE(words::ParseLocalizationData("[1,2", data, error));
  // An empty list is a valid table; only a missing list or broken JSON is refused.
  EXPECT_TRUE(words::ParseLocalizationData(R"({"items": []})", data, error));
  EXPECT_TRUE(data.items.empty());
}

TEST_F(TextTables, TheTitlePictureFollowsTheLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"en", "Sprites/title_en"}, {"es", "Sprites/title_es"}, {"pt", "Sprites/title_pt"},
      {"tr", "Sprites/title_en"}, {"de", "Sprites/title_en"}};
  for (const auto& [code, sprite] : cases) {
    // The reset drops the previous round's root and controller, so each language starts with a
    // fresh scene.
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::SetString("language", code);
    auto& root = engine::Engine::Get().scene().CreateRoot("Root");
    auto& title = root.CreateChild("Title").AddComponent<engine::Image>();
    auto controller = std::make_unique<LocalizationController>();
    controller->ClassicTitle = &title;
    controller->ClassicSprites = {"Sprites/title_en", "Sprites/title_es", "Sprites/title_pt"};
    // The controller picks the picture while it is being attached, so the saved language, the
    // title and the sprites must all be in place before this line.
    root.AttachComponent(std::move(controller));
    EXPECT_EQ(title.sprite, sprite) << code;
    EXPECT_EQ(LocalizationController::instance->language, code);
  }
}

TEST_F(TextTables, TheFinishPanelCasesSectionNamesByTheInterfaceLanguage) {
  LocalizationController::Load("tr");  // no table: English texts, Turkish culture
  // Turkish rules lower İ to i and raise that i back to İ, so the first letter survives the round
  // trip. English rules would not give this text.
  EXPECT_EQ(wordplay::FinishSectionTitle("İSTİKLAL CADDESİ"), "İstiklal Caddesi");
  LocalizationController::Load("en");
  EXPECT_EQ(wordplay::FinishSectionTitle("TOWER BRIDGE"), "Tower Bridge");
  EXPECT_EQ(wordplay::FinishSectionTitle(""), "");
}

}  // namespace
