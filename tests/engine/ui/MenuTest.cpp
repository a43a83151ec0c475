/*
 * Sends simulated touches to menus and checks which item looks pressed, which callback runs and
 * which touches are left for the layer behind. A test puts items in a menu, adds the menu to the
 * scene, then touches window points and reads the item's state or the recorded senders. Touches
 * sent as separate begin, move and end calls are each followed by a step before anything is
 * checked, while a tap goes through in one call. Positions rest on items being centred on their
 * menu, whose default place is the window centre (320, 480).
 */
#include "engine/DrawingTestSupport.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemToggle.h"

namespace engine {
namespace {

class MenuTest : public test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        image("start_1.png", 100, 40, 100);
        image("start_2.png", 100, 40, 50);
    }

    /// A menu at (320, 480) holding one 100 x 40 item at its origin that records its presses.
    MenuItemImage* addRecordingItem() {
        // The callback captures the fixture, so presses from any test land in the same list.
        auto* item = MenuItemImage::create("start_1.png", "start_2.png",
                                           [this](Ref* sender) { m_fired.push_back(sender); });
        m_menu = Menu::create({item});
        m_menu->setPosition(320, 480);
        // Z-order 1 leaves room for a test to put something behind the menu at 0.
        m_scene->addChild(m_menu, 1);
        return item;
    }

    // Stays null in tests that build their own menu instead of calling addRecordingItem().
    Menu* m_menu = nullptr;
    // Bare pointers, compared for identity only; the list does not keep a sender alive.
    std::vector<Ref*> m_fired;
};

TEST_F(MenuTest, ShowsThePressedImageWhileHeldAndFiresOnReleaseInside) {
    MenuItemImage* item = addRecordingItem();
    EXPECT_EQ(item->getContentSize(), Size(100, 40));
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());

    // The 100 x 40 item covers x 270 to 370 and y 460 to 500, so this point is inside but off
    // centre.
    touchBegan({360, 495});
    step();
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->getShownImage(), item->getSelectedImage());
    // The two images swap: the normal one is hidden, not merely drawn over.
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(m_fired.empty());

    // Sliding about on the item keeps it pressed.
    touchMoved({280, 470});
    step();
    EXPECT_TRUE(item->isSelected());

    // Nothing has fired up to here; the release is what calls the handler, once.
    touchEnded({280, 470});
    step();
    ASSERT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(m_fired[0], item);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getShownImage(), item->getNormalImage());
}

TEST_F(MenuTest, ReleaseOutsideTheItemFiresNothing) {
    // Every case presses the item's centre first, so only the moves and the release point differ.
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        Vec2 release;
        bool fires;
    };
    // The right edge is at 320 + 50 = 370, so 371 misses by one unit and 330 is back inside. The
    // cases with no moves show that the release point itself is tested, not just the last move.
    const std::vector<Case> cases = {
        {"lifted outside without a move", {}, {320, 700}, false},
        {"moved off and lifted outside", {{320, 700}}, {320, 700}, false},
        {"moved off and back on", {{320, 700}, {330, 480}}, {330, 480}, true},
        {"lifted just past the edge", {}, {371, 480}, false},
    };
    MenuItemImage* item = addRecordingItem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item and its list are shared by all cases, so earlier presses must be dropped.
        m_fired.clear();
        touchBegan({320, 480});
        step();
        for (Vec2 move : c.moves) {
            touchMoved(move);
            step();
        }
        touchEnded(c.release);
        step();
        EXPECT_EQ(m_fired.size(), c.fires ? 1u : 0u);
        // The pressed look must go whether or not the release fired.
        EXPECT_FALSE(item->isSelected());
    }
    // A touch that begins off the item is not taken at all.
    m_fired.clear();
    tap({100, 100});
    EXPECT_TRUE(m_fired.empty());
}

// Each block is lifted before the next is applied, so every tap is stopped by one cause alone. The
// last tap, with all lifted, shows that the same point does press the item.
TEST_F(MenuTest, DisabledOrHiddenItemsAndMenusTakeNoTouch) {
    MenuItemImage* item = addRecordingItem();
    item->setEnabled(false);
    tap({320, 480});
    item->setEnabled(true);
    item->setVisible(false);
    tap({320, 480});
    item->setVisible(true);
    m_menu->setEnabled(false);
    tap({320, 480});
    m_menu->setEnabled(true);
    m_scene->setVisible(false);
    tap({320, 480});
    EXPECT_TRUE(m_fired.empty());
    m_scene->setVisible(true);
    tap({320, 480});
    EXPECT_EQ(m_fired.size(), 1u);
}

