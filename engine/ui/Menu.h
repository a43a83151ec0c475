#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Widget.h"

namespace engine {

/// A window-sized node holding menu items, placed by default at the window's centre; an item
/// at (0, 0) sits at the menu's position. A touch that begins on an enabled, visible item is
/// claimed and swallowed: the item shows its pressed look while the finger stays on it, and is
/// activated when the finger lifts on it; a touch lifted elsewhere activates nothing. Touches
/// elsewhere pass through to what lies behind. Inside a scroll or paged view, a drag that
/// starts on an item scrolls the view and activates nothing.
class Menu : public Layer {
public:
    /// An auto-released empty menu.
    static Menu* create();
    /// An auto-released menu of items (null entries are skipped), in order.
    static Menu* create(std::initializer_list<MenuItem*> items);
    /// An auto-released menu of one or more items given one by one.
    template <class... Rest>
    static Menu* create(MenuItem* first, Rest... rest) {
        return createWithArray({first, static_cast<MenuItem*>(rest)...});
    }
    /// An auto-released menu of the items in order (null entries are skipped).
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    /// An auto-released menu of one item.
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    bool init() override;
    bool init(const std::vector<MenuItem*>& items);

    /// Stacks the items from the top down, centred on the menu's origin, touching.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    /// Stacks the items from the top down with `padding` units between neighbours; the column
    /// is centred on the menu's origin.
    void alignItemsVerticallyWithPadding(float padding);
    /// Lines the items up from left to right, 5 units apart.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    /// Lines the items up from left to right with `padding` units between neighbours.
    void alignItemsHorizontallyWithPadding(float padding);

    /// A disabled menu claims no touch.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    /// Whether the menu takes touches.
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    /// The item under a held press, or null; owned by the menu.
    [[nodiscard]] MenuItem* getSelectedItem() const { return m_selectedItem.get(); }
    /// The front-most enabled, visible item under a point in world space, or null.
    [[nodiscard]] MenuItem* getItemForLocation(Vec2 worldPoint) const;

    void setTouchEnabled(bool enabled) override;
    void onEnter() override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    [[nodiscard]] std::vector<Node*> itemsInOrder() const;
    void dropSelection();
    bool passToScrollView(TouchEventType type, Touch* touch);

    RefPtr<MenuItem> m_selectedItem;
    bool m_enabled = true;
    bool m_wantsTouch = true;
    bool m_tracking = false;
    bool m_dragged = false;
};

}  // namespace engine
