#pragma once
// Placing the runs of a rich text in its box: words wrap at spaces, '\n'
// breaks a line, lines are aligned by the Text's anchor, and best fit steps the
// size down (one logical pixel at a time, not below minSize) until the text
// fits. The same code places text for drawing and for link hit tests, so what
// a finger hits is what is drawn.
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/RichText.h"
#include "platform/engine/UI.h"

namespace desktop {

struct LayoutPiece {
  std::string text;
  bool bold = false;
  std::optional<engine::Color> color;
  std::string link;
  // Top-left corner relative to the box's top-left, y growing downwards, and
  // size; all in logical pixels.
  float x = 0, y = 0, width = 0, height = 0;
};

struct TextLayoutParams {
  float width = 0, height = 0;  // the box, logical pixels
  float fontSize = 32;
  float minSize = 10;
  float lineSpacing = 1;
  bool wrap = true;
  bool bestFit = false;
  engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
};

struct TextLayoutResult {
  std::vector<LayoutPiece> pieces;
  float fontSize = 0;   // the size used (after best fit)
  float width = 0;      // widest line
  float height = 0;     // all lines
  int lineCount = 0;
  bool fits = true;
};

// `pixelScale` = output pixels per logical pixel: the measurer is asked at
// the real output size (fontSize * pixelScale) and its answer converted back,
// so the layout matches glyphs rasterised at that size.
TextLayoutResult LayoutText(const std::vector<TextRun>& runs, const TextLayoutParams& params,
                            const engine::TextMeasurer& measurer, float pixelScale = 1);

}  // namespace desktop
