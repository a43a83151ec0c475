#pragma once

#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/ui/ScrollView.h"

namespace engine {

/// A horizontal view of pages, each a Layout the size of the view, side by side in page order.
/// A swipe turns to the neighbouring page (a slow drag to whichever page shows most), always
/// snapping so that one page fills the view; a pull past the first or last page springs back
/// to it when bounce is on and stops at it otherwise.
class PageView : public ScrollView {
public:
    /// An auto-released empty paged view of size 0, touch on, on page 0.
    static PageView* create();
    bool init() override;

    /// Appends a page; the view retains it and sizes it to the view.
    void addPage(Layout* page);
    /// Inserts a page before `index` (clamped to 0..page count).
    void insertPage(Layout* page, int index);
    /// Removes a page (with clean-up); the later pages move up one place.
    void removePage(Layout* page);
    /// Removes the page at `index`, if there is one.
    void removePageAtIndex(int index);
    /// Removes every page.
    void removeAllPages();
    /// The pages in order, owned by the view.
    [[nodiscard]] const std::vector<RefPtr<Layout>>& getPages() const { return m_pages; }
    /// The page at `index`, or null; owned by the view.
    [[nodiscard]] Layout* getPage(int index) const;
    /// The number of pages.
    [[nodiscard]] int getPageCount() const { return static_cast<int>(m_pages.size()); }

    /// The page shown, or the one being scrolled to.
    [[nodiscard]] int getCurrentPageIndex() const { return m_currentPage; }
    /// Shows a page at once (clamped to the pages there are).
    void setCurrentPageIndex(int index);
    /// Scrolls to a page over `seconds` (clamped to the pages there are); it becomes the
    /// current page at once.
    void scrollToPage(int index, float seconds = kSnapTime);

    void setContentSize(const Size& size) override;
    void removeChild(Node* child, bool cleanup = true) override;

    /// The time a snap after a swipe takes.
    static constexpr float kSnapTime = 0.3f;
    /// A release faster than this (units per second) turns the page even after a short drag.
    static constexpr float kSwipeSpeed = 300.0f;

protected:
    void onReleased(bool wasDragging, Vec2 velocity) override;

private:
    void layoutPages();
    [[nodiscard]] Vec2 positionOfPage(int index) const;
    [[nodiscard]] int clampIndex(int index) const;

    std::vector<RefPtr<Layout>> m_pages;
    int m_currentPage = 0;
};

}  // namespace engine
