#include "words/Culture.h"

#include <cstdlib>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include "platform/engine/Log.h"

namespace words {

namespace {

icu::Locale LocaleOf(const std::string& tag) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status) || locale.isBogus()) return icu::Locale("en", "US");
  return locale;
}

std::string Utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// "es_ES.UTF-8@euro" -> "es-ES"; "" for "C", "POSIX" or nothing usable.
std::string TagFromPosixLocale(std::string_view value) {
  std::string v(value.substr(0, value.find_first_of(".@")));
  if (v.empty() || v == "C" || v == "POSIX") return "";
  for (char& c : v) {
    if (c == '_') c = '-';
  }
  return v;
}

// The thousands separator of the cultures the game's languages name
// (CultureForLanguage), as ICU writes their amounts; nullptr for any other
// culture, which ICU formats. Writing these amounts here spares loading
// ICU's number formatting and the cultures' data (about 2 MB of the
// process's memory) for the coin counts shown on every screen.
const char* GroupSeparatorOf(std::string_view culture) {
  if (culture == "en-US") return ",";
  if (culture == "es-ES" || culture == "de-DE" || culture == "tr-TR") return ".";
  if (culture == "pt-PT") return "\u00a0";
  return nullptr;
}

std::string Grouped(long long value, std::string_view separator) {
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out = value < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string CultureInfo::N0(long long value) const {
  if (const char* separator = GroupSeparatorOf(Name)) return Grouped(value, separator);
  using namespace icu::number;
  UErrorCode status = U_ZERO_ERROR;
  // Grouping on every thousand, also for four-digit amounts (ICU's default
  // for some cultures leaves "1234" ungrouped; the game's amounts group).
  auto formatted = NumberFormatter::withLocale(LocaleOf(Name))
                       .precision(Precision::integer())
                       .grouping(UNUM_GROUPING_ON_ALIGNED)
                       .formatInt(static_cast<int64_t>(value), status);
  icu::UnicodeString text = formatted.toString(status);
  if (U_FAILURE(status)) return std::to_string(value);
  return Utf8(text);
}

std::string CultureInfo::P0(double fraction) const {
  using namespace icu::number;
  UErrorCode status = U_ZERO_ERROR;
  auto formatted = NumberFormatter::withLocale(LocaleOf(Name))
                       .unit(icu::MeasureUnit::getPercent())
                       .scale(Scale::powerOfTen(2))
                       .precision(Precision::integer())
                       .grouping(UNUM_GROUPING_ON_ALIGNED)
                       .formatDouble(fraction, status);
  icu::UnicodeString text = formatted.toString(status);
  // The fallback cuts the decimals where ICU rounds: 0.257 gives "25%" here and "26%" above.
  if (U_FAILURE(status)) return std::to_string(static_cast<long long>(fraction * 100)) + "%";
  return Utf8(text);
}

std::string CultureInfo::ToLower(std::string_view utf8) const {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // The byte length can change: "I" becomes the two-byte dotless i under tr-TR.
  s.toLower(LocaleOf(Name));
  return Utf8(s);
}

std::string CultureInfo::ToTitleCase(std::string_view utf8) const {
  // The words are found here rather than by ICU's word break iterator (its
  // rules and tables cost about a megabyte of the process's memory, for the
  // names of sections and cities): a word is a run of letters, marks and
  // digits, an apostrophe between two letters inside it ("Fisherman's");
  // anything else ends it ("Champs-Élysées", "St."). Its first character
  // is title-cased, the rest lower-cased, by the culture's rules.
  const icu::Locale locale = LocaleOf(Name);
  const icu::UnicodeString s =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  const int32_t n = s.length();
  auto inWord = [](UChar32 c) { return u_isalpha(c) || u_isdigit(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; };
  auto joins = [&](int32_t at) {  // an apostrophe between two letters
    const UChar32 c = s.char32At(at);
    if ((c != u'\'' && c != 0x2019) || at == 0) return false;
    const int32_t after = s.moveIndex32(at, 1);
    return after < n && u_isalpha(s.char32At(s.moveIndex32(at, -1))) && u_isalpha(s.char32At(after));
  };
  icu::UnicodeString out;
  for (int32_t i = 0; i < n;) {
    if (!inWord(s.char32At(i))) {
      out.append(s.char32At(i));
      i = s.moveIndex32(i, 1);
      continue;
    }
    int32_t end = s.moveIndex32(i, 1);
    while (end < n && (inWord(s.char32At(end)) || joins(end))) end = s.moveIndex32(end, 1);
    const int32_t second = s.moveIndex32(i, 1);
    icu::UnicodeString first(s, i, second - i), rest(s, second, end - second);
    first.toTitle(nullptr, locale, U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT);
    rest.toLower(locale);
    out.append(first).append(rest);
    i = end;
  }
  return Utf8(out);
}

CultureInfo CultureForLanguage(std::string_view code) {
  // The match is exact, so "EN" or "en-US" goes to the device's culture.
  if (code == "tr") return {"tr-TR"};
  if (code == "en") return {"en-US"};
  if (code == "es") return {"es-ES"};
  if (code == "de") return {"de-DE"};
  if (code == "pt") return {"pt-PT"};
  return DeviceCulture();
}

CultureInfo DeviceCulture() {
  // The first variable with a value decides alone: LC_ALL=C gives en-US even when LANG names
  // Spanish.
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(var);
    if (value == nullptr || *value == '\0') continue;
    std::string tag = TagFromPosixLocale(value);
    if (tag.empty()) return {"en-US"};
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    // A tag such as "und" parses without an error yet has no language, hence the third test.
    if (U_FAILURE(status) || locale.isBogus() || std::string(locale.getLanguage()).empty()) {
      engine::Log::Warning("Culture: the locale \"" + std::string(value) + "\" names no culture; using en-US");
      return {"en-US"};
    }
    return {tag};
  }
  return {"en-US"};
}

}  // namespace words
