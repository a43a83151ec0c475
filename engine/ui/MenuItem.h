#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

/// What a menu item calls when it is activated; the sender is the item pressed.
using MenuCallback = std::function<void(Ref* sender)>;

/// A menu callback that calls a member function `void handler(Ref*)` of `target`. The target
/// is not retained: it must outlive the item (as a screen outlives the menus it holds).
template <class T, class U>
MenuCallback makeMenuCallback(T* target, void (U::*handler)(Ref*)) {
    U* object = target;
    return [object, handler](Ref* sender) { (object->*handler)(sender); };
}

/// The base of the items a Menu holds: a node with a callback, an enabled switch and a
/// selected (pressed) state. The menu selects an item while a press is held on it and
/// activates it when the press is released on it. The anchor is the centre.
class MenuItem : public Node {
public:
    /// An auto-released item of size 0 without a callback.
    static MenuItem* create();
    /// An auto-released item of size 0 with a callback.
    static MenuItem* create(MenuCallback callback);
    bool init() override;
    bool init(MenuCallback callback);

    /// Calls the callback with this item as sender, if the item is enabled.
    virtual void activate();
    /// Shows the pressed state.
    virtual void selected();
    /// Shows the normal state again.
    virtual void unselected();
    /// Whether the item shows its pressed state.
    [[nodiscard]] bool isSelected() const { return m_selected; }
    /// A disabled item is not selected, activated or pressable.
    virtual void setEnabled(bool enabled);
    /// Whether the item can be pressed.
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    /// Replaces the callback (empty removes it).
    void setCallback(MenuCallback callback) { m_callback = std::move(callback); }
    /// Replaces the callback with a member function of `target`.
    template <class T, class U>
    void setCallback(T* target, void (U::*handler)(Ref*)) {
        setCallback(makeMenuCallback(target, handler));
    }

    /// Whether a point in world space lies in the item's content rectangle.
    [[nodiscard]] bool containsWorldPoint(Vec2 worldPoint) const;

private:
    MenuCallback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

}  // namespace engine
