/*
 * Draws sprites from sprite frames, and batches of them in drawing order. Setting a frame only
 * marks the local quad dirty; the next draw rebuilds it from the frame's size, offset and texture
 * coordinates, then sends it with the transform to the quad stream, or to the renderer when there
 * is no stream. A sprite's visit() and draw() and a batch's loop over its children all end in the
 * same drawing helper, so the flash overlay works alike on each path.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/render/QuadStream.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/DrawingOrder.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new Sprite();
    // The result of the init call is ignored here and in the two factories below, so a picture
    // that yields no frame gives an empty sprite, not null.
    sprite->initWithFile(filename);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* sprite = new Sprite();
    sprite->initWithSpriteFrameName(frameName);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    sprite->initWithSpriteFrame(frame);
    sprite->autorelease();
    return sprite;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    init();
    setSpriteFrame(SpriteFrame::createWithImageFile(filename));
    // Must follow setSpriteFrame(), which clears the name.
    m_pictureName = filename;
    return m_frame != nullptr;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    init();
    setSpriteFrame(frameName);
    return m_frame != nullptr;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    setSpriteFrame(frame);
    return m_frame != nullptr;
}

// The content size is that of the untrimmed picture, so trimming does not shift the anchor or the
// layout. A null frame empties the sprite and makes its size zero.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    m_frame = frame;
    m_localQuadDirty = true;
    m_pictureName.clear();
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(frameName));
    m_pictureName = frameName;
}

Texture* Sprite::getTexture() const { return m_frame ? m_frame->getTexture() : nullptr; }

// Needs a frame; drawWith() checks for one before calling. For an original of 100 x 80, a rect of
// 60 x 40 and an offset of (5, -10), the quad runs from (25, 10) to (85, 50).
void Sprite::updateLocalQuad() {
    m_localQuadDirty = false;
    const Rect& rect = m_frame->getRect();
    const Size original = m_frame->getOriginalSize();
    const Vec2 offset = m_frame->getOffset();
    // A trimmed frame sits inside its original picture, moved by the packer's offset.
    m_localQuad.x0 = (original.width - rect.size.width) / 2 + offset.x;
    m_localQuad.y0 = (original.height - rect.size.height) / 2 + offset.y;
    m_localQuad.x1 = m_localQuad.x0 + rect.size.width;
    m_localQuad.y1 = m_localQuad.y0 + rect.size.height;

    FrameTexCoords uv = m_frame->getTexCoords();
    // A flip swaps texture corners and leaves the positions alone. With both flips on, each corner
    // ends up with the coordinates of the one diagonally opposite.
    if (m_flippedX) {
        std::swap(uv.bl, uv.br);
        std::swap(uv.tl, uv.tr);
    }
    if (m_flippedY) {
        std::swap(uv.bl, uv.tl);
        std::swap(uv.br, uv.tr);
    }
    m_localQuad.setTexCoords(uv.bl, uv.br, uv.tl, uv.tr);
}

// The stream is passed in so that a batch can fetch it once for all its children. The frame check
// comes first because both the quad update and the submission read the frame.
inline void Sprite::drawWith(Renderer& renderer, QuadStream* stream,
                             const AffineTransform& transform, std::uint8_t opacity,
                             const Color3B& color) {
    if (!m_frame || opacity == 0) return;
    if (m_localQuadDirty) updateLocalQuad();
    if (stream != nullptr) {
        stream->addTransformed(m_frame->getTexture(), m_localQuad, transform, color, opacity);
    } else {
        renderer.submitTransformedQuad(m_frame->getTexture(), m_localQuad, transform, color,
                                       opacity);
    }
    // The flash goes out after the picture, so that it lies on top, and reuses the quad just
    // brought up to date.
    if (m_flashFrames != 0) [[unlikely]]
        drawFlash(renderer, stream, transform, opacity);
}

void Sprite::drawFlash(Renderer& renderer, QuadStream* stream, const AffineTransform& transform,
                       std::uint8_t opacity) {
    // Counted down before the early returns, so a flash runs out even when there is no silhouette
    // to draw. The count falls once per draw of the sprite, and a draw at opacity 0 does not use
    // it up.
    --m_flashFrames;
    Texture* texture = m_frame->getTexture();
    if (texture == nullptr) return;
    Texture* white = texture->getWhiteSilhouette();
    if (white == nullptr) return;
    // Most of the way to white, so the shape still reads under the flash.
    const auto strength = static_cast<std::uint8_t>(opacity * 4 / 5);
    if (stream != nullptr) {
        stream->addTransformed(white, m_localQuad, transform, Color3B::WHITE, strength);
    } else {
        renderer.submitTransformedQuad(white, m_localQuad, transform, Color3B::WHITE, strength);
    }
}

// The shortcut for a sprite without children: it mixes in its own transform, opacity and colour
// and draws directly, with no child list to sort or walk.
inline void Sprite::visitWith(Renderer& renderer, QuadStream* stream,
                              const AffineTransform& parentTransform, std::uint8_t parentOpacity,
                              const Color3B& parentColor) {
    // A sprite with children draws them around itself as any node does.
    if (!getChildren().empty()) {
        Node::visit(renderer, parentTransform, parentOpacity, parentColor);
        return;
    }
    if (!isVisible()) return;
    drawWith(renderer, stream, parentTransform.after(getNodeToParentTransform()),
             mixOpacity(parentOpacity), mixColor(parentColor));
}

void Sprite::visit(Renderer& renderer, const AffineTransform& parentTransform,
                   std::uint8_t parentOpacity, const Color3B& parentColor) {
    visitWith(renderer, renderer.getQuadStream(), parentTransform, parentOpacity, parentColor);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
                  const Color3B& color) {
    drawWith(renderer, renderer.getQuadStream(), transform, opacity, color);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& filename, std::size_t capacity) {
    auto* batch = new SpriteBatchNode();
    batch->init(filename, capacity);
    batch->autorelease();
    return batch;
}

bool SpriteBatchNode::init(const std::string& filename, std::size_t capacity) {
    Node::init();
    // Sprites in the batch draw with the textures of their own frames; this one is not consulted
    // when they are visited.
    m_texture = TextureCache::getInstance().addImage(filename);
    m_capacity = capacity;
    return m_texture != nullptr;
}

Texture* SpriteBatchNode::getTexture() const { return m_texture.get(); }

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    Node::addChild(child, zOrder, tag);
    // Raises the capacity to the number of children when that is larger, so it is a starting
    // figure and not a limit.
    m_capacity = std::max(m_capacity, getChildrenCount());
}

void SpriteBatchNode::visit(Renderer& renderer, const AffineTransform& parentTransform,
                            std::uint8_t parentOpacity, const Color3B& parentColor) {
    if (!isVisible()) return;
    const AffineTransform transform = parentTransform.after(getNodeToParentTransform());
    const std::uint8_t opacity = mixOpacity(parentOpacity);
    const Color3B color = mixColor(parentColor);
    // With colour cascading off, the children get the colour that came from above, without the
    // batch's own mixed in. The opacity is passed on mixed in either case.
    const Color3B childColor = isCascadeColorEnabled() ? color : parentColor;
    QuadStream* stream = renderer.getQuadStream();
    // The order of Node::visit: children below the node, the node itself, the rest.
    const std::size_t firstAbove = sortForDrawing(*this);
    // The two calls split the sorted children at firstAbove, so sorting has to come first.
    // SIZE_MAX means up to the end, as the loop also stops at the number of children.
    visitChildren(renderer, stream, transform, opacity, childColor, 0, firstAbove);
    draw(renderer, transform, opacity, color);
    visitChildren(renderer, stream, transform, opacity, childColor, firstAbove, SIZE_MAX);
}

void SpriteBatchNode::visitChildren(Renderer& renderer, QuadStream* stream,
                                    const AffineTransform& transform, std::uint8_t opacity,
                                    Color3B color, std::size_t from, std::size_t to) {
    // A few children's transforms first, then their drawing: each transform of a turned sprite
    // waits on a division and a sine, and side by side those waits overlap. The transforms are
    // the same; a drawing that moves a later sibling makes it dirty again. The count is read
    // again after every child, as Node::visit does, in case a drawing adds or removes one.
    constexpr std::size_t kAhead = 8;
    const std::vector<Node*>& children = getChildren();
    for (std::size_t i = from; i < std::min(to, children.size()); i += kAhead) {
        // Twenty children from index 0 are handled as 0 to 7, 8 to 15 and 16 to 19.
        const std::size_t end = std::min(i + kAhead, std::min(to, children.size()));
        for (std::size_t k = i; k < end; ++k) {
            // Called only to have the transform worked out ahead, so the result is dropped. Hidden
            // children are skipped, as they will not be drawn.
            if (children[k]->isVisible()) (void)children[k]->getNodeToParentTransform();
        }
        // The second test matters when a drawing removes children: the list may then be shorter
        // than the end worked out above.
        for (std::size_t k = i; k < end && k < children.size(); ++k) {
            Node* child = children[k];
            if (child->isSprite()) {
                // The cast is unchecked, so isSprite() may be true only for a real Sprite. Such a
                // child skips the virtual visit() and shares the stream fetched by the batch.
                static_cast<Sprite*>(child)->visitWith(renderer, stream, transform, opacity, color);
            } else {
                child->visit(renderer, transform, opacity, color);
            }
        }
    }
}

}  // namespace engine
