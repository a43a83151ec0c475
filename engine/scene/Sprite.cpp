#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new Sprite();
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

void Sprite::updateLocalQuad() const {
    m_localQuadDirty = false;
    const Rect& rect = m_frame->getRect();
    const Size original = m_frame->getOriginalSize();
    const Vec2 offset = m_frame->getOffset();
    // A trimmed frame sits inside its original picture, moved by the packer's offset.
    float x0 = (original.width - rect.size.width) / 2 + offset.x;
    float y0 = (original.height - rect.size.height) / 2 + offset.y;
    float x1 = x0 + rect.size.width;
    float y1 = y0 + rect.size.height;

    FrameTexCoords uv = m_frame->getTexCoords();
    if (m_flippedX) {
        std::swap(uv.bl, uv.br);
        std::swap(uv.tl, uv.tr);
    }
    if (m_flippedY) {
        std::swap(uv.bl, uv.tl);
        std::swap(uv.br, uv.tr);
    }
    m_localQuad.bl.position = {x0, y0};
    m_localQuad.br.position = {x1, y0};
    m_localQuad.tl.position = {x0, y1};
    m_localQuad.tr.position = {x1, y1};
    m_localQuad.bl.texCoord = uv.bl;
    m_localQuad.br.texCoord = uv.br;
    m_localQuad.tl.texCoord = uv.tl;
    m_localQuad.tr.texCoord = uv.tr;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
                  const Color3B& color) {
    if (!m_frame || opacity == 0) return;
    if (m_localQuadDirty) updateLocalQuad();
    renderer.submitTransformedQuad(m_frame->getTexture(), m_localQuad, transform, color, opacity);
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& filename, std::size_t capacity) {
    auto* batch = new SpriteBatchNode();
    batch->init(filename, capacity);
    batch->autorelease();
    return batch;
}

bool SpriteBatchNode::init(const std::string& filename, std::size_t capacity) {
    Node::init();
    m_texture = TextureCache::getInstance().addImage(filename);
    m_capacity = capacity;
    return m_texture != nullptr;
}

Texture* SpriteBatchNode::getTexture() const { return m_texture.get(); }

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    Node::addChild(child, zOrder, tag);
    m_capacity = std::max(m_capacity, getChildrenCount());
}

}  // namespace engine
