/*
 * Builds the image nodes for a MenuItemSprite from file names or sprite frames. Each creation path
 * ends in the four-argument init, and the base class then owns, places and switches the sprites.
 */
#include "engine/ui/MenuItemImage.h"

#include "engine/scene/Sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create() { return createAutoreleased<MenuItemImage>(); }

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     MenuCallback callback) {
    return create(normalFile, selectedFile, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, MenuCallback callback) {
    return createAutoreleased<MenuItemImage>(normalFile, selectedFile, disabledFile,
                                             std::move(callback));
}

bool MenuItemImage::init() { return init("", "", "", MenuCallback()); }

bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, MenuCallback callback) {
    auto sprite = [](const std::string& file) -> Node* {
        // An empty name gives a null node, which the base class takes as no image for that state.
        return file.empty() ? nullptr : Sprite::create(file);
    };
    return MenuItemSprite::init(sprite(normalFile), sprite(selectedFile), sprite(disabledFile),
                                std::move(callback));
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    // A new sprite is made for each call, so it has no parent yet and replaceImage accepts it; a
    // null frame passes null, which removes the old image and makes the item size 0.
    setNormalImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

}  // namespace engine
