#pragma once

#include <string>

#include "engine/scene/SpriteFrame.h"
#include "engine/ui/MenuItemSprite.h"

namespace engine {

/// A menu item of image files: sprites of the normal, selected and disabled image. A missing
/// file leaves that image empty (a missing normal image gives an item of size 0, which no
/// touch can hit); the item is made all the same.
class MenuItemImage : public MenuItemSprite {
public:
    /// An auto-released item without images or callback.
    static MenuItemImage* create();
    /// An auto-released item of two image files found through the search paths.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 MenuCallback callback = {});
    /// The same with a disabled image ("" for none).
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, MenuCallback callback);
    /// The same with a member function `void handler(Ref*)` of `target` as callback.
    template <class T, class U>
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 T* target, void (U::*handler)(Ref*)) {
        return create(normalFile, selectedFile, "", makeMenuCallback(target, handler));
    }
    bool init() override;
    using MenuItemSprite::init;
    bool init(const std::string& normalFile, const std::string& selectedFile,
              const std::string& disabledFile, MenuCallback callback);

    /// Shows a frame as the normal image (the item takes its size); null empties it.
    void setNormalSpriteFrame(SpriteFrame* frame);
    /// Shows a frame as the selected image; null removes it.
    void setSelectedSpriteFrame(SpriteFrame* frame);
    /// Shows a frame as the disabled image; null removes it.
    void setDisabledSpriteFrame(SpriteFrame* frame);
};

}  // namespace engine
