/*
 * Checks which listeners hear a touch, in what order, and what claiming, swallowing, pausing or
 * removal does to the rest of it. Listeners built by the fixture write each call as a line into
 * one log, and the tests compare that log with the expected sequence. Nodes are placed in the
 * stage's scene because a listener's turn follows its node's place in the drawing order. The last
 * tests send phases straight to the dispatcher and check a layer that handles touches itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/StageFixture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"

namespace engine {
namespace {

class EventDispatcherTest : public test::StageFixture {
protected:
    EventDispatcher& dispatcher() { return stage().getEventDispatcher(); }

    // A listener named `name` on `node` that claims when `claims` says so and logs every call.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claims,
                                       bool swallows = false) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        // Name and answer are captured by value, since the handler runs long after this call has
        // returned.
        listener->onTouchBegan = [this, name, claims](Touch* touch, Event*) {
            m_log.push_back("began " + name);
            m_lastLocation = touch->getLocation();
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch* touch, Event*) {
            m_log.push_back("moved " + name);
            m_lastDelta = touch->getDelta();
        };
        listener->onTouchEnded = [this, name](Touch*, Event*) { m_log.push_back("ended " + name); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) {
            m_log.push_back("cancelled " + name);
        };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    Node* addNode(Node* parent, int z = 0) {
        Node* node = Node::create();
        parent->addChild(node, z);
        return node;
    }
    // A whole touch: down, a move, up, delivered as the platform delivers them.
    void touch(Vec2 at = {100, 100}) {
        // The move and the end share one point, so the move carries a delta of (5, 3); the step
        // comes only once the touch is over.
        touchBegan(at);
        touchMoved(at + Vec2(5, 3));
        touchEnded(at + Vec2(5, 3));
        step(1);
    }
    // Just the listeners that got the touch's start, in the order they got it.
    std::vector<std::string> beganOrder() const {
        std::vector<std::string> order;
        for (const std::string& line : m_log) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; substr(6) then drops "began " and keeps the name.
            if (line.rfind("began ", 0) == 0) order.push_back(line.substr(6));
        }
        return order;
    }

    std::vector<std::string> m_log;
    // Written by the began handlers alone, so it still shows where the touch started after the
    // move; with several listeners the last one called wins.
    Vec2 m_lastLocation;
    Vec2 m_lastDelta;
};

TEST_F(EventDispatcherTest, OnlyClaimersGetTheRestOfTheTouch) {
    Node* front = addNode(scene(), 1);
    Node* back = addNode(scene(), 0);
    // Declining costs this listener the move and the end, but does not keep the touch from the one
    // behind.
    listen(front, "front", false);
    listen(back, "back", true);
    touch({120, 340});
    EXPECT_EQ(m_log,
              (std::vector<std::string>{"began front", "began back", "moved back", "ended back"}));
    EXPECT_EQ(m_lastLocation, Vec2(120, 340));
    EXPECT_EQ(m_lastDelta, Vec2(5, 3));
}

TEST_F(EventDispatcherTest, SwallowingClaimerHidesTheTouchFromTheRest) {
    struct Case {
        const char* name;
        bool frontClaims;
        bool frontSwallows;
        std::vector<std::string> log;
    };
    // Swallowing counts only together with a claim: the third case sets the switch but declines,
    // and the back listener still gets the whole touch.
    const Case cases[] = {
        {"claims and swallows", true, true, {"began front", "moved front", "ended front"}},
        {"claims without swallowing",
         true,
         false,
         {"began front", "began back", "moved front", "moved back", "ended front", "ended back"}},
        {"swallows but does not claim",
         false,
         true,
         {"began front", "began back", "moved back", "ended back"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* front = addNode(scene(), 1);
        Node* back = addNode(scene(), 0);
        listen(front, "front", c.frontClaims, c.frontSwallows);
        listen(back, "back", true, true);
        // The log still holds the previous case's lines.
        m_log.clear();
        touch();
        EXPECT_EQ(m_log, c.log);
        // Takes this case's listeners out of the scene, so they don't answer in the next case.
        front->removeFromParent();
        back->removeFromParent();
    }
}

TEST_F(EventDispatcherTest, ListenersAreVisitedFrontToBackInDrawingOrder) {
    Node* low = addNode(scene(), 0);
    Node* high = addNode(scene(), 2);
    Node* middle = addNode(scene(), 1);
    Node* lowLater = addNode(scene(), 0);
    // A child's z ranks it only against its parent and siblings: aboveLow with 3 still lies behind
    // middle with 1, because its parent low has 0. Drawing runs behindLow, low, aboveLow,
    // lowLater, middle, high, and touches go the other way.
    Node* behindLow = addNode(low, -1);
    Node* aboveLow = addNode(low, 3);
    for (auto [node, name] : {std::pair{low, "low"},
                              {high, "high"},
                              {middle, "middle"},
                              {lowLater, "lowLater"},
                              {behindLow, "behindLow"},
                              {aboveLow, "aboveLow"}}) {
        // Nobody claims, so nothing is swallowed and the log shows the complete order.
        listen(node, name, false);
    }
    listen(high, "high2", false);  // a node's listeners go in the order they were added
    touch();
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"high", "high2", "middle", "lowLater",
                                                      "aboveLow", "low", "behindLow"}));

    m_log.clear();
    // At -1 high is drawn before low and its whole subtree, so it moves from first to last; its
    // two listeners keep their order between themselves.
    high->setLocalZOrder(-1);
    touch();
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"middle", "lowLater", "aboveLow", "low",
                                                      "behindLow", "high", "high2"}));
}

TEST_F(EventDispatcherTest, ListenersOffTheStageOrPausedAreSkipped) {
    Node* detached = Node::create();
    listen(detached, "detached", true);
    Node* paused = addNode(scene());
    listen(paused, "paused", true, true);
    paused->pause();
    Node* parked = addNode(scene());
    listen(parked, "parked", true, true);
    // Keeps the node alive once its parent lets go of it, until it is added again.
    parked->retain();
    // Passing false skips the clean-up, so the listener stays attached and can hear again when the
    // node returns.
    parked->removeFromParentAndCleanup(false);
    Node* disabled = addNode(scene());
    listen(disabled, "disabled", true)->setEnabled(false);
    touch();
    EXPECT_TRUE(m_log.empty());

    // Back on the stage, or resumed, they hear again.
    scene()->addChild(parked);
    parked->release();
    paused->resume();
    // Both nodes have z 0, but parked was added again later and so lies in front; it claims and
    // swallows, which hides the touch from paused.
    touch();
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"parked"}));
    m_log.clear();
    // This removal cleans up, so parked is out for good and the touch reaches paused.
    parked->removeFromParent();
    touch();
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"paused"}));

    // Clean-up detaches the listeners for good.
    auto* listener = listen(paused, "again", true);
    // The node must outlive its removal, because the dispatcher is asked about it afterwards.
    paused->retain();
    paused->removeFromParent();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_FALSE(dispatcher().hasListeners(paused));
    paused->release();
}

TEST_F(EventDispatcherTest, TouchesArriveWhileTheGameIsPaused) {
    listen(addNode(scene()), "menu", true);
    // Only the game stands still; a menu shown over it must still get the whole touch.
    stage().pause();
    touch();
    EXPECT_EQ(m_log, (std::vector<std::string>{"began menu", "moved menu", "ended menu"}));
}

TEST_F(EventDispatcherTest, HandlersMayChangeTheListenersWhileATouchIsDelivered) {
    Node* front = addNode(scene(), 2);
    Node* middle = addNode(scene(), 1);
    Node* back = addNode(scene(), 0);
    auto* remover = EventListenerTouchOneByOne::create();
    remover->onTouchBegan = [this, middle](Touch*, Event*) {
        m_log.push_back("began front");
        // Middle is next in line for this very touch; once removed it must not be called, while
        // back still gets its turn.
        middle->removeFromParent();
        return true;
    };
    remover->onTouchEnded = [this](Touch*, Event*) { m_log.push_back("ended front"); };
    dispatcher().addEventListenerWithSceneGraphPriority(remover, front);
    listen(middle, "middle", true);
    // The owning pointer keeps the listener valid after the dispatcher has dropped it, so that
    // isRegistered can be asked at the end.
    RefPtr<EventListenerTouchOneByOne> stopper(listen(back, "back", true));
    touch();
    EXPECT_EQ(m_log, (std::vector<std::string>{"began front", "began back", "moved back",
                                               "ended front", "ended back"}));

    // A handler that stops the event keeps it from the listeners behind.
    m_log.clear();
    // It returns false, so no claim or swallow is at work here: the stop alone keeps the touch
    // from back.
    remover->onTouchBegan = [](Touch*, Event* event) {
        event->stopPropagation();
        return false;
    };
    touch();
    EXPECT_TRUE(m_log.empty());
    dispatcher().removeEventListener(stopper.get());
    EXPECT_FALSE(stopper->isRegistered());
}

TEST_F(EventDispatcherTest, FingerDownAgainCancelsItsOldTouch) {
    listen(addNode(scene()), "a", true);
    dispatcher().dispatchTouchBegan(0, {1, 1});
    // The same finger id without an end in between: the old touch is cancelled first, then the new
    // one begins, so no claimer is left with a touch that never finishes.
    dispatcher().dispatchTouchBegan(0, {2, 2});
    dispatcher().dispatchTouchEnded(0, {2, 2});
    dispatcher().dispatchTouchEnded(0, {2, 2});  // no longer active: ignored
    EXPECT_EQ(m_log, (std::vector<std::string>{"began a", "cancelled a", "began a", "ended a"}));
}

// Every source of touches goes through dispatchTouch, so each phase must reach its own handler.
TEST_F(EventDispatcherTest, EachPhaseReachesItsHandler) {
    listen(addNode(scene()), "a", true);
    // The end frees finger 3, so the second start gives a plain "began a" with no cancel before
    // it.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                             TouchPhase::Began, TouchPhase::Cancelled}) {
        dispatcher().dispatchTouch(phase, 3, {10, 20});
    }
    EXPECT_EQ(m_log, (std::vector<std::string>{"began a", "moved a", "ended a", "began a",
                                               "cancelled a"}));
    EXPECT_EQ(m_lastLocation, Vec2(10, 20));
}

// A layer whose own handlers claim touches in its lower half.
class TouchLayer : public Layer {
public:
    static TouchLayer* create() { return createAutoreleased<TouchLayer>(); }
    bool onTouchBegan(Touch* touch, Event*) override {
        ++began;
        // With this limit the test's touches at y 100 are claimed and the one at y 800 is
        // declined.
        return touch->getLocation().y < 480;
    }
    void onTouchEnded(Touch*, Event*) override { ++ended; }
    // Counts every touch offered, claimed or not, whereas ended grows only for claimed ones; the
    // gap between them shows a declined touch.
    int began = 0;
    int ended = 0;
};

TEST_F(EventDispatcherTest, LayerTouchSwitchRoutesToItsHandlers) {
    Node* below = addNode(scene(), 0);
    listen(below, "below", true);
    TouchLayer* layer = TouchLayer::create();
    scene()->addChild(layer, 1);
    touch({100, 100});
    EXPECT_EQ(layer->began, 0) << "off until switched on";

    layer->setTouchEnabled(true);
    EXPECT_TRUE(layer->isTouchEnabled());
    m_log.clear();
    touch({100, 100});
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(layer->ended, 1);
    EXPECT_TRUE(m_log.empty()) << "the layer swallows what it claims";
    // Offered but declined: began rises to 2, ended stays at 1, and the touch passes on to below.
    touch({100, 800});
    EXPECT_EQ(layer->began, 2);
    EXPECT_EQ(layer->ended, 1);
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"below"}));

    // The layer still claims, so ended rises to 2, but below now hears the same touch as well.
    layer->setSwallowsTouches(false);
    m_log.clear();
    touch({100, 100});
    EXPECT_EQ(layer->ended, 2);
    EXPECT_EQ(beganOrder(), (std::vector<std::string>{"below"}));

    layer->setTouchEnabled(false);
    // The layer would claim this point if asked; began staying at 3 shows that it no longer is.
    touch({100, 100});
    EXPECT_EQ(layer->began, 3);
}

}  // namespace
}  // namespace engine
