/*
 * Finds fonts in one directory without a system font service. The constructor opens each scalable
 * face through FreeType, records its family names, weight and slant, then reads an alias table;
 * the faces stay open until destruction. match() goes from a family name through aliases to ever
 * broader defaults, so it gives a file whenever at least one face was loaded. fallbacks() instead
 * asks the open faces which of them have a character. Both rank candidates by styleDistance(), and
 * names are compared only in normalized form.
 */
#include "engine/render/fonts/ShippedFontLocator.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace engine {
namespace {

// Makes spellings of one name compare equal: "Sans Serif", "sans-serif" and "Sans_Serif" all
// become "sansserif".
std::string normalized(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c != ' ' && c != '-' && c != '_') out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

// Strips "\r" as well, so that lines ending in "\r\n" leave nothing behind. Blank text gives an
// empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Picks the sequence length by range: U+4E2D is below 0x10000 and becomes the three bytes E4 B8
// AD.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

/// A name table string as UTF-8: Windows and Unicode names are UTF-16BE, Macintosh Roman ones
/// are taken where they are plain ASCII. Empty for any other encoding.
std::string decodeName(const FT_SfntName& name) {
    std::string out;
    if (name.platform_id == TT_PLATFORM_MICROSOFT ||
        name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
            char32_t unit = static_cast<char32_t>(name.string[i] << 8 | name.string[i + 1]);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < name.string_len) {
                const char32_t low =
                    static_cast<char32_t>(name.string[i + 2] << 8 | name.string[i + 3]);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600. The extra step of i skips the low half.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            // A zero or an unpaired surrogate rejects the whole name rather than keeping part of
            // it; addFamily ignores the empty result.
            if (unit == 0 || (unit >= 0xD800 && unit < 0xE000)) return {};
            appendUtf8(out, unit);
        }
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
        for (FT_UInt i = 0; i < name.string_len; ++i) {
            if (name.string[i] == 0 || name.string[i] >= 0x80) return {};
            out.push_back(static_cast<char>(name.string[i]));
        }
    }
    return out;
}

// With regular upright wanted (80 and 0), bold upright is |200 - 80| = 120 away and regular italic
// 2 * 100 = 200, so the bold face wins.
int styleDistance(int weight, int slant, int wantedWeight, int wantedSlant) {
    // A slant that differs weighs more than a weight that differs, as in fontconfig's order.
    return std::abs(weight - wantedWeight) + 2 * std::abs(slant - wantedSlant);
}

bool isFontFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc";
}

}  // namespace

// If FreeType does not start, no face is loaded, and match() and fallbacks() come back empty.
ShippedFontLocator::ShippedFontLocator(std::string directory) : m_directory(std::move(directory)) {
    if (FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        return;
    }
    loadDirectory();
    loadAliases();
}

ShippedFontLocator::~ShippedFontLocator() {
    // Faces belong to the library and must be closed before it, since closing the library frees
    // what is left of them.
    for (Face& face : m_faces) FT_Done_Face(face.face);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
}

void ShippedFontLocator::loadDirectory() {
    namespace fs = std::filesystem;
    // The error code keeps a missing or unreadable directory from throwing; it just yields no
    // files.
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(m_directory, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && isFontFile(it->path())) files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting fixes the order of m_faces, which decides ties
    // between equal styles and the last-resort face.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        // The real count is known only once a face is open: a collection of three sets it to 3 at
        // index 0, and the loop goes on to 1 and 2.
        FT_Long count = 1;
        for (FT_Long index = 0; index < count; ++index) {
            FT_Face face = nullptr;
            if (FT_New_Face(m_library, path.string().c_str(), index, &face) != 0) break;
            count = face->num_faces;
            if (!FT_IS_SCALABLE(face)) {
                // No entry takes over this face, so it is closed here.
                FT_Done_Face(face);
                continue;
            }
            Face entry;
            entry.face = face;
            entry.file.file = path.string();
            entry.file.index = static_cast<int>(index);
            // Keeps keys and families in step, one normalized key for each name as written, and
            // skips names that normalize to nothing or to a key already there.
            auto addFamily = [&entry](const std::string& family) {
                const std::string key = normalized(family);
                if (key.empty() ||
                    std::find(entry.keys.begin(), entry.keys.end(), key) != entry.keys.end())
                    return;
                entry.keys.push_back(key);
                entry.file.families.push_back(family);
            };
            if (face->family_name != nullptr) addFamily(face->family_name);
            const FT_UInt names = FT_Get_Sfnt_Name_Count(face);
            for (FT_UInt n = 0; n < names; ++n) {
                FT_SfntName name;
                if (FT_Get_Sfnt_Name(face, n, &name) != 0) continue;
                // The table can hold these names in several languages, and each one that decodes
                // becomes a name the face can be found by.
                if (name.name_id == TT_NAME_ID_FONT_FAMILY ||
                    name.name_id == TT_NAME_ID_TYPOGRAPHIC_FAMILY) {
                    addFamily(decodeName(name));
                }
            }
            // FreeType marks an absent OS/2 table with version 0xFFFF. Without a usable class, the
            // bold flag decides, and failing that the entry keeps its initial weight.
            if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
                os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass >= 100) {
                // The OS/2 class (100 thin .. 900 black) on fontconfig's scale at its landmarks.
                const int cls = os2->usWeightClass;
                // Classes between landmarks round down, so 650 counts as demibold; those below 400
                // count as light.
                entry.weight = cls >= 800   ? font_style::kWeightBlack
                               : cls >= 700 ? font_style::kWeightBold
                               : cls >= 600 ? font_style::kWeightDemibold
                               : cls >= 500 ? font_style::kWeightMedium
                               : cls >= 400 ? font_style::kWeightRegular
                                            : font_style::kWeightLight;
            } else if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) {
                entry.weight = font_style::kWeightBold;
            }
            if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) {
                const std::string style = face->style_name != nullptr ? face->style_name : "";
                // The italic flag covers both slanted kinds, so the style name has to tell oblique
                // from italic.
                entry.slant = style.find("Oblique") != std::string::npos ? font_style::kSlantOblique
                                                                         : font_style::kSlantItalic;
            }
            // The open face now belongs to m_faces, and the destructor closes it.
            m_faces.push_back(std::move(entry));
        }
    }
}

