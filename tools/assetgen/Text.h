#pragma once

#include "Shape.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

/// A coverage image of rendered text, cropped to its ink.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<float> coverage;
};

/// The bold sans-serif face that every word of the pack is set in, loaded once through
/// FreeType; rendering is serialised because a FreeType face is not thread-safe.
class Font {
public:
    /// The shared bold face; aborts the program when no such font is installed, since a pack
    /// without its words would be broken.
    static Font& bold();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Renders ASCII text at a pixel size with extra spacing between letters.
    [[nodiscard]] TextMask render(const std::string& text, float pixelSize, float tracking = 0) const;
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
[[nodiscard]] Shape textShape(const std::string& text, float pixelSize, Vec2 centre, float tracking = 0);
/// Text at the largest size up to `maxSize` whose ink fits into maxWidth x maxHeight.
[[nodiscard]] Shape fitText(const std::string& text, float maxSize, float maxWidth, float maxHeight, Vec2 centre,
                            float tracking = 0);

} // namespace assetgen
