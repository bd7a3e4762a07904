#pragma once
// Letters, case and accents of the three languages of the level packs.
//
// Every letter of a wheel, every level word and every dictionary key is
// written in upper case. English keeps A-Z. Spanish keeps Ñ and drops every
// other accent (Á -> A, Ü -> U). Portuguese keeps Ç and drops every other
// accent (Ã -> A, Ê -> E). The same fold is applied to every word that enters
// the builder, so the three kinds of text always agree.
#include <string>
#include <string_view>

namespace gtcontent {

struct Language {
  std::string code;      // "en", "es", "pt"
  std::string locale;    // ICU locale used for upper-casing
  std::u16string keep;   // accented letters kept as letters of their own
};

// The language of a code; throws std::invalid_argument for any other code.
const Language& LanguageFor(std::string_view code);

// The word in the game's spelling: upper case by the language's rules, accents
// folded as above. Empty when the word holds anything other than letters of
// the language after folding (digits, hyphens, apostrophes, spaces).
std::u16string FoldWord(std::string_view utf8, const Language& lang);

// Whether every code unit is A-Z or one of the language's kept letters.
bool IsLanguageWord(std::u16string_view word, const Language& lang);

}  // namespace gtcontent
