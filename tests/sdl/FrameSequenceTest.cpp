#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Application.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Clock.h"
#include "engine/core/RefPtr.h"
#include "engine/input/EventListenerTouchOneByOne.h"

namespace engine::test {
namespace {

// What one frame looked like from inside the game.
struct FrameSeen {
    double clock;
    float dt;
    float x;
    bool operator==(const FrameSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FrameSeen& f) {
    return out << "{clock " << f.clock << ", dt " << f.dt << ", x " << f.x << "}";
}

// What a run gave: every frame, every touch (with the clock when it came), the end state.
struct RunSeen {
    std::vector<FrameSeen> frames;
    std::vector<std::string> touches;
    std::uint64_t totalFrames = 0;
    double totalTime = 0;
    int framesRun = 0;
};

// A game that asks for frames of its own interval at launch, moves a node and notes each
// frame and touch.
class NotingApplication : public Application {
public:
    NotingApplication(double interval, RunSeen& seen) : m_interval(interval), m_seen(seen) {}

    bool applicationDidFinishLaunching() override {
        Director& director = Director::getInstance();
        director.setAnimationInterval(m_interval);
        Scene* scene = Scene::create();
        Node* node = Node::create();
        scene->addChild(node);
        node->runAction(MoveBy::create(1.0f, Vec2(96, 0)));
        RunSeen& seen = m_seen;
        node->scheduleCallback(
            [node, &seen](float dt) {
                seen.frames.push_back({Clock::now(), dt, node->getPositionX()});
            },
            "note", 0.0f);
        auto* listener = EventListenerTouchOneByOne::create();
        auto note = [&seen](const char* phase, Touch* touch) {
            // Piece by piece: GCC's -O3 warns falsely on chains of string temporaries.
            std::string line = phase;
            line += ' ';
            line += std::to_string(touch->getLocation().x);
            line += " at ";
            line += std::to_string(Clock::now());
            seen.touches.push_back(line);
        };
        listener->onTouchBegan = [note](Touch* t, Event*) {
            note("began", t);
            return true;
        };
        listener->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
        director.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
        director.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    double m_interval;
    RunSeen& m_seen;
};

// The same run on every backend: a touch queued before the third frame and lifted before the
// sixth, ten frames in all, from the same manual clock.
class FrameSequence : public ::testing::Test {
protected:
    // The interval and the view outlive a reset: the tests after this one find theirs again,
    // and the platforms here make a view of their own.
    void SetUp() override {
        Director& director = Director::getInstance();
        director.reset();
        m_interval = director.getAnimationInterval();
        m_view = director.getOpenGLView();
        director.setOpenGLView(nullptr);
    }
    void TearDown() override {
        Director& director = Director::getInstance();
        director.reset();
        AutoreleasePool::getInstance().drain();
        Clock::setReal();
        director.setAnimationInterval(m_interval);
        director.setOpenGLView(m_view.get());
    }

    static RunSeen runOn(Platform& platform, double interval) {
        Director::getInstance().reset();
        Clock::setManual(1000.0);
        RunSeen seen;
        NotingApplication app(interval, seen);
        EXPECT_TRUE(platform.launch(app)) << platform.getError();
        platform.step(2);
        platform.touchBegan({30, 40});
        platform.step(3);
        platform.touchEnded({30, 40});
        platform.step(5);
        seen.totalFrames = Director::getInstance().getTotalFrames();
        seen.totalTime = Director::getInstance().getTotalTime();
        seen.framesRun = platform.getFramesRun();
        Director::getInstance().reset();
        AutoreleasePool::getInstance().drain();
        return seen;
    }

    double m_interval = 0;
    RefPtr<View> m_view;
};

TEST_F(FrameSequence, HeadlessAndOffscreenRunTheFramesTheGameAskedFor) {
    // Neither the headless default nor SDL's usual 60 Hz: a game asking for 24 frames a second.
    constexpr double kInterval = 1.0 / 24.0;
    HeadlessPlatform headless({200, 300});
    const RunSeen onHeadless = runOn(headless, kInterval);

    SdlPlatformOptions options = offscreenOptions(TestRenderer::Sdl, {200, 300});
    SdlPlatform offscreen(options);
    const RunSeen onSdl = runOn(offscreen, kInterval);

    ASSERT_EQ(onHeadless.frames.size(), 10u);
    for (std::size_t i = 0; i < onHeadless.frames.size(); ++i) {
        EXPECT_DOUBLE_EQ(onHeadless.frames[i].clock,
                         1000.0 + static_cast<double>(i + 1) * kInterval)
            << "frame " << i;
        EXPECT_FLOAT_EQ(onHeadless.frames[i].dt, static_cast<float>(kInterval)) << "frame " << i;
    }
    EXPECT_EQ(onHeadless.frames, onSdl.frames);
    EXPECT_EQ(onHeadless.touches, onSdl.touches);
    ASSERT_EQ(onHeadless.touches.size(), 2u);
    EXPECT_EQ(onHeadless.totalFrames, onSdl.totalFrames);
    EXPECT_DOUBLE_EQ(onHeadless.totalTime, onSdl.totalTime);
    EXPECT_EQ(onHeadless.framesRun, 10);
    EXPECT_EQ(onSdl.framesRun, 10);
}

}  // namespace
}  // namespace engine::test
