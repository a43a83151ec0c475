#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

/// A label of text set with an installed font. The text is rendered into a texture of its own,
/// so the content size is the real extent of the glyphs (or the fixed box when one is given);
/// the label draws that texture as one quad, tinted with the node's colour. The text is set
/// again only when the text or its style changes, so writing the same value every frame is
/// cheap. The anchor is the centre.
class LabelTTF : public Node {
public:
    /// An auto-released empty label in the default font at size 24.
    static LabelTTF* create();
    /// An auto-released label. `fontName` "" is the default font; a zero `dimensions` fits the
    /// text on that axis; `align` places each line within the box or the widest line.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(), TextAlign align = TextAlign::Center);

    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize,
              const Size& dimensions, TextAlign align);

    /// Replaces the text (UTF-8, "\n" breaks lines); the content size follows at once.
    void setString(const std::string& text);
    /// The text shown.
    [[nodiscard]] const std::string& getString() const { return m_text; }
    /// Sets the font by family, PostScript or file name ("" for the default font).
    void setFontName(const std::string& fontName);
    /// The font name as given.
    [[nodiscard]] const std::string& getFontName() const { return m_style.fontName; }
    /// Sets the pixel size of the em.
    void setFontSize(float fontSize);
    /// The pixel size of the em.
    [[nodiscard]] float getFontSize() const { return m_style.fontSize; }
    /// The fixed box; a zero width or height fits the text on that axis.
    void setDimensions(const Size& dimensions);
    /// The fixed box (zero on an axis that fits the text).
    [[nodiscard]] const Size& getDimensions() const { return m_style.box; }
    /// Places each line left, centred or right within the box or the widest line.
    void setHorizontalAlignment(TextAlign align);
    /// The horizontal placement of the lines.
    [[nodiscard]] TextAlign getHorizontalAlignment() const { return m_style.align; }

    /// The texture of the rendered text, or null for empty text; the label owns it.
    [[nodiscard]] Texture* getTexture() const { return m_texture.get(); }

    /// Draws the text picture as one quad tinted by the colour.
    void draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
              const Color3B& color) override;

private:
    void render();

    std::string m_text;
    TextStyle m_style;
    RefPtr<Texture> m_texture;
    // Size of the picture, which may be smaller than the content size for text cut off at the
    // largest picture side.
    Size m_imageSize;
};

}  // namespace engine
