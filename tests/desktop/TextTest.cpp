// Rich-text parsing and text layout.
#include <gtest/gtest.h>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/RichText.h"
#include "platform/desktop/TextLayout.h"

namespace {

using desktop::ParseRichText;
using desktop::TextRun;

std::string Describe(const std::vector<TextRun>& runs) {
  std::string out;
  for (const auto& r : runs) {
    out += "[" + r.text;
    if (r.bold) out += "|b";
    if (r.color) out += "|" + r.color->ToHex();
    if (!r.link.empty()) out += "|link=" + r.link;
    out += "]";
  }
  return out;
}

TEST(RichText, ParsesTagsAndKeepsWhatIsNotATag) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"plain", "[plain]"},
      {"a <b>bold</b> word", "[a ][bold|b][ word]"},
      {"<color=#FF000080>red</color>!", "[red|#FF000080][!]"},
      {"<color=#00FF00>green</color>", "[green|#00FF00FF]"},
      {"<link=\"shop\">Shop</link> now", "[Shop|link=shop][ now]"},
      {"<link=7><b>x</b>y</link>", "[x|b|link=7][y|link=7]"},
      {"<b><color=#0000FFFF>blue</color> bold</b>", "[blue|b|#0000FFFF][ bold|b]"},
      // Not tags: shown as written.
      {"1 < 2 and 3 > 2", "[1 < 2 and 3 > 2]"},
      {"<b", "[<b]"},
      {"<big>x", "[<big>x]"},
      // Tags without an effect here, closing tags with nothing open and
      // unreadable colours are taken out without changing the style.
      {"</b>x", "[x]"},
      {"<i>x</i> <size=40>y</size>", "[x y]"},
      {"<color=#FF0000FF>a<color=red>b</color>c</color>", "[abc|#FF0000FF]"},
      {"<color=red>x</color>", "[x]"},
      // Unclosed tags run to the end.
      {"<b>to the end", "[to the end|b]"},
      // Transparent text keeps its place (typing effect).
      {"Ab<color=#00000000>cd</color>", "[Ab][cd|#00000000]"},
      // UTF-8 passes through untouched.
      {"<b>Ñandú</b> Façade", "[Ñandú|b][ Façade]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(ParseRichText(c.text, false, true)), c.expected) << c.text;
  }
}

TEST(RichText, PlainTextModeAndBaseBold) {
  EXPECT_EQ(Describe(ParseRichText("<b>x</b>", false, false)), "[<b>x</b>]");
  EXPECT_EQ(Describe(ParseRichText("a<b>b</b>", true, true)), "[ab|b]");
  EXPECT_EQ(desktop::StripRichText("<b>Hi</b> <color=#112233>you</color> <link=a>there</link>"), "Hi you there");
  EXPECT_TRUE(ParseRichText("", false, true).empty());
}

// Every character is 0.5 * size wide and a line is 1.25 * size high, so
// layouts can be checked by hand.
class FixedMeasurer : public engine::TextMeasurer {
 public:
  engine::Vec2 Measure(const std::string& utf8, float size, bool bold) const override {
    float chars = 0;
    for (unsigned char ch : utf8) chars += (ch & 0xC0) != 0x80 ? 1 : 0;  // code points
    return {chars * size * 0.5f * (bold ? 1.2f : 1.0f), size * 1.25f};
  }
};

desktop::TextLayoutParams Box(float w, float h, float size, engine::TextAnchor a = engine::TextAnchor::UpperLeft) {
  desktop::TextLayoutParams p;
  p.width = w;
  p.height = h;
  p.fontSize = size;
  p.alignment = a;
  return p;
}

