/*
 * Runs interval actions on nodes of a live scene, one frame of 1/60 s at a time, and looks at the
 * nodes part of the way through and at the end. Durations turn into frame counts: 0.5 s is 30
 * steps, so step(15) stops halfway. Values on the way are mostly compared with a tolerance, end
 * values mostly exactly, since an action has to land on its target. A finished action leaves the
 * node in the same step, which the counts of running actions show. The tests of Animate add a
 * strip of four sprite frames to the same fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/StageFixture.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CatmullRomTo.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/Texture.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

class IntervalActionsTest : public test::StageFixture {
protected:
    Node* addNode(Vec2 position = {}) {
        Node* node = Node::create();
        node->setPosition(position);
        scene()->addChild(node);
        return node;
    }
    // Runs a blink for its whole duration and counts the spells during which the node was hidden.
    int hiddenSpells(Node* node, int frames) {
        int spells = 0;
        // Only a change from visible to hidden counts, so a spell of several frames is one. The
        // state is taken before the first step, so a node hidden from the start adds nothing until
        // it has been shown.
        bool wasVisible = node->isVisible();
        for (int i = 0; i < frames; ++i) {
            step();
            if (wasVisible && !node->isVisible()) ++spells;
            wasVisible = node->isVisible();
        }
        return spells;
    }
};

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(IntervalActionsTest, MoveByIsRelativeToWhereTheNodeIsWhenItStarts) {
    Node* node = addNode({10, 20});
    node->runAction(MoveBy::create(0.5f, {30, -40}));
    step(15);
    // Half of (30, -40) added to (10, 20).
    expectNear(node->getPosition(), {25, 0});
    step(15);
    EXPECT_EQ(node->getPosition(), Vec2(40, -20)) << "ends exactly on the target";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    step(10);
    EXPECT_EQ(node->getPosition(), Vec2(40, -20));

    // A second move starts from where the first one ended: (40, -20) + (30, -40) = (70, -60).
    node->runAction(MoveBy::create(0.5f, {30, -40}));
    step(30);
    EXPECT_EQ(node->getPosition(), Vec2(70, -60));
}

TEST_F(IntervalActionsTest, MoveByGoesOnFromWhereSomethingElsePutTheNode) {
    Node* node = addNode({10, 20});
    node->runAction(MoveBy::create(0.5f, {30, -40}));
    step(15);
    // Half of the move is done by now, and (15, -20) is left. The action adds its steps to the
    // present position, so it ends on (115, 80). Working from the remembered start would pull the
    // node back to (40, -20).
    node->setPosition({100, 100});
    step(15);
    EXPECT_EQ(node->getPosition(), Vec2(115, 80)) << "the rest of the delta, from the new place";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(IntervalActionsTest, MoveToEndsOnTheTargetWhereverItStarted) {
    Node* node = addNode({10, 20});
    node->runAction(MoveTo::create(1.0f, {100, 200}));
    step(30);
    // Halfway from (10, 20) to (100, 200): 10 + 90 / 2 and 20 + 180 / 2.
    expectNear(node->getPosition(), {55, 110});
    step(30);
    EXPECT_EQ(node->getPosition(), Vec2(100, 200));
}

TEST_F(IntervalActionsTest, OtherIntervalActionsReachTheirEndState) {
    Node* node = addNode();
    // The start value is read from the node: from 200 down to 100, the middle is 150. The scale
    // goes from 1 to 3 and passes 2. The three actions run side by side on one node.
    node->setOpacity(200);
    node->runAction(FadeTo::create(0.5f, 100));
    node->runAction(ScaleTo::create(0.5f, 3.0f));
    node->runAction(RotateBy::create(0.5f, 90));
    step(15);
    EXPECT_EQ(node->getOpacity(), 150);
    EXPECT_NEAR(node->getScale(), 2.0f, 1e-4);
    EXPECT_NEAR(node->getRotation(), 45, 1e-3);
    step(15);
    EXPECT_EQ(node->getOpacity(), 100);
    EXPECT_EQ(node->getScaleX(), 3.0f);
    EXPECT_EQ(node->getScaleY(), 3.0f);
    EXPECT_EQ(node->getRotation(), 90);

    node->runAction(RotateBy::create(0.25f, -30));
    node->runAction(DelayTime::create(0.25f));
    // 0.25 s is 15 frames, so after 14 both actions are still there, and the next step ends both.
    // The turn counts from the 90 degrees reached before: 90 - 30 = 60.
    step(14);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    step(1);
    EXPECT_EQ(node->getRotation(), 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(IntervalActionsTest, FadeOutEndsTransparentAndFadeInOpaque) {
    Node* node = addNode();
    node->runAction(FadeOut::create(0.5f));
    step(15);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    step(15);
    EXPECT_EQ(node->getOpacity(), 0);
    node->runAction(FadeIn::create(0.25f));
    step(15);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(IntervalActionsTest, BlinkHidesTheNodeCountTimesAndRestoresItsVisibility) {
    for (int count : {1, 3, 5}) {
        SCOPED_TRACE(count);
        Node* node = addNode();
        node->runAction(Blink::create(1.0f, count));
        // 60 frames are the whole second of the blink, so each of its spells falls within the
        // count.
        EXPECT_EQ(hiddenSpells(node, 60), count);
        EXPECT_TRUE(node->isVisible());
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }

    Node* hiddenAtStart = addNode();
    hiddenAtStart->setVisible(false);
    hiddenAtStart->runAction(Blink::create(0.5f, 2));
    step(40);
    EXPECT_FALSE(hiddenAtStart->isVisible()) << "the visibility at the start comes back";

    Node* stopped = addNode();
    stopped->runAction(Blink::create(1.0f, 2));
    step(3);
    // The node must be hidden at this moment, or the check after the stop would prove nothing.
    ASSERT_FALSE(stopped->isVisible());
    stopped->stopAllActions();
    EXPECT_TRUE(stopped->isVisible()) << "stopping a blink also restores the visibility";
}

TEST_F(IntervalActionsTest, SplinePassesEveryControlPointInOrderAtTheSegmentBoundaries) {
    const std::vector<Vec2> points = {{0, 0}, {100, 300}, {400, 200}, {320, 800}, {50, 500}};
    // Held by a RefPtr, as the array is used again for a second spline after 120 frames have
    // drained the pool.
    RefPtr<PointArray> array(PointArray::create(points.size()));
    for (Vec2 p : points) array->addControlPoint(p);

    // Four segments of 0.5 s each: boundaries every 30 frames.
    Node* node = addNode(points[0]);
    node->runAction(CatmullRomTo::create(2.0f, array.get()));
    std::vector<Vec2> atBoundaries;
    float travelled = 0;
    Vec2 last = node->getPosition();
    for (int frame = 1; frame <= 120; ++frame) {
        step(1);
        travelled += node->getPosition().distance(last);
        last = node->getPosition();
        if (frame % 30 == 0) atBoundaries.push_back(node->getPosition());
    }
    ASSERT_EQ(atBoundaries.size(), 4u);
    for (std::size_t i = 0; i < atBoundaries.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance is wider here because 30 frame times added up as floats need not meet the
        // boundary exactly, and the node moves fast there.
        expectNear(atBoundaries[i], points[i + 1], 0.05f);
    }
    EXPECT_EQ(node->getPosition(), points.back());
    // The straight lines from point to point add up to about 1641, while the direct way from first
    // to last is about 502. 1500 lies between the two and leaves room for sampling once a frame.
    EXPECT_GT(travelled, 1500.0f) << "the path goes through the points, not straight to the end";

    // The same, straight from the curve, at every boundary and in between.
    auto* spline = CatmullRomTo::create(2.0f, array.get());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Five points make four segments of equal time, so point i is reached at i / 4.
        expectNear(spline->positionAt(static_cast<float>(i) / 4.0f), points[i], 1e-3f);
    }
    // 0.125 is the middle of the first segment. The curve should be strictly between the first two
    // points on both axes there.
    Vec2 mid = spline->positionAt(0.125f);
    EXPECT_GT(mid.x, 0);
    EXPECT_LT(mid.x, 100);
    EXPECT_GT(mid.y, 0);
    EXPECT_LT(mid.y, 300);
}

TEST_F(IntervalActionsTest, SplineBendsAsACardinalSplineOfTensionHalf) {
    RefPtr<PointArray> square(PointArray::create());
    for (Vec2 p : {Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), Vec2(0, 100)})
        square->addControlPoint(p);
    // Four points make three segments, so 0.5 is the middle of the second, from P1 to P2. The
    // tangents are a quarter of P2 - P0 and of P3 - P1, and weigh 1/8 at that place: 0.5 + 0.25 /
    // 8 = 0.53125. So x is 0.53125 * 200 = 106.25.
    auto* spline = CatmullRomTo::create(3.0f, square.get());
    // Midway along the middle side: 0.53125 (P1 + P2) - 0.03125 (P0 + P3). The textbook
    // Catmull-Rom curve would bulge further out, to x = 112.5.
    expectNear(spline->positionAt(0.5f), {106.25f, 50.0f});
}

TEST_F(IntervalActionsTest, SplineNeedsAtLeastOnePoint) {
    // With no array or an empty one there is no path, and create() gives null instead of an
    // action.
    EXPECT_EQ(CatmullRomTo::create(1.0f, nullptr), nullptr);
    EXPECT_EQ(CatmullRomTo::create(1.0f, PointArray::create()), nullptr);
    PointArray* one = PointArray::create();
    one->addControlPoint({7, 9});
    Node* node = addNode();
    // A single point has no segment to travel: the node, which starts at (0, 0), is on the point
    // while the action still runs and stays there after it.
    node->runAction(CatmullRomTo::create(0.1f, one));
    step(3);
    EXPECT_EQ(node->getPosition(), Vec2(7, 9));
    step(10);
    EXPECT_EQ(node->getPosition(), Vec2(7, 9));
}

class AnimateTest : public IntervalActionsTest {
protected:
    void SetUp() override {
        IntervalActionsTest::SetUp();
        Image image;
        image.width = 32;
        image.height = 8;
        image.rgba.assign(32 * 8 * 4, 255);
        m_texture = Texture::createWithImage(std::move(image), "animate-test-strip");
        // A failed ASSERT in SetUp() makes gtest skip the test body, which would otherwise use the
        // missing texture.
        ASSERT_TRUE(m_texture);
        for (int i = 0; i < 4; ++i) {
            // The strip is 32 x 8, cut into four 8 x 8 frames at x = 0, 8, 16 and 24. m_held keeps
            // them alive, and m_frames lists the same objects in the same order as plain pointers.
            m_held.emplace_back(SpriteFrame::create(m_texture.get(), Rect(8.0f * i, 0, 8, 8)));
            m_frames.push_back(m_held.back().get());
        }
    }
    // Which of the animation's frames the sprite shows (-1 for another one).
    int shownFrame(const Sprite* sprite) const {
        // Compares pointers, not rectangles, so the sprite has to show the very objects the
        // animation was given.
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            if (sprite->getSpriteFrame() == m_frames[i]) return static_cast<int>(i);
        }
        return -1;
    }
    // Makes a new animation on each call and does not hold it. A caller hands it to an action at
    // once or keeps it in a RefPtr.
    Animation* animation(unsigned loops) const {
        return Animation::createWithSpriteFrames(m_frames, 0.1f, loops);
    }

    RefPtr<Texture> m_texture;
    std::vector<RefPtr<SpriteFrame>> m_held;  // so the frames outlive the pool drains of the frames
    std::vector<SpriteFrame*> m_frames;
};

TEST_F(AnimateTest, EachFrameShowsForItsDelay) {
    Sprite* sprite = Sprite::create();
    scene()->addChild(sprite);
    RefPtr<Animation> held(animation(1));
    auto* animate = Animate::create(held.get());
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    sprite->runAction(animate);
    EXPECT_EQ(shownFrame(sprite), 0) << "the first frame shows as soon as the animation runs";

    // 0.1 s per frame is six frames of 1/60 s: frame k shows from 0.1 k.
    std::vector<int> shown;
    for (int frame = 1; frame <= 30; ++frame) {
        step(1);
        shown.push_back(shownFrame(sprite));
    }
    // After step n the time is n / 60 s, so frame 1 appears with step 6. That leaves five entries
    // of 0, then six each of 1 and 2, and 3 from step 18 on, kept after the end at step 24.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                       2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
}

TEST_F(AnimateTest, LoopsPlayTheFramesAgainAndStopOnTheLast) {
    Sprite* sprite = Sprite::create();
    scene()->addChild(sprite);
    sprite->runAction(Animate::create(animation(3)));
    std::vector<int> atFrameStarts;
    for (int frame = 1; frame <= 80; ++frame) {
        step(1);
        // Looks at steps 3, 9, 15 and so on, the middle of each 0.1 s, away from the changes.
        // Three loops of 0.4 s take 72 steps, so the thirteenth look, at step 75, finds the last
        // frame still shown.
        if (frame % 6 == 3) atFrameStarts.push_back(shownFrame(sprite));
    }
    EXPECT_EQ(atFrameStarts, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 3}));
    EXPECT_EQ(shownFrame(sprite), 3);
}

TEST_F(AnimateTest, EmptyOrZeroLoopAnimationsLeaveTheSpriteAlone) {
    Sprite* sprite = Sprite::createWithSpriteFrame(m_frames[2]);
    scene()->addChild(sprite);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // Neither animation has anything to play, one for lack of frames and the other with zero
    // loops. Both actions finish by themselves and leave the sprite on frame 2.
    sprite->runAction(Animate::create(Animation::createWithSpriteFrames({}, 0.1f)));
    sprite->runAction(Animate::create(animation(0)));
    step(3);
    EXPECT_EQ(shownFrame(sprite), 2);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace engine
