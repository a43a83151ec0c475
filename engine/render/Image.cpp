#include "engine/render/Image.h"

#include <png.h>

#include <cstring>

namespace engine {
namespace {

std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// Whether the file's compressed pixel data (its IDAT chunks) can hold the picture its header
// claims. Deflate expands at most 1032 to 1, so a header that promises more pixels than that
// is a damaged file; without this check a few dozen bytes could make the decoder reserve and
// clear a gigabyte before it finds out.
bool hasRoomForItsPixels(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeaderEnd = 8 + 8 + 13;
    constexpr std::uint64_t kDeflateMaxRatio = 1032;
    if (size < kHeaderEnd || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const std::uint64_t width = readBigEndian32(data + 16);
    const std::uint64_t height = readBigEndian32(data + 20);
    const unsigned bitDepth = data[24];
    const unsigned colourType = data[25];
    unsigned channels = 0;
    switch (colourType) {
        case 0: channels = 1; break;  // grey
        case 2: channels = 3; break;  // RGB
        case 3: channels = 1; break;  // palette index
        case 4: channels = 2; break;  // grey and alpha
        case 6: channels = 4; break;  // RGBA
        default: return false;
    }
    std::uint64_t compressed = 0;
    std::size_t at = 8;
    while (at + 12 <= size) {
        // Only the bytes that are there count, whatever a damaged length field says.
        const std::uint64_t present = size - at - 12;
        const std::uint64_t length = readBigEndian32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) compressed += length < present ? length : present;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0 || length > present) break;
        at += 12 + static_cast<std::size_t>(length);
    }
    // The pixel bits alone, without the filter bytes: a lower bound for any interlacing.
    const std::uint64_t pixelBytes = (width * height * channels * bitDepth + 7) / 8;
    return compressed * kDeflateMaxRatio >= pixelBytes;
}

}  // namespace

std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return std::nullopt;
    }
    // The simplified API converts every colour type, bit depth, palette and tRNS chunk to RGBA8
    // and reports corrupt or truncated data through its return value instead of longjmp-ing
    // through our frames.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    if (png.width == 0 || png.height == 0 || png.width > static_cast<png_uint_32>(kMaxImageSide) ||
        png.height > static_cast<png_uint_32>(kMaxImageSide) || !hasRoomForItsPixels(data, size)) {
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

bool encodePng(const Image& image, const std::string& path) {
    if (!image.isValid() || path.empty()) {
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const int ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr);
    png_image_free(&png);
    return ok != 0;
}

}  // namespace engine
