/*
 * Keeps a list of retained sub-items, of which just the chosen one is a child of the toggle.
 * setSelectedIndex makes the swap and keeps m_shown and m_selectedIndex in step; adding the first
 * item and activating the toggle both go through it. Presses and releases are passed to the item
 * on show.
 */
#include "engine/ui/MenuItemToggle.h"

namespace engine {

MenuItemToggle* MenuItemToggle::createWithCallback(MenuCallback callback,
                                                   std::initializer_list<MenuItem*> items) {
    return createWithCallback(std::move(callback), std::vector<MenuItem*>(items));
}

MenuItemToggle* MenuItemToggle::createWithCallback(MenuCallback callback,
                                                   const std::vector<MenuItem*>& items) {
    return createAutoreleased<MenuItemToggle>(std::move(callback), items);
}

bool MenuItemToggle::init(MenuCallback callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::init(std::move(callback))) return false;
    for (MenuItem* item : items) addSubItem(item);
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (item == nullptr || item->getParent() != nullptr) return;
    m_items.emplace_back(item);
    if (m_items.size() == 1) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return m_selectedIndex < m_items.size() ? m_items[m_selectedIndex].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(std::size_t index) {
    if (index >= m_items.size()) return;
    // Read before unselected() below, so that a press under way carries over to the item swapped
    // in.
    const bool pressed = m_shown != nullptr && m_shown->isSelected();
    if (m_shown != nullptr) {
        m_shown->unselected();
        // The reference in m_items keeps the item alive after it stops being a child.
        removeChild(m_shown, false);
    }
    m_selectedIndex = index;
    m_shown = m_items[index].get();
    const Size& size = m_shown->getContentSize();
    setContentSize(size);
    m_shown->setPosition(size.width / 2, size.height / 2);
    m_shown->setEnabled(isEnabled());
    addChild(m_shown, 0);
    if (pressed) m_shown->selected();
}

void MenuItemToggle::activate() {
    if (!isEnabled()) return;
    // The index moves before the base call, so the callback already sees the new item. With three
    // items, index 2 gives (2 + 1) % 3 = 0.
    if (!m_items.empty()) setSelectedIndex((m_selectedIndex + 1) % m_items.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (m_shown) m_shown->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (m_shown) m_shown->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (const RefPtr<MenuItem>& item : m_items) item->setEnabled(enabled);
}

}  // namespace engine
