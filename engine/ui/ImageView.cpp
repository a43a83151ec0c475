/*
 * Draws one picture through a child sprite made in init, and copies the sprite's size to the
 * widget at each load.
 */
#include "engine/ui/ImageView.h"

namespace engine {

ImageView* ImageView::create() { return createAutoreleased<ImageView>(); }

ImageView* ImageView::create(const std::string& filename) {
    return createAutoreleased<ImageView>(filename);
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    m_sprite = Sprite::create();
    m_sprite->setAnchorPoint({0, 0});
    Node::addChild(m_sprite, -1, kInvalidTag);
    return true;
}

bool ImageView::init(const std::string& filename) {
    if (!init()) return false;
    loadTexture(filename);
    return true;
}

void ImageView::loadTexture(const std::string& filename) {
    m_sprite->initWithFile(filename);
    // Set again after the sprite is re-initialised, so the picture starts at the widget's
    // bottom-left corner.
    m_sprite->setAnchorPoint({0, 0});
    m_sprite->setPosition(0, 0);
    setContentSize(m_sprite->getContentSize());
}

}  // namespace engine
