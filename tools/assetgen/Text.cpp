/*
 * Turns strings into coverage masks and signed distance shapes with FreeType. Font::render
 * rasterises the glyphs one by one, finds the box around their ink and sums them in a mask cropped
 * to it. textShape pads that mask, runs a distance transform for the inner and the outer side and
 * keeps the result in a grid that the returned Shape samples. fitText tries falling sizes before
 * it calls textShape, while drawText and textWidth use the mask directly. They share the one
 * Font::bold() object, whose mutex is held during a render.
 */
#include "Text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace assetgen {

namespace {

constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Returns an empty string when neither the fixed path nor fontconfig yields a file; the Font
// constructor treats that as a fatal error.
std::string findBoldFont() {
    if (std::filesystem::exists(kBoldFontPath)) {
        return kBoldFontPath;
    }
    // Another layout of the same font family, found through fontconfig.
    std::string found;
    if (FcInit()) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:bold"));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // The string belongs to the match pattern, so it is copied before FcPatternDestroy
            // frees it.
            found = reinterpret_cast<const char*>(file);
        }
        if (match != nullptr) {
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    return found;
}

// Squared distance transform of one line (Felzenszwalb and Huttenlocher).
void distance1d(const std::vector<float>& f, std::vector<float>& d, int n, std::vector<int>& v,
                std::vector<float>& z) {
    // Builds the lower envelope of the parabolas (x - q)^2 + f[q]. v holds the positions of those
    // that are on it, from left to right, and parabola k is lowest between z[k] and z[k + 1], so z
    // needs n + 1 entries. For f = {0, 100, 0} the middle one is dropped, v becomes {0, 2} with
    // the border at 1, and d is {0, 1, 0}.
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (int q = 1; q < n; ++q) {
        float s = 0;
        while (true) {
            const int r = v[static_cast<std::size_t>(k)];
            s = ((f[static_cast<std::size_t>(q)] + static_cast<float>(q * q)) -
                 (f[static_cast<std::size_t>(r)] + static_cast<float>(r * r))) /
                static_cast<float>(2 * q - 2 * r);
            // The new parabola undercuts the last one over its whole range, so that one is dropped
            // and the one before it is tried. The k > 0 test keeps the first entry, whose range
            // starts at minus infinity.
            if (s <= z[static_cast<std::size_t>(k)] && k > 0) {
                --k;
                continue;
            }
            break;
        }
        ++k;
        v[static_cast<std::size_t>(k)] = q;
        z[static_cast<std::size_t>(k)] = s;
        z[static_cast<std::size_t>(k) + 1] = std::numeric_limits<float>::infinity();
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<std::size_t>(k) + 1] < static_cast<float>(q)) {
            ++k;
        }
        const int r = v[static_cast<std::size_t>(k)];
        d[static_cast<std::size_t>(q)] =
            static_cast<float>((q - r) * (q - r)) + f[static_cast<std::size_t>(r)];
    }
}

// Squared distance from every pixel to the nearest pixel that is set.
std::vector<float> distance2d(const std::vector<bool>& set, int w, int h) {
    // Large but finite, because distance1d subtracts these values and infinity minus infinity
    // would be NaN. With no pixel set the distances stay near 1e10.
    const float inf = 1e10f;
    std::vector<float> grid(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        grid[i] = set[i] ? 0 : inf;
    }
    const int n = std::max(w, h);
    std::vector<float> f(static_cast<std::size_t>(n));
    std::vector<float> d(static_cast<std::size_t>(n));
    std::vector<int> v(static_cast<std::size_t>(n));
    std::vector<float> z(static_cast<std::size_t>(n) + 1);
    // Columns first, then rows over the column results: squared distances add up across the axes,
    // so two one-dimensional passes give the 2D distance. The work arrays are sized for the longer
    // side and reused.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            f[static_cast<std::size_t>(y)] = grid[static_cast<std::size_t>(y) * w + x];
        }
        distance1d(f, d, h, v, z);
        for (int y = 0; y < h; ++y) {
            grid[static_cast<std::size_t>(y) * w + x] = d[static_cast<std::size_t>(y)];
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            f[static_cast<std::size_t>(x)] = grid[static_cast<std::size_t>(y) * w + x];
        }
        distance1d(f, d, w, v, z);
        for (int x = 0; x < w; ++x) {
            grid[static_cast<std::size_t>(y) * w + x] = d[static_cast<std::size_t>(x)];
        }
    }
    return grid;
}

}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Font& Font::bold() {
    static Font font(findBoldFont());
    return font;
}

