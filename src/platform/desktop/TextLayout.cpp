#include "platform/desktop/TextLayout.h"

#include <cmath>

namespace desktop {
namespace {

struct Token {
  std::size_t run;
  std::string text;
  enum class Kind { Word, Space, Break } kind;
};

std::vector<Token> Tokenise(const std::vector<TextRun>& runs) {
  std::vector<Token> tokens;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::string& s = runs[r].text;
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\n') {
        tokens.push_back({r, "", Token::Kind::Break});
        ++i;
        continue;
      }
      // Dropped, so that "\r\n" makes one line break.
      if (s[i] == '\r') {
        ++i;
        continue;
      }
      const bool space = s[i] == ' ';
      std::size_t j = i;
      while (j < s.size() && s[j] != '\n' && s[j] != '\r' && (s[j] == ' ') == space) ++j;
      Token::Kind kind = space ? Token::Kind::Space : Token::Kind::Word;
      // A word continuing from the previous run (style change mid-word) stays
      // one unit for wrapping: it is kept as a separate token but glued.
      tokens.push_back({r, s.substr(i, j - i), kind});
      i = j;
    }
  }
  return tokens;
}

struct Measure {
  const engine::TextMeasurer& m;
  float k;
  float size;
  float Width(const std::string& s, bool bold) const {
    if (s.empty()) return 0;
    return m.Measure(s, size * k, bold).x / k;
  }
  // A line's height is the face's own (an empty text): measuring a glyph
  // would make a face that the text does not use set up its hinting.
  float LineHeight() const { return m.Measure("", size * k, false).y / k; }
};

TextLayoutResult LayoutAtSize(const std::vector<TextRun>& runs, const std::vector<Token>& tokens,
                              const TextLayoutParams& p, const Measure& measure) {
  TextLayoutResult out;
  out.fontSize = measure.size;
  // Lines as ranges of token indices; a word and the words glued to it (same
  // word across a style change) move together.
  std::vector<std::vector<std::size_t>> lines(1);
  float lineWidth = 0;
  for (std::size_t t = 0; t < tokens.size();) {
    const Token& tok = tokens[t];
    if (tok.kind == Token::Kind::Break) {
      lines.emplace_back();
      lineWidth = 0;
      ++t;
      continue;
    }
    if (tok.kind == Token::Kind::Space) {
      // Spaces at the start of a line are dropped, including those right after a line break.
      if (!lines.back().empty()) {
        lines.back().push_back(t);
        lineWidth += measure.Width(tok.text, runs[tok.run].bold);
      }
      ++t;
      continue;
    }
    std::size_t end = t + 1;
    float wordWidth = measure.Width(tok.text, runs[tok.run].bold);
    // Word tokens with no space or break between them form one word, such as "foo<b>bar</b>".
    // Their widths are added up, so the wrap decision covers the whole word.
    while (end < tokens.size() && tokens[end].kind == Token::Kind::Word) {
      wordWidth += measure.Width(tokens[end].text, runs[tokens[end].run].bold);
      ++end;
    }
    // A word wider than the box is not split: on an empty line it is placed anyway and sticks out,
    // and `fits` becomes false. The 0.01 absorbs rounding.
    if (p.wrap && !lines.back().empty() && lineWidth + wordWidth > p.width + 0.01f) {
      // Drop the spaces that ended the previous line.
      auto& prev = lines.back();
      while (!prev.empty() && tokens[prev.back()].kind == Token::Kind::Space) prev.pop_back();
      lines.emplace_back();
      lineWidth = 0;
    }
    for (std::size_t i = t; i < end; ++i) lines.back().push_back(i);
    lineWidth += wordWidth;
    t = end;
  }
  // Trailing spaces would count towards the width and shift centred and right-aligned lines to the
  // left.
  for (auto& line : lines) {
    while (!line.empty() && tokens[line.back()].kind == Token::Kind::Space) line.pop_back();
  }

  const float lineHeight = measure.LineHeight();
  const float advance = lineHeight * p.lineSpacing;
  out.lineCount = static_cast<int>(lines.size());
  // There is at least one line, even for empty text, so the subtraction cannot go below 0. Three
  // lines of height 20 at spacing 1.5 take 20 + 2 * 30 = 80.
  out.height = lineHeight + advance * static_cast<float>(lines.size() - 1);

  // Needs the alignment values to run in rows of three: 5 gives h = 2 and v = 1, right and middle.
  const int h = static_cast<int>(p.alignment) % 3;  // 0 left, 1 centre, 2 right
  const int v = static_cast<int>(p.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  float top = 0;
  if (v == 1) top = (p.height - out.height) / 2;
  if (v == 2) top = p.height - out.height;

  for (std::size_t li = 0; li < lines.size(); ++li) {
    // Merge consecutive tokens of one run into pieces.
    std::vector<LayoutPiece> pieces;
    float x = 0;
    for (std::size_t idx : lines[li]) {
      const Token& tok = tokens[idx];
      const TextRun& run = runs[tok.run];
      if (!pieces.empty() && pieces.back().bold == run.bold && pieces.back().color == run.color &&
          pieces.back().link == run.link) {
        pieces.back().text += tok.text;
      } else {
        LayoutPiece piece;
        piece.text = tok.text;
        piece.bold = run.bold;
        piece.color = run.color;
        piece.link = run.link;
        pieces.push_back(std::move(piece));
      }
    }
    for (auto& piece : pieces) {
      // The joined text is measured afresh as one string, so the line width used for placing may
      // differ a little from the sum used for wrapping.
      piece.width = measure.Width(piece.text, piece.bold);
      piece.height = lineHeight;
      piece.x = x;
      x += piece.width;
    }
    const float width = x;
    out.width = std::max(out.width, width);
    float left = 0;
    if (h == 1) left = (p.width - width) / 2;
    if (h == 2) left = p.width - width;
    const float y = top + advance * static_cast<float>(li);
    for (auto& piece : pieces) {
      piece.x += left;
      piece.y = y;
      out.pieces.push_back(std::move(piece));
    }
  }
  out.fits = out.width <= p.width + 0.01f && out.height <= p.height + 0.01f;
  return out;
}

}  // namespace

