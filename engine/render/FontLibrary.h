#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/render/FontLocator.h"

namespace engine {

/// A font name resolved to an installed face, with the faces found so far for the characters
/// that face lacks.
struct FontSet {
    /// The face the name resolved to; null only when no font is installed at all.
    FT_Face primary = nullptr;
    /// Weight and slant asked of fallback fonts, so bold text falls back to bold.
    int weight = font_style::kWeightRegular;
    int slant = font_style::kSlantRoman;
    /// Faces that supplied missing characters, tried in order before asking the locator again.
    std::vector<FT_Face> fallbacks;
    /// Characters that no installed font has.
    std::unordered_set<char32_t> uncovered;
};

/// Where one character's glyph comes from.
struct GlyphSource {
    FT_Face face = nullptr;
    unsigned index = 0;
};

/// A rasterised glyph: coverage rows from the top, placed relative to the pen on the baseline.
struct GlyphBitmap {
    long advance = 0;  ///< Pen advance in 1/64 pixels.
    int left = 0;      ///< Pixels from the pen to the bitmap's left edge.
    int top = 0;       ///< Pixels from the baseline up to the bitmap's top row.
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

/// Line metrics of a face at one size, in whole pixels.
struct FaceMetrics {
    int ascender = 0;   ///< Above the baseline.
    int descender = 0;  ///< Below the baseline, positive.
};

/// FreeType and the platform's font locator behind the text renderer: resolves font names to faces,
/// finds fallback faces per character, and caches faces and rendered glyphs. Single-threaded,
/// like the rest of the engine; faces live as long as the library.
class FontLibrary {
public:
    /// The process-wide library, initialised on first use.
    static FontLibrary& getInstance();

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    /// The font set of a family name, PostScript name or font file ("" is the default font).
    /// Owned by the library.
    FontSet& resolve(const std::string& fontName);
    /// The face and glyph index of a character: from the set's face, else from a fallback face
    /// that has it, else the set's missing-glyph box.
    GlyphSource glyphFor(FontSet& set, char32_t codepoint);
    /// The rendered glyph at a size in 1/64 pixels; null when the face cannot take that size.
    /// Owned by the library's cache, valid until the next call.
    const GlyphBitmap* renderGlyph(GlyphSource source, long size26);
    /// Kerning between two glyphs of one face, in 1/64 pixels.
    long kerning(FT_Face face, unsigned left, unsigned right, long size26);
    /// Ascender and descender of a face at a size in 1/64 pixels.
    FaceMetrics metrics(FT_Face face, long size26);

private:
    FontLibrary();
    FT_Face loadFace(const std::string& file, int index);
    bool setSize(FT_Face face, long size26);
    using Match = FontFileMatch;
    bool match(const std::string& family, int weight, int slant, Match& out);
    FT_Face findFallback(const FontSet& set, char32_t codepoint);
    std::unique_ptr<FontSet> resolveUncached(const std::string& fontName);

    struct GlyphKey {
        FT_Face face;
        unsigned index;
        long size26;
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash {
        std::size_t operator()(const GlyphKey& key) const;
    };

    FT_Library m_library = nullptr;
    std::unique_ptr<FontLocator> m_locator;
    std::map<std::pair<std::string, int>, FT_Face> m_faces;
    std::unordered_map<FT_Face, long> m_faceSizes;
    std::unordered_map<std::string, std::unique_ptr<FontSet>> m_sets;
    std::unordered_map<GlyphKey, GlyphBitmap, GlyphKeyHash> m_glyphs;
};

}  // namespace engine
