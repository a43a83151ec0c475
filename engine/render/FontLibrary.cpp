/*
 * Turns font names into FreeType faces, and faces into rendered glyphs, kerning and line metrics.
 * resolve() takes a name to a FontSet, trying an asset file first and then installed fonts through
 * the platform locator; glyphFor() picks the face of that set that has a character, and
 * renderGlyph() draws it. FontSet and the glyph cache hold plain pointers to faces that m_faces
 * owns until the library is destroyed. A face has one current size, so setSize() must run before
 * it is measured or drawn.
 */
#include "engine/render/FontLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/Singleton.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

/// Rendered glyphs kept before the cache starts over; enough for every label of a screen.
constexpr std::size_t kMaxCachedGlyphs = 8192;

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// Family names compared without case, spaces or dashes, so "CourierNew" finds "Courier New".
std::string normalizedFamily(const std::string& family) {
    std::string out;
    for (unsigned char c : family) {
        if (c != ' ' && c != '-' && c != '_') out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isFontFileName(const std::string& name) {
    const std::string lower = lowercase(name);
    return endsWith(lower, ".ttf") || endsWith(lower, ".otf") || endsWith(lower, ".ttc") ||
           endsWith(lower, ".otc");
}

/// "TimesNewRoman" -> "Times New Roman"; names that already have spaces stay as they are.
std::string splitCamelCase(const std::string& name) {
    if (name.find(' ') != std::string::npos) return name;
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Only a capital right after a lowercase letter starts a word, so a run of capitals stays
        // together: "PTSans" is returned unchanged.
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]))) {
            out.push_back(' ');
        }
        out.push_back(name[i]);
    }
    return out;
}

/// The family and the style that a name such as "CourierNewPS-BoldItalicMT" or "Arial-BoldMT"
/// carries: PostScript names put the style after the last dash and vendor tags at the ends.
struct ParsedName {
    std::string family;
    int weight = font_style::kWeightRegular;
    int slant = font_style::kSlantRoman;
};

ParsedName parseFontName(const std::string& name) {
    ParsedName parsed;
    std::string family = name;
    std::string style;
    // A dash at position 0 does not split, as that would leave the family empty. Without a split
    // the style stays empty, so "Arial Bold" parses as regular and roman.
    if (const std::size_t dash = name.find_last_of('-'); dash != std::string::npos && dash > 0) {
        family = name.substr(0, dash);
        style = lowercase(name.substr(dash + 1));
    }
    // The longest tag comes first and one cut is made at most: "TimesNewRomanPSMT" gives
    // "TimesNewRoman", where testing "MT" first would leave "TimesNewRomanPS". The size test keeps
    // a cut from emptying the family.
    for (const char* tag : {"PSMT", "PS", "MT"}) {
        if (endsWith(family, tag) && family.size() > std::strlen(tag)) {
            family.resize(family.size() - std::strlen(tag));
            break;
        }
    }
    parsed.family = family;
    const auto has = [&](const char* word) { return style.find(word) != std::string::npos; };
    // The compound words are tested before "bold" because they contain it: "semibold" would
    // otherwise come out as plain bold.
    if (has("semibold") || has("demibold")) {
        parsed.weight = font_style::kWeightDemibold;
    } else if (has("extrabold") || has("ultrabold")) {
        parsed.weight = font_style::kWeightExtrabold;
    } else if (has("bold")) {
        parsed.weight = font_style::kWeightBold;
    } else if (has("black") || has("heavy")) {
        parsed.weight = font_style::kWeightBlack;
    } else if (has("medium")) {
        parsed.weight = font_style::kWeightMedium;
    } else if (has("light")) {
        parsed.weight = font_style::kWeightLight;
    }
    if (has("italic")) {
        parsed.slant = font_style::kSlantItalic;
    } else if (has("oblique")) {
        parsed.slant = font_style::kSlantOblique;
    }
    return parsed;
}

}  // namespace

FontLibrary& FontLibrary::getInstance() {
    return Singleton<FontLibrary>::get([] { return new FontLibrary(); });
}

FontLibrary::FontLibrary() {
    if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
    m_locator = makePlatformFontLocator();
}

FontLibrary::~FontLibrary() {
    m_glyphs.clear();
    m_sets.clear();
    // Faces must go before the library: FT_Done_FreeType also destroys the faces still open in it,
    // which would leave these pointers dangling. Null entries are failed loads that loadFace()
    // remembered.
    for (auto& [key, face] : m_faces) {
        if (face != nullptr) FT_Done_Face(face);
    }
    if (m_library != nullptr) FT_Done_FreeType(m_library);
}

