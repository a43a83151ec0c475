/*
 * Checks when scheduled timers and frame updates run, and with what time value. Tests hang a node
 * on the fixture's scene, schedule callbacks, advance by step (frames of 1/60 s) or by frame (one
 * frame of a given length), then compare counters or frame numbers. Further tests cover pausing,
 * leaving the stage, cancelling and scheduling from within a callback, and a node freed by its own
 * timer. Timers on one node are told apart by a string key or by the member function.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/StageFixture.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// A node that counts its frame updates and its member-function timer calls.
class Ticker : public Node {
public:
    static Ticker* create() { return createAutoreleased<Ticker>(); }
    void update(float dt) override {
        ++updates;
        lastUpdateDt = dt;
    }
    void tick(float dt) {
        ++ticks;
        tickArguments.push_back(dt);
    }
    void other(float) { ++others; }

    int updates = 0;
    float lastUpdateDt = 0;
    int ticks = 0;
    int others = 0;
    std::vector<float> tickArguments;
};

class SchedulerTest : public test::StageFixture {
protected:
    Ticker* addTicker() {
        Ticker* ticker = Ticker::create();
        scene()->addChild(ticker);
        return ticker;
    }
    // The number of the frame being run (1 for the first step after the test's set-up).
    [[nodiscard]] static int currentFrame() {
        // During a callback the total does not yet include the running frame, hence the one added.
        return static_cast<int>(stage().getTotalFrames()) + 1;
    }
    // A callback that notes the frame of every call.
    Scheduler::Callback recordInto(std::vector<int>& frames) {
        // The callback keeps a reference to the vector, which must therefore outlive any call the
        // timer can still make.
        return [&frames](float) { frames.push_back(currentFrame()); };
    }
};

TEST_F(SchedulerTest, TimersFireOnTheFramesTheirIntervalRepeatAndDelayGive) {
    struct Case {
        const char* name;
        float interval;
        // Calls after the first one, so 0 means a single call and 2 means three.
        unsigned repeat;
        // Seconds until the first call, in place of the first interval; with 0 the first call
        // waits one interval.
        float delay;
        std::vector<int> frames;  // frames of 1/60 s with a call, within the first 200
    };
    const unsigned forever = Scheduler::kRepeatForever;
    // Frame numbers follow from 60 frames a second. A delay of 0.1 s ends on frame 6, and the 0.25
    // s interval adds 15 frames, giving 21. A delay of 1 s with an interval of 0.5 s gives 60,
    // then 90 and 120.
    const std::vector<Case> cases = {
        {"every half second", 0.5f, forever, 0, {30, 60, 90, 120, 150, 180}},
        {"sixty frames make one second", 1.0f, forever, 0, {60, 120, 180}},
        {"two repeats are three calls", 0.5f, 2, 0, {30, 60, 90}},
        {"delay before the first call", 0.5f, 2, 1.0f, {60, 90, 120}},
        {"delay shorter than interval", 0.25f, 1, 0.1f, {6, 21}},
        {"interval 0 is every frame", 0, 3, 0, {1, 2, 3, 4}},
        {"interval 0 after a delay", 0, 2, 0.5f, {30, 31, 32}},
        {"one shot", 0, 0, 0.25f, {15}},
        {"one shot without delay", 0, 0, 0, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected frames are counted from 1 in each case, so the new scene has to come with a new
        // frame count. It must also silence the endless timers of the case before, whose callbacks
        // refer to a vector that no longer exists.
        Scene* stage = putNewScene();
        Node* node = Node::create();
        stage->addChild(node);
        std::vector<int> frames;
        node->scheduleCallback(recordInto(frames), "t", c.interval, c.repeat, c.delay);
        step(200);
        EXPECT_EQ(frames, c.frames);
        // After 200 frames the timers with a finite repeat count have made their last call and
        // removed themselves; the endless ones are still there.
        EXPECT_EQ(node->isCallbackScheduled("t"), c.repeat == forever);
    }
}

TEST_F(SchedulerTest, CallsGetTheTimeTheyStandFor) {
    Ticker* ticker = addTicker();
    ticker->schedule(&Ticker::tick, 0.5f, 1, 0.25f);
    // 45 frames are 0.75 s, just enough for the 0.25 s delay and one 0.5 s interval.
    step(45);
    ASSERT_EQ(ticker->tickArguments.size(), 2u);
    EXPECT_FLOAT_EQ(ticker->tickArguments[0], 0.25f);  // the delay
    EXPECT_FLOAT_EQ(ticker->tickArguments[1], 0.5f);   // the interval

    ticker->tickArguments.clear();
    // The first timer ended with its last repeat, so this one starts afresh instead of changing
    // the interval of an existing one.
    ticker->schedule(&Ticker::tick, 0.0f);
    frame(0.04f);
    ASSERT_EQ(ticker->tickArguments.size(), 1u);
    EXPECT_FLOAT_EQ(ticker->tickArguments[0], 0.04f);  // interval 0: the frame time
}

TEST_F(SchedulerTest, LongFrameCatchesUpEveryWholeInterval) {
    Ticker* ticker = addTicker();
    ticker->schedule(&Ticker::tick, 0.25f);
    frame(1.0f);
    EXPECT_EQ(ticker->ticks, 4);
    // Each catch-up call is given one interval and not the long frame's full second, so the
    // arguments still add up to the time passed.
    EXPECT_EQ(ticker->tickArguments, std::vector<float>(4, 0.25f));

    // What is left of a frame carries into the next one.
    frame(0.3f);
    // 0.3 s holds one interval and leaves 0.05 s; the next 0.2 s fills that up to 0.25 s for one
    // more call.
    EXPECT_EQ(ticker->ticks, 5);
    frame(0.2f);
    EXPECT_EQ(ticker->ticks, 6);

    // Catching up stops at the last repeat.
    Ticker* limited = addTicker();
    limited->schedule(&Ticker::tick, 0.1f, 2);
    frame(1.0f);
    // One second has room for ten intervals of 0.1 s, but two repeats allow three calls, after
    // which the timer is gone.
    EXPECT_EQ(limited->ticks, 3);
    EXPECT_FALSE(limited->isScheduled(&Ticker::tick));
}

TEST_F(SchedulerTest, ReschedulingChangesOnlyTheInterval) {
    Node* node = Node::create();
    scene()->addChild(node);
    std::vector<int> first;
    std::vector<int> second;
    node->scheduleCallback(recordInto(first), "t", 1.0f);
    step(30);
    // Same key again: the callback, the repeat count and the clock stay; only the interval is new.
    node->scheduleCallback(recordInto(second), "t", 0.25f, 0, 5.0f);
    step(1);
    // The clock stood at 0.5 s plus this frame: two new intervals are due at once.
    EXPECT_EQ(first, (std::vector<int>{31, 31}));
    // The double call on frame 31 uses up 0.5 s and leaves one frame on the clock, so the next
    // call is due 14 frames later, on 45, and then every 15. Calls up to frame 90 also show that
    // the repeat count 0 and the 5 s delay of the second request had no effect.
    step(59);
    EXPECT_EQ(first, (std::vector<int>{31, 31, 45, 60, 75, 90}));
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(node->isCallbackScheduled("t"));
}

TEST_F(SchedulerTest, CancelOneOrAll) {
    Ticker* ticker = addTicker();
    ticker->schedule(&Ticker::tick, 0.0f);
    ticker->schedule(&Ticker::other, 0.0f);
    ticker->scheduleUpdate();
    step(2);
    ticker->unschedule(&Ticker::tick);
    EXPECT_FALSE(ticker->isScheduled(&Ticker::tick));
    EXPECT_TRUE(ticker->isScheduled(&Ticker::other));
    step(3);
    EXPECT_EQ(ticker->ticks, 2);
    EXPECT_EQ(ticker->others, 5);
    EXPECT_EQ(ticker->updates, 5);

    // Cancels the frame update along with the timers, as the unchanged counters show.
    ticker->unscheduleAllCallbacks();
    step(3);
    EXPECT_EQ(ticker->others, 5);
    EXPECT_EQ(ticker->updates, 5);
    EXPECT_FALSE(stage().getScheduler().isUpdateScheduled(ticker));
    // Cancelling what is not scheduled is harmless.
    ticker->unschedule(&Ticker::tick);
    ticker->unscheduleUpdate();
}

TEST_F(SchedulerTest, CancelledDuringATickIsNotCalledLaterInIt) {
    Node* node = Node::create();
    scene()->addChild(node);
    int laterCalls = 0;
    // Timers of a node run in the order they were scheduled, so this one cancels "later" before
    // its turn even in the first tick.
    node->scheduleCallback([node](float) { node->unscheduleCallback("later"); }, "first", 0.0f);
    node->scheduleCallback([&laterCalls](float) { ++laterCalls; }, "later", 0.0f);
    step(3);
    EXPECT_EQ(laterCalls, 0);
    EXPECT_FALSE(node->isCallbackScheduled("later"));
}

TEST_F(SchedulerTest, ScheduledDuringATickStartsInTheNextOne) {
    Node* node = Node::create();
    scene()->addChild(node);
    std::vector<int> inner;
    node->scheduleOnceCallback(
        [this, node, &inner](float) {
            node->scheduleCallback(recordInto(inner), "inner", 0.0f, 1);
        },
        "outer", 0.0f);
    step(5);
    // The outer callback runs on frame 1. The inner timer is left out of that tick and makes its
    // two calls on frames 2 and 3.
    EXPECT_EQ(inner, (std::vector<int>{2, 3}));
}

TEST_F(SchedulerTest, UpdatesRunEveryFrameBeforeTimers) {
    Ticker* ticker = addTicker();
    std::vector<std::string> order;
    // The timer is scheduled before the update, so the order seen below comes from the scheduler
    // running updates first and not from the order of the requests.
    ticker->scheduleCallback([&order](float) { order.push_back("timer"); }, "t", 0.0f);
    stage().getScheduler().scheduleUpdate([&order](float) { order.push_back("update"); }, ticker);
    step(2);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "timer", "update", "timer"}));

    Ticker* plain = addTicker();
    plain->scheduleUpdate();
    step(3);
    EXPECT_EQ(plain->updates, 3);
    EXPECT_FLOAT_EQ(plain->lastUpdateDt, 1.0f / 60.0f);
}

TEST_F(SchedulerTest, EverythingStandsStillWhileTheStageIsPaused) {
    Ticker* ticker = addTicker();
    ticker->scheduleUpdate();
    ticker->schedule(&Ticker::tick, 0.5f);
    // Moves 60 units in one second, or one unit a frame, so the x position counts the frames the
    // action has run.
    ticker->runAction(MoveBy::create(1.0f, {60, 0}));
    step(20);
    stage().pause();
    step(120);
    EXPECT_EQ(ticker->ticks, 0);
    EXPECT_EQ(ticker->updates, 20);
    EXPECT_FLOAT_EQ(ticker->getPositionX(), 20);
    EXPECT_EQ(stage().getTotalFrames(), 140u) << "paused frames are still run and drawn";

    stage().resume();
    // 20 frames before the pause and 9 after are one short of the 30 that make 0.5 s; the next
    // frame completes them.
    step(9);
    EXPECT_EQ(ticker->ticks, 0);
    step(1);
    EXPECT_EQ(ticker->ticks, 1) << "the clock kept the 20 frames it had before the pause";
    EXPECT_EQ(ticker->updates, 30);
    EXPECT_FLOAT_EQ(ticker->getPositionX(), 30);
}

TEST_F(SchedulerTest, TimersOfANodeOffTheStageWaitForIt) {
    Ticker* ticker = Ticker::create();
    // The node comes from create autoreleased and has no parent yet, so the test needs its own
    // reference to keep it through the coming frames. The release at the end balances it.
    ticker->retain();
    ticker->schedule(&Ticker::tick, 0.5f);
    ticker->scheduleUpdate();
    step(60);
    EXPECT_EQ(ticker->ticks, 0);
    EXPECT_EQ(ticker->updates, 0);

    scene()->addChild(ticker);
    step(30);
    EXPECT_EQ(ticker->ticks, 1) << "the clock starts when the node enters";
    EXPECT_EQ(ticker->updates, 30);

    // Off the stage again (no clean-up): the clock stands, and goes on when it comes back.
    step(15);
    scene()->removeChild(ticker, false);
    step(100);
    EXPECT_EQ(ticker->ticks, 1);
    EXPECT_EQ(ticker->updates, 45);
    scene()->addChild(ticker);
    // The clock kept the 15 frames run since the first call, so 15 more complete the second
    // interval.
    step(15);
    EXPECT_EQ(ticker->ticks, 2);
    ticker->release();
}

TEST_F(SchedulerTest, PausedNodeStandsStillUntilResumed) {
    Ticker* ticker = addTicker();
    ticker->schedule(&Ticker::tick, 0.0f);
    ticker->runAction(MoveBy::create(1.0f, {60, 0}));
    step(10);
    // Pausing the node holds its timers and its action together, while the stage keeps running
    // frames.
    ticker->pause();
    step(10);
    EXPECT_EQ(ticker->ticks, 10);
    EXPECT_FLOAT_EQ(ticker->getPositionX(), 10);
    // Timers scheduled while paused wait as well.
    ticker->schedule(&Ticker::other, 0.0f);
    step(5);
    EXPECT_EQ(ticker->others, 0);

    ticker->resume();
    step(10);
    EXPECT_EQ(ticker->ticks, 20);
    EXPECT_EQ(ticker->others, 10);
    EXPECT_FLOAT_EQ(ticker->getPositionX(), 20);
}

// Sets a flag when it dies, so a test can see that a node removed by its own timer is freed.
class Mortal : public Node {
public:
    static Mortal* create(bool* died) {
        Mortal* node = createAutoreleased<Mortal>();
        node->m_died = died;
        return node;
    }
    // Writes through the pointer set in create, so a node must be made there, and the flag must
    // outlive it.
    ~Mortal() override { *m_died = true; }

private:
    bool* m_died = nullptr;
};

TEST_F(SchedulerTest, NodeRemovedByItsOwnTimerIsFreedSafely) {
    bool died = false;
    Mortal* doomed = Mortal::create(&died);
    scene()->addChild(doomed);
    int laterCalls = 0;
    // 0.1 s is due on frame 6, which is why the node still lives after five steps. Scheduled
    // before "later", this callback runs first in that tick and stops the sixth call of the other.
    doomed->scheduleOnceCallback([doomed](float) { doomed->removeFromParent(); }, "die", 0.1f);
    doomed->scheduleCallback([&laterCalls](float) { ++laterCalls; }, "later", 0.0f);
    Ticker* bystander = addTicker();
    bystander->schedule(&Ticker::tick, 0.0f);

    step(5);
    EXPECT_FALSE(died);
    step(1);
    EXPECT_TRUE(died) << "the stage held the last reference";
    EXPECT_EQ(laterCalls, 5) << "the removal cleans up the node's other timers in the same tick";
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
    step(4);
    EXPECT_EQ(laterCalls, 5);
    // The other node's timer misses no frame, neither while its neighbour is removed nor
    // afterwards, and is the one timer left in the scheduler.
    EXPECT_EQ(bystander->ticks, 10);
    EXPECT_EQ(stage().getScheduler().getTimerCount(), 1u);
}

}  // namespace
}  // namespace engine
