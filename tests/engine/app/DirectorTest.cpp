/*
 * Exercises the frame loop above the stage: scene switches with and without a fade, pausing,
 * stopping and resetting. The fixture replaces the stage's own frame with the director's main
 * loop, so the inherited step() drives the code under test. Scenes write their enter and exit
 * hooks into a shared log with the frame number, which lets a test check order and timing
 * together. Probe nodes record the opacity they are drawn with, which makes the progress of a fade
 * visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/StageFixture.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// A scene that logs its stage hooks with the frame they came in, and notes its death.
class LoggedScene : public Scene {
public:
    // The log and the optional flag are borrowed and must outlive the scene, which may be
    // destroyed as late as the reset in TearDown().
    static LoggedScene* create(std::string name, std::vector<std::string>* log,
                               bool* died = nullptr) {
        LoggedScene* scene = createAutoreleased<LoggedScene>();
        scene->m_name = std::move(name);
        scene->m_log = log;
        scene->m_died = died;
        return scene;
    }
    ~LoggedScene() override {
        if (m_died) *m_died = true;
    }
    // Each hook is logged before the base class runs, so the scene's own line precedes whatever
    // its base hook sets off.
    void onEnter() override {
        note("enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("entered");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("leaving");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        Scene::onExit();
    }

private:
    void note(const char* what) {
        // The total counts finished frames, so one is added to name the frame in progress. A hook
        // called before the first frame is therefore logged with @1.
        m_log->push_back(std::string(what) + " " + m_name + " @" +
                         std::to_string(Director::getInstance().getTotalFrames() + 1));
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    bool* m_died = nullptr;
};

// A node that remembers the opacity it was last drawn with.
class OpacityProbe : public Node {
public:
    static OpacityProbe* create() { return createAutoreleased<OpacityProbe>(); }
    void draw(Renderer&, const AffineTransform&, std::uint8_t opacity, const Color3B&) override {
        drawn = opacity;
    }
    // -1 lies outside the opacity range and means that the node has not been drawn yet.
    int drawn = -1;
};

// The stage's fixture with the frame loop on top: frames are the Director's.
class DirectorTest : public test::StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        // The main loop is given only a duration, so the counting renderer has to be handed over
        // beforehand.
        director().setRenderer(&renderer());
    }
    void TearDown() override {
        // The renderer is a member of this fixture, while the director outlives the test. The
        // pointer has to be cleared before the fixture is destroyed.
        director().reset();
        director().setRenderer(nullptr);
        StageFixture::TearDown();
    }
    void frame(float seconds) override {
        // The test clock stands still while the loop is stopped, but mainLoop() is still called,
        // so the director itself must ignore the call.
        if (director().isAnimating()) Clock::advance(seconds);
        director().mainLoop(seconds);
    }
    [[nodiscard]] static Director& director() { return Director::getInstance(); }

    // Restarts the director with a logged scene as the first one.
    LoggedScene* startWith(const std::string& name, bool* died = nullptr) {
        // Ends the plain scene from the base set-up and sets the frame count back to zero, so
        // frame numbers in the log start at 1.
        director().reset();
        LoggedScene* first = LoggedScene::create(name, &m_log, died);
        director().runWithScene(first);
        return first;
    }
    std::vector<std::string> m_log;
};

TEST_F(DirectorTest, CrossFadeEntersTheNewSceneAtOnceAndRetiresTheOldOneAtTheEnd) {
    bool oldDied = false;
    LoggedScene* old = startWith("old", &oldDied);
    OpacityProbe* oldProbe = OpacityProbe::create();
    old->addChild(oldProbe);
    LoggedScene* next = LoggedScene::create("new", &m_log);
    RefPtr<Scene> holdNext(next);  // over the frame below, which drains the pool
    OpacityProbe* newProbe = OpacityProbe::create();
    next->addChild(newProbe);
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](Touch*, Event*) { return ++touches > 0; };
    // The listener is tied to a node of the incoming scene. Its count tells whether touches reach
    // that scene during and after the fade.
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, newProbe);
    step(1);
    // Drops the hooks of the start, so the lists below hold only what the switch itself causes.
    m_log.clear();

    // Half a second of fade is 30 frames after the one that starts it.
    director().replaceScene(TransitionCrossFade::create(0.5f, next));
    step(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"leaving old @2", "enter new @2"}));
    EXPECT_TRUE(next->isRunning());
    EXPECT_TRUE(old->isRunning()) << "the old scene stays on the stage while it fades";
    EXPECT_FALSE(director().getEventDispatcher().isEnabled());
    // The frame that starts the fade draws its very beginning: the old scene fully opaque and the
    // new one fully transparent.
    EXPECT_EQ(oldProbe->drawn, 255);
    EXPECT_EQ(newProbe->drawn, 0);

    step(15);
    EXPECT_NEAR(oldProbe->drawn, 127, 2);
    EXPECT_NEAR(newProbe->drawn, 127, 2);
    touchBegan({10, 10});
    touchEnded({10, 10});
    // Together with the 15 frames above this makes 29 of the 30, so the fade is one frame short of
    // its end.
    step(14);
    EXPECT_EQ(touches, 0) << "no touches while the scenes cross-fade";
    EXPECT_EQ(m_log.size(), 2u) << "the old scene must not leave before the fade ends";
    EXPECT_NE(director().getRunningScene(), next);

    // Frame 32 is the one plain frame, the one that starts the fade and 30 of fading. Only now
    // does the old scene get its exit and the new one its second enter hook.
    step(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"leaving old @2", "enter new @2", "exit old @32",
                                               "entered new @32"}));
    EXPECT_EQ(director().getRunningScene(), next);
    EXPECT_TRUE(director().getEventDispatcher().isEnabled());
    EXPECT_TRUE(oldDied) << "nothing holds the old scene once the fade is over";

    // One more frame draws the new scene without the transition around it, so its opacity must be
    // back to full.
    step(1);
    EXPECT_EQ(newProbe->drawn, 255);
    touchBegan({10, 10});
    touchEnded({10, 10});
    step(1);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(m_log.size(), 4u);
}

TEST_F(DirectorTest, TouchClaimedBeforeTheFadeStillEnds) {
    startWith("old");
    Node* button = Node::create();
    director().getRunningScene()->addChild(button);
    int ended = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchEnded = [&ended](Touch*, Event*) { ++ended; };
    director().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, button);
    // The button claims the touch while the dispatcher is still enabled, which entitles it to the
    // matching end.
    touchBegan({1, 1});
    step(1);
    director().replaceScene(TransitionCrossFade::create(0.2f, Scene::create()));
    // The fade lasts 12 frames, so it is still running when the touch is released. Were the end
    // swallowed, the button would stay pressed.
    step(2);
    touchEnded({1, 1});
    step(1);
    EXPECT_EQ(ended, 1);
}

TEST_F(DirectorTest, ReplaceWithoutFadeSwapsAtTheNextFrame) {
    bool oldDied = false;
    LoggedScene* old = startWith("old", &oldDied);
    int oldTimer = 0;
    old->scheduleCallback([&oldTimer](float) { ++oldTimer; }, "t", 0.0f);
    step(1);
    m_log.clear();
    director().replaceScene(LoggedScene::create("new", &m_log));
    EXPECT_EQ(director().getRunningScene(), old) << "the switch waits for the frame";
    step(1);
    // Without a fade the old scene leaves completely before the new one enters, within a single
    // frame. During a fade the new scene enters first and the old one exits at the end.
    EXPECT_EQ(m_log, (std::vector<std::string>{"leaving old @2", "exit old @2", "enter new @2",
                                               "entered new @2"}));
    EXPECT_TRUE(oldDied);
    // One call came in each of the two frames, so the old scene's timers still ran in the frame
    // that replaced it.
    EXPECT_EQ(oldTimer, 2);
}

TEST_F(DirectorTest, CrossFadeAsTheFirstSceneFadesFromNothing) {
    director().reset();
    Scene* first = Scene::create();
    director().replaceScene(TransitionCrossFade::create(0.1f, first));
    // With no scene to leave, the new one enters during the call and does not wait for a frame.
    EXPECT_TRUE(first->isRunning());
    // 0.1 s is six frames, and the seventh allows for the one that starts the fade.
    step(7);
    EXPECT_EQ(director().getRunningScene(), first);
    EXPECT_TRUE(first->isRunning());
    EXPECT_TRUE(director().getEventDispatcher().isEnabled());
}

TEST_F(DirectorTest, PauseStopsTheGameButKeepsDrawing) {
    Image image;
    image.width = image.height = 4;
    image.rgba.assign(64, 255);
    RefPtr<Texture> texture = Texture::createWithImage(std::move(image), "director-test");
    Sprite* sprite =
        Sprite::createWithSpriteFrame(SpriteFrame::create(texture.get(), {0, 0, 4, 4}));
    scene()->addChild(sprite);
    int calls = 0;
    sprite->scheduleCallback([&calls](float) { ++calls; }, "t", 0.0f);

    director().pause();
    EXPECT_TRUE(director().isPaused());
    step(5);
    // Timers stand still while paused, yet the quad shows that the sprite is drawn, and the five
    // frames are counted.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(renderer().getQuadCount(), 1u);
    EXPECT_EQ(director().getTotalFrames(), 5u);
    director().resume();
    step(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(DirectorTest, StoppedLoopRunsAndCountsNothing) {
    int calls = 0;
    scene()->scheduleCallback([&calls](float) { ++calls; }, "t", 0.0f);
    step(2);
    director().stopAnimation();
    EXPECT_FALSE(director().isAnimating());
    step(10);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(director().getTotalFrames(), 2u);
    // The director adds up the float durations it was given. The expected value widens the same
    // float, because 2.0 / 60.0 in double would differ by more than this comparison allows.
    EXPECT_DOUBLE_EQ(director().getTotalTime(), 2 * static_cast<double>(1.0f / 60.0f));
    director().startAnimation();
    step(3);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(director().getTotalFrames(), 5u);
    EXPECT_FLOAT_EQ(director().getDeltaTime(), 1.0f / 60.0f);
}

TEST_F(DirectorTest, ResetEndsTheSceneAndDropsWhatWasLeft) {
    bool died = false;
    startWith("only", &died);
    Node* offStage = Node::create();
    // The node never joins a scene, so this reference keeps it alive past the reset. It can then
    // be asked about its timers and actions, and the test must release it at the end.
    offStage->retain();
    offStage->runAction(MoveBy::create(1.0f, {10, 0}));
    int calls = 0;
    offStage->scheduleCallback([&calls](float) { ++calls; }, "t", 0.0f);
    // Pausing and stopping beforehand proves that reset() restores both states.
    director().pause();
    director().stopAnimation();
    m_log.clear();

    director().reset();
    // No frame has run, so both hooks carry @1: the reset takes the scene through its normal exit
    // before it is destroyed.
    EXPECT_EQ(m_log, (std::vector<std::string>{"leaving only @1", "exit only @1"}));
    EXPECT_TRUE(died);
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_FALSE(director().isPaused());
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(director().getTotalFrames(), 0u);
    // Timers and actions of a node outside the stage are dropped too, although no exit hook of a
    // scene would reach them.
    EXPECT_FALSE(offStage->isCallbackScheduled("t"));
    EXPECT_EQ(offStage->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director().getActionManager().getActionCount(), 0u);
    offStage->release();
}

}  // namespace
}  // namespace engine