FT_Face FontLibrary::loadFace(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    if (auto found = m_faces.find(key); found != m_faces.end()) return found->second;
    FT_Face face = nullptr;
    if (m_library == nullptr || FT_New_Face(m_library, file.c_str(), index, &face) != 0) {
        face = nullptr;
    } else if (!FT_IS_SCALABLE(face)) {
        // Bitmap-only fonts cannot take arbitrary sizes; treat them as absent.
        FT_Done_Face(face);
        face = nullptr;
    }
    // Failures are stored as null too, so a missing or unusable file is tried once and later calls
    // get null from the lookup above.
    m_faces.emplace(std::move(key), face);
    return face;
}

bool FontLibrary::match(const std::string& family, int weight, int slant, Match& out) {
    if (!m_locator) return false;
    std::optional<FontFileMatch> found = m_locator->match(family, weight, slant);
    if (!found) return false;
    out = std::move(*found);
    return true;
}

std::unique_ptr<FontSet> FontLibrary::resolveUncached(const std::string& fontName) {
    auto set = std::make_unique<FontSet>();
    std::string name = fontName;
    if (isFontFileName(name)) {
        const std::string path = FileUtils::getInstance().fullPathForFilename(name);
        if (!path.empty()) {
            set->primary = loadFace(path, 0);
            if (set->primary != nullptr) return set;
        }
        // A font file the assets lack: look for an installed font of the same name instead.
        const std::size_t slash = name.find_last_of('/');
        name = name.substr(slash == std::string::npos ? 0 : slash + 1);
        // Each extension that isFontFileName() accepts has four characters, so
        // "fonts/Arial-BoldMT.ttf" becomes "Arial-BoldMT". A bare ".ttf" leaves an empty name,
        // which skips the family search and goes on to sans-serif.
        name.resize(name.size() - 4);
    }

    const ParsedName parsed = parseFontName(name);
    set->weight = parsed.weight;
    set->slant = parsed.slant;
    Match found;
    if (!name.empty()) {
        // Prefer a font that really carries the family, under any of the name's spellings;
        // otherwise the locator's aliases pick the closest (Courier New -> a monospace face).
        const std::string spaced = splitCamelCase(parsed.family);
        // The locator may answer with a substitute, so a match counts only if one of its families
        // equals the candidate once normalized. "CourierNewPS-BoldMT" is tried whole, then as
        // "CourierNew", then as "Courier New", each time with the bold weight.
        for (const std::string& candidate : {name, parsed.family, spaced}) {
            Match attempt;
            if (!match(candidate, parsed.weight, parsed.slant, attempt)) continue;
            const std::string wanted = normalizedFamily(candidate);
            for (const std::string& family : attempt.families) {
                if (normalizedFamily(family) == wanted) {
                    set->primary = loadFace(attempt.file, attempt.index);
                    if (set->primary != nullptr) return set;
                }
            }
        }
        if (match(spaced, parsed.weight, parsed.slant, found)) {
            set->primary = loadFace(found.file, found.index);
        }
    }
    // Last resort when nothing matched or the matched file did not load. The primary can still be
    // null after this; glyphFor() and renderGlyph() allow for that.
    if (set->primary == nullptr && match("sans-serif", parsed.weight, parsed.slant, found)) {
        set->primary = loadFace(found.file, found.index);
    }
    return set;
}

FontSet& FontLibrary::resolve(const std::string& fontName) {
    auto found = m_sets.find(fontName);
    if (found == m_sets.end()) {
        found = m_sets.emplace(fontName, resolveUncached(fontName)).first;
    }
    return *found->second;
}

FT_Face FontLibrary::findFallback(const FontSet& set, char32_t codepoint) {
    if (!m_locator) return nullptr;
    for (const FontFileMatch& candidate : m_locator->fallbacks(codepoint, set.weight, set.slant)) {
        FT_Face face = loadFace(candidate.file, candidate.index);
        if (face != nullptr && FT_Get_Char_Index(face, codepoint) != 0) return face;
    }
    return nullptr;
}

