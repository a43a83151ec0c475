#include "engine/DrawingTestSupport.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

/// A full-window vertical view over content 1920 high, as a level map uses it.
class ScrollViewTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_view = ScrollView::create();
        m_view->setTouchEnabled(true);
        m_view->setBounceEnabled(true);
        m_view->setDirection(ScrollView::Direction::Vertical);
        m_view->setContentSize({640, 960});
        m_view->setInnerContainerSize({640, 1920});
        m_view->setPosition(0, 0);
        m_scene->addChild(m_view);
    }

    [[nodiscard]] float offset() const { return m_view->getInnerContainerPosition().y; }

    ScrollView* m_view = nullptr;
};

TEST_F(ScrollViewTest, StartsAtTheTopAndScrollsToTheBottomAtConstantSpeed) {
    EXPECT_EQ(m_view->getInnerContainerSize(), Size(640, 1920));
    EXPECT_FLOAT_EQ(offset(), -960);  // the top of the content meets the top of the view

    m_view->scrollToBottom(1.0f, false);
    EXPECT_TRUE(m_view->isAutoScrolling());
    // 960 units in 60 frames: 16 a frame, the same in every frame.
    float last = offset();
    for (int frame = 1; frame <= 60; ++frame) {
        step();
        SCOPED_TRACE(frame);
        EXPECT_NEAR(offset() - last, 16.0f, 0.01f);
        last = offset();
    }
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_FALSE(m_view->isAutoScrolling());
    step(10);
    EXPECT_FLOAT_EQ(offset(), 0);

    m_view->scrollToTop(0.5f, true);
    step(15);
    // Slowing down: more than half the way in half the time.
    EXPECT_LT(offset(), -480);
    step(15);
    EXPECT_FLOAT_EQ(offset(), -960);
}

TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainer) {
    image("mapbg2.png", 640, 1920);
    auto* map = ImageView::create("mapbg2.png");
    map->setPosition(320, 960);
    m_view->addChild(map, 0, 7);
    EXPECT_EQ(map->getParent(), m_view->getInnerContainer());
    EXPECT_EQ(m_view->getChildByTag(7), map);
    EXPECT_EQ(map->getContentSize(), Size(640, 1920));
    // Its bottom edge lies on the content's, 960 below the window at the start.
    EXPECT_FLOAT_EQ(map->getWorldBoundingBox().getMinY(), -960);
    m_view->jumpToBottom();
    EXPECT_FLOAT_EQ(map->getWorldBoundingBox().getMinY(), 0);
}

TEST_F(ScrollViewTest, DraggingMovesTheContentAndBouncesBackPastAnEnd) {
    m_view->setInertiaScrollEnabled(false);
    // A finger moving up pulls the content up: the view shows less of its top.
    drag({320, 200}, {320, 300}, 50);
    EXPECT_NEAR(offset(), -960 + 90, 0.01f);  // the 10 units before the drag began do not count

    // Pulled past the bottom end, the content gives way by less than the finger moved and
    // springs back once released.
    m_view->jumpToBottom();
    touchBegan({320, 300});
    step();
    for (int i = 1; i <= 20; ++i) {
        touchMoved({320, 300.0f + 10.0f * static_cast<float>(i)});
        step();
    }
    EXPECT_GT(offset(), 20);
    EXPECT_LT(offset(), 190);
    touchEnded({320, 500});
    step(30);
    EXPECT_FLOAT_EQ(offset(), 0);

    // Without bounce the content stops at the end.
    m_view->setBounceEnabled(false);
    drag({320, 300}, {320, 600}, 30);
    EXPECT_FLOAT_EQ(offset(), 0);
}

TEST_F(ScrollViewTest, AFlickKeepsTheContentMovingWithinTheEnds) {
    m_view->jumpToTop();
    drag({320, 200}, {320, 400}, 5);  // 40 units a frame, 2400 units a second
    const float released = offset();
    step(10);
    EXPECT_GT(offset(), released + 50);
    step(300);
    EXPECT_FALSE(m_view->isAutoScrolling());
    EXPECT_LE(offset(), 0);
    EXPECT_GE(offset(), -960);
}

TEST_F(ScrollViewTest, ClipsWhatItDrawsToItsRectangle) {
    image("dot.png", 100, 100);
    m_view->setContentSize({200, 200});
    m_view->setInnerContainerSize({200, 400});
    // The content starts 200 below the view: a sprite at (100, 180) of the content spans
    // y -70..30 in the window, of which 0..30 shows.
    auto* sprite = Sprite::create("dot.png");
    sprite->setPosition(100, 180);
    m_view->addChild(sprite);
    test::RecordingRenderer drawn = test::drawSubtree(m_view);
    std::vector<Quad> quads = drawn.allQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].bl.position.y, 0);
    EXPECT_FLOAT_EQ(quads[0].tl.position.y, 30);
    EXPECT_FLOAT_EQ(quads[0].bl.position.x, 50);
    EXPECT_FLOAT_EQ(quads[0].br.position.x, 150);
    // The picture is cut, not squeezed: only its top 30 % is shown.
    EXPECT_NEAR(quads[0].bl.texCoord.y, 0.3f, 1e-5f);
    EXPECT_NEAR(quads[0].tl.texCoord.y, 0.0f, 1e-5f);

    // A sprite turned a quarter is still cut exactly.
    sprite->setRotation(90);
    quads = test::drawSubtree(m_view).allQuads();
    ASSERT_EQ(quads.size(), 1u);
    for (const Vertex* v : {&quads[0].bl, &quads[0].br, &quads[0].tl, &quads[0].tr}) {
        EXPECT_GE(v->position.y, -1e-3f);
        EXPECT_LE(v->position.y, 30 + 1e-3f);
    }
    sprite->setRotation(0);

    // Wholly outside, nothing is drawn; with clipping off, all of it is.
    sprite->setPosition(100, 100);
    EXPECT_TRUE(test::drawSubtree(m_view).allQuads().empty());
    m_view->setClippingEnabled(false);
    EXPECT_EQ(test::drawSubtree(m_view).allQuads().size(), 1u);
}

