/*
 * Drives composite actions with hand-picked frame lengths and checks where the node stands after
 * each one. A test attaches actions to a node in the running scene, then calls frame() or step(),
 * which advance the stage and so the action manager. Time is the main subject: what one part of a
 * sequence or one pass of a repeat does not use must flow into the next. The later tests change
 * the set of running actions from outside or from inside a call-back, including removing nodes in
 * the middle of an update.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/StageFixture.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"

namespace engine {
namespace {

class CompositeActionsTest : public test::StageFixture {
protected:
    // The new node starts at the origin, so expected positions equal the distance moved. The scene
    // keeps it alive across the pool drain that ends each frame.
    Node* addNode() {
        Node* node = Node::create();
        scene()->addChild(node);
        return node;
    }
};

// Summed float frame times rarely give exact fractions, so positions in mid-action are compared
// with a tolerance. End positions use exact equality instead, because a finished move must land on
// its target.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

TEST_F(CompositeActionsTest, SequenceRunsPartsInTurnAndPassesOnLeftoverTime) {
    Node* node = addNode();
    std::vector<Vec2> atCall;
    auto* sequence =
        Sequence::create({MoveBy::create(0.25f, {100, 0}),
                          CallFunc::create([&] { atCall.push_back(node->getPosition()); }),
                          MoveBy::create(0.25f, {0, 100})});
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.5f);
    node->runAction(sequence);

    // The first move covers 100 units in 0.25 s, so 0.1 s gives 100 * 0.1 / 0.25 = 40.
    frame(0.1f);
    expectNear(node->getPosition(), {40, 0});
    frame(0.1f);
    expectNear(node->getPosition(), {80, 0});
    frame(0.1f);
    // 0.05 s of this frame belong to the second move.
    expectNear(node->getPosition(), {100, 20});
    // The call-back ran inside the frame that crossed 0.25 s, between the two moves. It therefore
    // saw (100, 0), although the node had reached (100, 20) by the end of that frame.
    ASSERT_EQ(atCall.size(), 1u);
    EXPECT_EQ(atCall[0], Vec2(100, 0)) << "the call-back comes after the first part has ended";
    frame(0.1f);
    expectNear(node->getPosition(), {100, 60});
    frame(0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(atCall.size(), 1u);
}

TEST_F(CompositeActionsTest, LongFrameRunsEveryPartItCovers) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(
        Sequence::create({MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++calls; }),
                          MoveBy::create(0.1f, {0, 10}), CallFunc::create([&] { ++calls; })}));
    // One second is five times the total of 0.2 s. Both moves must still reach their ends and both
    // call-backs must run, in a single update.
    frame(1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActionsTest, NestedSequencesKeepTheirTiming) {
    Node* node = addNode();
    int calls = 0;
    auto* inner =
        Sequence::create({MoveBy::create(0.25f, {100, 0}), MoveBy::create(0.25f, {0, 100})});
    node->runAction(Sequence::create({inner, CallFunc::create([&] { ++calls; })}));
    frame(0.1f);
    expectNear(node->getPosition(), {40, 0});
    // At 0.3 s the inner sequence is 0.05 s into its second move: 100 * 0.05 / 0.25 = 20. The
    // outer sequence must pass its time through without rescaling the inner parts.
    frame(0.2f);
    expectNear(node->getPosition(), {100, 20});
    frame(0.2f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    EXPECT_EQ(calls, 1);
}

TEST_F(CompositeActionsTest, CallFuncNGetsTheNodeAndInstantSequencesRunAtOnce) {
    Node* node = addNode();
    std::vector<Node*> seen;
    node->runAction(Sequence::create({CallFuncN::create([&](Node* n) { seen.push_back(n); }),
                                      CallFuncN::create([&](Node* n) { seen.push_back(n); })}));
    // Neither part takes time, so a single frame runs both and also removes the finished sequence.
    step(1);
    EXPECT_EQ(seen, (std::vector<Node*>{node, node}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActionsTest, RepeatForeverCarriesLeftoverTimeIntoTheNextPass) {
    Node* node = addNode();
    node->runAction(RepeatForever::create(MoveBy::create(0.5f, {10, 0})));
    frame(0.3f);
    expectNear(node->getPosition(), {6, 0});
    // The total is 0.6 s: one full pass of 10 units plus 0.1 s of the next, worth 2. Dropping the
    // leftover would leave the node at 10.
    frame(0.3f);
    expectNear(node->getPosition(), {12, 0});
    // These frames bring the total to 0.6 + 55 * 0.03 = 2.25 s, which is four and a half passes,
    // so 45 units. Passes often end inside a frame, so lost leftovers would add up to a visible
    // shortfall.
    for (int i = 0; i < 55; ++i) frame(0.03f);
    expectNear(node->getPosition(), {45, 0});
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "never done";

    Node* counter = addNode();
    int calls = 0;
    counter->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++calls; })})));
    // Sixty frames make one second, and the 0.25 s delay fits in it four times.
    step(60);
    EXPECT_EQ(calls, 4);
    frame(1.0f);
    EXPECT_EQ(calls, 8) << "a long frame runs every pass it covers";
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
}

TEST_F(CompositeActionsTest, StopByTagStopAllAndStopOne) {
    Node* node = addNode();
    Action* right = node->runAction(MoveBy::create(1.0f, {60, 0}));
    right->setTag(1);
    // Different properties: two moves on one node would each set the whole position.
    Action* up = ScaleTo::create(1.0f, 61);
    up->setTag(2);
    node->runAction(up);
    Action* spin = node->runAction(RotateBy::create(1.0f, 60));
    // Each rate is chosen to give one unit per frame: 60 units of x, a scale from 1 to 61 and 60
    // degrees, all over one second. Ten frames thus leave x at 10, scale at 11 and rotation at 10.
    step(10);
    EXPECT_EQ(node->getActionByTag(1), right);
    EXPECT_EQ(node->getActionByTag(2), up);
    EXPECT_EQ(node->getActionByTag(3), nullptr);

    node->stopActionByTag(1);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopAction(spin);
    step(10);
    // The move and the spin keep the values they had when stopped, while the scale went on for ten
    // more frames to 21. Stopping an action neither finishes it nor undoes it.
    expectNear(node->getPosition(), {10, 0});
    EXPECT_NEAR(node->getScale(), 21, 1e-3);
    EXPECT_NEAR(node->getRotation(), 10, 1e-3);

    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    step(10);
    EXPECT_NEAR(node->getScale(), 21, 1e-3);
    node->stopActionByTag(2);  // nothing left: harmless
    node->stopAction(nullptr);
}

TEST_F(CompositeActionsTest, ActionsRunOffTheStageStartWhenTheNodeEnters) {
    // The node has no parent yet, so this reference is what keeps it alive while 60 frames drain
    // the pool.
    RefPtr<Node> node(Node::create());
    node->runAction(MoveBy::create(0.5f, {30, 0}));
    step(60);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Entering the stage starts the move from zero. The 60 frames spent outside count for nothing,
    // so 15 frames now give half of the 30 units.
    scene()->addChild(node.get());
    step(15);
    expectNear(node->getPosition(), {15, 0});
    step(15);
    EXPECT_EQ(node->getPosition(), Vec2(30, 0));
}

TEST_F(CompositeActionsTest, ActionRunDuringAFrameMakesItsFirstStepInTheNext) {
    Node* node = addNode();
    Node* other = addNode();
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([other] {
                                          other->runAction(MoveBy::create(0.1f, {60, 0}));
                                      })}));
    frame(0.1f);
    // The move was added during this frame's update and must not take a share of the same 0.1 s.
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    // The first step covers 0.05 s of 0.1 s, which is half of 60 units.
    frame(0.05f);
    expectNear(other->getPosition(), {30, 0});
}

// Sets a flag when it dies.
class Mortal : public Node {
public:
    // The flag is written from the destructor, so it must outlive the node.
    static Mortal* create(bool* died) {
        Mortal* node = createAutoreleased<Mortal>();
        node->m_died = died;
        return node;
    }
    ~Mortal() override { *m_died = true; }

private:
    bool* m_died = nullptr;
};

TEST_F(CompositeActionsTest, NodeRemovedByItsOwnActionMidUpdateIsSafe) {
    bool selfDied = false;
    bool victimDied = false;
    Mortal* self = Mortal::create(&selfDied);
    Mortal* victim = Mortal::create(&victimDied);
    scene()->addChild(self);
    Node* bystander = addNode();
    scene()->addChild(victim);
    // This frame drains the pool's references from creation. The scene then holds the last ones,
    // so removeFromParent() can destroy the nodes while their actions are being updated.
    step(1);

    // The self-remover also kills a node whose actions come later in the same update.
    self->runAction(MoveBy::create(1.0f, {100, 0}));
    self->runAction(
        Sequence::create({DelayTime::create(0.05f), CallFuncN::create([victim](Node* n) {
                              victim->removeFromParent();
                              n->removeFromParent();
                          }),
                          MoveBy::create(1.0f, {0, 100})}));
    victim->runAction(MoveBy::create(1.0f, {100, 0}));
    bystander->runAction(MoveBy::create(1.0f, {60, 0}));
    // Three frames reach the 0.05 s delay and trigger both removals.
    step(3);
    EXPECT_TRUE(selfDied);
    EXPECT_TRUE(victimDied);
    EXPECT_EQ(stage().getActionManager().getActionCount(), 1u);
    step(7);
    // Ten frames at one unit each: the bystander neither missed a step nor got an extra one when
    // its neighbours vanished from the update.
    expectNear(bystander->getPosition(), {10, 0});
}

TEST_F(CompositeActionsTest, CallBackThatStopsEverythingEndsTheSequence) {
    Node* node = addNode();
    int after = 0;
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    // The order of the three runAction() calls matters. The move is updated before this sequence
    // and gets one step of 60 / 60 = 1 unit, while the rotation comes after it and gets none.
    node->runAction(Sequence::create({CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                      CallFunc::create([&] { ++after; })}));
    node->runAction(RotateBy::create(1.0f, 60));
    step(5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-3) << "actions before the call-back made their step";
    EXPECT_EQ(node->getRotation(), 0) << "actions after it in the frame never ran";
}

}  // namespace
}  // namespace engine
