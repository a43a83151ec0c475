#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/ui/MenuItem.h"

namespace engine {

/// A menu item that switches among its sub-items: it shows the selected one, and each
/// activation moves on to the next (after the last, the first) and then calls the toggle's
/// callback with the toggle as sender. The sub-items' own callbacks are not called; pressing
/// shows the pressed image of the sub-item shown. The content size is that of the item shown.
class MenuItemToggle : public MenuItem {
public:
    /// An auto-released toggle over `items` (null entries are skipped), showing the first.
    static MenuItemToggle* createWithCallback(MenuCallback callback,
                                              std::initializer_list<MenuItem*> items);
    /// The same over a list of items.
    static MenuItemToggle* createWithCallback(MenuCallback callback,
                                              const std::vector<MenuItem*>& items);
    /// The same with a member function `void handler(Ref*)` of `target` as callback.
    template <class T, class U>
    static MenuItemToggle* createWithTarget(T* target, void (U::*handler)(Ref*),
                                            std::initializer_list<MenuItem*> items) {
        return createWithCallback(makeMenuCallback(target, handler), items);
    }
    using MenuItem::init;
    bool init(MenuCallback callback, const std::vector<MenuItem*>& items);

    /// Adds a sub-item at the end; the toggle retains it.
    void addSubItem(MenuItem* item);
    /// The sub-items in order, owned by the toggle.
    [[nodiscard]] const std::vector<RefPtr<MenuItem>>& getSubItems() const { return m_items; }
    /// Shows the sub-item at `index` (ignored when out of range).
    void setSelectedIndex(std::size_t index);
    /// The index of the sub-item shown.
    [[nodiscard]] std::size_t getSelectedIndex() const { return m_selectedIndex; }
    /// The sub-item shown, or null without sub-items; owned by the toggle.
    [[nodiscard]] MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    std::vector<RefPtr<MenuItem>> m_items;
    std::size_t m_selectedIndex = 0;
    MenuItem* m_shown = nullptr;  // a child while shown
};

}  // namespace engine