TextLayoutResult LayoutText(const std::vector<TextRun>& runs, const TextLayoutParams& params,
                            const engine::TextMeasurer& measurer, float pixelScale) {
  // A scale of 0 or less becomes 1, since Measure divides by it.
  const float k = pixelScale > 0 ? pixelScale : 1;
  const auto tokens = Tokenise(runs);
  float size = std::max(1.0f, params.fontSize);
  TextLayoutResult result = LayoutAtSize(runs, tokens, params, Measure{measurer, k, size});
  if (!params.bestFit) return result;
  // Kept between 1 and the starting size, so a larger minSize does not raise the text above its
  // own size.
  const float floor = std::max(1.0f, std::min(params.minSize, size));
  // Goes down in steps of 1 and stops above the floor: from 20 with a minSize of 17.5 it tries 19
  // and 18. If none fits, the last result stands.
  while (!result.fits && size - 1 >= floor) {
    size -= 1;
    result = LayoutAtSize(runs, tokens, params, Measure{measurer, k, size});
  }
  // A short title that wrapped only to keep its size ("Schönbrunn" / "2")
  // reads better on one line, a little smaller: up to a fifth smaller.
  if (params.wrap && result.fits) {
    // The text's own breaks account for this many lines; a higher lineCount means that wrapping
    // added some.
    int breaks = 1;
    for (const Token& t : tokens) breaks += t.kind == Token::Kind::Break ? 1 : 0;
    if (result.lineCount > breaks) {
      TextLayoutParams flat = params;
      flat.wrap = false;
      // For size 14 this is 12, so 14, 13 and 12 are tried without wrapping. If none fits, the
      // wrapped result is returned.
      const float lowest = std::max(floor, std::ceil(size * 0.8f));
      for (float s = size; s >= lowest; s -= 1) {
        TextLayoutResult oneLine = LayoutAtSize(runs, tokens, flat, Measure{measurer, k, s});
        if (oneLine.fits) return oneLine;
      }
    }
  }
  return result;
}

}  // namespace desktop
