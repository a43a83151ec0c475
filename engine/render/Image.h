#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// A decoded picture: 8-bit RGBA with straight (not premultiplied) alpha, rows stored from the
/// top of the picture down, `width * height * 4` bytes.
struct Image {
    /// Width in pixels.
    int width = 0;
    /// Height in pixels.
    int height = 0;
    /// The pixels, four bytes each, owned by the image.
    std::vector<std::uint8_t> rgba;

    /// Whether the image holds any pixels and its buffer matches its size.
    [[nodiscard]] bool isValid() const {
        return width > 0 && height > 0 &&
               rgba.size() ==
                   static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

/// The largest width or height that decoding accepts; a larger header is treated as corrupt so
/// that a damaged file cannot ask for gigabytes.
inline constexpr int kMaxImageSide = 16384;

/// The most pixels a picture may have (64 MB as RGBA): far above the largest the game shows
/// (640 x 1920) and the pack's contact sheet (2048 x 4635). A larger picture is refused before
/// any pixel memory is taken: a valid 16000 x 16000 file would need a gigabyte.
inline constexpr std::uint64_t kMaxImagePixels = 4096ULL * 4096ULL;

/// Decodes a PNG of any colour type and bit depth into RGBA8 with straight alpha. Returns
/// nothing for data that is not a complete, readable PNG. The caller owns the result.
/// Plain 8-bit RGB and RGBA files take a quicker road than the rest; the pixels are the same.
/// Holds no shared state, so it may run on any thread.
std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size);

/// The quicker road alone: decodes an 8-bit RGB or RGBA file without interlacing or chunks that
/// change its pixels; nothing for any other file, damaged or not.
std::optional<Image> decodePlainPng(const std::uint8_t* data, std::size_t size);

/// Decodes as decodePng() does, always through libpng; the reference the quicker road is held
/// to.
std::optional<Image> decodePngThroughLibpng(const std::uint8_t* data, std::size_t size);

/// Writes the image as an RGBA PNG file at `path` (used for screenshots and test fixtures).
/// Returns false when the image is invalid or the file cannot be written.
bool encodePng(const Image& image, const std::string& path);

}  // namespace engine
