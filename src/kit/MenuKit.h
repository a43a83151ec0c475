#pragma once

#include <string>

#include "engine/core/Types.h"
#include "engine/scene/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"

/// Building blocks that several menu screens share: one-item menus, the counter block of the
/// two balances and the fading notice.
class MenuKit {
public:
    MenuKit() = delete;

    /// The font of the screens' titles, names and notices.
    static constexpr const char* kNoticeFont = "CourierNewPS-BoldItalicMT";
    /// Seconds a notice takes to fade out.
    static constexpr float kNoticeSeconds = 2.0f;

    /// An auto-released menu holding only `item`, placed so that the item's centre lies at
    /// `position`.
    static engine::Menu* menuAt(engine::MenuItem* item, engine::Vec2 position);

    /// The two balance labels of a counter block, owned by the layer, and the size of its
    /// first frame.
    struct Counters {
        engine::LabelTTF* money = nullptr;
        engine::LabelTTF* coin = nullptr;
        engine::Size frame;
    };
    /// Adds the counter block with the money and diamond counters side by side in the
    /// bottom-right corner (start menu and coin shop), all at z 0.
    static Counters addCountersSideBySide(engine::Node* layer, int money, int coin);
    /// Adds the counter block with the money counter under the diamond counter in the
    /// bottom-right corner (hangar and upgrade screen), all at z 0.
    static Counters addCountersStacked(engine::Node* layer, int money, int coin);

    /// Shows a notice in the middle of the layer: the "kuang.png" frame at z 1 and the text at
    /// z 100, both fading out over 2 s and then left on the layer, transparent. Returns the
    /// text label, owned by the layer.
    static engine::LabelTTF* showNotice(engine::Node* layer, const std::string& text,
                                        const std::string& font, float size,
                                        const engine::Color3B& color = engine::Color3B::WHITE);

    /// Shows the notice of a purchase or upgrade whose save failed, so nothing was charged as the
    /// screens show their notices (red, "Arial", size 32).
    static engine::LabelTTF* showNotSaved(engine::Node* layer);

    /// The integer as "%d" writes it.
    [[nodiscard]] static std::string format(int value);
};
