#include "RenderTestSupport.h"

#include "engine/render/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace engine {
namespace {

using test::pixelAt;

/// Encodes raw pixels of a libpng simplified format to PNG bytes in memory.
std::vector<std::uint8_t> encodeAs(png_uint_32 format, int width, int height,
                                   const std::vector<std::uint8_t>& pixels,
                                   const std::vector<std::uint8_t>& colormap = {}) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    png.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    EXPECT_NE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, map), 0);
    std::vector<std::uint8_t> bytes(size);
    EXPECT_NE(png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, map), 0);
    bytes.resize(size);
    return bytes;
}

struct ColourTypeCase {
    const char* name;
    png_uint_32 format;
    std::vector<std::uint8_t> pixels;    // 2x1 pixels in that format
    std::vector<std::uint8_t> colormap;  // RGBA entries for palette images
    std::uint32_t left;                  // expected RGBA of the two pixels
    std::uint32_t right;
};

TEST(PngDecode, EveryColourTypeBecomesStraightRgba) {
    const std::vector<ColourTypeCase> cases = {
        {"gray", PNG_FORMAT_GRAY, {0, 200}, {}, 0x000000ff, 0xc8c8c8ff},
        {"gray+alpha", PNG_FORMAT_GA, {10, 0, 250, 128}, {}, 0x0a0a0a00, 0xfafafa80},
        {"rgb", PNG_FORMAT_RGB, {255, 0, 0, 1, 2, 3}, {}, 0xff0000ff, 0x010203ff},
        {"rgba", PNG_FORMAT_RGBA, {200, 100, 50, 128, 9, 8, 7, 0}, {}, 0xc8643280, 0x09080700},
        {"palette+tRNS", PNG_FORMAT_RGBA_COLORMAP, {1, 0}, {10, 20, 30, 255, 40, 50, 60, 64},
         0x28323c40, 0x0a141eff},
    };
    for (const ColourTypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = encodeAs(c.format, 2, 1, c.pixels, c.colormap);
        const auto image = decodePng(bytes.data(), bytes.size());
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 1);
        ASSERT_TRUE(image->isValid());
        EXPECT_EQ(pixelAt(*image, 0, 0), c.left);
        EXPECT_EQ(pixelAt(*image, 1, 0), c.right);
    }
}

TEST(PngDecode, EncodeRoundTripKeepsRowsTopFirstAndAlphaStraight) {
    test::TempDir dir;
    Image image = test::solidImage(3, 2, 0, 0, 0, 0);
    image.rgba[0] = 255;                                    // top-left red channel
    image.rgba[3] = 255;
    const std::size_t bottomRight = (1 * 3 + 2) * 4;
    image.rgba[bottomRight + 0] = 200;                      // half-transparent, not premultiplied
    image.rgba[bottomRight + 1] = 100;
    image.rgba[bottomRight + 2] = 50;
    image.rgba[bottomRight + 3] = 128;
    ASSERT_TRUE(encodePng(image, dir / "round.png"));

    const std::string bytes = test::readFile(dir / "round.png");
    const auto decoded =
        decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->rgba, image.rgba);
    EXPECT_EQ(pixelAt(*decoded, 0, 0), 0xff0000ffu);
    EXPECT_EQ(pixelAt(*decoded, 2, 1), 0xc8643280u);
}

TEST(PngDecode, DamagedDataGivesNothing) {
    const Image image = test::solidImage(16, 16, 1, 2, 3);
    const auto good = encodeAs(PNG_FORMAT_RGBA, 16, 16, image.rgba);
    ASSERT_TRUE(decodePng(good.data(), good.size()).has_value());

    std::vector<std::uint8_t> corruptData = good;
    for (std::size_t i = 40; i < corruptData.size() - 12; ++i) corruptData[i] ^= 0x5a;
    std::vector<std::uint8_t> hugeHeader = good;
    // Width field of IHDR set to 2^31 - 1 (CRC left stale, as a damaged file would have it).
    hugeHeader[16] = 0x7f, hugeHeader[17] = hugeHeader[18] = hugeHeader[19] = 0xff;

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"corrupt data", corruptData},
        {"huge header", hugeHeader},
        {"not a png", std::vector<std::uint8_t>(100, 'x')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodePng(bytes.data(), bytes.size()).has_value());
    }
    EXPECT_FALSE(decodePng(nullptr, 100).has_value());
}

TEST(PngEncode, RefusesInvalidImagesAndUnwritablePaths) {
    test::TempDir dir;
    Image mismatched = test::solidImage(4, 4, 0, 0, 0);
    mismatched.rgba.pop_back();
    EXPECT_FALSE(encodePng(Image{}, dir / "empty.png"));
    EXPECT_FALSE(encodePng(mismatched, dir / "short.png"));
    EXPECT_FALSE(encodePng(test::solidImage(2, 2, 0, 0, 0), dir / "missing-dir/x.png"));
}

}  // namespace
}  // namespace engine
