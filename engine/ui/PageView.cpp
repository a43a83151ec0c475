/*
 * Lays pages out in a row inside the scroll view's inner container and moves that container so
 * that one page fills the view. m_pages holds the order and a reference to each page; changes to
 * it or to the view's size end in layoutPages, which places the pages again and jumps to the
 * current index. Lifting the finger picks a page and scrolls to it.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine {

PageView* PageView::create() { return createAutoreleased<PageView>(); }

bool PageView::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::Horizontal);
    // Snapping takes the place of inertia.
    setInertiaScrollEnabled(false);
    return true;
}

void PageView::addPage(Layout* page) { insertPage(page, getPageCount()); }

void PageView::insertPage(Layout* page, int index) {
    if (page == nullptr || page->getParent() != nullptr) return;
    index = std::clamp(index, 0, getPageCount());
    m_pages.insert(m_pages.begin() + index, RefPtr<Layout>(page));
    getInnerContainer()->addChild(page);
    layoutPages();
}

void PageView::removePage(Layout* page) {
    if (page != nullptr &&
        std::find(m_pages.begin(), m_pages.end(), RefPtr<Layout>(page)) != m_pages.end()) {
        removeChild(page, true);
    }
}

void PageView::removePageAtIndex(int index) {
    if (Layout* page = getPage(index)) removePage(page);
}

void PageView::removeAllPages() {
    // Emptying m_pages first and going straight to the inner container avoids the override of
    // removeChild, so the layout runs once at the end. The local list keeps the pages alive
    // meanwhile.
    std::vector<RefPtr<Layout>> pages = std::move(m_pages);
    m_pages.clear();
    for (const RefPtr<Layout>& page : pages) {
        if (page->getParent() == getInnerContainer())
            getInnerContainer()->removeChild(page.get(), true);
    }
    layoutPages();
}

void PageView::removeChild(Node* child, bool cleanup) {
    auto* page = dynamic_cast<Layout*>(child);
    auto it = std::find(m_pages.begin(), m_pages.end(), RefPtr<Layout>(page));
    if (page == nullptr || it == m_pages.end()) {
        ScrollView::removeChild(child, cleanup);
        return;
    }
    // Erasing the entry drops the list's reference; this one keeps the page valid until the
    // container has let it go.
    RefPtr<Layout> keep = *it;
    m_pages.erase(it);
    ScrollView::removeChild(page, cleanup);
    layoutPages();
}

Layout* PageView::getPage(int index) const {
    if (index < 0 || index >= getPageCount()) return nullptr;
    return m_pages[static_cast<std::size_t>(index)].get();
}

int PageView::clampIndex(int index) const {
    // Without pages the upper limit is max(0, -1) = 0, so the index rests at 0.
    return std::clamp(index, 0, std::max(0, getPageCount() - 1));
}

Vec2 PageView::positionOfPage(int index) const {
    return {-static_cast<float>(index) * getContentSize().width, 0};
}

void PageView::setCurrentPageIndex(int index) {
    m_currentPage = clampIndex(index);
    stopAutoScroll();
    setInnerContainerPosition(positionOfPage(m_currentPage));
}

void PageView::scrollToPage(int index, float seconds) {
    m_currentPage = clampIndex(index);
    scrollTo(positionOfPage(m_currentPage), seconds, true);
}

void PageView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    layoutPages();
}

void PageView::layoutPages() {
    if (getInnerContainer() == nullptr) return;
    const Size& view = getContentSize();
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setContentSize(view);
        m_pages[i]->setPosition(static_cast<float>(i) * view.width, 0);
    }
    // This also puts the container back at x = 0, so the current page has to be shown again
    // afterwards. The index is kept, not the page: a page inserted before the current one shifts
    // what is shown.
    setInnerContainerSize({view.width * static_cast<float>(m_pages.size()), view.height});
    m_currentPage = clampIndex(m_currentPage);
    setCurrentPageIndex(m_currentPage);
}

void PageView::onReleased(bool wasDragging, Vec2 velocity) {
    const float width = getContentSize().width;
    if (m_pages.empty() || width <= 0) {
        ScrollView::onReleased(wasDragging, velocity);
        return;
    }
    // The container moves left as pages advance: with a width of 320, x = -352 gives 1.1, which
    // rounds to page 1, while a fast flick to the left gives floor(1.1) + 1 = 2.
    const float shown = -getInnerContainerPosition().x / width;
    int target = static_cast<int>(std::lround(shown));
    // A flick turns to the page it flicks towards even when the drag was short.
    if (wasDragging && velocity.x < -kSwipeSpeed) target = static_cast<int>(std::floor(shown)) + 1;
    if (wasDragging && velocity.x > kSwipeSpeed) target = static_cast<int>(std::ceil(shown)) - 1;
    // The target may be -1 or the page count after a flick at either end; scrollToPage clamps it.
    scrollToPage(target, kSnapTime);
}

}  // namespace engine
