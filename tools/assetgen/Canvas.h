#pragma once

#include <string>
#include <vector>

#include "Color.h"
#include "Math.h"

namespace assetgen {

/// How a drawn colour combines with what is already on the canvas.
enum class Blend {
    Over,  ///< Normal painting: the new colour covers the old by its alpha.
    Add,   ///< Light: the new colour is added, as for glows and flames.
};

/// An RGBA picture held as premultiplied floats, so that repeated compositing, blurring and
/// scaling never darken edges; it becomes straight 8-bit RGBA only when written.
class Canvas {
public:
    /// An empty, fully transparent canvas.
    Canvas() = default;
    /// A transparent canvas of the given size in pixels.
    Canvas(int width, int height);

    /// Width in pixels.
    [[nodiscard]] int width() const { return m_width; }
    /// Height in pixels.
    [[nodiscard]] int height() const { return m_height; }
    /// The whole canvas as a box.
    [[nodiscard]] Box bounds() const {
        return {0, 0, static_cast<float>(m_width), static_cast<float>(m_height)};
    }

    /// Premultiplied pixel; the reference stays valid until the canvas is resized.
    [[nodiscard]] Color& at(int x, int y) {
        return m_px[static_cast<std::size_t>(y) * m_width + x];
    }
    /// Premultiplied pixel.
    [[nodiscard]] const Color& at(int x, int y) const {
        return m_px[static_cast<std::size_t>(y) * m_width + x];
    }

    /// Composites a straight colour onto one pixel with a coverage in [0, 1]; outside pixels are
    /// ignored.
    void blend(int x, int y, const Color& c, float coverage, Blend mode = Blend::Over);
    /// Fills every pixel with a straight colour.
    void fill(const Color& c);
    /// Composites another canvas with its top-left corner at (x, y), scaled and faded, sampling
    /// bilinearly (use `resized` first to shrink by large factors).
    void draw(const Canvas& src, float x, float y, float scaleX = 1, float scaleY = 1,
              float opacity = 1, Blend mode = Blend::Over);
    /// Bilinear premultiplied sample at a pixel position (pixel centres sit at +0.5).
    [[nodiscard]] Color sample(float x, float y) const;
    /// A copy scaled to a new size by area averaging (for shrinking) or bilinear sampling.
    [[nodiscard]] Canvas resized(int newWidth, int newHeight) const;
    /// A copy mirrored left to right.
    [[nodiscard]] Canvas mirroredX() const;
    /// Blurs in place with three box passes of the given radius (a near-Gaussian).
    void blur(int radius);
    /// Multiplies every pixel's alpha (and premultiplied colour) by a factor.
    void fade(float factor);
    /// Reads a PNG file; an empty canvas when it cannot be read.
    [[nodiscard]] static Canvas loadPng(const std::string& path);
    /// A copy of a rectangle of the canvas.
    [[nodiscard]] Canvas cropped(int x, int y, int w, int h) const;
    /// Writes the canvas as an 8-bit PNG without time or text chunks, so equal pixels give equal
    /// files: RGB when every pixel is opaque, else RGBA; returns false when the file cannot be
    /// written. `compression` is libdeflate's level (1 to 12): the shipped pictures take 12, the
    /// tightest; 2 and below are quick.
    [[nodiscard]] bool savePng(const std::string& path, int compression = 12) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Color> m_px;
};

}  // namespace assetgen
