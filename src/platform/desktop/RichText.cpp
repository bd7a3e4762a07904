/*
 * Turns marked-up text into runs of one style in a single pass from left to right. ParseRichText
 * finds each '<', appends the plain text before it and gives the rest to ReadTag; a recognised tag
 * changes the style state in Parser, and anything else puts the '<' itself into the text. Append
 * stamps a piece with the style in force at that moment, so the text before a tag has to be
 * appended before the tag is applied. StripRichText takes the same path and joins the texts of the
 * runs, so both agree on what counts as a tag.
 */
#include "platform/desktop/RichText.h"

namespace desktop {
namespace {

enum class TagKind { BoldOpen, BoldClose, ColorOpen, ColorClose, LinkOpen, LinkClose, NoEffect };

struct Tag {
  TagKind kind;
  std::optional<engine::Color> color;  // ColorOpen: none when unreadable
  std::string link;
};

// Reads the tag whose '<' is at text[0]; `length` gets its length.
std::optional<Tag> ReadTag(std::string_view text, std::size_t& length) {
  // The first '>' ends the tag, even inside a quoted value. `length` counts both brackets: "<b>"
  // gives 3.
  const std::size_t close = text.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view body = text.substr(1, close - 1);
  length = close + 1;
  if (body == "b") return Tag{TagKind::BoldOpen, {}, {}};
  if (body == "/b") return Tag{TagKind::BoldClose, {}, {}};
  if (body == "/color") return Tag{TagKind::ColorClose, {}, {}};
  if (body == "/link") return Tag{TagKind::LinkClose, {}, {}};
  if (body.starts_with("color=")) {
    std::string_view value = body.substr(6);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    engine::Color c;
    // A value without a leading '#' does not reach Color::Parse, so a colour name counts as
    // unreadable.
    if (value.empty() || value.front() != '#' || !engine::Color::Parse(value, c)) {
      return Tag{TagKind::ColorOpen, std::nullopt, {}};
    }
    return Tag{TagKind::ColorOpen, c, {}};
  }
  if (body.starts_with("link=")) {
    std::string_view value = body.substr(5);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return Tag{TagKind::LinkOpen, {}, std::string(value)};
  }
  // The slash and the value are cut off before the name is compared, so "/size" and "size=20" both
  // become "size". Without a '=' find gives npos and substr keeps the whole name.
  std::string_view name = body;
  if (name.starts_with('/')) name.remove_prefix(1);
  name = name.substr(0, name.find('='));
  if (name == "i" || name == "u" || name == "s" || name == "size" || name == "sup" || name == "sub") {
    return Tag{TagKind::NoEffect, {}, {}};
  }
  return std::nullopt;
}

struct Parser {
  bool baseBold = false;
  // A count rather than a flag, so nested tags work: in "<b><b>x</b>y" the y is still bold.
  int boldDepth = 0;
  // One entry per open colour tag, unreadable ones included, so that a closing tag takes off the
  // entry of its own opening tag.
  std::vector<std::optional<engine::Color>> colors;
  std::vector<std::string> links;
  std::vector<TextRun> runs;

  TextRun Current() const {
    TextRun r;
    r.bold = baseBold || boldDepth > 0;
    if (!colors.empty()) r.color = colors.back();  // may be "none": the Text's colour
    if (!links.empty()) r.link = links.back();
    return r;
  }
  void Append(std::string_view piece) {
    if (piece.empty()) return;
    TextRun style = Current();
    if (!runs.empty()) {
      TextRun& last = runs.back();
      // Joining equal styles here is what keeps adjacent runs different: text after a stray '<' or
      // a NoEffect tag carries on in the same run.
      if (last.bold == style.bold && last.color == style.color && last.link == style.link) {
        last.text.append(piece);
        return;
      }
    }
    style.text = std::string(piece);
    runs.push_back(std::move(style));
  }
  // Applies the tag (a closing tag with nothing open does nothing).
  void Apply(const Tag& tag) {
    switch (tag.kind) {
      case TagKind::BoldOpen: ++boldDepth; break;
      case TagKind::BoldClose:
        if (boldDepth > 0) --boldDepth;
        break;
      case TagKind::ColorOpen:
        // An unreadable colour keeps the one around it.
        colors.push_back(tag.color ? tag.color : (colors.empty() ? std::nullopt : colors.back()));
        break;
      case TagKind::ColorClose:
        if (!colors.empty()) colors.pop_back();
        break;
      case TagKind::LinkOpen: links.push_back(tag.link); break;
      case TagKind::LinkClose:
        if (!links.empty()) links.pop_back();
        break;
      case TagKind::NoEffect: break;
    }
  }
};

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, bool baseBold, bool rich) {
  Parser p;
  p.baseBold = baseBold;
  if (!rich) {
    p.Append(text);
    return std::move(p.runs);
  }
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) {
      p.Append(text.substr(i));
      break;
    }
    p.Append(text.substr(i, lt - i));
    std::size_t length = 0;
    auto tag = ReadTag(text.substr(lt), length);
    if (tag) {
      p.Apply(*tag);
      i = lt + length;
    } else {
      p.Append(text.substr(lt, 1));
      // Stepping over the '<' alone lets a tag right behind it be found: "<<b>" shows one '<' and
      // then turns bold on.
      i = lt + 1;
    }
  }
  return std::move(p.runs);
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const auto& run : ParseRichText(text, false, true)) out += run.text;
  return out;
}

}  // namespace desktop
