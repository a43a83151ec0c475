#pragma once

#include "engine/ui/MenuItem.h"

namespace engine {

/// A menu item shown by nodes (usually sprites): the normal image, the selected image while
/// pressed and the disabled image while disabled; a state without its own image shows the
/// normal one. The content size is the normal image's, and the other images are centred on
/// it. The images are children of the item, drawn behind any child the game adds at z 0 or
/// above; each can be replaced at any time.
class MenuItemSprite : public MenuItem {
public:
    /// An auto-released item of the given images (any may be null) and callback.
    static MenuItemSprite* create(Node* normal, Node* selected, MenuCallback callback = {});
    /// The same with a disabled image (null for none).
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                  MenuCallback callback);
    /// The same with a member function `void handler(Ref*)` of `target` as callback.
    template <class T, class U>
    static MenuItemSprite* create(Node* normal, Node* selected, T* target,
                                  void (U::*handler)(Ref*)) {
        return create(normal, selected, nullptr, makeMenuCallback(target, handler));
    }
    using MenuItem::init;
    bool init(Node* normal, Node* selected, Node* disabled, MenuCallback callback);

    /// Replaces the normal image; the content size follows it.
    void setNormalImage(Node* image);
    /// Replaces the image shown while pressed (null for none).
    void setSelectedImage(Node* image);
    /// Replaces the image shown while disabled (null for none).
    void setDisabledImage(Node* image);
    /// The images, owned by the item (null where none is set).
    [[nodiscard]] Node* getNormalImage() const { return m_normal; }
    [[nodiscard]] Node* getSelectedImage() const { return m_selectedImage; }
    [[nodiscard]] Node* getDisabledImage() const { return m_disabled; }
    /// The image showing right now, owned by the item (null when the state has none).
    [[nodiscard]] Node* getShownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    /// Puts `image` in the place of `slot` and shows the right image.
    void replaceImage(Node*& slot, Node* image);
    void updateImages();

private:
    Node* m_normal = nullptr;  // children
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

}  // namespace engine