Font::Font(std::string path) : m_path(std::move(path)), m_impl(std::make_unique<Impl>()) {
    if (m_path.empty() || FT_Init_FreeType(&m_impl->library) != 0 ||
        FT_New_Face(m_impl->library, m_path.c_str(), 0, &m_impl->face) != 0) {
        std::fprintf(stderr,
                     "assetgen: no usable bold DejaVu Sans font (install fonts-dejavu-core)\n");
        std::exit(1);
    }
}

Font::~Font() {
    // The face goes first, since FT_Done_FreeType also destroys the faces that belong to the
    // library.
    if (m_impl->face != nullptr) {
        FT_Done_Face(m_impl->face);
    }
    if (m_impl->library != nullptr) {
        FT_Done_FreeType(m_impl->library);
    }
}

TextMask Font::render(const std::string& text, float pixelSize, float tracking) const {
    // Held until the mask is finished: the size setting and the glyph slot belong to the shared
    // face, and the next load overwrites the slot.
    const std::lock_guard<std::mutex> lock(m_mutex);
    FT_Face face = m_impl->face;
    // FreeType takes the size in 1/64 points, and at 72 dpi a point is a pixel: 12.5 becomes 800.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);
    struct Glyph {
        int x;
        int y;
        int w;
        int h;
        std::vector<unsigned char> pixels;
    };
    std::vector<Glyph> glyphs;
    float penX = 0;
    FT_UInt previous = 0;
    int minX = std::numeric_limits<int>::max();
    int minY = std::numeric_limits<int>::max();
    int maxX = std::numeric_limits<int>::min();
    int maxY = std::numeric_limits<int>::min();
    for (const char ch : text) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) == 0) {
                penX += static_cast<float>(kern.x) / 64.0f;
            }
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        // Positions are relative to the pen start on the baseline with y downwards, while
        // bitmap_top counts upwards, hence the minus sign below.
        g.x = static_cast<int>(std::lround(penX)) + slot->bitmap_left;
        g.y = -slot->bitmap_top;
        g.w = static_cast<int>(slot->bitmap.width);
        g.h = static_cast<int>(slot->bitmap.rows);
        g.pixels.resize(static_cast<std::size_t>(g.w) * g.h);
        for (int r = 0; r < g.h; ++r) {
            for (int c = 0; c < g.w; ++c) {
                g.pixels[static_cast<std::size_t>(r) * g.w + c] =
                    slot->bitmap.buffer[r * slot->bitmap.pitch + c];
            }
        }
        // A space has no bitmap: it moves the pen but must not widen the ink box. Text without ink
        // leaves minX above maxX and returns an empty mask.
        if (g.w > 0 && g.h > 0) {
            minX = std::min(minX, g.x);
            minY = std::min(minY, g.y);
            maxX = std::max(maxX, g.x + g.w);
            maxY = std::max(maxY, g.y + g.h);
        }
        glyphs.push_back(std::move(g));
        penX += static_cast<float>(slot->advance.x) / 64.0f + tracking;
        previous = index;
    }
    TextMask mask;
    if (minX > maxX) {
        return mask;
    }
    mask.width = maxX - minX;
    mask.height = maxY - minY;
    mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.height, 0.0f);
    for (const Glyph& g : glyphs) {
        for (int r = 0; r < g.h; ++r) {
            for (int c = 0; c < g.w; ++c) {
                float& dst = mask.coverage[static_cast<std::size_t>(g.y - minY + r) * mask.width +
                                           (g.x - minX + c)];
                // Neighbouring glyphs can overlap after kerning or negative tracking, so coverage
                // is summed and capped at 1.
                dst = std::min(1.0f, dst + static_cast<float>(
                                               g.pixels[static_cast<std::size_t>(r) * g.w + c]) /
                                               255.0f);
            }
        }
    }
    return mask;
}

