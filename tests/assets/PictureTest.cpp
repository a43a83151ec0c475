#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>

#include "AssetPack.h"
#include "engine/render/Image.h"

using namespace assettest;

namespace {

engine::Image loadImage(const std::string& file) {
    const std::string bytes = readFile(packRoot() / "Image" / file);
    auto image =
        engine::decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return image ? *image : engine::Image{};
}

/// Brightness of a pixel as it shows over black: bright marks are opaque, so this finds them.
float brightness(const engine::Image& image, int x, int y) {
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    const float lum = (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
    return lum * p[3] / 255.0f;
}

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// The frames of an atlas with their rectangles in its texture.
std::vector<std::pair<std::string, Rect>> framesOf(const std::string& plist) {
    std::vector<std::pair<std::string, Rect>> frames;
    pugi::xml_document doc;
    if (!doc.load_file((packRoot() / "Image" / plist).c_str())) {
        return frames;
    }
    const pugi::xml_node root = doc.child("plist").child("dict");
    for (pugi::xml_node key = root.child("key"); key; key = key.next_sibling("key")) {
        if (std::string(key.child_value()) != "frames") {
            continue;
        }
        const pugi::xml_node dict = key.next_sibling("dict");
        for (pugi::xml_node name = dict.child("key"); name; name = name.next_sibling("key")) {
            const pugi::xml_node frame = name.next_sibling("dict").child("string");
            Rect r;
            if (std::sscanf(frame.child_value(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) ==
                4) {
                frames.emplace_back(name.child_value(), r);
            }
        }
    }
    return frames;
}

/// The share of the outermost ring of pixels of a rectangle that is faintly covered. A halo cut off
/// by the edge leaves most of the ring faint; solid art that reaches the edge leaves it opaque at a
/// few places, which this does not count.
float faintEdgeShare(const engine::Image& image, const Rect& r) {
    int faint = 0;
    int count = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (x == r.x || y == r.y || x == r.x + r.w - 1 || y == r.y + r.h - 1) {
                const int alpha =
                    image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
                faint += alpha >= 8 && alpha < 100 ? 1 : 0;
                ++count;
            }
        }
    }
    return count == 0 ? 1.0f : static_cast<float>(faint) / static_cast<float>(count);
}

}  // namespace

TEST(Pictures, GlowingSpritesFadeOutBeforeTheirEdges) {
    // A halo cut off by the frame's edge shows in the game as a faint box around the sprite.
    for (const char* plist :
         {"bullet.plist", "item.plist", "Shoot.plist", "explosion.plist", "attack.plist"}) {
        const auto frames = framesOf(plist);
        ASSERT_FALSE(frames.empty()) << plist;
        const engine::Image texture =
            loadImage(std::string(plist).replace(std::string(plist).size() - 6, 6, ".png"));
        ASSERT_TRUE(texture.isValid()) << plist;
        for (const auto& [name, rect] : frames) {
            EXPECT_LT(faintEdgeShare(texture, rect), 0.05f) << plist << " " << name;
        }
    }
    for (const char* file : {"coins.png", "diamond.png"}) {
        const engine::Image icon = loadImage(file);
        ASSERT_TRUE(icon.isValid()) << file;
        EXPECT_LT(faintEdgeShare(icon, {0, 0, icon.width, icon.height}), 0.05f) << file;
    }
}

TEST(Pictures, PlacesWhereTheGameWritesNumbersStayClear) {
    // The game writes white text over these pictures at places fixed relative to the picture's
    // centre (or, for the counter frame, its bottom edge). Each box holds the text's ink with a few
    // pixels to spare and must carry no bright mark (an arrow, a rim, a frame line) that would run
    // into it. Offsets are in game units, y up; sizes in pixels.
    struct Case {
        const char* file;
        float dx;
        float dy;
        int w;
        int h;
        bool fromBottom;
        float brightest;
    };
    const Case cases[] = {
        // Price centred on the raise button: up to six digits of a 24-unit bold mono face.
        {"up_1.png", 0, 0, 92, 30, false, 0.8f},
        {"up_2.png", 0, -1.5f, 92, 30, false, 0.8f},
        // Plane price, 30 left of the buy button's centre, five digits.
        {"buyplane_1.png", -30, 0, 80, 24, false, 0.45f},
        {"buyplane_2.png", -30, -1.5f, 80, 24, false, 0.45f},
        // Balances: on every screen their ink lies 8 to 31 units above the frame's bottom.
        {"coinsbg.png", 0, 19.5f, 110, 30, true, 0.3f},
        // An upgrade row's name, 30 above the row's centre and 120 left of the screen's centre.
        {"kuang.png", -120, 29, 112, 22, false, 0.45f},
    };
    for (const Case& c : cases) {
        const engine::Image image = loadImage(c.file);
        ASSERT_TRUE(image.isValid()) << c.file;
        const float cx = static_cast<float>(image.width) / 2 + c.dx;
        const float cy = (c.fromBottom ? static_cast<float>(image.height)
                                       : static_cast<float>(image.height) / 2) -
                         c.dy;
        const int x0 = std::max(0, static_cast<int>(cx - static_cast<float>(c.w) / 2));
        const int y0 = std::max(0, static_cast<int>(cy - static_cast<float>(c.h) / 2));
        const int x1 = std::min(image.width, x0 + c.w);
        const int y1 = std::min(image.height, y0 + c.h);
        float brightest = 0;
        int at[2] = {0, 0};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (const float b = brightness(image, x, y); b > brightest) {
                    brightest = b;
                    at[0] = x;
                    at[1] = y;
                }
            }
        }
        EXPECT_LE(brightest, c.brightest) << c.file << ": bright mark at " << at[0] << "," << at[1];
    }
}
