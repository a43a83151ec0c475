#pragma once

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine {

/// A widget that shows one image file; its content size is the image's. A missing image
/// leaves it empty, of size 0.
class ImageView : public Widget {
public:
    /// An auto-released image view with no picture.
    static ImageView* create();
    /// An auto-released image view of an image file found through the search paths.
    static ImageView* create(const std::string& filename);
    bool init() override;
    bool init(const std::string& filename);

    /// Shows another image file.
    void loadTexture(const std::string& filename);
    /// The sprite that draws the picture, owned by the image view.
    [[nodiscard]] Sprite* getRenderer() const { return m_sprite; }

private:
    Sprite* m_sprite = nullptr;  // a child
};

}  // namespace engine