Shape textShape(const std::string& text, float pixelSize, Vec2 centre, float tracking) {
    const TextMask mask = Font::bold().render(text, pixelSize, tracking);
    // The margin gives outlines and glows around the ink real distances to read. It also keeps the
    // grid at least 32 pixels wide and high for empty text, so the sampler has two columns and
    // rows to blend.
    const int pad = 16;
    const int w = mask.width + 2 * pad;
    const int h = mask.height + 2 * pad;
    std::vector<float> cov(static_cast<std::size_t>(w) * h, 0.0f);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            cov[static_cast<std::size_t>(y + pad) * w + x + pad] =
                mask.coverage[static_cast<std::size_t>(y) * mask.width + x];
        }
    }
    std::vector<bool> inside(cov.size());
    std::vector<bool> outside(cov.size());
    for (std::size_t i = 0; i < cov.size(); ++i) {
        inside[i] = cov[i] >= 0.5f;
        outside[i] = !inside[i];
    }
    const std::vector<float> toInside = distance2d(inside, w, h);
    const std::vector<float> toOutside = distance2d(outside, w, h);
    auto field = std::make_shared<std::vector<float>>(cov.size());
    for (std::size_t i = 0; i < cov.size(); ++i) {
        // The transform measures between pixel centres, so half a pixel is taken off to put zero
        // on the border: adjoining pixels inside and outside get -0.5 and 0.5.
        float sd = inside[i] ? -(std::sqrt(toOutside[i]) - 0.5f) : std::sqrt(toInside[i]) - 0.5f;
        // Edge pixels know their distance better from their anti-aliased coverage.
        if (cov[i] > 0.0f && cov[i] < 1.0f && std::abs(sd) <= 1.0f) {
            // A pixel covered to 0.75 gets -0.25, one covered to 0.25 gets 0.25.
            sd = 0.5f - cov[i];
        }
        (*field)[i] = sd;
    }
    const float ox = centre.x - static_cast<float>(w) / 2;
    const float oy = centre.y - static_cast<float>(h) / 2;
    const Box box{ox + static_cast<float>(pad), oy + static_cast<float>(pad),
                  ox + static_cast<float>(w - pad), oy + static_cast<float>(h - pad)};
    // The shared pointer keeps the grid alive for as long as some copy of the shape exists.
    // Samples sit at pixel centres, hence the 0.5, and capping ix at w - 2 lets the last column be
    // read as ix + 1 with tx = 1.
    return {[field, w, h, ox, oy](Vec2 p) {
                const float fx = p.x - ox - 0.5f;
                const float fy = p.y - oy - 0.5f;
                const float cx = clampf(fx, 0, static_cast<float>(w - 1));
                const float cy = clampf(fy, 0, static_cast<float>(h - 1));
                const int ix = std::min(static_cast<int>(cx), w - 2);
                const int iy = std::min(static_cast<int>(cy), h - 2);
                const float tx = cx - static_cast<float>(ix);
                const float ty = cy - static_cast<float>(iy);
                auto at = [&](int x, int y) {
                    return (*field)[static_cast<std::size_t>(y) * w + x];
                };
                const float v = lerp(lerp(at(ix, iy), at(ix + 1, iy), tx),
                                     lerp(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
                // Outside the stored field the distance keeps growing with the gap to it.
                return v + std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy));
            },
            box};
}

void drawText(Canvas& canvas, const std::string& text, float pixelSize, Vec2 topLeft, Color c) {
    const TextMask mask = Font::bold().render(text, pixelSize);
    const int x0 = static_cast<int>(std::lround(topLeft.x));
    const int y0 = static_cast<int>(std::lround(topLeft.y));
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            canvas.blend(x0 + x, y0 + y, c,
                         mask.coverage[static_cast<std::size_t>(y) * mask.width + x]);
        }
    }
}

int textWidth(const std::string& text, float pixelSize) {
    return Font::bold().render(text, pixelSize).width;
}

Shape fitText(const std::string& text, float maxSize, float maxWidth, float maxHeight, Vec2 centre,
              float tracking) {
    float size = maxSize;
    // Each try renders the text again, one pixel smaller than the last. Starting at 26 it measures
    // 26 down to 7; once the size is 6 or less it is used without measuring.
    while (size > 6) {
        const TextMask m = Font::bold().render(text, size, tracking);
        if (static_cast<float>(m.width) <= maxWidth && static_cast<float>(m.height) <= maxHeight) {
            break;
        }
        size -= 1;
    }
    return textShape(text, size, centre, tracking);
}

}  // namespace assetgen
