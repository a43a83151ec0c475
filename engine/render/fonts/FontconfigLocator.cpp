// The desktop's fonts: whatever fontconfig has installed, with its aliases and substitutions.

#include <fontconfig/fontconfig.h>

#include "engine/render/FontLocator.h"

namespace engine {
namespace {

// Weights and slants go to fontconfig unconverted, so the build must stop if the engine's
// constants ever differ from its own.
static_assert(font_style::kWeightRegular == FC_WEIGHT_REGULAR &&
              font_style::kWeightBold == FC_WEIGHT_BOLD &&
              font_style::kWeightLight == FC_WEIGHT_LIGHT &&
              font_style::kWeightMedium == FC_WEIGHT_MEDIUM &&
              font_style::kWeightDemibold == FC_WEIGHT_DEMIBOLD &&
              font_style::kWeightExtrabold == FC_WEIGHT_EXTRABOLD &&
              font_style::kWeightBlack == FC_WEIGHT_BLACK);
static_assert(font_style::kSlantRoman == FC_SLANT_ROMAN &&
              font_style::kSlantItalic == FC_SLANT_ITALIC &&
              font_style::kSlantOblique == FC_SLANT_OBLIQUE);

// Has to run before the substitution calls, which fill in defaults for properties the pattern
// still lacks.
void addStyle(FcPattern* pattern, int weight, int slant) {
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
}

// Copies everything out of the pattern, because fontconfig owns the strings it hands back; callers
// may destroy the pattern afterwards. A pattern that names no file gives no result.
std::optional<FontFileMatch> fileOf(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    FontFileMatch out;
    out.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(font, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
    FcChar8* name = nullptr;
    // A font can list several family names, for instance one per language; asking past the last
    // one ends the loop.
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        out.families.emplace_back(reinterpret_cast<const char*>(name));
    }
    return out;
}

class FontconfigLocator final : public FontLocator {
public:
    // Loads a configuration of its own, which the destructor releases. If loading fails the
    // pointer stays null, and lookups then find nothing.
    FontconfigLocator() : m_config(FcInitLoadConfigAndFonts()) {}
    ~FontconfigLocator() override {
        if (m_config != nullptr) FcConfigDestroy(m_config);
    }
    FontconfigLocator(const FontconfigLocator&) = delete;
    FontconfigLocator& operator=(const FontconfigLocator&) = delete;

    std::optional<FontFileMatch> match(const std::string& family, int weight, int slant) override {
        if (m_config == nullptr) return std::nullopt;
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) return std::nullopt;
        // With no family in the pattern, the substitutions below choose the default font.
        if (!family.empty()) {
            FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(family.c_str()));
        }
        addStyle(pattern, weight, slant);
        // Matching needs both steps, in this order: the configuration's aliases and rules first,
        // then defaults for what is still unset.
        FcConfigSubstitute(m_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Gives the closest font rather than an exact one, so an unknown family still leads to a
        // file. The result is a new pattern that must be destroyed separately.
        FcPattern* matched = FcFontMatch(m_config, pattern, &result);
        FcPatternDestroy(pattern);
        if (matched == nullptr) return std::nullopt;
        std::optional<FontFileMatch> out = fileOf(matched);
        FcPatternDestroy(matched);
        return out;
    }

    std::vector<FontFileMatch> fallbacks(char32_t codepoint, int weight, int slant) override {
        std::vector<FontFileMatch> out;
        if (m_config == nullptr) return out;
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        if (pattern == nullptr || wanted == nullptr) {
            if (pattern != nullptr) FcPatternDestroy(pattern);
            if (wanted != nullptr) FcCharSetDestroy(wanted);
            return out;
        }
        FcCharSetAddChar(wanted, codepoint);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        // The pattern holds its own reference to the set by now, so this one can go.
        FcCharSetDestroy(wanted);
        addStyle(pattern, weight, slant);
        FcConfigSubstitute(m_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // Sorted from closest to farthest; FcTrue drops fonts that add no characters beyond those
        // of the fonts before them.
        FcFontSet* fonts = FcFontSort(m_config, pattern, FcTrue, nullptr, &result);
        FcPatternDestroy(pattern);
        if (fonts == nullptr) return out;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcCharSet* charset = nullptr;
            // The character set in the pattern is only a preference, so fonts without the
            // character are in the list too and are filtered out here. The set read from a font is
            // borrowed and must not be destroyed.
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, codepoint)) {
                continue;
            }
            if (std::optional<FontFileMatch> file = fileOf(fonts->fonts[i]))
                out.push_back(std::move(*file));
        }
        FcFontSetDestroy(fonts);
        return out;
    }

private:
    FcConfig* m_config = nullptr;
};

}  // namespace

std::unique_ptr<FontLocator> makePlatformFontLocator() {
    return std::make_unique<FontconfigLocator>();
}

}  // namespace engine
