/*
 * Turns a string into textured quads cut from a grid image. The content size is worked out when
 * the text is set, from the cell size alone, so it holds even without a texture. The quads are
 * built afresh from the current text on every draw and submitted together in one call.
 */
#include "engine/scene/LabelAtlas.h"

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, char startChar) {
    return createAutoreleased<LabelAtlas>(text, charMapFile, itemWidth, itemHeight, startChar);
}

bool LabelAtlas::init(const std::string& text, const std::string& charMapFile, int itemWidth,
                      int itemHeight, char startChar) {
    // draw divides by both cell sizes, so zero has to be refused here.
    if (!Node::init() || itemWidth <= 0 || itemHeight <= 0) return false;
    setAnchorPoint({0.5f, 0.5f});
    m_texture = TextureCache::getInstance().addImage(charMapFile);
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    m_startChar = startChar;
    m_text = text;
    setContentSize({static_cast<float>(m_itemWidth * static_cast<int>(m_text.size())),
                    static_cast<float>(m_itemHeight)});
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    m_text = text;
    // Counts bytes, not characters: a character of three UTF-8 bytes widens the label by three
    // cells.
    setContentSize({static_cast<float>(m_itemWidth * static_cast<int>(m_text.size())),
                    static_cast<float>(m_itemHeight)});
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
                      const Color3B& color) {
    if (!m_texture || opacity == 0 || m_text.empty()) return;
    const int texWidth = m_texture->getPixelsWide();
    const int texHeight = m_texture->getPixelsHigh();
    // Whole cells only: an image 100 pixels wide with 16 pixel cells has 6 columns, and its last 4
    // pixels are never shown.
    const int columns = texWidth / m_itemWidth;
    const int rows = texHeight / m_itemHeight;
    if (columns == 0 || rows == 0) return;

    auto vertex = [&](float x, float y, float u, float v) {
        Vertex out;
        out.position = transform.apply({x, y});
        out.texCoord = {u, v};
        out.r = color.r;
        out.g = color.g;
        out.b = color.b;
        out.a = opacity;
        return out;
    };
    std::vector<Quad> quads;
    quads.reserve(m_text.size());
    const auto height = static_cast<float>(m_itemHeight);
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        // Unsigned, so that bytes from 128 up do not turn negative where char is signed. With '0'
        // as the start and 4 columns, '7' gives index 7, which is column 3 of row 1.
        const int index =
            static_cast<unsigned char>(m_text[i]) - static_cast<unsigned char>(m_startChar);
        if (index < 0 || index >= columns * rows) continue;
        const int column = index % columns;
        const int row = index / columns;
        const float left = static_cast<float>(column * m_itemWidth) / static_cast<float>(texWidth);
        const float right =
            static_cast<float>((column + 1) * m_itemWidth) / static_cast<float>(texWidth);
        const float top = static_cast<float>(row * m_itemHeight) / static_cast<float>(texHeight);
        const float bottom =
            static_cast<float>((row + 1) * m_itemHeight) / static_cast<float>(texHeight);
        // Placed by the position in the text, not by the number of quads so far, which leaves the
        // gap for a skipped character.
        const auto x0 = static_cast<float>(static_cast<int>(i) * m_itemWidth);
        const auto x1 = x0 + static_cast<float>(m_itemWidth);
        // v grows down the image while y grows up the node, so y = 0 takes the cell's bottom edge.
        quads.push_back({vertex(x0, 0, left, bottom), vertex(x1, 0, right, bottom),
                         vertex(x0, height, left, top), vertex(x1, height, right, top)});
    }
    if (!quads.empty()) renderer.submitQuads(m_texture.get(), quads.data(), quads.size());
}

}  // namespace engine