// Reads lines such as "Helvetica = sans-serif # note", dropping the part from "#" on. Both sides
// are normalized to be comparable with face keys; lines without "=" or with an empty side are
// skipped, and a missing file means no aliases.
void ShippedFontLocator::loadAliases() {
    std::ifstream in(std::filesystem::path(m_directory) / "aliases.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = normalized(trimmed(line.substr(0, equals)));
        const std::string family = normalized(trimmed(line.substr(equals + 1)));
        if (!name.empty() && !family.empty()) m_aliases.emplace(name, family);
    }
}

const ShippedFontLocator::Face* ShippedFontLocator::bestOfFamily(const std::string& key, int weight,
                                                                 int slant) const {
    const Face* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (const Face& face : m_faces) {
        if (std::find(face.keys.begin(), face.keys.end(), key) == face.keys.end()) continue;
        const int distance = styleDistance(face.weight, face.slant, weight, slant);
        // The strict comparison keeps the earlier face on a tie.
        if (distance < bestDistance) {
            best = &face;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<FontFileMatch> ShippedFontLocator::match(const std::string& family, int weight,
                                                       int slant) {
    if (m_faces.empty()) return std::nullopt;
    std::string key = normalized(family);
    // Installed families come before aliases, so an alias cannot hide a font of the same name.
    const Face* found = key.empty() ? nullptr : bestOfFamily(key, weight, slant);
    // An alias may lead to another alias ("Helvetica" -> "sans-serif" -> a family); a cycle in
    // the file ends after a few steps.
    for (int hops = 0; found == nullptr && hops < 4; ++hops) {
        // An empty request starts at the "sansserif" alias, which thus sets the default font.
        const auto alias = m_aliases.find(key.empty() ? "sansserif" : key);
        if (alias == m_aliases.end()) break;
        key = alias->second;
        found = bestOfFamily(key, weight, slant);
    }
    // A name that led nowhere gets the default family too, but this alias is followed for one step
    // only.
    if (found == nullptr) {
        const auto fallback = m_aliases.find("sansserif");
        if (fallback != m_aliases.end()) found = bestOfFamily(fallback->second, weight, slant);
    }
    // With no default alias either, the first face's family is used, still in its closest style.
    if (found == nullptr)
        found = bestOfFamily(m_faces.front().keys.empty() ? "" : m_faces.front().keys.front(),
                             weight, slant);
    // Reached when the first face has no family name to search by.
    if (found == nullptr) found = &m_faces.front();
    return found->file;
}

std::vector<FontFileMatch> ShippedFontLocator::fallbacks(char32_t codepoint, int weight,
                                                         int slant) {
    std::vector<const Face*> having;
    for (const Face& face : m_faces) {
        // Glyph index 0 means the face lacks the character.
        if (FT_Get_Char_Index(face.face, codepoint) != 0) having.push_back(&face);
    }
    // A stable sort leaves faces of equal distance in file order, so the choice is the same on
    // each run.
    std::stable_sort(having.begin(), having.end(), [&](const Face* a, const Face* b) {
        return styleDistance(a->weight, a->slant, weight, slant) <
               styleDistance(b->weight, b->slant, weight, slant);
    });
    std::vector<FontFileMatch> out;
    out.reserve(having.size());
    for (const Face* face : having) out.push_back(face->file);
    return out;
}

}  // namespace engine
