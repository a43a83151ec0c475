/*
 * Keeps up to three image nodes as children and shows the one that fits the item's state. The
 * setters swap a node through replaceImage, and they and the state changes finish in updateImages,
 * which sets visibility and position from getShownImage and the content size.
 */
#include "engine/ui/MenuItemSprite.h"

namespace engine {

namespace {
// Below the node's own children at z 0, such as a price label put on a button.
constexpr int kImageZOrder = -1;
}  // namespace

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, MenuCallback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       MenuCallback callback) {
    return createAutoreleased<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    if (!MenuItem::init(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (image == slot) return;
    // An image that belongs to another parent cannot be shared; the slot stays as it was.
    if (image != nullptr && image->getParent() != nullptr) return;
    // The old child is removed while the slot still points to it.
    if (slot != nullptr) removeChild(slot, true);
    slot = image;
    if (image != nullptr) {
        image->setAnchorPoint({0, 0});
        addChild(image, kImageZOrder);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image);
    // Reads the member, not the argument, because replaceImage may have refused the new image. The
    // size must be set before updateImages centres by it.
    setContentSize(m_normal ? m_normal->getContentSize() : Size());
    updateImages();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image);
    updateImages();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabled, image);
    updateImages();
}

Node* MenuItemSprite::getShownImage() const {
    if (!isEnabled() && m_disabled) return m_disabled;
    // The enabled test matters because selected() can also be called on a disabled item.
    if (isEnabled() && isSelected() && m_selectedImage) return m_selectedImage;
    return m_normal;
}

void MenuItemSprite::updateImages() {
    Node* shown = getShownImage();
    const Size& size = getContentSize();
    for (Node* image : {m_normal, m_selectedImage, m_disabled}) {
        if (image == nullptr) continue;
        image->setVisible(image == shown);
        const Size& own = image->getContentSize();
        // Hidden images are placed too, so a new normal image recentres them all. On an 80x40
        // item, a 90x50 image goes to (-5, -5).
        image->setPosition((size.width - own.width) / 2, (size.height - own.height) / 2);
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    // The base changes the flags first, as getShownImage reads them.
    MenuItem::setEnabled(enabled);
    updateImages();
}

}  // namespace engine
