/*
 * Checks how a View maps a frame in pixels onto a design area in its own units. The tests create a
 * view for a frame, set the design size and policy, then read back scale, visible area, viewport
 * and converted points. They go from a design that matches the frame's aspect, through ones that
 * must be cropped or barred, to a frame that changes later. Frame points count y downwards and
 * design points upwards, so the expected corners are flipped.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/render/View.h"

namespace engine {
namespace {

// The tolerance is a hundredth of a unit, which leaves room for float rounding in scales such as
// 1080 / 640.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2);
    EXPECT_NEAR(actual.y, expected.y, 1e-2);
}

// Frame points are in pixels from the frame's top-left corner, as windows report the mouse.
TEST(ViewTest, DesignOfTheFramesAspectFillsTheFrameUnderBothPolicies) {
    const Size frames[] = {{1080, 1920}, {1080, 2400}, {720, 1280}, {640, 960}};
    for (Size frame : frames) {
        for (ResolutionPolicy policy : {ResolutionPolicy::NoBorder, ResolutionPolicy::ShowAll}) {
            SCOPED_TRACE(testing::Message()
                         << frame.width << "x" << frame.height
                         << (policy == ResolutionPolicy::NoBorder ? " no border" : " show all"));
            RefPtr<View> view = View::create("test", frame);
            // Keeps the frame's aspect: 1080 x 2400 gives 640 * 2400 / 1080 = 1422.2, so both axes
            // scale by 1.6875 and neither policy has anything to crop or bar.
            const float designHeight = 640.0f * frame.height / frame.width;
            view->setDesignResolutionSize(640, designHeight, policy);
            EXPECT_NEAR(view->getScaleX(), frame.width / 640.0f, 1e-4);
            EXPECT_NEAR(view->getVisibleSize().width, 640, 1e-2);
            EXPECT_NEAR(view->getVisibleSize().height, designHeight, 1e-2);
            expectNear(view->getVisibleOrigin(), {0, 0});
            // The frame's bottom left has the largest frame y but is the design's origin; its top
            // right is the design's far corner.
            expectNear(view->convertFramePointToDesign({0, frame.height}), {0, 0});
            expectNear(view->convertFramePointToDesign({frame.width, 0}), {640, designHeight});
            expectNear(view->convertFramePointToDesign({frame.width / 2, frame.height / 2}),
                       {320, designHeight / 2});
        }
    }
}

TEST(ViewTest, NoBorderCropsAndShowAllFits) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        float scale;
        // Visible size and origin are in design units, while the viewport is in frame pixels and
        // may reach past the frame's edges.
        Size visible;
        Vec2 visibleOrigin;
        Rect viewport;
        Vec2 frameTopLeftInDesign;
    };
    // No border takes the larger of the two axis scales, show all the smaller. For 1080 x 2400
    // these are 2400 / 960 = 2.5 and 1080 / 640 = 1.6875. At 2.5 the design is 1600 pixels wide,
    // so it starts at (1080 - 1600) / 2 = -260 and 104 units are hidden on either side.
    const Case cases[] = {
        // A taller phone than the design: no border crops the sides, show all bars top and bottom.
        {"tall, no border",
         {1080, 2400},
         ResolutionPolicy::NoBorder,
         2.5f,
         {432, 960},
         {104, 0},
         {-260, 0, 1600, 2400},
         {104, 960}},
        {"tall, show all",
         {1080, 2400},
         ResolutionPolicy::ShowAll,
         1.6875f,
         {640, 960},
         {0, 0},
         {0, 390, 1080, 1620},
         {0, 960 + 390 / 1.6875f}},
        // A squarer one: no border crops top and bottom, show all bars the sides.
        {"square, no border",
         {1080, 1080},
         ResolutionPolicy::NoBorder,
         1.6875f,
         {640, 640},
         {0, 160},
         {0, -270, 1080, 1620},
         {0, 800}},
        {"square, show all",
         {1080, 1080},
         ResolutionPolicy::ShowAll,
         1.125f,
         {640, 960},
         {0, 0},
         {180, 0, 720, 1080},
         {-160, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<View> view = View::create("test", c.frame);
        view->setDesignResolutionSize(640, 960, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);
        EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 1e-2);
        EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 1e-2);
        expectNear(view->getVisibleOrigin(), c.visibleOrigin);
        Rect viewport = view->getViewportRect();
        EXPECT_NEAR(viewport.getMinX(), c.viewport.getMinX(), 1e-2);
        EXPECT_NEAR(viewport.getMinY(), c.viewport.getMinY(), 1e-2);
        EXPECT_NEAR(viewport.size.width, c.viewport.size.width, 1e-2);
        EXPECT_NEAR(viewport.size.height, c.viewport.size.height, 1e-2);
        // With bars the corner lies outside the design: 180 pixels of side bar at scale 1.125 put
        // it at x = -160.
        expectNear(view->convertFramePointToDesign({0, 0}), c.frameTopLeftInDesign);
        // The frame's centre is the design's centre under either policy.
        expectNear(view->convertFramePointToDesign({c.frame.width / 2, c.frame.height / 2}),
                   {320, 480});
    }
}

TEST(ViewTest, ChangingTheFrameKeepsTheDesignAndPolicy) {
    RefPtr<View> view = View::create("test", {640, 960});
    view->setDesignResolutionSize(640, 960, ResolutionPolicy::NoBorder);
    // The design is not set again, so the scale of 2 has to come from the view working it out anew
    // for the doubled frame.
    view->setFrameSize({1280, 1920});
    EXPECT_FLOAT_EQ(view->getScaleX(), 2);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(640, 960));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NoBorder);
    view->setDesignResolutionSize(0, 960, ResolutionPolicy::ShowAll);  // refused
    EXPECT_EQ(view->getDesignResolutionSize(), Size(640, 960));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NoBorder);
}

}  // namespace
}  // namespace engine
