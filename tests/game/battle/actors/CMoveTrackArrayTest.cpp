/*
 * Compares the control points of enemy and boss tracks with coordinates worked out by hand for one
 * window size. The tracks are computed from the window, and for bosses also from the body's height
 * and width, so a window is launched before each test. Two dispatchers choose a track by type
 * number and give null for a type they do not know.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/CMoveTrackArray.h"
#include "engine/core/RefPtr.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

class CMoveTrackArrayTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The fixed coordinates in these tests hold for this window of 640 x 960; the last test
        // launches another one to see them change.
        launch({kW, kH});
    }

    static std::vector<Vec2> points(const engine::PointArray* track) {
        // A null track becomes an empty list, so a comparison with expected points fails cleanly
        // instead of crashing. Two null tracks would compare equal, which is why refused types are
        // checked on the pointer itself.
        return track == nullptr ? std::vector<Vec2>{} : track->getControlPoints();
    }
};

TEST_F(CMoveTrackArrayTest, EnemyTracksOnA640By960Window) {
    // The points are fractions of the window: 320 is 1/2 of 640 and 840 is 7/8 of 960, 512 and 768
    // are 4/5 of each side. The last point repeats the first, which closes the loop.
    EXPECT_EQ(points(CMoveTrackArray::getEnemyArray(1)),
              (std::vector<Vec2>{{320, 840}, {512, 768}, {128, 576}, {256, 480}, {320, 840}}));
    // Tracks 2 and 3 begin and end outside the window, at x = -80 on the left and x = 768 on the
    // right.
    EXPECT_EQ(points(CMoveTrackArray::getEnemyArray(2)),
              (std::vector<Vec2>{{-80, 768}, {384, 480}, {-80, 240}}));
    EXPECT_EQ(points(CMoveTrackArray::getEnemyArray(3)),
              (std::vector<Vec2>{{768, 768}, {128, 480}, {768, 240}}));
    EXPECT_EQ(points(CMoveTrackArray::getEnemyArray(4)),
              (std::vector<Vec2>{{128, 864}, {512, 864}, {512, 672}, {128, 672}, {128, 864}}));
    const std::vector<Vec2> five = points(CMoveTrackArray::getEnemyArray(5));
    ASSERT_EQ(five.size(), 5u);
    // 640 / 6 is not a whole number, so this coordinate is compared with float tolerance.
    EXPECT_FLOAT_EQ(five[0].x, 640.0f / 6);
    EXPECT_EQ(five[1], Vec2(560, 840));
    EXPECT_EQ(five[2], Vec2(560, 480));
    EXPECT_EQ(five[4], five[0]);
}

TEST_F(CMoveTrackArrayTest, DispatchersMapTheirTypesAndRefuseOthers) {
    EXPECT_EQ(points(CMoveTrackArray::getEnemyArray(6)), points(CMoveTrackArray::getEnemyArray(4)));
    EXPECT_EQ(points(CMoveTrackArray::getEnemyArray(7)), points(CMoveTrackArray::getEnemyArray(5)));
    // Types 1 to 7 are known, so 0 and 8 test the values just outside the range; for bosses the
    // range is 1 to 3.
    for (int type : {0, 8, -1, 100}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(CMoveTrackArray::getEnemyArray(type), nullptr);
    }
    for (int type : {0, 4, -3}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(CMoveTrackArray::getBossArray(type, 200, 150), nullptr);
    }
    EXPECT_EQ(points(CMoveTrackArray::getBossArray(2, 200, 150)),
              points(CMoveTrackArray::getBossArray2(200, 150)));
}

TEST_F(CMoveTrackArrayTest, BossTracksUseTheIntegerHalvesOfTheBody) {
    // A boss 200 high and 150 wide: h = 100, w = 75, top = 840, m(1/2) = 470.
    const std::vector<Vec2> three = points(CMoveTrackArray::getBossArray(3, 200, 150));
    EXPECT_EQ(three, (std::vector<Vec2>{{320, 840},
                                        {75, 470},
                                        {320, 480},
                                        {565, 470},
                                        {320, 840},
                                        {565, 840},
                                        {75, 840},
                                        {75, 480},
                                        {75, 840},
                                        {320, 840}}));

    // Odd sizes are halved with truncation: 151 wide gives w = 75, 201 high h = 100.
    EXPECT_EQ(points(CMoveTrackArray::getBossArray(3, 201, 151)), three);

    struct Case {
        int type;
        std::size_t count;
    };
    for (const Case& c : {Case{1, 12}, Case{2, 13}, Case{3, 10}}) {
        SCOPED_TRACE(c.type);
        const std::vector<Vec2> track = points(CMoveTrackArray::getBossArray(c.type, 200, 150));
        ASSERT_EQ(track.size(), c.count);
        // Every boss track starts and ends at the top centre and keeps the body on screen.
        EXPECT_EQ(track.front(), Vec2(320, 840));
        EXPECT_EQ(track.back(), Vec2(320, 840));
        // The points are body centres, so half the width must remain on either side and half the
        // height below.
        for (const Vec2& point : track) {
            EXPECT_GE(point.x, 75);
            EXPECT_LE(point.x, 565);
            EXPECT_GE(point.y, 100);
        }
    }
    const std::vector<Vec2> one = points(CMoveTrackArray::getBossArray(1, 200, 150));
    EXPECT_EQ(one[1], Vec2(75, 840));
    EXPECT_EQ(one[6], Vec2(565, 840));
    EXPECT_EQ(one[8], Vec2(320, 640));
    // The same formula at 2/3 of the way up from h to top: 100 + 2/3 * 740, about 593.3.
    EXPECT_FLOAT_EQ(one[10].y, 100 + 2.0f / 3 * 740);
}

TEST_F(CMoveTrackArrayTest, TracksFollowTheWindowAtEveryCall) {
    // The reference keeps the first track alive across the director's reset, as its points are
    // read again at the end.
    const engine::RefPtr<engine::PointArray> before = CMoveTrackArray::getEnemyArray(1);
    engine::Director::getInstance().reset();
    launch({kW, 1138});
    const std::vector<Vec2> after = points(CMoveTrackArray::getEnemyArray(1));
    ASSERT_EQ(after.size(), 5u);
    // The height is read back from the director, so the test relies on the size in force and not
    // on the one requested.
    EXPECT_FLOAT_EQ(after[0].y, 7 * engine::Director::getInstance().getWinSize().height / 8);
    EXPECT_NE(after[0], before->getControlPointAtIndex(0));
}

}  // namespace
}  // namespace game::test
