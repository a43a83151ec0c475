/*
 * Shows one of three child sprites, according to the widget's enabled and highlighted state.
 * Loading an image, enabling and press changes all end in updateShownImage, which asks
 * getShownRenderer for the sprite to show and hides the other two. The sprites are made in init,
 * so that must succeed before an image is loaded or the state changes.
 */
#include "engine/ui/Button.h"

namespace engine {

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    return createAutoreleased<Button>(normal, pressed, disabled);
}

bool Button::init() {
    if (!Widget::init()) return false;
    m_normal = makeStateSprite();
    m_pressed = makeStateSprite();
    m_disabled = makeStateSprite();
    setTouchEnabled(true);
    updateShownImage();
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled) {
    if (!init()) return false;
    loadTextures(normal, pressed, disabled);
    return true;
}

Sprite* Button::makeStateSprite() {
    Sprite* sprite = Sprite::create();
    sprite->setAnchorPoint({0, 0});
    // At z -1 the sprites are drawn behind children at z 0 or above.
    Node::addChild(sprite, -1, kInvalidTag);
    return sprite;
}

void Button::loadInto(Sprite* sprite, const std::string& filename) {
    // A null frame marks the state as having no image; getShownRenderer tests for it.
    sprite->setSpriteFrame(filename.empty() ? nullptr : SpriteFrame::createWithImageFile(filename));
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& filename) {
    loadInto(m_normal, filename);
    // The size is set before the update, which centres the shown sprite by it.
    setContentSize(m_normal->getContentSize());
    updateShownImage();
}

void Button::loadTexturePressed(const std::string& filename) {
    loadInto(m_pressed, filename);
    updateShownImage();
}

void Button::loadTextureDisabled(const std::string& filename) {
    loadInto(m_disabled, filename);
    updateShownImage();
}

Sprite* Button::getShownRenderer() const {
    if (!isEnabled() && m_disabled->getSpriteFrame()) return m_disabled;
    if (isEnabled() && isHighlighted() && m_pressed->getSpriteFrame()) return m_pressed;
    return m_normal;
}

void Button::setEnabled(bool enabled) {
    Widget::setEnabled(enabled);
    updateShownImage();
}

void Button::onPressStateChanged() { updateShownImage(); }

void Button::updateShownImage() {
    Sprite* shown = getShownRenderer();
    for (Sprite* sprite : {m_normal, m_pressed, m_disabled}) sprite->setVisible(sprite == shown);
    // A state image of another size than the normal one stays centred on the button.
    const Size& size = getContentSize();
    const Size& own = shown->getContentSize();
    // Only the shown sprite is placed. With a normal image of 100x40 and a pressed one of 110x44,
    // the pressed sprite goes to (-5, -2).
    shown->setPosition((size.width - own.width) / 2, (size.height - own.height) / 2);
}

}  // namespace engine
