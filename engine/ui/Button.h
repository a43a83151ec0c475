#pragma once

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine {

/// A push button of image files: the normal image, the pressed image while a press is held
/// inside, the disabled image while disabled (each falls back to the normal image when not
/// given). Its content size is the normal image's. Touch is on from creation; a click (a
/// release inside after a press inside, not turned into a drag of an enclosing scroll view)
/// calls the click handler with the button as sender.
class Button : public Widget {
public:
    /// An auto-released button with no images.
    static Button* create();
    /// An auto-released button of image files found through the search paths; "" leaves that
    /// state's image out.
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

    /// Replaces the three images ("" leaves that state's image out).
    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled = "");
    /// Shows another normal image; the button takes its size.
    void loadTextureNormal(const std::string& filename);
    /// Shows another pressed image ("" for none).
    void loadTexturePressed(const std::string& filename);
    /// Shows another disabled image ("" for none).
    void loadTextureDisabled(const std::string& filename);

    /// The sprites of the three states, owned by the button.
    [[nodiscard]] Sprite* getNormalRenderer() const { return m_normal; }
    /// The pressed-state sprite, owned by the button.
    [[nodiscard]] Sprite* getPressedRenderer() const { return m_pressed; }
    /// The disabled-state sprite, owned by the button.
    [[nodiscard]] Sprite* getDisabledRenderer() const { return m_disabled; }
    /// The sprite showing right now, owned by the button.
    [[nodiscard]] Sprite* getShownRenderer() const;

    void setEnabled(bool enabled) override;

protected:
    void onPressStateChanged() override;

private:
    Sprite* makeStateSprite();
    void loadInto(Sprite* sprite, const std::string& filename);
    void updateShownImage();

    Sprite* m_normal = nullptr;  // children
    Sprite* m_pressed = nullptr;
    Sprite* m_disabled = nullptr;
};

}  // namespace engine