TEST(TextLayout, WrapsAtSpacesAndBreaksAtNewlines) {
  FixedMeasurer m;
  // 10 px per character: "hello world" (110) does not fit in 80.
  auto r = desktop::LayoutText(ParseRichText("hello world\nab", false, true), Box(80, 200, 20), m);
  ASSERT_EQ(r.lineCount, 3);
  ASSERT_EQ(r.pieces.size(), 3u);
  EXPECT_EQ(r.pieces[0].text, "hello");  // trailing space dropped
  EXPECT_EQ(r.pieces[1].text, "world");
  EXPECT_FLOAT_EQ(r.pieces[1].y, 25);
  EXPECT_EQ(r.pieces[2].text, "ab");
  EXPECT_FLOAT_EQ(r.pieces[2].y, 50);
  EXPECT_FLOAT_EQ(r.height, 75);
  // Without wrapping one long line overflows.
  auto p = Box(80, 200, 20);
  p.wrap = false;
  auto flat = desktop::LayoutText(ParseRichText("hello world", false, true), p, m);
  EXPECT_EQ(flat.lineCount, 1);
  EXPECT_FALSE(flat.fits);
}

TEST(TextLayout, AlignsLinesInTheBox) {
  FixedMeasurer m;
  struct Case {
    engine::TextAnchor anchor;
    float x, y;
  } cases[] = {
      {engine::TextAnchor::UpperLeft, 0, 0},       {engine::TextAnchor::MiddleCenter, 40, 37.5f},
      {engine::TextAnchor::LowerRight, 80, 75},    {engine::TextAnchor::UpperRight, 80, 0},
      {engine::TextAnchor::LowerLeft, 0, 75},      {engine::TextAnchor::MiddleLeft, 0, 37.5f},
  };
  for (const auto& c : cases) {
    // "abcd" at size 20 is 40 x 25 in a 120 x 100 box.
    auto r = desktop::LayoutText(ParseRichText("abcd", false, true), Box(120, 100, 20, c.anchor), m);
    ASSERT_EQ(r.pieces.size(), 1u);
    EXPECT_FLOAT_EQ(r.pieces[0].x, c.x) << static_cast<int>(c.anchor);
    EXPECT_FLOAT_EQ(r.pieces[0].y, c.y) << static_cast<int>(c.anchor);
  }
}

TEST(TextLayout, StyledRunsSitSideBySideAndAWordAcrossStylesStaysWhole) {
  FixedMeasurer m;
  auto r = desktop::LayoutText(ParseRichText("ab<b>cd</b>ef gh", false, true), Box(70, 100, 20), m);
  // "ab"+"cd"(bold, 24)+"ef" = 20 + 24 + 20 = 64 fits; " gh" moves down.
  ASSERT_EQ(r.lineCount, 2);
  ASSERT_GE(r.pieces.size(), 4u);
  EXPECT_EQ(r.pieces[0].text, "ab");
  EXPECT_EQ(r.pieces[1].text, "cd");
  EXPECT_TRUE(r.pieces[1].bold);
  EXPECT_FLOAT_EQ(r.pieces[1].x, 20);
  EXPECT_FLOAT_EQ(r.pieces[2].x, 44);
  EXPECT_EQ(r.pieces.back().text, "gh");
  EXPECT_FLOAT_EQ(r.pieces.back().x, 0);
  // A word split by a style change is not broken between its parts.
  auto glued = desktop::LayoutText(ParseRichText("xx ab<b>cd</b>", false, true), Box(50, 100, 20), m);
  ASSERT_EQ(glued.lineCount, 2);
  EXPECT_EQ(glued.pieces[1].text, "ab");
  EXPECT_FLOAT_EQ(glued.pieces[1].y, 25);
}

TEST(TextLayout, BestFitShrinksToTheBoxButNotBelowMinSize) {
  FixedMeasurer m;
  auto p = Box(100, 30, 40);
  p.bestFit = true;
  p.minSize = 10;
  p.wrap = false;
  // 10 characters need size <= 20 to be 100 wide, and 1.25 * 20 = 25 <= 30.
  auto r = desktop::LayoutText(ParseRichText("abcdefghij", false, true), p, m);
  EXPECT_FLOAT_EQ(r.fontSize, 20);
  EXPECT_TRUE(r.fits);
  p.minSize = 25;
  auto floor = desktop::LayoutText(ParseRichText("abcdefghij", false, true), p, m);
  EXPECT_FLOAT_EQ(floor.fontSize, 25);
  EXPECT_FALSE(floor.fits);
}

