#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Shape.h"

namespace assetgen {

/// A coverage image of rendered text, cropped to its ink.
struct TextMask {
    int width = 0;                ///< Width of the ink in pixels.
    int height = 0;               ///< Height of the ink in pixels.
    std::vector<float> coverage;  ///< Row-major coverage in [0, 1].
};

/// The bold sans-serif face that every word of the pack is set in, loaded once through
/// FreeType; rendering is serialised because a FreeType face is not thread-safe.
class Font {
public:
    /// The shared bold face; aborts the program when no such font is installed, since a pack
    /// without its words would be broken.
    static Font& bold();
    /// Releases the face and the FreeType library.
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Renders ASCII text at a pixel size with extra spacing between letters.
    [[nodiscard]] TextMask render(const std::string& text, float pixelSize,
                                  float tracking = 0) const;
    /// The path of the font file in use.
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    explicit Font(std::string path);

    std::string m_path;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    mutable std::mutex m_mutex;
};

/// Text as a shape (from a distance field of its rendered mask) centred on a point, so words get
/// the same outlines, bevels and glows as every other part.
[[nodiscard]] Shape textShape(const std::string& text, float pixelSize, Vec2 centre,
                              float tracking = 0);
/// Draws text flat in one colour with its ink's top-left corner at a point (for captions).
void drawText(Canvas& canvas, const std::string& text, float pixelSize, Vec2 topLeft, Color c);
/// Width in pixels of the ink of rendered text.
[[nodiscard]] int textWidth(const std::string& text, float pixelSize);
/// Text at the largest size up to `maxSize` whose ink fits into maxWidth x maxHeight.
[[nodiscard]] Shape fitText(const std::string& text, float maxSize, float maxWidth, float maxHeight,
                            Vec2 centre, float tracking = 0);

}  // namespace assetgen
