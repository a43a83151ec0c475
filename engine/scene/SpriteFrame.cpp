/*
 * Builds frames over a texture and turns their pixel rectangles into texture coordinates. The
 * create functions all end in init, which refuses a null texture, so a finished frame has a
 * texture and getTexCoords can use it without a check.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectInPixels) {
    return create(texture, rectInPixels, false, Vec2(), rectInPixels.size);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithImageFile(const std::string& filename) {
    Texture* texture = TextureCache::getInstance().addImage(filename);
    if (texture == nullptr) {
        return nullptr;
    }
    const Size size = texture->getContentSize();
    SpriteFrame* frame = create(texture, Rect(0, 0, size.width, size.height));
    // Set after creation because init takes no file name; frames made by the other create
    // functions keep it empty.
    if (frame != nullptr) frame->m_imageFile = filename;
    return frame;
}

bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                       Size originalSize) {
    if (texture == nullptr) {
        return false;
    }
    m_texture = texture;
    m_rect = rect;
    m_rotated = rotated;
    m_offset = offset;
    m_originalSize = originalSize;
    return true;
}

Rect SpriteFrame::getTextureRegion() const {
    if (!m_rotated) {
        return m_rect;
    }
    // Only the size is swapped, the corner stays: a rotated frame shown 30 by 10 at (5, 7) covers
    // x 5 to 15 and y 7 to 37.
    return {m_rect.origin.x, m_rect.origin.y, m_rect.size.height, m_rect.size.width};
}

FrameTexCoords SpriteFrame::getTexCoords() const {
    const float width = static_cast<float>(m_texture->getPixelsWide());
    const float height = static_cast<float>(m_texture->getPixelsHigh());
    const Rect region = getTextureRegion();
    const float left = region.getMinX() / width;
    const float right = region.getMaxX() / width;
    const float top = region.getMinY() / height;
    const float bottom = region.getMaxY() / height;
    if (!m_rotated) {
        // The order is that of FrameTexCoords: bl, br, tl, tr. v grows downwards, so the shown
        // bottom takes the larger v.
        return {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
    }
    // Turned clockwise in the texture: the shown left edge lies along the region's top edge,
    // the shown bottom edge along its left edge.
    return {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
}

}  // namespace engine
