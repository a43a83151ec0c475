#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

/// A label drawn from a character map: an image whose cells, all `itemWidth` x `itemHeight`
/// and read row by row from the top left, hold consecutive characters starting at `startChar`.
/// Each character of the text is one quad of its cell; the content size is one cell high and
/// one cell wide per character. A character outside the map keeps its cell but draws nothing,
/// and a missing image leaves the cells empty. The anchor is the centre.
class LabelAtlas : public Node {
public:
    /// An auto-released label over the image file `charMapFile` (found through the search
    /// paths). Null only when a cell size is not positive.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile,
                              int itemWidth, int itemHeight, char startChar);
    using Node::init;
    bool init(const std::string& text, const std::string& charMapFile, int itemWidth,
              int itemHeight, char startChar);

    /// Replaces the text; the content size follows at once.
    void setString(const std::string& text);
    /// The text shown.
    [[nodiscard]] const std::string& getString() const { return m_text; }
    /// The character map's texture, or null when the image was missing; owned by the label.
    [[nodiscard]] Texture* getTexture() const { return m_texture.get(); }

    /// Draws one quad per character that the map holds.
    void draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
              const Color3B& color) override;

private:
    std::string m_text;
    RefPtr<Texture> m_texture;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    char m_startChar = '0';
};

}  // namespace engine