TEST_F(ScrollViewTest, AViewAddedAgainAfterRemovalStillScrollsAndTakesTouches) {
    m_view->retain();
    m_view->removeFromParent();  // with clean-up: timers and listeners go
    m_scene->addChild(m_view);
    m_view->release();
    m_view->scrollToBottom(0.5f);
    step(30);
    EXPECT_FLOAT_EQ(offset(), 0);
    m_view->setInertiaScrollEnabled(false);
    drag({320, 500}, {320, 300}, 20);
    EXPECT_NEAR(offset(), -190, 0.01f);
}

class ButtonTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        image("level.png", 80, 80, 120);
        image("level_on.png", 80, 80, 60);
    }

    Button* addButton(Node* parent, Vec2 position, int tag) {
        Button* button = Button::create("level.png", "level_on.png");
        button->setTouchEnabled(true);
        button->setPosition(position);
        button->setTag(tag);
        button->addClickEventListener(
            [this](Ref* sender) { m_clicks.push_back(static_cast<Node*>(sender)->getTag()); });
        parent->addChild(button);
        return button;
    }

    std::vector<int> m_clicks;
};

TEST_F(ButtonTest, AClickIsAReleaseInsideAfterAPressInside) {
    Button* button = addButton(m_scene, {200, 200}, 3);
    EXPECT_EQ(button->getContentSize(), Size(80, 80));

    touchBegan({210, 190});
    step();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getShownRenderer(), button->getPressedRenderer());
    EXPECT_TRUE(m_clicks.empty());
    touchEnded({210, 190});
    step();
    EXPECT_EQ(m_clicks, std::vector<int>{3});
    EXPECT_EQ(button->getShownRenderer(), button->getNormalRenderer());

    // Released outside, or pressed outside: no click.
    touchBegan({200, 200});
    step();
    touchMoved({400, 400});
    step();
    EXPECT_FALSE(button->isHighlighted());
    touchEnded({400, 400});
    step();
    touchBegan({400, 400});
    step();
    touchEnded({200, 200});
    step();
    EXPECT_EQ(m_clicks.size(), 1u);

    // With touch off or disabled it takes nothing.
    button->setTouchEnabled(false);
    tap({200, 200});
    button->setTouchEnabled(true);
    button->setEnabled(false);
    tap({200, 200});
    button->setEnabled(true);
    tap({200, 200});
    EXPECT_EQ(m_clicks, (std::vector<int>{3, 3}));
}

TEST_F(ButtonTest, InsideAScrollViewATapClicksAndADragScrollsInstead) {
    auto* view = ScrollView::create();
    view->setContentSize({640, 960});
    view->setInnerContainerSize({640, 1920});
    view->jumpToBottom();
    m_scene->addChild(view);
    addButton(view, {100, 200}, 0);
    addButton(view, {300, 320}, 1);

    tap({300, 320});
    EXPECT_EQ(m_clicks, std::vector<int>{1});

    // A small wobble is still a tap.
    touchBegan({100, 200});
    step();
    touchMoved({104, 196});
    step();
    touchEnded({104, 196});
    step();
    EXPECT_EQ(m_clicks, (std::vector<int>{1, 0}));

    // A drag that starts on a button scrolls the view instead of clicking.
    drag({100, 200}, {100, 100}, 10);
    EXPECT_LT(view->getInnerContainerPosition().y, -80);
    EXPECT_EQ(m_clicks.size(), 2u);

    // Once the press has become a drag, coming back over the button does not make it a click.
    view->jumpToBottom();
    touchBegan({100, 200});
    step();
    touchMoved({100, 150});
    step();
    touchMoved({100, 200});
    step();
    touchEnded({100, 200});
    step();
    EXPECT_EQ(m_clicks.size(), 2u);
}

TEST_F(ButtonTest, AButtonScrolledOutOfTheViewTakesNoTouch) {
    auto* view = ScrollView::create();
    view->setContentSize({640, 400});
    view->setInnerContainerSize({640, 800});
    m_scene->addChild(view);
    // The view spans y 500..900 of the window and starts on the top half of its content, so
    // the content's lower half lies below the view, where clipping hides it.
    view->setPosition(0, 500);
    addButton(view, {320, 300}, 9);  // world y = 500 - 400 + 300 = 400: outside the view
    tap({320, 400});
    EXPECT_TRUE(m_clicks.empty());
    view->jumpToBottom();  // world y = 800: inside
    tap({320, 800});
    EXPECT_EQ(m_clicks, std::vector<int>{9});
}

TEST_F(ButtonTest, AMenuInsideAScrollViewLetsADragScroll) {
    auto* view = ScrollView::create();
    view->setContentSize({640, 960});
    view->setInnerContainerSize({640, 1920});
    m_scene->addChild(view);
    int fired = 0;
    auto* item = MenuItemImage::create("level.png", "level_on.png", [&fired](Ref*) { ++fired; });
    Menu* menu = Menu::create(item);
    menu->setPosition(320, 1500);  // world y 540 at the top position
    view->addChild(menu);

    tap({320, 540});
    EXPECT_EQ(fired, 1);
    drag({320, 540}, {320, 740}, 10);
    EXPECT_EQ(fired, 1);
    EXPECT_GT(view->getInnerContainerPosition().y, -960 + 100);
}

}  // namespace
}  // namespace engine
