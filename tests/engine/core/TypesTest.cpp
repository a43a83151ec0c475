/*
 * Checks the geometry types and the clock with small hand-worked numbers. Transforms are built by
 * one helper, then composed, inverted and applied to points and rectangles. The clock test
 * switches the shared clock to manual and back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Types.h"

namespace engine {
namespace {

// Scales first, then rotates, then shifts by t.
AffineTransform rotationScale(float degreesCounterClockwise, float sx, float sy, Vec2 t) {
    float r = degreesCounterClockwise * 3.14159265f / 180.0f;
    return {std::cos(r) * sx, std::sin(r) * sx, -std::sin(r) * sy, std::cos(r) * sy, t.x, t.y};
}

TEST(AffineTransformTest, ComposesInOrderAndInverts) {
    AffineTransform scale = rotationScale(0, 2, 3, {0, 0});
    AffineTransform shift = rotationScale(0, 1, 1, {10, -5});
    // "after": first scale, then shift.
    Vec2 p = shift.after(scale).apply({1, 1});
    // (1, 1) scales to (2, 3), then shifts to (12, -2). In the other order it shifts to (11, -4),
    // then scales to (22, -12).
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, -2);
    p = scale.after(shift).apply({1, 1});
    EXPECT_FLOAT_EQ(p.x, 22);
    EXPECT_FLOAT_EQ(p.y, -12);

    AffineTransform t = rotationScale(30, 1.5f, 0.5f, {7, 9});
    for (Vec2 q : {Vec2(0, 0), Vec2(3, -4), Vec2(-100, 250)}) {
        Vec2 back = t.inverted().apply(t.apply(q));
        EXPECT_NEAR(back.x, q.x, 1e-3);
        EXPECT_NEAR(back.y, q.y, 1e-3);
    }
    // A singular transform (scale 0) has no inverse; the identity stands in.
    EXPECT_EQ(rotationScale(0, 0, 1, {}).inverted().apply({4, 5}), Vec2(4, 5));
}

TEST(AffineTransformTest, RectBoundsEveryCorner) {
    // A quarter turn sends (x, y) to (-y, x), so the 10 by 20 rectangle spans x from -20 to 0 and
    // y from 0 to 10.
    Rect r = rotationScale(90, 1, 1, {0, 0}).applyToRect({0, 0, 10, 20});
    EXPECT_NEAR(r.getMinX(), -20, 1e-4);
    EXPECT_NEAR(r.getMaxX(), 0, 1e-4);
    EXPECT_NEAR(r.getMinY(), 0, 1e-4);
    EXPECT_NEAR(r.getMaxY(), 10, 1e-4);
}

TEST(RectTest, EdgesCountAsInside) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_TRUE(r.containsPoint({0, 5}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    EXPECT_TRUE(r.intersectsRect({10, 10, 5, 5}));
    EXPECT_FALSE(r.intersectsRect({10.5f, 0, 5, 5}));
    EXPECT_TRUE(r.intersectsRect({2, 2, 1, 1}));
}

TEST(ClockTest, ManualClockStandsStillUntilAdvanced) {
    Clock::setManual(1'700'000'000.25);
    EXPECT_TRUE(Clock::isManual());
    EXPECT_DOUBLE_EQ(Clock::now(), 1'700'000'000.25);
    EXPECT_EQ(Clock::nowSeconds(), 1'700'000'000);
    // 0.25 + 0.75 reaches the next whole second exactly.
    Clock::advance(0.75);
    EXPECT_EQ(Clock::nowSeconds(), 1'700'000'001);
    Clock::setReal();
    EXPECT_FALSE(Clock::isManual());
    double before = Clock::now();
    Clock::advance(1000);  // does nothing to the real clock
    // Had the advance counted, the difference would be at least 1000.
    EXPECT_LT(Clock::now() - before, 10.0);
}

}  // namespace
}  // namespace engine
