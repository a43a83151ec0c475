/*
 * Tests the planner that steers the autopilot's plane, on battle pictures built by hand. A test
 * fills a BattleView with foes, bullets and items, asks for a plan, moves the plane to the plan's
 * next point and then moves the rest of the world, frame after frame. Positions are in window
 * units with y growing upwards, and velocities are units per frame. The planner is const
 * throughout, so a plan depends on the view passed in and nothing carries over between calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FlightPlanner.h"

namespace wingfire::autopilot {
namespace {

// A battle seen from the pilot's seat: a 640 x 960 window and the plane low in the middle.
BattleView openSky() {
    BattleView view;
    view.win = {640, 960};
    view.playerFlying = true;
    view.player = {320, 190};
    view.playerSize = {96, 106};
    return view;
}

// The default age of 30 frames makes a shot one that the pilot has already noticed; a test that
// wants an unnoticed shot sets the age to 0.
Mover bullet(engine::Vec2 pos, engine::Vec2 velocity, int age = 30) {
    Mover mover;
    mover.pos = pos;
    mover.velocity = velocity;
    mover.velocityKnown = true;
    mover.age = age;
    return mover;
}

Foe enemy(engine::Vec2 pos, engine::Vec2 velocity = {}, bool boss = false) {
    Foe foe;
    foe.body = bullet(pos, velocity);
    foe.body.size = {100, 80};
    foe.hp = 100;
    foe.boss = boss;
    return foe;
}

// Treats the shot as a point and the plane as a box around its centre, edges included: with a size
// of 96 x 106, a shot hits up to 48 units to the side and 53 above or below.
bool hits(const BattleView& view, engine::Vec2 plane, engine::Vec2 point) {
    return std::fabs(point.x - plane.x) <= view.playerSize.width / 2 &&
           std::fabs(point.y - plane.y) <= view.playerSize.height / 2;
}

// Flies the plan frame by frame with the world moved on in a straight line; returns the frames
// in which enemy fire hit the plane.
int flyAndCountHits(BattleView view, const FlightPlanner& planner, int frames) {
    int hitCount = 0;
    for (int frame = 0; frame < frames; ++frame) {
        // The plan is made from the picture before the shots move, and the hits are counted after
        // both have moved, so the planner has to look ahead. The view is a copy, and the caller's
        // stays as it was.
        const FlightPlan plan = planner.plan(view, view.player);
        // The plane may not jump: each step stays within the planner's own limit, with a little
        // room for float rounding.
        EXPECT_LE(plan.next.distance(view.player), planner.getSettings().maxStep + 1e-3f);
        view.player = plan.next;
        for (Mover& b : view.bullets) {
            b.pos += b.velocity;
            ++b.age;
        }
        for (Foe& f : view.foes) f.body.pos += f.body.velocity;
        for (auto it = view.bullets.begin(); it != view.bullets.end();) {
            if (hits(view, view.player, it->pos)) {
                ++hitCount;
                // A shot that hits is taken out, so it counts once and not again for each frame it
                // spends inside the plane's box.
                it = view.bullets.erase(it);
            } else {
                ++it;
            }
        }
    }
    return hitCount;
}

TEST(FlightPlanner, DodgesFireThatWouldHitThePlane) {
    const FlightPlanner planner;
    struct Case {
        const char* what;
        std::vector<Mover> bullets;
    };
    const std::vector<Case> cases = {
        {"one shot straight down", {bullet({320, 600}, {0, -12})}},
        {"a column of shots",
         {bullet({320, 500}, {0, -11}), bullet({320, 560}, {0, -11}),
          bullet({320, 620}, {0, -11})}},
        {"a fan of three",
         {bullet({320, 520}, {0, -12}), bullet({300, 520}, {-2, -12}),
          bullet({340, 520}, {2, -12})}},
        {"a shot from the side", {bullet({0, 190}, {10, 0})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleView view = openSky();
        view.bullets = c.bullets;
        int standing = 0;
        {
            // Staying put would be hit: the case is a real threat.
            BattleView still = view;
            for (int frame = 0; frame < 90; ++frame) {
                for (auto it = still.bullets.begin(); it != still.bullets.end();) {
                    // The single shot falls 12 units a frame from y 600 and must reach 190 + 53 =
                    // 243, so it hits in frame 30 (600 - 360 = 240). The one from the side reaches
                    // x 272 in frame 28. Both fit well within the 90 frames.
                    it->pos += it->velocity;
                    if (hits(still, still.player, it->pos)) {
                        ++standing;
                        it = still.bullets.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
        ASSERT_GT(standing, 0);
        EXPECT_EQ(flyAndCountHits(view, planner, 90), 0);
    }
}

TEST(FlightPlanner, KeepsClearOfAnEnemyDivingAtThePlane) {
    const FlightPlanner planner;
    BattleView view = openSky();
    view.foes = {enemy({320, 450}, {0, -6})};
    for (int frame = 0; frame < 60; ++frame) {
        view.player = planner.plan(view, view.player).next;
        view.foes[0].body.pos += view.foes[0].body.velocity;
        const engine::Vec2 f = view.foes[0].body.pos;
        // The boxes touch when the centres are within 48 + 50 = 98 units across and 53 + 40 = 93
        // up or down, half the plane plus half the 100 x 80 enemy.
        EXPECT_FALSE(std::fabs(f.x - view.player.x) <= 98 && std::fabs(f.y - view.player.y) <= 93)
            << "rammed in frame " << frame;
    }
}

TEST(FlightPlanner, LinesUpUnderItsTargetWhenTheSkyIsClear) {
    const FlightPlanner planner;
    BattleView view = openSky();
    view.foes = {enemy({520, 800})};
    // Forty frames give the plane time to cover the 200 units from x 320 to 520 in limited steps
    // and settle there.
    for (int frame = 0; frame < 40; ++frame) view.player = planner.plan(view, view.player).next;
    EXPECT_NEAR(view.player.x, 520, 20);
    EXPECT_NEAR(view.player.y, 960 * 0.2f, 40);
}

TEST(FlightPlanner, AimsAtTheBossFirstAndLeadsAMovingTarget) {
    const FlightPlanner planner;
    BattleView view = openSky();
    // Below the plane or off the screen: out of the guns' reach.
    view.foes = {enemy({100, 100}), enemy({600, 1200})};
    // No target gives no aim at all, not the plane's own position, so callers must test the result
    // before using it.
    EXPECT_FALSE(planner.aimFor(view, view.player));

    view.foes.push_back(enemy({200, 700}, {3, 0}));
    // The foe at x 200 should be led to 200 + 3 * 31.875, about 295.6.
    const std::optional<float> led = planner.aimFor(view, view.player);
    ASSERT_TRUE(led);
    // 510 units above at 960 units a second: about 32 frames of flight, 3 units a frame.
    EXPECT_NEAR(*led, 200 + 3 * 510 * 60.0f / 960, 1);

    view.foes.push_back(enemy({560, 850}, {}, true));
    // The boss wins although the other foe is nearer to the plane. It stands still, so there is
    // nothing to lead and the aim is its own x.
    EXPECT_NEAR(*planner.aimFor(view, view.player), 560, 1e-3);
}

TEST(FlightPlanner, IgnoresFireTheShieldTakesAndFireNotNoticedYet) {
    const FlightPlanner planner;
    BattleView view = openSky();
    view.foes = {enemy({320, 800})};
    view.bullets = {bullet({320, 300}, {0, -12})};
    // The shot enters the plane's box in its fifth frame (300 - 60 = 240, under 243). The target
    // is straight above, so the shot is the one reason to move sideways.
    const engine::Vec2 dodge = planner.plan(view, view.player).next;
    EXPECT_NE(dodge.x, view.player.x) << "the shot is dodged sideways";

    // With the shield up, or before the shot is noticed, the plane stays under its target.
    view.shield = true;
    const FlightPlan shielded = planner.plan(view, view.player);
    EXPECT_EQ(shielded.danger, 0);
    EXPECT_EQ(shielded.next.x, view.player.x);
    view.shield = false;
    view.bullets[0].age = 0;
    // Both plans start from the same position, as view.player is not moved in this test. An
    // unnoticed shot must therefore change nothing against the shielded plan.
    EXPECT_EQ(planner.plan(view, view.player).next, shielded.next);
}

TEST(FlightPlanner, StaysInsideTheWindow) {
    const FlightPlanner planner;
    BattleView view = openSky();
    // Only 2 units inside the left and lower limits, which are half the plane's size: 48 and 53.
    view.player = {50, 55};
    // Fire from above and the right pushes the plane into the corner it is in.
    for (int i = 0; i < 6; ++i) view.bullets.push_back(bullet({60.0f + 30 * i, 400}, {-1, -12}));
    for (int frame = 0; frame < 60; ++frame) {
        view.player = planner.plan(view, view.player).next;
        for (Mover& b : view.bullets) b.pos += b.velocity;
        EXPECT_GE(view.player.x, 48);
        EXPECT_GE(view.player.y, 53);
        EXPECT_LE(view.player.x, 640 - 48);
        // The plane also has a ceiling at 70 percent of the window's height, here 672, and does
        // not use the sky above it.
        EXPECT_LE(view.player.y, 960 * 0.7f);
    }
}

TEST(FlightPlanner, SamePictureSamePlan) {
    const FlightPlanner planner;
    BattleView view = openSky();
    view.foes = {enemy({400, 700}, {-2, -1})};
    view.bullets = {bullet({330, 500}, {0, -12}), bullet({250, 420}, {1, -9})};
    Mover item;
    item.pos = {200, 300};
    view.items = {item};
    const FlightPlan a = planner.plan(view, view.player);
    const FlightPlan b = planner.plan(view, view.player);
    // Compared exactly, without a tolerance: replaying a recorded flight depends on the same
    // picture giving the same numbers.
    EXPECT_EQ(a.next, b.next);
    EXPECT_EQ(a.danger, b.danger);
}

}  // namespace
}  // namespace wingfire::autopilot
