/*
 * Checks the level map: where its buttons stand, what a press on an open or a locked level does,
 * how the opening scroll runs and how damaged chapter files are read. The fixture replaces the
 * battle, scene 5, with a factory that records the current level and the loaded enemies at the
 * moment the scene is built. Tests mostly open the map through the normal screen switch, wait for
 * the cross-fade and the scroll to end, then tap nodes and compare the record with the shared game
 * data. Tests that need earlier data or exact timing start the game by hand, because scores and
 * chapter contents must be in place before the map is built.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/Config.h"
#include "engine/actions/Action.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/menus/MenuTestSupport.h"
#include "menus/GameMapLayer.h"
#include "menus/StartMenu.h"

namespace game::test {
namespace {

/// What the battle's factory saw when the level map asked for scene 5.
struct BattleRequest {
    int builds = 0;
    // Stays at -1 until a battle is built, so a missing battle cannot be mistaken for level 0.
    int level = -1;
    std::map<int, EnemyType> enemies;
};

class GameMapLayerTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The record is filled while the scene is being made, so a level or an enemy file set too
        // late shows up here as a wrong value. The empty layer lets the screen switch finish
        // without a real battle.
        ScreenRegistry::setFactory(5, [this] {
            ++m_battle.builds;
            m_battle.level = data()->m_iCurLevel;
            m_battle.enemies = Config::sharedConfig()->getEnemyType();
            return engine::Layer::create();
        });
    }

    /// Boots the game with `maxLevel` open and, when given, another chapter file, and opens the
    /// level map; the scroll to the bottom has ended.
    void openMap(int maxLevel = 1, const std::string* chapter = nullptr) {
        launch({kW, kH});
        if (chapter != nullptr) {
            // The replacement is found through an extra search path. Cached lookups are dropped
            // afterwards so that a path resolved during launch is not reused, and both steps must
            // come before the switch that builds the map.
            writeFile(m_assets / "map_0.json", *chapter);
            engine::FileUtils& files = engine::FileUtils::getInstance();
            files.addSearchPath(m_assets.path(), true);
            files.purgeCachedEntries();
        }
        // A fresh install already starts at 1, so the default leaves the saved progress untouched.
        if (maxLevel != 1) data()->setMapMaxLevel(maxLevel);
        CGameEvents::startFlipInterface(2);
        waitForScreen();
        // The opening scroll lasts one second, and a tap sent while it runs could miss the moving
        // button.
        platform().advance(1.0);
    }

    [[nodiscard]] static GameMapLayer* map() { return screen<GameMapLayer>(); }
    // A button's tag is its level index, counted from 0. The result is null when another screen is
    // showing, when the index has no child or when that child is not a button.
    [[nodiscard]] static engine::Button* level(int j) {
        return map() ? dynamic_cast<engine::Button*>(map()->getMapView()->getChildByTag(j))
                     : nullptr;
    }
    // Filters by class, which leaves out the background image, the score labels and the marker.
    // The map must be on the stage, since map() is dereferenced directly.
    [[nodiscard]] static std::vector<engine::Button*> buttons() {
        return childrenOf<engine::Button>(map()->getMapView()->getInnerContainer());
    }
    [[nodiscard]] static engine::Node* marker() {
        return map() ? map()->getMapView()->getChildByTag(GameMapLayer::kMarkerTag) : nullptr;
    }

    /// Scrolls the map so that content height `y` shows in the middle of the window.
    static void showContentAt(float y) {
        // A point at content height y appears at container position plus y, so kH / 2 - y puts it
        // at 480. For level 14 at height 1780 the container moves to -1300.
        map()->getMapView()->setInnerContainerPosition({0, kH / 2 - y});
    }

    BattleRequest m_battle;
    TempDir m_assets;
};

// Levels run in rows of three, left to right at x = 100, 300, 500 and then right to left at 490,
// 290, 90. Each level is 120 higher than the one before, starting at 200, except the last.
TEST_F(GameMapLayerTest, LevelButtonsZigZagUpTheMap) {
    openMap(14);
    ASSERT_NE(map(), nullptr);
    struct Case {
        int level;
        engine::Vec2 at;
    };
    // Level 13 follows the rule, 200 + 13 * 120 = 1760. Level 14 would land on 1880 but is
    // expected 100 lower, at 1780.
    const std::vector<Case> cases = {
        {0, {100, 200}}, {1, {300, 320}}, {2, {500, 440}},   {3, {490, 560}},   {4, {290, 680}},
        {5, {90, 800}},  {6, {100, 920}}, {13, {300, 1760}}, {14, {500, 1780}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ASSERT_NE(level(c.level), nullptr);
        EXPECT_TRUE(near(level(c.level)->getPosition(), c.at));
        EXPECT_TRUE(near(GameMapLayer::levelPosition(c.level, kW), c.at));
    }
    std::vector<engine::Button*> all = buttons();
    ASSERT_EQ(all.size(), 15u);
    for (int j = 0; j < 15; ++j) {
        // Picture numbers start at 1 and have two digits: j = 8 gives stage_09.png and j = 9 gives
        // stage_10.png.
        const std::string picture = (j < 9 ? "stage_0" : "stage_") + std::to_string(j + 1) + ".png";
        EXPECT_EQ(all[static_cast<std::size_t>(j)]->getTag(), j);
        engine::Texture* texture = engine::TextureCache::getInstance().getTextureForKey(picture);
        ASSERT_NE(texture, nullptr);
        // Comparing pointers shows that the normal and the pressed state share the one cached
        // texture.
        EXPECT_EQ(all[static_cast<std::size_t>(j)]->getNormalRenderer()->getTexture(), texture);
        EXPECT_EQ(all[static_cast<std::size_t>(j)]->getPressedRenderer()->getTexture(), texture);
    }
    ASSERT_NE(marker(), nullptr);
    // The marker keeps the regular height, 200 + 14 * 120 = 1880, and so stands 100 above the
    // lowered button of level 14.
    EXPECT_TRUE(near(marker()->getPosition(), {500, 1880}));
}

TEST_F(GameMapLayerTest, ScreenHoldsTheMapTheBackButtonAndTheAnimatedMarker) {
    openMap();
    GameMapLayer* layer = map();
    ASSERT_NE(layer, nullptr);
    engine::ScrollView* view = layer->getMapView();
    EXPECT_EQ(view->getDirection(), engine::ScrollView::Direction::Vertical);
    EXPECT_TRUE(view->isBounceEnabled());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_EQ(view->getContentSize(), engine::Size(kW, kH));
    EXPECT_EQ(view->getInnerContainerSize(), engine::Size(kW, GameMapLayer::kContentHeight));
    EXPECT_TRUE(near(view->getBoundingBox().origin, {0, 0}));

    std::vector<engine::ImageView*> pictures =
        childrenOf<engine::ImageView>(view->getInnerContainer());
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->getRenderer()->getPictureName(), "mapbg2.png");
    EXPECT_TRUE(near(pictures[0]->getBoundingBox().origin, {0, 0}));

    engine::MenuItemImage* back = itemOf(layer, "backicon_1.png");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(near(centreOf(back), {50, 50}));
    EXPECT_EQ(back->getParent()->getLocalZOrder(), 10);

    engine::Animation* attack = engine::AnimationCache::getInstance().getAnimation("attack");
    ASSERT_NE(attack, nullptr);
    // Seven frames of 0.1 s make one pass of 0.7 s.
    EXPECT_EQ(attack->getFrames().size(), 7u);
    EXPECT_FLOAT_EQ(attack->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(attack->getLoops(), 1u);

    // A fresh install opens levels 0 and 1; the marker is on level 1.
    engine::Node* mark = marker();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(near(mark->getPosition(), {300, 320}));
    EXPECT_EQ(mark->getColor(), engine::Color3B::RED);
    std::vector<engine::Sprite*> flames = childrenOf<engine::Sprite>(mark);
    ASSERT_EQ(flames.size(), 1u);
    // openMap has let at least a second pass since the map appeared, longer than one pass, and the
    // flame must still have an action running.
    EXPECT_EQ(flames[0]->getNumberOfRunningActions(), 1u);
    EXPECT_GT(flames[0]->getContentSize().width, 0);
}

// The scores are recorded between launch and the screen switch, which is why openMap is not used.
// The scroll need not end, because the positions compared are relative to the container.
TEST_F(GameMapLayerTest, WonLevelsShowTheirBestScoreUnderTheirButton) {
    launch({kW, kH});
    data()->recordScore(0, 12340);
    // A best score of zero still counts as a won level and must get a label, unlike a level with
    // no score.
    data()->recordScore(2, 0);
    CGameEvents::startFlipInterface(2);
    waitForScreen();
    engine::ScrollView* view = map()->getMapView();
    std::map<int, std::string> shown;
    for (engine::LabelTTF* label : childrenOf<engine::LabelTTF>(view->getInnerContainer())) {
        // The marker is a label too.
        if (label->getTag() == GameMapLayer::kMarkerTag) continue;
        // A score label's tag is the base tag plus the level index, so subtracting the base gives
        // the button it belongs to.
        const int j = label->getTag() - GameMapLayer::kBestScoreTag;
        shown[j] = label->getString();
        ASSERT_NE(level(j), nullptr);
        EXPECT_TRUE(near(
            label->getPosition(),
            level(j)->getPosition() - engine::Vec2(0, level(j)->getContentSize().height / 2 + 14)));
    }
    // Comparing the whole map also proves that level 1, which has no recorded score, shows no
    // label.
    EXPECT_EQ(shown, (std::map<int, std::string>{{0, "best 12,340"}, {2, "best 0"}}));
}

// The scene is put on the stage directly, without a cross-fade, so that the measured time starts
// with the scroll itself.
TEST_F(GameMapLayerTest, ScrollsToTheBottomInOneSecondAtConstantSpeed) {
    launch({kW, kH});
    engine::Scene* scene = GameMapLayer::scene();
    ASSERT_NE(scene, nullptr);
    auto* layer = dynamic_cast<GameMapLayer*>(scene->getChildren().front());
    engine::Director::getInstance().replaceScene(scene);
    platform().step();
    // At this negative offset the top of the content meets the top of the window; at 0 the bottom
    // of the content is showing.
    const float top = kH - GameMapLayer::kContentHeight;
    const float start = layer->getMapView()->getInnerContainerPosition().y;
    // The tolerance allows for the distance already scrolled during the first frame.
    EXPECT_NEAR(start, top, 20);
    platform().advance(0.5);
    // Half the distance after half the time tells a constant speed from an eased one.
    EXPECT_NEAR(layer->getMapView()->getInnerContainerPosition().y, top / 2, 20);
    // This brings the total to at least 1.05 s, just past the end of the scroll.
    platform().advance(0.55);
    EXPECT_FLOAT_EQ(layer->getMapView()->getInnerContainerPosition().y, 0);
    EXPECT_FALSE(layer->getMapView()->isAutoScrolling());
}

TEST_F(GameMapLayerTest, LockedLevelSaysSoAndStillOverwritesTheCurrentLevel) {
    openMap();
    GameMapLayer* layer = map();
    ASSERT_NE(layer, nullptr);
    // A fresh install has levels 0 and 1 open, so 2 is the first locked one. The press stores the
    // level even though no battle follows.
    tap(level(2));
    EXPECT_EQ(data()->m_iCurLevel, 2);
    EXPECT_EQ(m_battle.builds, 0);
    engine::LabelTTF* notice = labelOf(layer, "chapter not open");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getLocalZOrder(), 100);
    EXPECT_EQ(notice->getFontName(), "CourierNewPS-BoldItalicMT");
    EXPECT_FLOAT_EQ(notice->getFontSize(), 32);
    EXPECT_TRUE(near(notice->getPosition(), {kW / 2, kH / 2}));
    engine::Sprite* frame = spriteOf(layer, "kuang.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getLocalZOrder(), 1);
    // The notice and its frame fade out but stay children of the map, which is why their pointers
    // can still be read here.
    platform().advance(2.1);
    EXPECT_EQ(notice->getOpacity(), 0);
    EXPECT_EQ(frame->getOpacity(), 0);
    EXPECT_EQ(notice->getParent(), layer);
    EXPECT_FALSE(isTransitionRunning());
    EXPECT_EQ(screen<GameMapLayer>(), layer);

    // The next open level pressed overwrites it again before the battle is built.
    tap(level(0));
    EXPECT_EQ(m_battle.builds, 1);
    EXPECT_EQ(m_battle.level, 0);
    EXPECT_EQ(data()->m_iCurLevel, 0);
}

TEST_F(GameMapLayerTest, OpenLevelLoadsItsFileBeforeTheBattleIsBuilt) {
    struct Case {
        int level;
        int boss;
    };
    // The boss key is 100 plus the level, so finding it among the enemies tells which level's file
    // was loaded.
    for (const Case& c : std::vector<Case>{{0, 100}, {1, 101}, {7, 107}, {14, 114}}) {
        SCOPED_TRACE(c.level);
        // Every case starts from a new process and an empty record, so enemies or a build count
        // from the previous level cannot satisfy the checks.
        engine::Director::getInstance().reset();
        restartProcess();
        m_battle = {};
        openMap(14);
        ASSERT_NE(map(), nullptr);
        // After the opening scroll the window shows heights 0 to 960. Level 7 at 1040 and level 14
        // at 1780 lie above that and could not be tapped without scrolling.
        showContentAt(level(c.level)->getPositionY());
        tap(level(c.level));
        // Checked before waiting for the cross-fade: the battle is built as part of the press,
        // with its level and enemies already set.
        ASSERT_EQ(m_battle.builds, 1);
        EXPECT_EQ(m_battle.level, c.level);
        EXPECT_EQ(m_battle.enemies.size(), 6u);
        EXPECT_EQ(m_battle.enemies.count(c.boss), 1u);
        EXPECT_EQ(data()->m_iCurLevel, c.level);
        waitForScreen();
        EXPECT_EQ(screen<GameMapLayer>(), nullptr);
    }
}

TEST_F(GameMapLayerTest, BackReturnsToTheStartMenu) {
    openMap();
    tap(itemOf(map(), "backicon_1.png"));
    waitForScreen();
    EXPECT_NE(screen<StartMenu>(), nullptr);
}

TEST_F(GameMapLayerTest, ShortChapterFileHasNoMarker) {
    const std::string chapter =
        R"({"data":[{"name":"a","picture":"stage_01.png"},{"name":"b","picture":"stage_02.png"},)"
        R"({"name":"c","picture":"stage_03.png"}]})";
    // The marker belongs on level 5, but the file defines levels 0 to 2, so there is no place for
    // it.
    openMap(5, &chapter);
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(buttons().size(), 3u);
    EXPECT_EQ(marker(), nullptr);
}

TEST_F(GameMapLayerTest, DamagedChapterFilesNeverCrashTheMap) {
    struct Case {
        const char* name;
        std::string text;
        // Tags of the buttons expected. A damaged element is skipped without closing the gap, so a
        // bad element 1 leaves {0, 2} and the third level keeps its own place.
        std::vector<int> levels;
        // The marker is on level 1 in these cases, so it is expected just where element 1 is
        // usable.
        bool marker;
    };
    const std::string good0 = R"({"name":"a","picture":"stage_01.png"})";
    const std::string good2 = R"({"name":"c","picture":"stage_03.png"})";
    const std::vector<Case> cases = {
        {"empty file", "", {}, false},
        {"not JSON", "map of the world", {}, false},
        {"root is an array", "[" + good0 + "]", {}, false},
        {"no data", R"({"levels":[)" + good0 + "]}", {}, false},
        {"data is an object", R"({"data":)" + good0 + "}", {}, false},
        {"data is a string", R"({"data":"levels"})", {}, false},
        {"element is a number", R"({"data":[)" + good0 + ",7," + good2 + "]}", {0, 2}, false},
        {"element is a string",
         R"({"data":[)" + good0 + R"(,"stage_02.png",)" + good2 + "]}",
         {0, 2},
         false},
        {"element is null", R"({"data":[)" + good0 + ",null," + good2 + "]}", {0, 2}, false},
        {"element is an array",
         R"({"data":[)" + good0 + R"(,["b","stage_02.png"],)" + good2 + "]}",
         {0, 2},
         false},
        {"name missing",
         R"({"data":[)" + good0 + R"(,{"picture":"stage_02.png"},)" + good2 + "]}",
         {0, 2},
         false},
        {"picture missing",
         R"({"data":[)" + good0 + R"(,{"name":"b"},)" + good2 + "]}",
         {0, 2},
         false},
        {"name a number",
         R"({"data":[)" + good0 + R"(,{"name":2,"picture":"stage_02.png"},)" + good2 + "]}",
         {0, 2},
         false},
        {"picture a number",
         R"({"data":[)" + good0 + R"(,{"name":"b","picture":2},)" + good2 + "]}",
         {0, 2},
         false},
        {"picture an object",
         R"({"data":[)" + good0 + R"(,{"name":"b","picture":{}},)" + good2 + "]}",
         {0, 2},
         false},
        {"marked element damaged", R"({"data":[)" + good0 + ",{}," + good2 + "]}", {0, 2}, false},
        {"marked element fine",
         R"({"data":[)" + good0 + "," + good0 + "," + good2 + "]}",
         {0, 1, 2},
         true},
        {"missing picture file", R"({"data":[{"name":"a","picture":"nowhere.png"}]})", {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Director::getInstance().reset();
        restartProcess();
        // The address of an empty text is still not null, so the first case really writes an empty
        // file.
        openMap(1, &c.text);
        GameMapLayer* layer = map();
        ASSERT_NE(layer, nullptr);
        std::vector<int> tags;
        for (engine::Button* button : buttons()) {
            tags.push_back(button->getTag());
            EXPECT_TRUE(
                near(button->getPosition(), GameMapLayer::levelPosition(button->getTag(), kW)));
        }
        EXPECT_EQ(tags, c.levels);
        EXPECT_EQ(marker() != nullptr, c.marker);
        // The map still scrolls to its bottom and the back button still works.
        EXPECT_FLOAT_EQ(layer->getMapView()->getInnerContainerPosition().y, 0);
        tap(itemOf(layer, "backicon_1.png"));
        waitForScreen();
        EXPECT_NE(screen<StartMenu>(), nullptr);
    }
}

}  // namespace
}  // namespace game::test
