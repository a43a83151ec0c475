// Draws the home-screen icons of the browser build from the game's own art: the first plane of
// the pack's plane sheet over an evening-sky square. Usage:
//   wingfire_icons ASSET_DIR OUT_DIR
// writes OUT_DIR/icon-192.png and icon-512.png, and the maskable icon-maskable-192.png and
// icon-maskable-512.png that a launcher may cut to any shape.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace {

// A rectangle in whole pixels of the sheet, with y counting rows in the order the image stores
// them.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The "frame" rectangle of one frame of a sprite packer's plist ("{{x,y},{w,h}}"), unrotated.
std::optional<Box> frameOf(const std::string& plist, const std::string& name) {
    pugi::xml_document document;
    if (!document.load_file(plist.c_str())) return std::nullopt;
    // Stays a null node when the plist has no "frames" key; the loop below then finds no child and
    // the result is nullopt.
    pugi::xml_node frames;
    for (pugi::xpath_node key : document.select_nodes("/plist/dict/key")) {
        if (std::string(key.node().text().get()) == "frames")
            frames = key.node().next_sibling("dict");
    }
    // A plist dict lists each key followed by its value as siblings, so the value is read from the
    // sibling after the key.
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        if (name != key.text().get()) continue;
        pugi::xml_node entry = key.next_sibling("dict");
        for (pugi::xml_node field = entry.child("key"); field; field = field.next_sibling("key")) {
            const std::string fieldName = field.text().get();
            if (fieldName == "rotated" && std::string(field.next_sibling().name()) == "true")
                return std::nullopt;
            if (fieldName != "frame" && fieldName != "textureRect") continue;
            Box box;
            // All four numbers must parse and both sides be positive, because drawIcon divides by
            // the longer side. "{{2,4},{96,80}}" gives x 2, y 4, w 96, h 80.
            if (std::sscanf(field.next_sibling("string").text().get(), "{{%d,%d},{%d,%d}}", &box.x,
                            &box.y, &box.w, &box.h) == 4 &&
                box.w > 0 && box.h > 0) {
                return box;
            }
        }
    }
    return std::nullopt;
}

std::optional<engine::Image> readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // A file that cannot be opened also ends up here, as it yields no bytes.
    if (bytes.empty()) return std::nullopt;
    return engine::decodePng(bytes.data(), bytes.size());
}

// Straight-alpha "over", one pixel.
void blend(std::uint8_t* dst, const float src[4]) {
    // Colours come in as 0 to 255 but alpha as 0 to 1. Colour 200 at alpha 0.25 over 100 gives 50
    // + 75 = 125. The destination's own alpha is left alone.
    const float a = src[3];
    for (int c = 0; c < 3; ++c)
        dst[c] = static_cast<std::uint8_t>(std::lround(src[c] * a + dst[c] * (1 - a)));
}

// The share of the icon's side the plane's longer side takes.
constexpr float kPlainFill = 0.6f;
// A launcher may cut a maskable icon down to the circle of 80 % of its side in the middle: the
// plane's box fits inside that circle (its diagonal within the diameter, 0.8 / sqrt(2) = 0.566).
constexpr float kMaskableFill = 0.5f;

engine::Image drawIcon(const engine::Image& sheet, const Box& plane, int size, float fill) {
    engine::Image icon;
    icon.width = size;
    icon.height = size;
    icon.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    // Night blue at the top to a warm horizon at the bottom, as on the start screen.
    for (int y = 0; y < size; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(size - 1);
        const std::uint8_t r = static_cast<std::uint8_t>(std::lround(11 + t * (232 - 11)));
        const std::uint8_t g = static_cast<std::uint8_t>(std::lround(26 + t * (150 - 26)));
        const std::uint8_t b = static_cast<std::uint8_t>(std::lround(51 + t * (90 - 51)));
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    // The plane in the middle, sampled bilinearly from the sheet; the sky reaches every edge.
    const float scale =
        fill * static_cast<float>(size) / static_cast<float>(std::max(plane.w, plane.h));
    const float drawnW = plane.w * scale, drawnH = plane.h * scale;
    const float left = (size - drawnW) / 2, top = (size - drawnH) / 2;
    auto texel = [&](int x, int y, int c) {
        x = std::clamp(x, plane.x, plane.x + plane.w - 1);
        y = std::clamp(y, plane.y, plane.y + plane.h - 1);
        return static_cast<float>(
            sheet.rgba[(static_cast<std::size_t>(y) * sheet.width + x) * 4 + c]);
    };
    for (int y = static_cast<int>(top); y < static_cast<int>(std::ceil(top + drawnH)) && y < size;
         ++y) {
        for (int x = static_cast<int>(left);
             x < static_cast<int>(std::ceil(left + drawnW)) && x < size; ++x) {
            const float u = plane.x + (x + 0.5f - left) / scale - 0.5f;
            const float v = plane.y + (y + 0.5f - top) / scale - 0.5f;
            const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
            const float fx = u - x0, fy = v - y0;
            float src[4];
            for (int c = 0; c < 4; ++c) {
                const float upper = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
                const float lower = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
                src[c] = upper * (1 - fy) + lower * fy;
            }
            src[3] /= 255.0f;
            blend(&icon.rgba[(static_cast<std::size_t>(y) * size + x) * 4], src);
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wingfire_icons ASSET_DIR OUT_DIR\n");
        return 2;
    }
    const std::string assets = argv[1], out = argv[2];
    const std::optional<Box> plane = frameOf(assets + "/Image/plane.plist", "plane1-1.png");
    const std::optional<engine::Image> sheet = readPng(assets + "/Image/plane.png");
    if (!plane || !sheet || plane->x + plane->w > sheet->width ||
        plane->y + plane->h > sheet->height) {
        std::fprintf(stderr, "wingfire_icons: no plane1-1.png frame in %s/Image/plane.plist\n",
                     assets.c_str());
        return 1;
    }
    for (int size : {192, 512}) {
        for (const bool maskable : {false, true}) {
            const std::string file =
                out + (maskable ? "/icon-maskable-" : "/icon-") + std::to_string(size) + ".png";
            const float fill = maskable ? kMaskableFill : kPlainFill;
            if (!engine::encodePng(drawIcon(*sheet, *plane, size, fill), file)) {
                std::fprintf(stderr, "wingfire_icons: cannot write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
