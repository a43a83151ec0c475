/*
 * Keeps a text with its style and turns them into a texture. Each setter returns early on an equal
 * value, else stores the new one and calls render, which replaces the texture, the picture size
 * and the content size together. draw only places the finished picture, so it costs the same
 * however long the text is. Changing several properties in a row renders once for each.
 */
#include "engine/scene/LabelTTF.h"

#include <utility>

#include "engine/render/Renderer.h"

namespace engine {

LabelTTF* LabelTTF::create() { return createAutoreleased<LabelTTF>(); }

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextAlign align) {
    return createAutoreleased<LabelTTF>(text, fontName, fontSize, dimensions, align);
}

bool LabelTTF::init() { return init("", "", 24, Size(), TextAlign::Center); }

bool LabelTTF::init(const std::string& text, const std::string& fontName, float fontSize,
                    const Size& dimensions, TextAlign align) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // The fields are written directly, not through the setters, so that the text is rendered once
    // instead of once per field.
    m_text = text;
    m_style.fontName = fontName;
    m_style.fontSize = fontSize;
    m_style.box = dimensions;
    m_style.align = align;
    render();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    render();
}

void LabelTTF::setFontName(const std::string& fontName) {
    if (fontName == m_style.fontName) return;
    m_style.fontName = fontName;
    render();
}

void LabelTTF::setFontSize(float fontSize) {
    if (fontSize == m_style.fontSize) return;
    m_style.fontSize = fontSize;
    render();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    if (dimensions == m_style.box) return;
    m_style.box = dimensions;
    render();
}

void LabelTTF::setHorizontalAlignment(TextAlign align) {
    if (align == m_style.align) return;
    m_style.align = align;
    render();
}

void LabelTTF::render() {
    RenderedText rendered = renderText(m_text, m_style);
    // Read before the image is moved into the texture below, after which its contents can no
    // longer be relied on.
    m_imageSize = {static_cast<float>(rendered.image.width),
                   static_cast<float>(rendered.image.height)};
    // The key only names the picture for debugging: label textures are never shared.
    m_texture = Texture::createWithImage(std::move(rendered.image), "label:" + m_text);
    setContentSize(rendered.size);
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
                    const Color3B& color) {
    if (!m_texture || opacity == 0) return;
    // Lines are stacked from the top, so a picture cut short keeps its top edge on the label's.
    const float top = getContentSize().height;
    // With a content height of 100 and a picture 80 high, the quad spans y from 20 to 100.
    const float bottom = top - m_imageSize.height;
    auto vertex = [&](float x, float y, Vec2 texCoord) {
        Vertex v;
        v.position = transform.apply({x, y});
        v.texCoord = texCoord;
        v.r = color.r;
        v.g = color.g;
        v.b = color.b;
        v.a = opacity;
        return v;
    };
    // The quad takes the picture's own size, not the content size, so the glyphs are never
    // stretched to fill a box.
    const Quad quad{vertex(0, bottom, {0, 1}), vertex(m_imageSize.width, bottom, {1, 1}),
                    vertex(0, top, {0, 0}), vertex(m_imageSize.width, top, {1, 0})};
    renderer.submitQuads(m_texture.get(), &quad, 1);
}

}  // namespace engine
