#pragma once
// Rich-text markup of the game's texts: <b>..</b>, <color=#RRGGBB[AA]>..</color>
// and <link=id>..</link> (the id may be quoted). Tags nest; unclosed tags run
// to the end of the text. The other tags the engine's plain-text view strips
// (<i>, <u>, <s>, <size=..>, <sup>, <sub>) are taken out here too but change
// nothing, so what is drawn is what the engine lays out for link hits; a
// closing tag without its opening one is taken out the same way, and a colour
// that cannot be read keeps the colour around it. Anything else that looks
// like a tag stays in the text as written, so a stray '<' is shown.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace desktop {

struct TextRun {
  std::string text;                    // UTF-8, may hold '\n'
  bool bold = false;
  std::optional<engine::Color> color;  // none: the Text's own colour
  std::string link;                    // id of the enclosing <link>, or ""
};

// Splits `text` into runs of equal style. With `rich` false the whole text is
// one run, tags and all. Adjacent runs always differ in style.
std::vector<TextRun> ParseRichText(std::string_view text, bool baseBold, bool rich);

// The text with every recognised tag removed.
std::string StripRichText(std::string_view text);

}  // namespace desktop
