/*
 * Drives an application through the headless platform and checks what the director and the
 * application see. The first test resizes the frame and reads back the visible part of the design.
 * The others launch a recording application, then let time pass and count frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/app/Application.h"
#include "engine/render/View.h"

namespace engine {
namespace {

class HeadlessPlatformTest : public test::EngineFixture {};

TEST_F(HeadlessPlatformTest, DirectorReportsTheDesignAndTheVisiblePart) {
    View* view = director().getOpenGLView();
    view->setFrameSize({1080, 2400});
    view->setDesignResolutionSize(640, 960, ResolutionPolicy::NoBorder);
    EXPECT_EQ(director().getWinSize(), Size(640, 960));
    // NoBorder takes the larger scale, max(1080/640, 2400/960) = 2.5, so the frame shows 1080/2.5
    // = 432 units of width. The hidden 208 split evenly, which puts the visible origin at x = 104.
    EXPECT_NEAR(director().getVisibleSize().width, 432, 1e-2);
    EXPECT_NEAR(director().getVisibleOrigin().x, 104, 1e-2);
    view->setFrameSize({640, 960});
}

// Records the calls the platform makes into the application.
class RecordingApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        calls.push_back("launched");
        return launchResult;
    }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void initGLContextAttrs() override {
        calls.push_back("attrs");
        View::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    }
    std::vector<std::string> calls;
    bool launchResult = true;
};

TEST_F(HeadlessPlatformTest, PlatformLaunchesTheApplicationAndPassesLifeCycleCalls) {
    RecordingApplication app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_TRUE(platform().launch(app));
    platform().enterBackground();
    platform().enterForeground();
    EXPECT_EQ(app.calls,
              (std::vector<std::string>{"attrs", "launched", "background", "foreground"}));
    EXPECT_EQ(View::getGLContextAttrs().depthBits, 24);

    // launch() hands back the application's own answer, so a refusal to start reaches the caller.
    app.launchResult = false;
    EXPECT_FALSE(platform().launch(app));
}

TEST_F(HeadlessPlatformTest, AdvanceRunsTheFramesTheTimeCovers) {
    platform().advance(0.5);
    EXPECT_EQ(director().getTotalFrames(), 30u);
    // 0.2501 s is just over 15 frames of 1/60 s. The small excess keeps the fifteenth frame from
    // hanging on rounding.
    platform().advance(0.2501);
    EXPECT_EQ(director().getTotalFrames(), 45u);
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60.0);
}

}  // namespace
}  // namespace engine
