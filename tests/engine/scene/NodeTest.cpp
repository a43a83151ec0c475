/*
 * Checks the scene tree: the order of children, lookup by tag, adding and removing, the stage
 * hooks, transforms and the drawing walk. Most tests build a small tree, change it and then read
 * the names in drawing order or the lines that Probe nodes wrote into a shared log. Tests that
 * need actions, timers or drawing put the tree under scene() and advance it with step(). Several
 * tests change the tree from inside a hook, because removal must stay correct when the list of
 * children shrinks halfway through. A test that looks at a node after its removal retains it first
 * and releases it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/StageFixture.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/DrawingOrder.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// A named node that writes its stage hooks and draws into a shared log.
class Probe : public Node {
public:
    // Returns an autoreleased probe, so a parent or a retain must keep it alive. The log is
    // borrowed and has to outlive the probe's last hook; with a null log the probe writes nothing.
    static Probe* create(std::string name, std::vector<std::string>* log) {
        Probe* probe = createAutoreleased<Probe>();
        probe->setName(std::move(name));
        probe->m_log = log;
        return probe;
    }
    void onEnter() override {
        // Written before the base call, since the base call is what passes the hook on to the
        // children. That puts a parent's line ahead of its children's; the other hooks follow the
        // same rule.
        note("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("leaving");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        Node::onExit();
        // Runs after the base class has finished leaving, yet still inside the parent's removal
        // call. A test can therefore change the parent's children at the most awkward moment.
        if (onExitHook) onExitHook();
    }
    void draw(Renderer&, const AffineTransform&, std::uint8_t opacity, const Color3B&) override {
        note("draw");
        // Keeps the opacity handed down by the walk, already multiplied by that of the parents,
        // and not the node's own setting.
        drawnOpacity = opacity;
    }

    std::function<void()> onExitHook;
    std::uint8_t drawnOpacity = 0;

private:
    // Writes the event, a space and the node's name, such as "exit c0". Tests that count events
    // rely on the event coming first.
    void note(const char* what) {
        if (m_log) m_log->push_back(std::string(what) + " " + getName());
    }
    std::vector<std::string>* m_log = nullptr;
};

// "c" and the number, formatted: g++ 12 at -O3 wrongly sees an overlap when strings are added.
std::string childName(int i) {
    // Large enough for every int: "c", at most 11 characters for the number and the closing zero
    // make 13.
    char name[16];
    std::snprintf(name, sizeof name, "c%d", i);
    return name;
}

// Returns the children's names from back to front. It asks for the sort first, so that a z order
// changed just before is already applied when the list is read. Only direct children are listed.
std::vector<std::string> namesInDrawingOrder(const Node* parent) {
    parent->sortAllChildren();
    std::vector<std::string> names;
    for (const Node* child : parent->getChildren()) names.push_back(child->getName());
    return names;
}

class NodeTest : public test::StageFixture {
protected:
    Node* named(const std::string& name) {
        Node* node = Node::create();
        node->setName(name);
        return node;
    }
    std::vector<std::string> m_log;
};

TEST_F(NodeTest, ChildrenAreInZOrderThenOrderOfAdding) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), 0);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), -1);
    parent->addChild(named("e"), 0);
    // d has z -1, b and e have 0, a and c have 1. Within one z the order of adding decides, so b
    // precedes e and a precedes c.
    EXPECT_EQ(namesInDrawingOrder(parent), (std::vector<std::string>{"d", "b", "e", "a", "c"}));

    // A reorder counts as a new arrival among equals.
    Node* b = parent->getChildren()[1];
    parent->reorderChild(b, 1);
    EXPECT_EQ(namesInDrawingOrder(parent), (std::vector<std::string>{"d", "e", "a", "c", "b"}));
    b->setLocalZOrder(-5);
    // With z -5, b moves in front of d, which has -1; the others keep their order.
    EXPECT_EQ(namesInDrawingOrder(parent), (std::vector<std::string>{"b", "d", "e", "a", "c"}));
}

TEST_F(NodeTest, LookupByTagFollowsDrawingOrder) {
    Node* parent = Node::create();
    Node* high = named("high");
    Node* low = named("low");
    // Both nodes carry tag 7, and the one with the higher z is added first, so order of adding and
    // drawing order give different answers.
    parent->addChild(high, 5, 7);
    parent->addChild(low, 2, 7);
    parent->addChild(named("other"), 0, 8);
    EXPECT_EQ(parent->getChildByTag(7), low) << "lower z wins over the order of adding";

    parent->reorderChild(low, 9);
    // low now has z 9 and high still has 5, so the first holder of tag 7 changes although no tag
    // did.
    EXPECT_EQ(parent->getChildByTag(7), high);

    Node* third = named("third");
    parent->addChild(third, 5, 7);
    EXPECT_EQ(parent->getChildByTag(7), high) << "same z: the one added first";

    // Changing a tag on a child that is already attached must reach the parent's lookup too: tag 7
    // passes to third, at z 5, ahead of low at z 9.
    high->setTag(3);
    EXPECT_EQ(parent->getChildByTag(7), third);
    EXPECT_EQ(parent->getChildByTag(3), high);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    EXPECT_EQ(parent->getChildByTag(kInvalidTag), nullptr);

    // Takes away one holder at a time, the first in drawing order. third goes, and low, high and
    // other remain, which makes three.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), low);
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
}

TEST_F(NodeTest, AddingKeepsTheTreeConsistent) {
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* child = named("child");
    // Set before the child has a parent, so the parent has to pick up both values when the child
    // is added.
    child->setLocalZOrder(4);
    child->setTag(11);
    parent->addChild(child);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->getLocalZOrder(), 4) << "addChild(child) keeps the child's own z and tag";
    EXPECT_EQ(parent->getChildByTag(11), child);

    other->addChild(child);  // already has a parent: ignored
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    // A node cannot be its own child, and null is ignored. The count stays at 1, for the child
    // added earlier.
    parent->addChild(parent);
    parent->addChild(nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1u);

    parent->removeChild(other);  // not a child: ignored
    child->removeFromParent();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getChildByTag(11), nullptr);
}

TEST_F(NodeTest, StageHooksRunParentFirstAndInPairs) {
    Probe* parent = Probe::create("p", &m_log);
    parent->addChild(Probe::create("c0", &m_log), 0);
    parent->addChild(Probe::create("c1", &m_log), 1);
    EXPECT_TRUE(m_log.empty()) << "nothing enters before the parent is on the stage";

    // Entering makes two full passes over the subtree: every node gets onEnter before the first
    // one gets onEnterTransitionDidFinish. Leaving mirrors this with its own two hooks.
    scene()->addChild(parent);
    EXPECT_EQ(m_log, (std::vector<std::string>{"enter p", "enter c0", "enter c1", "entered p",
                                               "entered c0", "entered c1"}));
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());
    EXPECT_EQ(parent->getChildren()[0]->getScene(), scene());

    m_log.clear();
    // Removal drops the scene's reference. Without this retain the parent could be destroyed
    // before the checks below read it.
    parent->retain();
    parent->removeFromParent();
    EXPECT_EQ(m_log, (std::vector<std::string>{"leaving p", "leaving c0", "leaving c1", "exit p",
                                               "exit c0", "exit c1"}));
    EXPECT_FALSE(parent->isRunning());
    // The child is still attached to its parent but has left the stage with it, so it neither runs
    // nor finds a scene.
    EXPECT_FALSE(parent->getChildren()[0]->isRunning());
    EXPECT_EQ(parent->getChildren()[0]->getScene(), nullptr);
    parent->release();
}

TEST_F(NodeTest, LeaveHookThatRemovesASiblingDetachesTheRightChild) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    Node* shadow = named("shadow");
    Probe* plane = Probe::create("plane", &m_log);
    Node* after = named("after");
    parent->addChild(shadow);
    parent->addChild(plane);
    parent->addChild(after);
    // shadow stands before plane in the list. Removing it while plane leaves moves plane from
    // index 1 to index 0, so an index remembered from before the hook would then point at after
    // and detach the wrong child.
    plane->onExitHook = [shadow] { shadow->removeFromParent(); };

    parent->removeChild(plane);
    EXPECT_EQ(namesInDrawingOrder(parent), (std::vector<std::string>{"after"}));
    EXPECT_EQ(plane->getParent(), nullptr);
    EXPECT_EQ(shadow->getParent(), nullptr);
    EXPECT_EQ(after->getParent(), parent);
    // Runs a frame over the changed tree, so that a child left in a half-removed state would show
    // up here.
    step(1);
}

TEST_F(NodeTest, RemovingWithCleanupStopsTheWholeSubtree) {
    Node* parent = named("p");
    Node* child = named("c");
    Node* grandchild = named("g");
    parent->addChild(child);
    child->addChild(grandchild);
    scene()->addChild(parent);
    int calls = 0;
    // Each of the three levels gets an action and a timer, to show that cleanup goes all the way
    // down. An interval of 0 makes the timer fire on every step.
    for (Node* node : {parent, child, grandchild}) {
        node->runAction(MoveBy::create(1.0f, {60, 0}));
        node->scheduleCallback([&calls](float) { ++calls; }, "t", 0.0f);
    }
    step(10);
    // Three nodes times ten steps.
    EXPECT_EQ(calls, 30);

    parent->retain();
    parent->removeFromParent();
    for (Node* node : {parent, child, grandchild}) {
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << node->getName();
        EXPECT_FALSE(node->isCallbackScheduled("t")) << node->getName();
    }
    // Being back on the stage must not revive anything: the count stays at 30 and the grandchild
    // stays at x 10. That is where the first ten steps had taken it, at 60 units a second and 60
    // steps a second.
    scene()->addChild(parent);
    step(10);
    EXPECT_EQ(calls, 30);
    EXPECT_FLOAT_EQ(grandchild->getPositionX(), 10);
    parent->release();
}

TEST_F(NodeTest, RemovingWithoutCleanupPausesUntilReadded) {
    Node* parent = named("p");
    Node* child = named("c");
    parent->addChild(child);
    scene()->addChild(parent);
    int calls = 0;
    child->runAction(MoveBy::create(1.0f, {60, 0}));
    child->scheduleCallback([&calls](float) { ++calls; }, "t", 0.0f);
    step(10);

    parent->retain();
    // With false, the action and the timer stay with the nodes but stand still while the subtree
    // is off the stage.
    parent->removeFromParentAndCleanup(false);
    step(20);
    // The twenty steps off the stage add nothing; the ten calls and the 10 units come from before
    // the removal.
    EXPECT_EQ(calls, 10);
    EXPECT_FLOAT_EQ(child->getPositionX(), 10);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);

    Node* elsewhere = Node::create();
    scene()->addChild(elsewhere);
    // A different parent will do: what resumes the work is being on the stage again, not the old
    // place in the tree.
    elsewhere->addChild(parent);
    step(20);
    // The 10 calls from before plus 20 after the return. The position agrees, as the action goes
    // on from 10 to 30 and does not jump over the paused time.
    EXPECT_EQ(calls, 30);
    EXPECT_FLOAT_EQ(child->getPositionX(), 30);
    parent->release();
}

TEST_F(NodeTest, RemoveAllChildrenEmptiesAndReleases) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    // The digit in the name doubles as the tag, so "c1" gets tag 1 and can be looked up below.
    for (const char* name : {"c0", "c1", "c2"})
        parent->addChild(Probe::create(name, &m_log), 0, name[1] - '0');
    step(1);
    // Drops the enter and draw lines, so that only the lines of the removal are counted.
    m_log.clear();
    Node* kept = parent->getChildByTag(1);
    kept->retain();
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(kept->getParent(), nullptr);
    // Only the test's own retain is left. A higher count would mean that the parent, or the
    // autorelease from creation, still held the child.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // rfind with position 0 matches only at the start of the line, so this counts the lines that
    // begin with "exit", one for each child removed.
    EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(),
                            [](const std::string& line) { return line.rfind("exit", 0) == 0; }),
              3);
    kept->release();
}

TEST_F(NodeTest, RemovingChildrenByAPredicateKeepsTheRestInOrderWithTheirTags) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    // Two children share tag 3; the odd ones go, one of them with a pending action and timer.
    int calls = 0;
    // The tag equals the index except for c5, which shares tag 3 with c3. c6 gets z -1, so it is
    // drawn first although it is added late.
    for (int i = 0; i < 8; ++i) {
        Probe* child = Probe::create(std::string("c") + std::to_string(i), &m_log);
        parent->addChild(child, i == 6 ? -1 : 0, i == 5 ? 3 : i);
        child->runAction(MoveBy::create(1.0f, {60, 0}));
        child->scheduleCallback([&calls](float) { ++calls; }, "t", 0.0f);
    }
    step(1);
    m_log.clear();
    Node* five = parent->getChildByTag(5);
    // No child carries tag 5, since c5 was given tag 3. For that reason the next lines look it up
    // by name.
    EXPECT_EQ(five, nullptr);
    Node* gone = *std::find_if(parent->getChildren().begin(), parent->getChildren().end(),
                               [](const Node* child) { return child->getName() == "c5"; });
    gone->retain();

    // The last character of the name decides: c1, c3, c5 and c7 are odd, which makes four. The
    // second argument asks for cleanup, as in the single removals.
    const std::size_t removed = parent->removeChildrenIf(
        [](const Node& child) { return (child.getName().back() - '0') % 2 == 1; }, true);
    EXPECT_EQ(removed, 4u);
    // c6 leads because of its z of -1; the others have z 0 and keep the order of adding.
    EXPECT_EQ(namesInDrawingOrder(parent), (std::vector<std::string>{"c6", "c0", "c2", "c4"}));
    EXPECT_EQ(parent->getChildByTag(3), nullptr) << "both holders of tag 3 are gone";
    EXPECT_EQ(parent->getChildByTag(1), nullptr);
    EXPECT_EQ(parent->getChildByTag(4)->getName(), "c4");
    EXPECT_EQ(parent->getChildByTag(6)->getName(), "c6");
    EXPECT_EQ(std::count_if(m_log.begin(), m_log.end(),
                            [](const std::string& line) { return line.rfind("exit", 0) == 0; }),
              4);
    // Cleaned up and let go: the parent's reference is dropped, nothing of it runs any more.
    EXPECT_EQ(gone->getParent(), nullptr);
    EXPECT_EQ(gone->getReferenceCount(), 1u);
    EXPECT_EQ(gone->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(gone->isCallbackScheduled("t"));
    // Only c0, c2, c4 and c6 still have a timer, so one step must add exactly four calls.
    calls = 0;
    step(1);
    EXPECT_EQ(calls, 4);
    gone->release();

    // A leave hook that takes a sibling due to go and one due to stay leaves the rest whole.
    auto* c0 = static_cast<Probe*>(parent->getChildByTag(0));
    Node* c4 = parent->getChildByTag(4);
    Node* c2 = parent->getChildByTag(2);
    // The hook runs while c0 is being taken out. It removes c4, which the predicate also selects,
    // and c2, which it does not, so the list changes under the running removal.
    c0->onExitHook = [c4, c2] {
        c4->removeFromParent();
        c2->removeFromParent();
    };
    // The result counts the children this call removed itself. c4 matches the predicate, but the
    // hook had already taken it, so the answer is 1 and not 2.
    EXPECT_EQ(
        parent->removeChildrenIf(
            [](const Node& child) { return child.getTag() == 0 || child.getTag() == 4; }, true),
        1u);
    EXPECT_EQ(namesInDrawingOrder(parent), (std::vector<std::string>{"c6"}));
    // A predicate that selects nothing removes nothing and returns 0.
    EXPECT_EQ(parent->removeChildrenIf([](const Node&) { return false; }, true), 0u);
    step(1);
}

TEST_F(NodeTest, RemovingAListOfChildrenTakesEachOnceAndLeavesOthersAlone) {
    Node* parent = Node::create();
    Node* other = Node::create();
    scene()->addChild(parent);
    scene()->addChild(other);
    std::vector<Node*> children;
    // All 300 children have z 0, so drawing order is the order of adding. Each tag from 0 to 6 is
    // shared by more than 40 children.
    for (int i = 0; i < 300; ++i) {
        children.push_back(named(childName(i)));
        parent->addChild(children.back(), 0, i % 7);
    }
    Node* stranger = named("stranger");
    other->addChild(stranger);
    // Every third child, one of them twice, with a node of another parent and a null among them.
    std::vector<Node*> list = {children[297], stranger, nullptr};
    // Adds the multiples of 3 from 0 to 297, which is 100 children. children[297] is thus listed
    // twice but counts once, and the stranger and the null count for nothing.
    for (int i = 0; i < 300; i += 3) list.push_back(children[static_cast<std::size_t>(i)]);
    EXPECT_EQ(parent->removeChildren(list, true), 100u);

    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        if (i % 3 != 0) expected.push_back(childName(i));
    }
    EXPECT_EQ(namesInDrawingOrder(parent), expected);
    EXPECT_EQ(stranger->getParent(), other);
    // The tag index lost exactly the children removed: tag 3 is held first by c10 now.
    EXPECT_EQ(parent->getChildByTag(3)->getName(), "c10");
    // c0 held tag 0 first and is gone, as 0 is a multiple of 3. The next holder is c7, which
    // stays. In the same way tag 3 passes from c3 to c10.
    EXPECT_EQ(parent->getChildByTag(0)->getName(), "c7");
    step(1);
}

TEST_F(NodeTest, BoundingBoxIsTheContentInTheParentsSpace) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Rect box;
    };
    // Content 100 x 50 at (200, 300).
    const Case cases[] = {
        {"anchor bottom left", {0, 0}, 1, 1, 0, false, {200, 300, 100, 50}},
        {"anchor centre", {0.5f, 0.5f}, 1, 1, 0, false, {150, 275, 100, 50}},
        {"anchor top right", {1, 1}, 1, 1, 0, false, {100, 250, 100, 50}},
        {"scaled about the anchor", {0.5f, 0.5f}, 2, 2, 0, false, {100, 250, 200, 100}},
        {"scaled one axis", {0, 0}, 1, 3, 0, false, {200, 300, 100, 150}},
        {"mirrored", {0, 0}, -1, 1, 0, false, {100, 300, 100, 50}},
        {"quarter turn about the centre", {0.5f, 0.5f}, 1, 1, 90, false, {175, 250, 50, 100}},
        {"quarter turn clockwise about a corner", {0, 0}, 1, 1, 90, false, {200, 200, 50, 100}},
        {"half turn about a corner", {0, 0}, 1, 1, 180, false, {100, 250, 100, 50}},
        {"anchor ignored for the position", {0.5f, 0.5f}, 1, 1, 0, true, {200, 300, 100, 50}},
        {"anchor ignored, scaled about it", {0.5f, 0.5f}, 2, 2, 0, true, {150, 275, 200, 100}},
    };
    // Two cases worked out. A quarter turn about the centre at (200, 300) makes the 100 x 50
    // content 50 wide and 100 high, so its corner is at (175, 250). With the anchor ignored, the
    // unscaled corner lies at (200, 300) and the centre at (250, 325); doubling about that centre
    // moves the corner to (150, 275).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize({100, 50});
        node->setPosition(200, 300);
        node->setAnchorPoint(c.anchor);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        Rect box = node->getBoundingBox();
        // A tolerance is needed because a rotation goes through sine and cosine, which do not give
        // exact zeros and ones in float.
        EXPECT_NEAR(box.getMinX(), c.box.getMinX(), 1e-3);
        EXPECT_NEAR(box.getMinY(), c.box.getMinY(), 1e-3);
        EXPECT_NEAR(box.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(box.size.height, c.box.size.height, 1e-3);
    }
}

TEST_F(NodeTest, TransformsChainThroughTheParents) {
    Node* outer = Node::create();
    outer->setPosition(100, 100);
    outer->setScale(2);
    Node* inner = Node::create();
    inner->setPosition(10, 10);
    inner->setRotation(90);  // clockwise: +x of the inner node points down in the outer one
    outer->addChild(inner);
    scene()->addChild(outer);

    // The clockwise turn takes (5, 0) to (0, -5), the inner position makes it (10, 5), the outer
    // scale (20, 10) and the outer position (120, 110).
    Vec2 world = inner->convertToWorldSpace({5, 0});
    EXPECT_NEAR(world.x, 120, 1e-3);
    EXPECT_NEAR(world.y, 110, 1e-3);
    Vec2 back = inner->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);

    // The turn swaps the sides and the scale doubles them: 10 x 20 becomes 40 x 20 in the world.
    // The node's origin lands at (120, 120) and its width runs downwards from there, so the lowest
    // y is 100.
    inner->setContentSize({10, 20});
    Rect box = inner->getWorldBoundingBox();
    EXPECT_NEAR(box.getMinX(), 120, 1e-3);
    EXPECT_NEAR(box.getMinY(), 100, 1e-3);
    EXPECT_NEAR(box.size.width, 40, 1e-3);
    EXPECT_NEAR(box.size.height, 20, 1e-3);
}

TEST_F(NodeTest, VisitDrawsBehindChildrenFirstAndSkipsHiddenSubtrees) {
    Probe* parent = Probe::create("p", &m_log);
    Probe* behind = Probe::create("behind", &m_log);
    // behind has a child of its own, to show that a whole subtree below z 0 is finished before the
    // parent draws itself.
    behind->addChild(Probe::create("behind-child", &m_log));
    parent->addChild(Probe::create("front", &m_log), 1);
    parent->addChild(behind, -1);
    parent->addChild(Probe::create("level", &m_log), 0);
    Probe* hidden = Probe::create("hidden", &m_log);
    hidden->setVisible(false);
    // This node is visible itself. It must still not draw, because its parent is hidden.
    hidden->addChild(Probe::create("under-hidden", &m_log));
    parent->addChild(hidden, 2);
    parent->setOpacity(128);
    behind->setOpacity(128);
    scene()->addChild(parent);
    // Entering the scene has filled the log with hook lines; only the draw lines are wanted.
    m_log.clear();

    step(1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"draw behind", "draw behind-child", "draw p",
                                               "draw level", "draw front"}));
    EXPECT_EQ(parent->drawnOpacity, 128);
    // 128 * 128 / 255 is a little over 64, and the fraction is dropped.
    EXPECT_EQ(behind->drawnOpacity, 64) << "opacity multiplies down the tree";

    // The walk every other reader of drawing order uses gives the same order, hidden nodes too.
    std::vector<std::string> walked;
    forEachInDrawingOrder(*parent, [&walked](Node& node) { walked.push_back(node.getName()); });
    EXPECT_EQ(walked, (std::vector<std::string>{"behind", "behind-child", "p", "level", "front",
                                                "hidden", "under-hidden"}));
}

TEST_F(NodeTest, LayersAndScenesFillTheWindowFromTheirCorner) {
    // Set before the layer and the scene are created, because they are expected to have this size
    // straight from create().
    stage().getView()->setDesignResolutionSize(640, 1138, ResolutionPolicy::ShowAll);
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(640, 1138));
    layer->setPosition(10, 20);
    // The box starts exactly at the position, so a layer is placed by its corner and not by its
    // centre.
    Rect box = layer->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 10);
    EXPECT_FLOAT_EQ(box.getMinY(), 20);
    EXPECT_EQ(Scene::create()->getContentSize(), Size(640, 1138));
}

}  // namespace
}  // namespace engine
