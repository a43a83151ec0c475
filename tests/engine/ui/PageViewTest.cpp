#include "engine/DrawingTestSupport.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/PageView.h"

namespace engine {
namespace {

/// A full-window paged view of four pages, as the hangar builds it.
class PageViewTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_view = PageView::create();
        m_view->setTouchEnabled(true);
        m_view->setBounceEnabled(true);
        m_view->setContentSize({640, 960});
        m_view->setPosition(0, 0);
        m_view->setCurrentPageIndex(0);
        m_scene->addChild(m_view);
        for (int i = 0; i < 4; ++i) {
            Layout* page = Layout::create();
            page->setTag(100 + i);
            m_view->insertPage(page, i);
        }
    }

    [[nodiscard]] float offset() const { return m_view->getInnerContainerPosition().x; }

    PageView* m_view = nullptr;
};

TEST_F(PageViewTest, PagesLieSideBySideAtTheViewsSize) {
    ASSERT_EQ(m_view->getPageCount(), 4);
    EXPECT_EQ(m_view->getInnerContainerSize(), Size(2560, 960));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_view->getPage(i)->getTag(), 100 + i);
        EXPECT_EQ(m_view->getPage(i)->getContentSize(), Size(640, 960));
        EXPECT_EQ(m_view->getPage(i)->getPosition(), Vec2(640.0f * static_cast<float>(i), 0));
    }
    // Inserting in the middle moves the later pages on.
    Layout* extra = Layout::create();
    m_view->insertPage(extra, 1);
    EXPECT_EQ(m_view->getPage(1), extra);
    EXPECT_EQ(m_view->getPage(2)->getTag(), 101);
    EXPECT_EQ(m_view->getPage(2)->getPosition(), Vec2(1280, 0));
    EXPECT_EQ(m_view->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(offset(), 0);
}

TEST_F(PageViewTest, ScrollsToAPageOverTheGivenTime) {
    m_view->scrollToPage(2, 0.2f);
    EXPECT_EQ(m_view->getCurrentPageIndex(), 2);
    step(6);  // half way in time
    EXPECT_LT(offset(), -640);
    EXPECT_GT(offset(), -1280);
    step(6);
    EXPECT_FLOAT_EQ(offset(), -1280);
    EXPECT_FALSE(m_view->isAutoScrolling());

    // Pages out of range are clamped to the first and the last.
    m_view->scrollToPage(9, 0.2f);
    step(12);
    EXPECT_EQ(m_view->getCurrentPageIndex(), 3);
    EXPECT_FLOAT_EQ(offset(), -1920);
    m_view->scrollToPage(-1, 0.2f);
    step(12);
    EXPECT_EQ(m_view->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(offset(), 0);
}

TEST_F(PageViewTest, SnapsToAPageAfterASwipe) {
    struct Case {
        const char* name;
        int startPage;
        float distance;  // finger movement along x; negative is towards the next page
        int moves;       // one frame each: fewer moves is a faster swipe
        int expectedPage;
    };
    const std::vector<Case> cases = {
        {"quick flick left turns one page", 1, -120, 4, 2},
        {"quick flick right turns back one page", 2, 120, 4, 1},
        {"slow short drag springs back", 1, -200, 100, 1},
        {"slow drag past half a page turns", 1, -400, 200, 2},
        {"slow drag over two pages lands on the nearer one", 0, -1200, 600, 2},
        {"flick past the first page bounces back", 0, 200, 4, 0},
        {"flick past the last page bounces back", 3, -200, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->setCurrentPageIndex(c.startPage);
        const float start = offset();
        const Vec2 from{c.distance < 0 ? 600.0f : 40.0f, 480};
        touchBegan(from);
        step();
        for (int i = 1; i <= c.moves; ++i) {
            touchMoved(from +
                       Vec2(c.distance * static_cast<float>(i) / static_cast<float>(c.moves), 0));
            step();
        }
        // While held the content follows the finger (less so when pulled past an end).
        if (c.distance < 0) {
            EXPECT_LT(offset(), start);
        } else {
            EXPECT_GT(offset(), start);
        }
        touchEnded(from + Vec2(c.distance, 0));
        step(30);
        EXPECT_EQ(m_view->getCurrentPageIndex(), c.expectedPage);
        EXPECT_FLOAT_EQ(offset(), -640.0f * static_cast<float>(c.expectedPage));
    }
}

TEST_F(PageViewTest, WithTouchOffSwipesDoNothing) {
    m_view->setTouchEnabled(false);
    drag({600, 480}, {100, 480}, 4);
    step(30);
    EXPECT_EQ(m_view->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(offset(), 0);
}

TEST_F(PageViewTest, ButtonsOnPagesPressWithATapAndPageWithASwipe) {
    image("next.png", 80, 80);
    int pressed = 0;
    auto* arrow = MenuItemImage::create("next.png", "next.png", [&](Ref*) {
        ++pressed;
        m_view->scrollToPage(m_view->getCurrentPageIndex() + 1, 0.2f);
    });
    Menu* menu = Menu::create(arrow);
    menu->setPosition(527, 523);
    m_view->getPage(0)->addChild(menu);

    tap({527, 523});
    EXPECT_EQ(pressed, 1);
    step(12);
    EXPECT_FLOAT_EQ(offset(), -640);

    // The arrow is now off to the left of the window: a tap there hits nothing.
    tap({527, 523});
    EXPECT_EQ(pressed, 1);

    // Back on page 0, a swipe that starts on the arrow pages instead of pressing it.
    m_view->setCurrentPageIndex(0);
    drag({527, 523}, {327, 523}, 4);
    step(30);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(m_view->getCurrentPageIndex(), 1);
}

}  // namespace
}  // namespace engine
