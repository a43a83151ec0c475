#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/FontLocator.h"

namespace engine {

/// Fonts from one directory of font files, for a platform without fontconfig (the browser). A
/// face is known by every family name in its name table, in any language ("WenQuanYi Micro
/// Hei" and "文泉驿微米黑" alike), compared without case, spaces or dashes. An optional
/// `aliases.txt` in the directory maps other names to those families, one "Name = Family" a
/// line ('#' starts a comment); "sans-serif" names the family a name nobody knows stands for,
/// else the first file's family does.
class ShippedFontLocator final : public FontLocator {
public:
    explicit ShippedFontLocator(std::string directory);
    ~ShippedFontLocator() override;
    ShippedFontLocator(const ShippedFontLocator&) = delete;
    ShippedFontLocator& operator=(const ShippedFontLocator&) = delete;

    std::optional<FontFileMatch> match(const std::string& family, int weight, int slant) override;
    std::vector<FontFileMatch> fallbacks(char32_t codepoint, int weight, int slant) override;

    /// The number of faces found in the directory.
    [[nodiscard]] std::size_t faceCount() const { return m_faces.size(); }

private:
    struct Face {
        FontFileMatch file;
        std::vector<std::string> keys;  // normalised family names
        int weight = font_style::kWeightRegular;
        int slant = font_style::kSlantRoman;
        FT_Face face = nullptr;
    };

    void loadDirectory();
    void loadAliases();
    [[nodiscard]] const Face* bestOfFamily(const std::string& key, int weight, int slant) const;

    std::string m_directory;
    FT_Library m_library = nullptr;
    std::vector<Face> m_faces;  // in file name order, so that every run picks the same one
    std::unordered_map<std::string, std::string> m_aliases;  // normalised name -> normalised family
};

}  // namespace engine
