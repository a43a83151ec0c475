/*
 * Checks how the two background tiles of a battle scroll, pause, choose their picture and scale.
 * The scrolling tests need a running battle, because the map moves with its frames and watches the
 * player's body; the others create a map alone. Positions are compared at exact frames, so each
 * step counts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "battle/CGameMap.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/render/View.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

class CGameMapTest : public BattleTest {
protected:
    [[nodiscard]] static float y1() { return CGameManager::m_pGameMap->m_pTile1->getPositionY(); }
    [[nodiscard]] static float y2() { return CGameManager::m_pGameMap->m_pTile2->getPositionY(); }
};

TEST_F(CGameMapTest, TilesScrollFourUnitsAFrameAndLeapfrog) {
    bootBattle();
    CGameMap* map = CGameManager::m_pGameMap;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildByTag(1), map->m_pTile1);
    EXPECT_EQ(map->getChildByTag(2), map->m_pTile2);
    EXPECT_EQ(map->m_pTile1->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_FLOAT_EQ(map->m_pTile1->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(map->m_pTile1->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(y1(), 0);
    EXPECT_FLOAT_EQ(y2(), 1920);

    struct Case {
        int frame;
        float tile1;
        float tile2;
    };
    // A tile is moved once it has passed -1920, not on reaching it. At frame 481 the first tile is
    // at -1924; at 482 it lands 1920 above the second, at -8 + 1920 = 1912. The second does the
    // same at 962.
    const std::vector<Case> cases = {
        {1, -4, 1916}, {480, -1920, 0}, {481, -1924, -4}, {482, 1912, -8}, {962, -8, 1912},
    };
    int frame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The frames of the table are absolute, so only the difference to the last case is run.
        step(c.frame - frame);
        frame = c.frame;
        EXPECT_FLOAT_EQ(y1(), c.tile1);
        EXPECT_FLOAT_EQ(y2(), c.tile2);
        EXPECT_FLOAT_EQ(map->m_pTile1->getPositionX(), 0);
        EXPECT_FLOAT_EQ(map->m_pTile2->getPositionX(), 0);
    }
}

TEST_F(CGameMapTest, StandsStillWhileThePlayersBodyIsHidden) {
    bootBattle();
    step(10);
    ASSERT_FLOAT_EQ(y1(), -40);
    player()->m_pSprite->setVisible(false);
    step(100);
    EXPECT_FLOAT_EQ(y1(), -40);
    EXPECT_FLOAT_EQ(y2(), 1880);
    player()->m_pSprite->setVisible(true);
    step(1);
    EXPECT_FLOAT_EQ(y1(), -44);
    EXPECT_FLOAT_EQ(y2(), 1876);
}

TEST_F(CGameMapTest, PictureFollowsTheParityOfTheFirstDrawAfterSeedingWithTheSecond) {
    launch({kW, kH});
    for (double seconds : {1700000000.0, 1700000001.0, 1700000002.0, 1700000003.0}) {
        SCOPED_TRACE(seconds);
        // The fraction of 0.75 must be dropped: the map has to seed with the whole second, as the
        // next line does.
        engine::Clock::setManual(seconds + 0.75);
        engine::random::seed(static_cast<unsigned>(seconds));
        // This draw uses up a number, so the prediction only holds if create() seeds again.
        const char* expected = engine::random::next() % 2 == 0 ? "bg1.png" : "bg2.png";
        CGameMap* map = CGameMap::create();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->m_pTile1->getPictureName(), expected);
        EXPECT_EQ(map->m_pTile2->getPictureName(), expected);
        EXPECT_GT(map->m_pTile1->getContentSize().height, 0);
    }
    // The clock is shared, so later tests would otherwise keep the last manual time.
    engine::Clock::setReal();
}

TEST_F(CGameMapTest, TilesAreStretchedToTheWindowWidthOnly) {
    launch({1080, 1920});
    CGameMap* map = CGameMap::create();
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->m_pTile1->getScaleX(), 1.0f);
    engine::Director::getInstance().getOpenGLView()->setDesignResolutionSize(
        800, 1422, engine::ResolutionPolicy::ShowAll);
    map = CGameMap::create();
    // The design width counts, not the 1080 pixels of the window: 800 / 640 stretches the tile by
    // 1.25.
    EXPECT_FLOAT_EQ(map->m_pTile2->getScaleX(), 800.0f / 640.0f);
    EXPECT_FLOAT_EQ(map->m_pTile2->getScaleY(), 1.0f);
    EXPECT_FLOAT_EQ(map->m_pTile2->getPositionY(), 1920);
}

}  // namespace
}  // namespace game::test
