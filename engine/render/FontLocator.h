#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Font weights and slants on fontconfig's scale, the one every locator speaks.
namespace font_style {
constexpr int kWeightLight = 50;
constexpr int kWeightRegular = 80;
constexpr int kWeightMedium = 100;
constexpr int kWeightDemibold = 180;
constexpr int kWeightBold = 200;
constexpr int kWeightExtrabold = 205;
constexpr int kWeightBlack = 210;
constexpr int kSlantRoman = 0;
constexpr int kSlantItalic = 100;
constexpr int kSlantOblique = 110;
}  // namespace font_style

/// A font file and face, with the family names the face carries.
struct FontFileMatch {
    std::string file;
    int index = 0;
    std::vector<std::string> families;
};

/// Where the font library finds font files: the system's fonts through fontconfig on the
/// desktop, the files shipped in the asset pack in the browser.
class FontLocator {
public:
    virtual ~FontLocator() = default;
    /// The closest face to a family and style; nothing only when there are no fonts at all.
    /// A family the locator does not know still gets its best stand-in, whose `families` then
    /// do not include the name asked for.
    virtual std::optional<FontFileMatch> match(const std::string& family, int weight,
                                               int slant) = 0;
    /// Faces that may carry a character, best first for the style.
    virtual std::vector<FontFileMatch> fallbacks(char32_t codepoint, int weight, int slant) = 0;
};

/// The locator of this platform (chosen when the engine is built).
std::unique_ptr<FontLocator> makePlatformFontLocator();

}  // namespace engine
