/*
 * Lays out UTF-8 text and draws it into a white image whose alpha is the glyph coverage. The
 * TextLayout constructor decodes the text, shapes it into glyphs with advances and kerning,
 * measures a common line height and breaks the lines. renderText() then sizes the image from the
 * layout and has it drawn. Pen positions are kept in 1/64 pixels and rounded only when a glyph is
 * placed or a line measured, so rounding errors do not add up along a line.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "engine/render/FontLibrary.h"

namespace engine {
namespace {

/// Sizes beyond this would only make glyph bitmaps larger than any text picture may be.
constexpr float kMaxFontSize = 1024;

constexpr char32_t kReplacement = 0xFFFD;

/// Decodes UTF-8; malformed, overlong or surrogate sequences become U+FFFD each.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    // Each code point uses up at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        int length = 0;
        char32_t codepoint = 0;
        // The smallest value that needs this length. C0 80 decodes to 0, below 0x80, and is
        // rejected as overlong.
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, codepoint = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, codepoint = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, codepoint = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        int taken = 1;
        // Stops at the first byte that is not a continuation, which is then decoded afresh: E2 82
        // 41 gives U+FFFD and then 'A'.
        while (taken < length && i + taken < size && (bytes[i + taken] & 0xC0) == 0x80) {
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            codepoint = (codepoint << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
        }
        if (taken < length || codepoint < minimum || codepoint > 0x10FFFF ||
            (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
            out.push_back(kReplacement);
        } else {
            out.push_back(codepoint);
        }
        i += static_cast<std::size_t>(taken);
    }
    return out;
}

bool isSpace(char32_t c) { return c == U' ' || c == 0x3000; }

/// Scripts written without spaces, where a line may break between any two characters.
bool isIdeographic(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// A newline is kept as a glyph with no source and no advance, so that breakLines() can find it.
struct ShapedGlyph {
    char32_t codepoint = 0;
    GlyphSource source;
    long advance = 0;  // 1/64 pixels
};

// A half-open range of indices into m_glyphs; `end` itself is not drawn.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;  // pixels
};

// NaN, infinite and negative values become 0, which for a box side means that the text decides the
// size.
float sanitizedExtent(float value) { return std::isfinite(value) && value > 0 ? value : 0.0f; }

// Does all the layout in its constructor; contentSize() and draw() only read the result.
class TextLayout {
public:
    // The steps depend on each other: line metrics need the faces that shape() found, and breaking
    // needs its advances and kerning. With empty text or a size of zero there are no lines, and
    // the content size is just the box.
    TextLayout(const std::string& utf8, const TextStyle& style)
        : m_library(FontLibrary::getInstance()), m_set(m_library.resolve(style.fontName)) {
        const float fontSize = std::min(sanitizedExtent(style.fontSize), kMaxFontSize);
        m_size26 = std::lround(fontSize * 64);
        m_boxWidth = sanitizedExtent(style.box.width);
        m_boxHeight = sanitizedExtent(style.box.height);
        m_align = style.align;
        if (m_size26 <= 0 || utf8.empty()) return;
        shape(decodeUtf8(utf8));
        measureLineHeight();
        breakLines();
    }

    // A box side that is set wins even over larger text; otherwise the widest line or the stacked
    // line heights count.
    [[nodiscard]] Size contentSize() const {
        int widest = 0;
        for (const Line& line : m_lines) widest = std::max(widest, line.width);
        return {m_boxWidth > 0 ? m_boxWidth : static_cast<float>(widest),
                m_boxHeight > 0
                    ? m_boxHeight
                    : static_cast<float>(m_lineHeight * static_cast<int>(m_lines.size()))};
    }

    void draw(Image& image) const {
        const float width = contentSize().width;
        for (std::size_t l = 0; l < m_lines.size(); ++l) {
            const Line& line = m_lines[l];
            const int baseline = static_cast<int>(l) * m_lineHeight + m_ascender;
            // Lines run downwards, so all later ones are below the image too.
            if (baseline - m_ascender >= image.height) break;
            float start = 0;
            // The start is negative when a line is wider than the box; blit() then clips what
            // falls outside.
            if (m_align == TextAlign::Center) start = (width - static_cast<float>(line.width)) / 2;
            if (m_align == TextAlign::Right) start = width - static_cast<float>(line.width);
            const long origin26 = std::lround(start * 64);
            long pen = 0;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                // The first glyph of a line has no neighbour on its left, so its kerning is left
                // out, as in addLine().
                if (i > line.begin) pen += m_kerning[i];
                if (const GlyphBitmap* glyph =
                        m_library.renderGlyph(m_glyphs[i].source, m_size26)) {
                    // Adding 32 before the shift rounds to the nearest pixel: 100/64 becomes 132
                    // >> 6 = 2.
                    const int x = static_cast<int>((origin26 + pen + 32) >> 6) + glyph->left;
                    blit(image, *glyph, x, baseline - glyph->top);
                }
                pen += m_glyphs[i].advance;
            }
        }
    }

private:
    // Clips to the image pixel by pixel and writes alpha only, leaving the colour white.
    static void blit(Image& image, const GlyphBitmap& glyph, int x0, int y0) {
        for (int row = 0; row < glyph.rows; ++row) {
            const int y = y0 + row;
            if (y < 0 || y >= image.height) continue;
            for (int column = 0; column < glyph.width; ++column) {
                const int x = x0 + column;
                if (x < 0 || x >= image.width) continue;
                const std::uint8_t coverage =
                    glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column];
                std::uint8_t& alpha =
                    image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
                // Where glyphs overlap the stronger coverage stays, so a faint edge cannot erase a
                // neighbour.
                alpha = std::max(alpha, coverage);
            }
        }
    }

    // Adds one entry to m_kerning for each glyph, so both vectors share an index. Carriage returns
    // are dropped, which makes CR LF a single break, and a tab becomes one space.
    void shape(const std::vector<char32_t>& codepoints) {
        m_glyphs.reserve(codepoints.size());
        for (char32_t c : codepoints) {
            if (c == U'\r') continue;
            if (c == U'\t') c = U' ';
            ShapedGlyph glyph;
            glyph.codepoint = c;
            if (c != U'\n') {
                glyph.source = m_library.glyphFor(m_set, c);
                if (const GlyphBitmap* bitmap = m_library.renderGlyph(glyph.source, m_size26)) {
                    glyph.advance = bitmap->advance;
                }
                // The new glyph is not stored yet, so back() is its predecessor. Glyph indices
                // mean something only within their own face, so a pair from two faces gets no
                // kerning.
                if (!m_glyphs.empty() && m_glyphs.back().codepoint != U'\n' &&
                    m_glyphs.back().source.face == glyph.source.face) {
                    m_kerning.push_back(m_library.kerning(glyph.source.face,
                                                          m_glyphs.back().source.index,
                                                          glyph.source.index, m_size26));
                } else {
                    m_kerning.push_back(0);
                }
            } else {
                m_kerning.push_back(0);
            }
            m_glyphs.push_back(glyph);
        }
    }

    // Ascender and descender are maximised separately: faces with 20 + 5 and 18 + 8 give a line
    // height of 28. The primary face counts even when no glyph uses it.
    void measureLineHeight() {
        std::unordered_set<FT_Face> faces;
        if (m_set.primary != nullptr) faces.insert(m_set.primary);
        for (const ShapedGlyph& glyph : m_glyphs) {
            if (glyph.source.face != nullptr) faces.insert(glyph.source.face);
        }
        // Every line gets the tallest face's metrics so that mixed scripts stack evenly.
        for (FT_Face face : faces) {
            const FaceMetrics metrics = m_library.metrics(face, m_size26);
            m_ascender = std::max(m_ascender, metrics.ascender);
            m_descender = std::max(m_descender, metrics.descender);
        }
        m_lineHeight = m_ascender + m_descender;
    }

    /// Width in 1/64 pixels of glyph i when it follows glyph i - 1 on the same line.
    [[nodiscard]] long advanceAfter(std::size_t i, bool first) const {
        return m_glyphs[i].advance + (first ? 0 : m_kerning[i]);
    }

    // The loop runs one step past the last glyph to close the final line. Text ending in a newline
    // therefore gets an empty last line.
    void breakLines() {
        std::size_t begin = 0;
        for (std::size_t i = 0; i <= m_glyphs.size(); ++i) {
            if (i == m_glyphs.size() || m_glyphs[i].codepoint == U'\n') {
                wrap(begin, i);
                begin = i + 1;
            }
        }
    }

    /// Splits one hard line into lines no wider than the box, breaking after spaces and around
    /// ideographs, or inside a word too long for a line of its own.
    void wrap(std::size_t begin, std::size_t end) {
        // Without a box width nothing wraps and trailing spaces count towards the width. An empty
        // hard line still takes up a line.
        if (m_boxWidth <= 0 || begin == end) {
            addLine(begin, end);
            return;
        }
        const long limit = std::lround(static_cast<double>(m_boxWidth) * 64);
        std::size_t start = begin;
        while (start < end) {
            long pen = 0;
            std::size_t lastBreak = start;
            std::size_t i = start;
            for (; i < end; ++i) {
                const long advance = advanceAfter(i, i == start);
                // A line always takes its first glyph, however wide, so each round makes progress.
                // Spaces may run past the limit because addLine() trims them from the end.
                if (pen + advance > limit && i > start && !isSpace(m_glyphs[i].codepoint)) break;
                pen += advance;
                const bool nextIdeograph = i + 1 < end && isIdeographic(m_glyphs[i + 1].codepoint);
                if (isSpace(m_glyphs[i].codepoint) || isIdeographic(m_glyphs[i].codepoint) ||
                    nextIdeograph) {
                    // The index at which the next line would begin, so the space or ideograph
                    // itself stays on this one.
                    lastBreak = i + 1;
                }
            }
            if (i == end) {
                addLine(start, end, true);
                return;
            }
            // Without a break point the word is cut before the glyph that did not fit. With a
            // limit of 640 and advances of 192, "abcd" splits into "abc" and "d", while "ab cd"
            // breaks after its space.
            const std::size_t cut = lastBreak > start ? lastBreak : i;
            addLine(start, cut, true);
            start = cut;
            while (start < end && isSpace(m_glyphs[start].codepoint)) ++start;
        }
    }

    // Measures the range as draw() will place it and stores the line. Trimming comes first, so
    // that trailing spaces do not shift centred or right-aligned text.
    void addLine(std::size_t begin, std::size_t end, bool trimSpaces = false) {
        if (trimSpaces) {
            while (end > begin && isSpace(m_glyphs[end - 1].codepoint)) --end;
        }
        Line line{begin, end, 0};
        long pen = 0;
        int inkRight = 0;
        for (std::size_t i = begin; i < end; ++i) {
            pen += (i == begin) ? 0 : m_kerning[i];
            if (const GlyphBitmap* glyph = m_library.renderGlyph(m_glyphs[i].source, m_size26)) {
                if (glyph->width > 0) {
                    // A glyph's bitmap may reach beyond its advance, as slanted letters do. The
                    // rounding matches draw(), so the measured right edge is the drawn one.
                    inkRight = std::max(
                        inkRight, static_cast<int>((pen + 32) >> 6) + glyph->left + glyph->width);
                }
            }
            pen += m_glyphs[i].advance;
        }
        // The pen is rounded up to whole pixels: 100/64 gives 163 >> 6 = 2.
        line.width = std::max(static_cast<int>((pen + 63) >> 6), inkRight);
        m_lines.push_back(line);
    }

    FontLibrary& m_library;
    FontSet& m_set;
    long m_size26 = 0;
    float m_boxWidth = 0;
    float m_boxHeight = 0;
    TextAlign m_align = TextAlign::Left;
    std::vector<ShapedGlyph> m_glyphs;
    std::vector<long> m_kerning;  // with the previous glyph, per glyph
    std::vector<Line> m_lines;
    int m_ascender = 0;
    int m_descender = 0;
    int m_lineHeight = 0;
};

}  // namespace

// Returns the layout's size as measured, while the image is capped at kMaxTextImageSide a side, so
// the two can differ for very large text. If either side is zero the image stays empty.
RenderedText renderText(const std::string& utf8, const TextStyle& style) {
    RenderedText result;
    const TextLayout layout(utf8, style);
    result.size = layout.contentSize();
    // Rounds up so that a fractional box side still gets its last, partly covered pixel.
    const int width = std::min(static_cast<int>(std::ceil(result.size.width)), kMaxTextImageSide);
    const int height = std::min(static_cast<int>(std::ceil(result.size.height)), kMaxTextImageSide);
    if (width <= 0 || height <= 0) return result;
    result.image.width = width;
    result.image.height = height;
    // Uncovered pixels are white with zero alpha, not black, so that smooth scaling does not bring
    // dark fringes into the glyph edges.
    result.image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::size_t i = 3; i < result.image.rgba.size(); i += 4) result.image.rgba[i] = 0;
    layout.draw(result.image);
    return result;
}

}  // namespace engine
