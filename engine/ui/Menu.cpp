/*
 * Lays out menu items and turns one touch at a time into a selection and, on release, an
 * activation. onTouchBegan picks the item and starts tracking; moves shift the selection to
 * whichever item is under the finger, and the end or a cancel clears it. Each step is also offered
 * to an enclosing scroll view, and once that takes the touch as a drag, nothing is activated for
 * the rest of the press.
 */
#include "engine/ui/Menu.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Stage.h"
#include "engine/ui/ScrollView.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return createAutoreleased<Menu>(items);
}

bool Menu::init() { return init(std::vector<MenuItem*>()); }

bool Menu::init(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    const Size win = Stage::getInstance().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    for (MenuItem* item : items) {
        if (item != nullptr) addChild(item);
    }
    setTouchEnabled(true);
    return true;
}

std::vector<Node*> Menu::itemsInOrder() const {
    // Sorting first gives the children in drawing order, which both the layout and the front-most
    // search rely on.
    sortAllChildren();
    std::vector<Node*> items;
    for (Node* child : Node::getChildren()) {
        if (dynamic_cast<MenuItem*>(child) != nullptr) items.push_back(child);
    }
    return items;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const std::vector<Node*> items = itemsInOrder();
    if (items.empty()) return;
    auto heightOf = [](const Node* item) {
        return item->getContentSize().height * std::fabs(item->getScaleY());
    };
    // Starting at -padding cancels the one gap too many that the loop adds. Heights 40 and 20 with
    // padding 10 give 70, so y starts at 35 and the item centres land at 15 and -25.
    float height = -padding;
    for (const Node* item : items) height += heightOf(item) + padding;
    float y = height / 2;
    for (Node* item : items) {
        item->setPosition(0, y - heightOf(item) / 2);
        y -= heightOf(item) + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const std::vector<Node*> items = itemsInOrder();
    if (items.empty()) return;
    auto widthOf = [](const Node* item) {
        return item->getContentSize().width * std::fabs(item->getScaleX());
    };
    float width = -padding;
    for (const Node* item : items) width += widthOf(item) + padding;
    float x = -width / 2;
    for (Node* item : items) {
        item->setPosition(x + widthOf(item) / 2, 0);
        x += widthOf(item) + padding;
    }
}

MenuItem* Menu::getItemForLocation(Vec2 worldPoint) const {
    if (!Widget::isInsideClippingAncestors(this, worldPoint)) return nullptr;
    const std::vector<Node*> items = itemsInOrder();
    // Searched backwards because the item drawn last lies in front.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = static_cast<MenuItem*>(*it);
        if (item->isVisible() && item->isEnabled() && item->containsWorldPoint(worldPoint))
            return item;
    }
    return nullptr;
}

void Menu::setTouchEnabled(bool enabled) {
    // Remembers the caller's choice apart from the layer's own state, so onEnter can restore it.
    m_wantsTouch = enabled;
    Layer::setTouchEnabled(enabled);
}

void Menu::onEnter() {
    // A clean-up (removal from a parent) drops the node's listeners; a menu added again
    // keeps taking touches.
    if (m_wantsTouch && !isTouchEnabled()) Layer::setTouchEnabled(true);
    Layer::onEnter();
}

void Menu::onExit() {
    // A touch in progress will not be finished once the menu is off the stage.
    dropSelection();
    m_tracking = false;
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The selection ends before the removal, so no pressed item stays referenced after it has left
    // the menu.
    if (child != nullptr && child == m_selectedItem.get()) dropSelection();
    Layer::removeChild(child, cleanup);
}

void Menu::dropSelection() {
    // The member is emptied before unselected() runs, so an override that calls back into the menu
    // finds no selection; the local reference keeps the item alive meanwhile.
    RefPtr<MenuItem> item = std::move(m_selectedItem);
    m_selectedItem = nullptr;
    if (item) item->unselected();
}

bool Menu::passToScrollView(TouchEventType type, Touch* touch) {
    ScrollView* view = ScrollView::findEnclosing(this);
    return view != nullptr && view->interceptChildTouch(type, touch);
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A second finger is refused while the first is tracked.
    if (m_tracking || !m_enabled || !isRunning() || !Widget::isShownInTree(this)) return false;
    MenuItem* item = getItemForLocation(touch->getLocation());
    if (item == nullptr) return false;
    // Keeps the menu alive if a call below releases it.
    RefPtr<Menu> self(this);
    m_tracking = true;
    m_dragged = false;
    m_selectedItem = item;
    item->selected();
    passToScrollView(TouchEventType::Began, touch);
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!m_tracking) return;
    RefPtr<Menu> self(this);
    // Stays set until the next press, so moving back onto an item does not select it again.
    if (passToScrollView(TouchEventType::Moved, touch)) m_dragged = true;
    if (m_dragged) {
        dropSelection();
        return;
    }
    MenuItem* item = getItemForLocation(touch->getLocation());
    if (item == m_selectedItem.get()) return;
    dropSelection();
    m_selectedItem = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    if (!m_tracking) return;
    RefPtr<Menu> self(this);
    m_tracking = false;
    if (passToScrollView(TouchEventType::Ended, touch)) m_dragged = true;
    // Copied first, since dropSelection empties the member.
    RefPtr<MenuItem> item = m_selectedItem;
    dropSelection();
    // The finger may lift somewhere no move reported: only the item under it fires.
    if (!item || m_dragged || getItemForLocation(touch->getLocation()) != item.get()) return;
    // Runs last, with tracking and selection already cleared, because the handler may remove the
    // menu or open another screen.
    item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event*) {
    if (!m_tracking) return;
    RefPtr<Menu> self(this);
    m_tracking = false;
    passToScrollView(TouchEventType::Canceled, touch);
    dropSelection();
}

}  // namespace engine