TEST(TextLayout, BestFitKeepsAShortTitleOnOneLineWhenALittleShrinkingIsEnough) {
  FixedMeasurer m;
  auto p = Box(100, 60, 20);
  p.bestFit = true;
  p.minSize = 8;
  // "Schonbrunn 2" is 12 characters: 120 wide at 20, fits one line at 16
  // (a fifth smaller); it is not split into "Schonbrunn" / "2".
  auto title = desktop::LayoutText(ParseRichText("Schonbrunn 2", false, true), p, m);
  EXPECT_EQ(title.lineCount, 1);
  EXPECT_FLOAT_EQ(title.fontSize, 16);
  EXPECT_TRUE(title.fits);
  // A longer one would need to shrink far more on one line (260 wide at
  // 20 in a box of 140): it wraps at full size.
  auto wide = p;
  wide.width = 140;
  auto longer = desktop::LayoutText(ParseRichText("Templo de la Literatura 12", false, true), wide, m);
  EXPECT_EQ(longer.lineCount, 2);
  EXPECT_TRUE(longer.fits);
  EXPECT_FLOAT_EQ(longer.fontSize, 20);
  // Lines the text breaks itself stay as they are.
  auto two = desktop::LayoutText(ParseRichText("Rome\nColosseum", false, true), p, m);
  EXPECT_EQ(two.lineCount, 2);
}

TEST(TextLayout, MeasuresAtTheOutputPixelSize) {
  // With 2 output pixels per logical pixel the measurer is asked at twice
  // the size and the answer comes back in logical pixels.
  struct Recorder : FixedMeasurer {
    mutable float lastSize = 0;
    engine::Vec2 Measure(const std::string& s, float size, bool bold) const override {
      lastSize = size;
      return FixedMeasurer::Measure(s, size, bold);
    }
  } m;
  auto r = desktop::LayoutText(ParseRichText("abcd", false, true), Box(200, 100, 20), m, 2.0f);
  EXPECT_FLOAT_EQ(m.lastSize, 40);
  EXPECT_FLOAT_EQ(r.pieces[0].width, 40);
}

TEST(Fonts, RealFacesMeasureAccentedTextAndReportMissingFiles) {
  desktop::FontLibrary fonts;
  std::string error;
  ASSERT_TRUE(fonts.Load(error)) << error;
  desktop::FontMeasurer m(fonts);
  const auto plain = m.Measure("NANDU", 32, false);
  const auto accented = m.Measure("ÑANDÚ", 32, false);
  EXPECT_GT(plain.x, 60);
  EXPECT_NEAR(accented.x, plain.x, 8);  // accents sit above, widths about the same
  EXPECT_GT(m.Measure("ÇÇ", 32, true).x, m.Measure("ÇÇ", 32, false).x);
  EXPECT_NEAR(m.Measure("Hello", 64, false).x, 2 * m.Measure("Hello", 32, false).x, 6);
  for (Uint32 cp : {0xD1u, 0xC7u, 0xE3u, 0xFAu}) {  // Ñ Ç ã ú
    EXPECT_TRUE(TTF_GlyphIsProvided32(fonts.Face(32, false), cp)) << cp;
  }

  desktop::FontLibrary broken;
  EXPECT_FALSE(broken.Load(error, "/nonexistent/font.ttf"));
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos);
  EXPECT_EQ(broken.Face(20, false), nullptr);
}

}  // namespace

namespace {

// Where no frame is ever drawn (a headless run) texts are still measured, at
// every size a growing pop-up passes through: the open faces stay few, and
// the one used most recently is kept.
TEST(Fonts, FacesStayFewWithoutFramesAndTheRecentOneIsKept) {
  desktop::FontLibrary fonts;
  std::string error;
  ASSERT_TRUE(fonts.Load(error)) << error;
  desktop::FontMeasurer m(fonts);
  const float wide = m.Measure("Paris", 30, false).x;
  for (int size = 1; size <= 400; ++size) {
    m.Measure("Paris", static_cast<float>(size), size % 2 == 0);
    m.Measure("Paris", 30, false);  // the size a steady text uses
  }
  EXPECT_LE(fonts.openFaces(), 32u);
  EXPECT_FLOAT_EQ(m.Measure("Paris", 30, false).x, wide);
}

}  // namespace