// Claims every touch it is offered, so the count shows exactly which ones got past the menu.
class TouchCountingLayer : public Layer {
public:
    static TouchCountingLayer* create() { return createAutoreleased<TouchCountingLayer>(); }
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

TEST_F(MenuTest, SwallowsTheTouchesItTakesFromLayersBehind) {
    auto* behind = TouchCountingLayer::create();
    behind->setTouchEnabled(true);
    m_scene->addChild(behind, 0);
    addRecordingItem();

    tap({320, 480});
    EXPECT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(behind->began, 0);

    // Off the item the menu takes nothing, and the layer behind gets the touch.
    tap({100, 100});
    EXPECT_EQ(behind->began, 1);
    EXPECT_EQ(m_fired.size(), 1u);
}

TEST_F(MenuTest, AlignsItemsVerticallyWithPaddingAroundItsPosition) {
    image("tall.png", 80, 60);
    auto* top = MenuItemImage::create("start_1.png", "start_2.png");
    auto* middle = MenuItemImage::create("tall.png", "tall.png");
    auto* bottom = MenuItemImage::create("start_1.png", "start_2.png");
    Menu* menu = Menu::create(top, middle, bottom);
    m_scene->addChild(menu);
    menu->alignItemsVerticallyWithPadding(20);

    // The default position is the window centre; the column (40 + 60 + 40 + 2 * 20 = 180 high)
    // is centred on it.
    EXPECT_EQ(menu->getPosition(), Vec2(320, 480));
    // Offsets are from the menu's position. The column's top is at 90, so the first centre is 90 -
    // 20 = 70; its bottom edge at 50 less the padding puts the middle item's top at 30 and its
    // centre at 0.
    EXPECT_EQ(top->getPosition(), Vec2(0, 70));
    EXPECT_EQ(middle->getPosition(), Vec2(0, 0));
    EXPECT_EQ(bottom->getPosition(), Vec2(0, -70));
    const Rect topBox = top->getWorldBoundingBox();
    EXPECT_FLOAT_EQ(topBox.getMaxY(), 480 + 90);
    EXPECT_FLOAT_EQ(topBox.getMidX(), 320);
    EXPECT_FLOAT_EQ(bottom->getWorldBoundingBox().getMinY(), 480 - 90);
    // The gap between neighbours is the padding.
    EXPECT_FLOAT_EQ(topBox.getMinY() - middle->getWorldBoundingBox().getMaxY(), 20);
}

TEST_F(MenuTest, ItemsCarryTagsAndZOrderAndTheFrontOneWins) {
    std::vector<int> pressed;
    auto handler = [&pressed](Ref* sender) {
        pressed.push_back(static_cast<Node*>(sender)->getTag());
    };
    auto* back = MenuItemImage::create("start_1.png", "start_2.png", handler);
    auto* front = MenuItemImage::create("start_1.png", "start_2.png", handler);
    Menu* menu = Menu::create();
    // The front item is added first, so insertion order alone would favour the other one. Both sit
    // on the same spot, and z-order 2 against 1 decides.
    menu->addChild(front, 2, 12);
    menu->addChild(back, 1, 11);
    m_scene->addChild(menu);
    EXPECT_EQ(menu->getChildByTag(11), back);

    tap({320, 480});
    EXPECT_EQ(pressed, std::vector<int>{12});
}

// A plain object as callback target; one method keeps the sender and the other only counts, so a
// test can tell which was called.
struct Screen {
    void newGame(Ref* sender) { senders.push_back(sender); }
    void other(Ref*) { ++others; }
    std::vector<Ref*> senders;
    int others = 0;
};

TEST_F(MenuTest, ImagesAndCallbackCanBeReplacedAfterCreation) {
    Screen screen;
    auto* item = MenuItemImage::create("start_1.png", "start_2.png", &screen, &Screen::newGame);
    Menu* menu = Menu::create(item);
    m_scene->addChild(menu);
    tap({320, 480});
    ASSERT_EQ(screen.senders.size(), 1u);
    EXPECT_EQ(screen.senders[0], item);

    item->setCallback(&screen, &Screen::other);
    tap({320, 480});
    // Still one: the new callback replaces the old instead of joining it.
    EXPECT_EQ(screen.senders.size(), 1u);
    EXPECT_EQ(screen.others, 1);

    // A bigger picture makes a bigger item, for both states.
    image("wide.png", 300, 40);
    SpriteFrame* wide = SpriteFrame::createWithImageFile("wide.png");
    item->setNormalSpriteFrame(wide);
    item->setSelectedSpriteFrame(wide);
    EXPECT_EQ(item->getContentSize(), Size(300, 40));
    // This is 140 from the centre: outside the old half width of 50, inside the new one of 150.
    tap({460, 480});
    EXPECT_EQ(screen.others, 2);

    // A child the game puts on the item draws over the images and survives their change.
    auto* label = Sprite::create("start_1.png");
    item->addChild(label, 1, 15);
    item->setNormalImage(Sprite::create("start_2.png"));
    EXPECT_EQ(item->getChildByTag(15), label);
    // The selected image is still 300 wide here, so the size follows the normal image.
    EXPECT_EQ(item->getContentSize(), Size(100, 40));
}

// Creation still returns an item, with zero size. The first tap falls exactly on its position,
// where a hit test that counted the edges of an empty box would fire.
TEST_F(MenuTest, MissingImagesGiveAnEmptyItemThatNothingHits) {
    int fired = 0;
    auto* item = MenuItemImage::create("none_1.png", "none_2.png", [&fired](Ref*) { ++fired; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(0, 0));
    m_scene->addChild(Menu::create(item));
    tap({320, 480});
    tap({321, 481});
    EXPECT_EQ(fired, 0);
}

TEST_F(MenuTest, ToggleSwitchesItsItemOnEachPressAndCallsItsHandler) {
    image("pause.png", 60, 60);
    auto* first = MenuItemImage::create("pause.png", "pause.png");
    auto* second = MenuItemImage::create("start_1.png", "start_2.png");
    std::vector<std::size_t> indices;
    // Declared ahead of creation because the handler captures it by reference and reads it only
    // when pressed.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) {
            EXPECT_EQ(sender, toggle);
            // Read inside the handler: the first press records 1, so the switch happens before the
            // call.
            indices.push_back(toggle->getSelectedIndex());
        },
        {first, second});
    m_scene->addChild(Menu::create(toggle));
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getSelectedItem(), first);
    EXPECT_EQ(toggle->getContentSize(), Size(60, 60));

    // The pressed look is the shown sub-item's.
    touchBegan({320, 480});
    step();
    EXPECT_TRUE(first->isSelected());
    touchEnded({320, 480});
    step();
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(indices, std::vector<std::size_t>{1});
    EXPECT_EQ(toggle->getSelectedItem(), second);
    EXPECT_EQ(second->getParent(), toggle);
    // The sub-item not shown is detached from the toggle, not just hidden.
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(toggle->getContentSize(), Size(100, 40));

    tap({320, 480});
    // With two items, the second press wraps from 1 back to 0.
    EXPECT_EQ(indices, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(toggle->getSelectedItem(), first);

    Screen screen;
    auto* byMember =
        MenuItemToggle::createWithTarget(&screen, &Screen::newGame,
                                         {MenuItemImage::create("pause.png", "pause.png"),
                                          MenuItemImage::create("pause.png", "pause.png")});
    auto* menu = Menu::create(byMember);
    // Moved clear of the first toggle, which still sits at the window centre.
    menu->setPosition(100, 100);
    m_scene->addChild(menu);
    tap({100, 100});
    tap({100, 100});
    // The sender is the toggle itself on both presses, not the sub-item being shown.
    EXPECT_EQ(screen.senders, (std::vector<Ref*>{byMember, byMember}));
}

TEST_F(MenuTest, AHandlerMayRemoveItsOwnMenu) {
    auto* item = MenuItemImage::create("start_1.png", "start_2.png");
    Menu* menu = Menu::create(item);
    // Set after creation because the handler needs the menu, which is itself built from the item.
    item->setCallback([menu](Ref*) { menu->removeFromParent(); });
    m_scene->addChild(menu);
    tap({320, 480});
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    // No assertion follows: the tap only has to pass without reaching the removed menu.
    tap({320, 480});
}

TEST_F(MenuTest, AMenuAddedAgainAfterRemovalStillTakesTouches) {
    MenuItemImage* item = addRecordingItem();
    // Removal drops the scene's reference, so this one keeps the menu alive while it has no
    // parent. It is released only after the scene holds the menu again.
    m_menu->retain();
    m_menu->removeFromParent();
    tap({320, 480});
    EXPECT_TRUE(m_fired.empty());
    m_scene->addChild(m_menu);
    m_menu->release();
    tap({320, 480});
    ASSERT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(m_fired[0], item);
}

}  // namespace
}  // namespace engine
