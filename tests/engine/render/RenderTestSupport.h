#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/TempDir.h"
#include "engine/render/Image.h"

namespace engine::test {

/// An image of one colour, for fixtures whose pixels do not matter.
inline Image solidImage(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                        std::uint8_t a = 255) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r;
        image.rgba[i + 1] = g;
        image.rgba[i + 2] = b;
        image.rgba[i + 3] = a;
    }
    return image;
}

/// The RGBA bytes of one pixel (x from the left, y from the top).
inline std::uint32_t pixelAt(const Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return (std::uint32_t{image.rgba[i]} << 24) | (std::uint32_t{image.rgba[i + 1]} << 16) |
           (std::uint32_t{image.rgba[i + 2]} << 8) | image.rgba[i + 3];
}

}  // namespace engine::test
