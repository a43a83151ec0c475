#pragma once

#include <string>

#include "engine/core/Types.h"
#include "engine/render/Image.h"

namespace engine {

/// Horizontal placement of each line inside the text's width (or the box's).
enum class TextAlign { Left, Center, Right };

/// How a piece of text is set.
struct TextStyle {
    /// A family or PostScript name ("Arial", "CourierNewPS-BoldItalicMT"), a font file, or ""
    /// for the default font; resolved to the closest installed font.
    std::string fontName;
    /// Pixel size of the em (one pixel is one design unit).
    float fontSize = 24;
    /// Fixed box: a width wraps words to it, a height clips to it; 0 fits the text on that axis.
    Size box;
    /// Placement of each line across the box (or across the widest line).
    TextAlign align = TextAlign::Left;
};

/// Text set into a picture: white glyphs whose alpha is their coverage (the label's colour
/// tints them when drawn), and the content size of the label showing it.
struct RenderedText {
    /// The picture, rows from the top; empty when there is nothing to draw.
    Image image;
    /// The label's content size in design units.
    Size size;
};

/// Sets UTF-8 text the same way in every backend: lines break at "\n", words wrap to a fixed
/// box width, lines are aligned inside the box or the widest line and stacked from the top.
/// Each glyph comes from the resolved font, or from an installed font that has it when that
/// one does not (Chinese names fall back to a CJK font). The size is the box where given, else
/// the text's extent: the widest line by the line height times the number of lines. Empty text
/// has size 0 and no pixels. The caller owns the result.
RenderedText renderText(const std::string& utf8, const TextStyle& style);

/// The largest width or height of a text picture; text beyond it is cut off, though the
/// reported size stays whole.
inline constexpr int kMaxTextImageSide = 4096;

}  // namespace engine
