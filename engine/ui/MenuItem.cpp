#include "engine/ui/MenuItem.h"

#include "engine/core/RefPtr.h"

namespace engine {

MenuItem* MenuItem::create() { return createAutoreleased<MenuItem>(); }

MenuItem* MenuItem::create(MenuCallback callback) {
    return createAutoreleased<MenuItem>(std::move(callback));
}

bool MenuItem::init() { return init(MenuCallback()); }

bool MenuItem::init(MenuCallback callback) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    m_callback = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback) return;
    // The handler may remove the item (or the whole screen); keep both the item and the
    // handler alive until it returns.
    RefPtr<MenuItem> self(this);
    MenuCallback callback = m_callback;
    callback(this);
}

void MenuItem::selected() { m_selected = true; }

void MenuItem::unselected() { m_selected = false; }

void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) m_selected = false;
}

bool MenuItem::containsWorldPoint(Vec2 worldPoint) const {
    const Size& size = getContentSize();
    // Nothing is hit on an empty node, not even its origin.
    if (size.width <= 0 || size.height <= 0) return false;
    return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

}  // namespace engine
