#pragma once
// Rich-text markup of the game's texts: <b>..</b>, <color=#RRGGBB[AA]>..</color>
// and <link=id>..</link> (the id may be quoted). Tags nest. A tag that is not
// one of these, or is malformed, or closes nothing, stays in the text as it
// is written, so a stray '<' is shown rather than eaten. Unclosed tags run to
// the end of the text.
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