GlyphSource FontLibrary::glyphFor(FontSet& set, char32_t codepoint) {
    if (set.primary != nullptr) {
        if (unsigned index = FT_Get_Char_Index(set.primary, codepoint); index != 0) {
            return {set.primary, index};
        }
    }
    // Fallbacks found for earlier characters are asked first, in the order found. This saves a
    // locator search and keeps a face from being added twice, since one that has the character
    // returns here.
    for (FT_Face face : set.fallbacks) {
        if (unsigned index = FT_Get_Char_Index(face, codepoint); index != 0) return {face, index};
    }
    if (set.uncovered.count(codepoint) == 0) {
        if (FT_Face face = findFallback(set, codepoint)) {
            set.fallbacks.push_back(face);
            return {face, FT_Get_Char_Index(face, codepoint)};
        }
        set.uncovered.insert(codepoint);
    }
    // Nobody has it: the set's own missing-glyph box shows that something is there.
    return {set.primary, 0};
}

bool FontLibrary::setSize(FT_Face face, long size26) {
    auto current = m_faceSizes.find(face);
    if (current != m_faceSizes.end() && current->second == size26) return true;
    // At 72 dpi a point is a pixel, so a size26 of 768 means 768 / 64 = 12 pixels per em; width 0
    // means the same as the height.
    if (FT_Set_Char_Size(face, 0, size26, 72, 72) != 0) {
        // After a failure the face's size is uncertain; dropping the record makes the next call
        // set it again.
        m_faceSizes.erase(face);
        return false;
    }
    m_faceSizes[face] = size26;
    return true;
}

std::size_t FontLibrary::GlyphKeyHash::operator()(const GlyphKey& key) const {
    std::size_t hash = std::hash<const void*>()(key.face);
    hash ^= std::hash<unsigned>()(key.index) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    hash ^= std::hash<long>()(key.size26) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash;
}

const GlyphBitmap* FontLibrary::renderGlyph(GlyphSource source, long size26) {
    if (source.face == nullptr) return nullptr;
    const GlyphKey key{source.face, source.index, size26};
    if (auto found = m_glyphs.find(key); found != m_glyphs.end()) return &found->second;
    if (!setSize(source.face, size26)) return nullptr;
    if (FT_Load_Glyph(source.face, source.index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
        return nullptr;
    }
    FT_GlyphSlot slot = source.face->glyph;
    GlyphBitmap glyph;
    glyph.advance = slot->advance.x;
    // A glyph that does not render to 8-bit gray still enters the cache, with its advance and no
    // coverage, so text keeps its spacing.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) == 0 &&
        slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
        for (int row = 0; row < glyph.rows; ++row) {
            // A negative pitch means the rows run upwards in memory.
            const long pitch = bitmap.pitch;
            // Coverage is packed without the padding of FreeType's rows: with width 5 and pitch 8,
            // row 2 is read at offset 16 and stored at 10. With pitch -8 and 3 rows, row 0 is read
            // at (3 - 1 - 0) * 8 = 16.
            const unsigned char* sourceRow =
                pitch >= 0 ? bitmap.buffer + row * pitch
                           : bitmap.buffer + (static_cast<long>(glyph.rows) - 1 - row) * -pitch;
            std::copy_n(sourceRow, glyph.width,
                        glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
        }
    }
    // Clearing destroys the glyphs handed out before, so a returned pointer must not be kept
    // across another renderGlyph() call.
    if (m_glyphs.size() >= kMaxCachedGlyphs) m_glyphs.clear();
    return &m_glyphs.emplace(key, std::move(glyph)).first->second;
}

long FontLibrary::kerning(FT_Face face, unsigned left, unsigned right, long size26) {
    if (face == nullptr || !FT_HAS_KERNING(face) || left == 0 || right == 0) return 0;
    if (!setSize(face, size26)) return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    // The result is in 1/64 pixel: -128 moves the pair two pixels closer.
    return delta.x;
}

FaceMetrics FontLibrary::metrics(FT_Face face, long size26) {
    if (face == nullptr || !setSize(face, size26)) return {};
    // Both values come out rounded up to whole pixels, the descender with its sign turned:
    // ascender 705 gives 768 / 64 = 12, descender -192 gives 255 / 64 = 3.
    const FT_Size_Metrics& size = face->size->metrics;
    // FreeType rounds these to whole pixels for scalable fonts; round again in case it did not.
    return {static_cast<int>((size.ascender + 63) / 64),
            static_cast<int>((-size.descender + 63) / 64)};
}

}  // namespace engine
