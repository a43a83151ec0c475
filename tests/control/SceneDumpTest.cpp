/*
 * Checks how a tree of engine nodes is turned into JSON, partly by calling className and writeNode
 * directly, partly through the session's dump, find and find-tag commands. The tests build scenes
 * with known tags, positions and z orders, run a frame or more where the engine has to act first,
 * and then look nodes up in the parsed answer by tag. Order matters throughout: children are
 * listed as they are drawn, not as they were added. The last test runs one script twice on a scene
 * driven by a seeded generator and a manual clock, and requires the same bytes both times.
 */
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "SceneDump.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/core/Random.h"
#include "engine/scene/Animation.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/PageView.h"

// A game screen as the game writes them: in the global namespace, without its own class name.
class CTestHudLayer : public engine::Layer {
public:
    static CTestHudLayer* create() { return engine::createAutoreleased<CTestHudLayer>(); }
};

namespace wingfire::control {
namespace {

// A class template in an unnamed namespace: its own enclosing namespaces have to vanish from the
// reported name, while the template argument keeps its engine:: prefix.
template <class T>
class Holder : public engine::Node {
public:
    static Holder* create() { return engine::createAutoreleased<Holder>(); }
};

// Derives from Sprite inside an unnamed namespace, so the test can tell that the actual type is
// reported, bare, and not the engine class beneath it.
class LocalSprite : public engine::Sprite {
public:
    static LocalSprite* create() { return engine::createAutoreleased<LocalSprite>(); }
};

class SceneDumpTest : public test::ControlTest {
protected:
    // Checks one dumped node and its subtree against what the engine holds.
    void expectMatches(const Json::Value& dumped, const engine::Node& node) {
        // Traces pile up as the function calls itself, so a failure deep in the tree prints the
        // whole chain of nodes leading to it.
        SCOPED_TRACE(className(node) + " tag " + std::to_string(node.getTag()));
        EXPECT_EQ(dumped["class"].asString(), className(node));
        EXPECT_EQ(dumped["tag"].asInt(), node.getTag());
        EXPECT_EQ(dumped["z"].asInt(), node.getLocalZOrder());
        // The engine holds floats and the parser yields doubles. Narrowing back to float allows an
        // exact comparison, provided the writer prints enough digits to restore the value.
        EXPECT_EQ(dumped["pos"][0].asFloat(), node.getPosition().x);
        EXPECT_EQ(dumped["pos"][1].asFloat(), node.getPosition().y);
        const engine::Rect box = node.getWorldBoundingBox();
        EXPECT_EQ(dumped["box"][0].asFloat(), box.origin.x);
        EXPECT_EQ(dumped["box"][1].asFloat(), box.origin.y);
        EXPECT_EQ(dumped["box"][2].asFloat(), box.size.width);
        EXPECT_EQ(dumped["box"][3].asFloat(), box.size.height);
        EXPECT_EQ(dumped["visible"].asBool(), node.isVisible());
        EXPECT_EQ(dumped["opacity"].asInt(), node.getOpacity());
        // The dump lists children in drawing order, so the engine's own list is sorted before the
        // two are compared index by index.
        node.sortAllChildren();
        // A mismatch leaves this call only, before any index runs past the end; callers further up
        // go on with their other children.
        ASSERT_EQ(dumped["children"].size(), node.getChildrenCount());
        for (std::size_t i = 0; i < node.getChildrenCount(); ++i) {
            // The cast to int is needed because a std::size_t index would be ambiguous between the
            // int and unsigned overloads of Json::Value.
            expectMatches(dumped["children"][static_cast<int>(i)], *node.getChildren()[i]);
        }
    }

    // Finds the dumped node with the tag, depth first.
    static const Json::Value* byTag(const Json::Value& node, int tag) {
        // A node is tested before its children, so the outermost match on a path wins. The result
        // points into the parsed dump and is valid only as long as that value lives and is not
        // changed.
        if (node["tag"].asInt() == tag) return &node;
        for (const Json::Value& child : node["children"]) {
            if (const Json::Value* found = byTag(child, tag)) return found;
        }
        // Null means that the tag is nowhere in this subtree; a caller that dereferences the
        // result directly relies on the tag being there.
        return nullptr;
    }
};

TEST_F(SceneDumpTest, ClassNamesAreTheTypesAsWrittenInTheCode) {
    struct Case {
        engine::Node* node;
        const char* name;
    };
    // Engine classes, a class in the global namespace, one in an unnamed namespace and a template
    // instance, each paired with the name expected in a dump.
    const std::vector<Case> cases = {
        {engine::Node::create(), "Node"},
        {engine::Sprite::create(), "Sprite"},
        {engine::Layer::create(), "Layer"},
        {engine::Menu::create(), "Menu"},
        {engine::PageView::create(), "PageView"},
        {CTestHudLayer::create(), "CTestHudLayer"},
        {LocalSprite::create(), "LocalSprite"},
        {Holder<engine::Sprite>::create(), "Holder<engine::Sprite>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(className(*c.node), c.name);
    }
}

TEST_F(SceneDumpTest, ASmallSceneComesOutExactly) {
    // The image is written to a folder on the search path, so the bare file name is enough to load
    // it, and that name is what appears as "frame".
    engine::Sprite* plane = engine::Sprite::create(image("plane.png", 60, 80));
    plane->setPosition(100, 200);
    plane->setTag(11);
    m_scene->addChild(plane);
    JsonWriter out;
    // Writes the tree directly, without a session or a frame. The sprite's box follows from its
    // centre: 100 - 60 / 2 = 70 and 200 - 80 / 2 = 160.
    writeNode(out, *m_scene, true);
    EXPECT_EQ(out.str(),
              R"({"class":"Scene","tag":-1,"z":0,"pos":[0,0],"box":[0,0,640,960],"visible":true,)"
              R"("opacity":255,"children":[{"class":"Sprite","tag":11,"z":0,"pos":[100,200],)"
              R"("box":[70,160,60,80],"visible":true,"opacity":255,"frame":"plane.png",)"
              R"("children":[]}]})");
    // Without children, as find answers.
    JsonWriter one;
    // With false the "children" key is missing altogether, which differs from the empty list a
    // childless node gets above.
    writeNode(one, *plane, false);
    EXPECT_EQ(one.str(), R"({"class":"Sprite","tag":11,"z":0,"pos":[100,200],"box":[70,160,60,80],)"
                         R"("visible":true,"opacity":255,"frame":"plane.png"})");
}

TEST_F(SceneDumpTest, TheDumpOfAKnownSceneMatchesWhatTheEngineHolds) {
    CTestHudLayer* hud = CTestHudLayer::create();
    hud->setTag(5);
    // Added first but with the highest z of the scene's children, so it must come out last.
    m_scene->addChild(hud, 2);

    engine::Sprite* plane = engine::Sprite::create(image("plane.png", 60, 80));
    plane->setPosition(100, 200);
    plane->setScale(2);
    plane->setRotation(90);
    plane->setOpacity(128);
    // A negative z puts the plane ahead of its siblings in the HUD's list.
    hud->addChild(plane, -1, 11);

    // Quotes, a backslash, a line break and characters outside ASCII: the text has to be escaped
    // for JSON and come back unchanged.
    const std::string title = "发现号 \"暴风\" \\ 1\n二";
    engine::LabelTTF* label = engine::LabelTTF::create(title, "", 24);
    label->setPosition(320, 900);
    hud->addChild(label, 0, 12);

    engine::ProgressTimer* bar =
        engine::ProgressTimer::create(engine::Sprite::create(image("bar.png", 200, 10)));
    // A binary float holds 42.5 exactly, so the check further down can compare it as a double
    // without rounding error.
    bar->setPercentage(42.5f);
    hud->addChild(bar, 0, 13);

    // This test writes no image of that name; the text is to be reported all the same.
    engine::LabelAtlas* score =
        engine::LabelAtlas::create("0123", "missing_digits.png", 20, 30, '0');
    hud->addChild(score, 0, 14);

    engine::MenuItemImage* start =
        engine::MenuItemImage::create(image("start_1.png", 100, 40), image("start_2.png", 100, 40));
    // Only the item is disabled and the menu around it stays enabled, so the dump must report the
    // two separately.
    start->setEnabled(false);
    start->setTag(20);
    engine::Menu* menu = engine::Menu::create({start});
    m_scene->addChild(menu, 1, 21);

    engine::PageView* hangar = engine::PageView::create();
    hangar->setContentSize({640, 400});
    for (int i = 0; i < 3; ++i) hangar->addPage(engine::Layout::create());
    // Pages count from zero, so 2 is the last of the three.
    hangar->setCurrentPageIndex(2);
    m_scene->addChild(hangar, 0, 30);

    engine::Button* back = engine::Button::create(image("back.png", 50, 50));
    back->setEnabled(false);
    m_scene->addChild(back, 0, 31);

    engine::Node* hidden = engine::Node::create();
    hidden->setVisible(false);
    // The lowest z comes first even though this node is added last, and being invisible does not
    // take it out of the dump.
    m_scene->addChild(hidden, -5, 40);

    m_session.handleLine("step 1");
    Json::Value dump = send("dump");
    // Compares the fields common to all nodes over the whole tree; the checks below cover the
    // order and the fields of particular classes.
    expectMatches(dump["scene"], *m_scene);

    // Children come in drawing order: by z, then by order of adding.
    const Json::Value& top = dump["scene"]["children"];
    // By z: -5 is tag 40, then 30 and 31 share 0 in the order they were added, then 21 at 1 and
    // the HUD at 2.
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0]["tag"].asInt(), 40);
    EXPECT_FALSE(top[0]["visible"].asBool());
    EXPECT_EQ(top[1]["tag"].asInt(), 30);
    EXPECT_EQ(top[2]["tag"].asInt(), 31);
    EXPECT_EQ(top[3]["tag"].asInt(), 21);
    EXPECT_EQ(top[4]["class"].asString(), "CTestHudLayer");

    const Json::Value& dumpedPlane = *byTag(dump["scene"], 11);
    EXPECT_EQ(dumpedPlane["frame"].asString(), "plane.png");
    EXPECT_EQ(dumpedPlane["opacity"].asInt(), 128);
    // Turned a quarter and doubled: 160 wide, 120 high around (100, 200).
    EXPECT_NEAR(dumpedPlane["box"][0].asDouble(), 20, 1e-3);
    EXPECT_NEAR(dumpedPlane["box"][1].asDouble(), 140, 1e-3);
    EXPECT_NEAR(dumpedPlane["box"][2].asDouble(), 160, 1e-3);
    EXPECT_NEAR(dumpedPlane["box"][3].asDouble(), 120, 1e-3);

    // The defaults given to get, here and in the checks that follow, differ from the expected
    // values, so a missing field fails instead of passing by accident.
    EXPECT_EQ(byTag(dump["scene"], 12)->get("text", "").asString(), title);
    EXPECT_EQ(byTag(dump["scene"], 12)->get("class", "").asString(), "LabelTTF");
    EXPECT_DOUBLE_EQ(byTag(dump["scene"], 13)->get("percent", 0).asDouble(), 42.5);
    EXPECT_EQ(byTag(dump["scene"], 14)->get("text", "").asString(), "0123");
    EXPECT_EQ(byTag(dump["scene"], 21)->get("enabled", false).asBool(), true);
    EXPECT_EQ(byTag(dump["scene"], 20)->get("enabled", true).asBool(), false);
    EXPECT_EQ(byTag(dump["scene"], 30)->get("page", -1).asInt(), 2);
    EXPECT_EQ(byTag(dump["scene"], 31)->get("enabled", true).asBool(), false);
    // Fields that belong to other kinds of node are left out.
    EXPECT_FALSE(byTag(dump["scene"], 40)->isMember("enabled"));
    EXPECT_FALSE(byTag(dump["scene"], 40)->isMember("frame"));
    EXPECT_FALSE(byTag(dump["scene"], 12)->isMember("percent"));
}

TEST_F(SceneDumpTest, ASpriteShowsTheNameOfTheFrameAnAnimationPutOnIt) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    // The same three frames go into the cache by name and into the list the animation plays.
    for (const char* name : {"money1.png", "money2.png", "money3.png"}) {
        engine::SpriteFrame* frame = engine::SpriteFrame::createWithImageFile(image(name, 20, 20));
        cache.addSpriteFrame(frame, name);
        frames.push_back(frame);
    }
    // A frame stored under two names is shown by the first in name order.
    cache.addSpriteFrame(frames[2], "coin3.png");
    struct Case {
        int steps;
        const char* frame;
    };
    // A picture lasts 0.1 second, or six frames of 1/60. After 8 frames 0.133 second has passed,
    // inside the second picture, and after 14 it is 0.233, inside the third, clear of the changes
    // at 6 and 12. The third answers as "coin3.png", which sorts before "money3.png".
    for (const Case c : {Case{1, "money1.png"}, Case{8, "money2.png"}, Case{14, "coin3.png"}}) {
        SCOPED_TRACE(c.steps);
        engine::Sprite* coin = engine::Sprite::createWithSpriteFrameName("money1.png");
        coin->runAction(engine::RepeatForever::create(
            engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, 0.1f, 1))));
        m_scene->addChild(coin, 0, 50);
        m_session.handleLine("step " + std::to_string(c.steps));
        Json::Value dump = send("dump");
        ASSERT_NE(byTag(dump["scene"], 50), nullptr);
        EXPECT_EQ((*byTag(dump["scene"], 50))["frame"].asString(), c.frame);
        // Removed before the next case, which adds a new sprite under the same tag 50; byTag would
        // otherwise find the old one.
        m_scene->removeChild(coin, true);
    }

    // A frame the cache does not hold names its picture file, or nothing when it has none.
    const std::string loosePicture = image("loose.png", 10, 10);
    engine::Sprite* loose = engine::Sprite::createWithSpriteFrame(
        engine::SpriteFrame::createWithImageFile(loosePicture));
    m_scene->addChild(loose, 0, 51);
    // Built from a texture and a rectangle alone, so it has neither a cache name nor a file name,
    // although the texture it uses was loaded from a file.
    engine::Sprite* cut = engine::Sprite::createWithSpriteFrame(
        engine::SpriteFrame::create(loose->getTexture(), engine::Rect(0, 0, 5, 5)));
    m_scene->addChild(cut, 0, 52);
    Json::Value dump = send("dump");
    EXPECT_EQ((*byTag(dump["scene"], 51))["frame"].asString(), loosePicture);
    EXPECT_EQ((*byTag(dump["scene"], 52))["frame"].asString(), "");
    cache.removeSpriteFrames();
}

TEST_F(SceneDumpTest, FindListsMatchesInDrawingOrderWithoutChildren) {
    // Drawn: a (z -1) and its child a1, then the scene, then b's child b0 (z -1), then b.
    auto add = [](engine::Node* parent, int z, float x) {
        // The x position serves as the node's identity in the answer, since all these nodes share
        // tag 9.
        engine::Node* node = engine::Node::create();
        node->setPosition(x, 0);
        parent->addChild(node, z, 9);
        return node;
    };
    engine::Node* b = add(m_scene, 0, 3);
    add(b, -1, 4);
    engine::Node* a = add(m_scene, -1, 1);
    add(a, 0, 2);
    engine::Sprite* hidden = engine::Sprite::create();
    hidden->setVisible(false);
    hidden->setTag(9);
    // An invisible node at z 5 is drawn after b itself, so it ends the list with x 0; find does
    // not filter by visibility.
    b->addChild(hidden, 5);

    Json::Value found = send("find-tag 9");
    std::vector<float> xs;
    std::vector<std::string> classes;
    for (const Json::Value& node : found["nodes"]) {
        xs.push_back(node["pos"][0].asFloat());
        classes.push_back(node["class"].asString());
        EXPECT_FALSE(node.isMember("children"));
    }
    // Children with a negative z come before their parent and the others after it: a is 1, its
    // child 2, then b's child 4 ahead of b at 3. The scene is passed over because its tag is not
    // 9.
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 4, 3, 0}));
    EXPECT_EQ(classes.back(), "Sprite");

    found = send("find Sprite");
    ASSERT_EQ(found["nodes"].size(), 1u);
    EXPECT_FALSE(found["nodes"][0]["visible"].asBool());
    // The search includes the running scene itself, not just what is below it.
    EXPECT_EQ(send("find Scene")["nodes"].size(), 1u);
    // No match is an empty list and not an error.
    EXPECT_EQ(send("find NoSuchClass")["nodes"].size(), 0u);
    EXPECT_EQ(send("find-tag 12345")["nodes"].size(), 0u);
}

TEST_F(SceneDumpTest, ACrossFadeShowsTheSceneItLeavesAndTheSceneItEnters) {
    engine::Node* old = engine::Node::create();
    m_scene->addChild(old, 0, 1);
    engine::Scene* next = engine::Scene::create();
    engine::Node* fresh = engine::Node::create();
    next->addChild(fresh, 0, 2);
    // Half a second is 30 frames, so one step leaves the fade under way.
    engine::Director::getInstance().replaceScene(engine::TransitionCrossFade::create(0.5f, next));
    m_session.handleLine("step 1");

    Json::Value dump = send("dump");
    EXPECT_EQ(dump["scene"]["class"].asString(), "TransitionCrossFade");
    ASSERT_EQ(dump["scene"]["children"].size(), 2u);
    // While the fade runs, the transition is the running scene and holds the other two as
    // children, the one being left first.
    EXPECT_EQ(dump["scene"]["children"][0]["children"][0]["tag"].asInt(), 1);
    EXPECT_EQ(dump["scene"]["children"][1]["children"][0]["tag"].asInt(), 2);
    EXPECT_EQ(send("find-tag 2")["nodes"].size(), 1u);

    // 41 frames in all is past the 30 of the fade, so the entered scene has itself become the root
    // of the dump.
    m_session.handleLine("step 40");
    dump = send("dump");
    EXPECT_EQ(dump["scene"]["class"].asString(), "Scene");
    EXPECT_EQ(dump["scene"]["children"][0]["tag"].asInt(), 2);
}

TEST_F(SceneDumpTest, NoRunningSceneIsNull) {
    // After the reset the director has no running scene: a dump gives null for it, and a search
    // gives an empty list.
    engine::Director::getInstance().reset();
    Json::Value dump = send("dump");
    EXPECT_TRUE(dump["scene"].isNull());
    EXPECT_TRUE(send("find Scene")["nodes"].empty());
}

TEST_F(SceneDumpTest, TreesHundredsDeepAndThousandsWideStayValidJson) {
    const std::string text = "关卡 \"1\"\t\\ end";
    engine::Node* parent = m_scene;
    // Each level nests an object inside a list, so 600 nodes make JSON about 1200 levels deep;
    // parseJson raises the parser's stack limit for such trees.
    constexpr int kDepth = 600;
    for (int i = 0; i < kDepth; ++i) {
        engine::Node* node = engine::Node::create();
        node->setPosition(1, 1);
        parent->addChild(node, 0, i);
        // The next node goes under this one, making a single chain in which the tag equals the
        // depth.
        parent = node;
    }
    parent->addChild(engine::LabelTTF::create(text, "", 12), 0, kDepth);

    engine::Layer* wide = engine::Layer::create();
    m_scene->addChild(wide, 1, -2);
    constexpr int kWidth = 3000;
    for (int i = 0; i < kWidth; ++i) {
        // Odd numbers are sprites and even ones plain nodes, which gives 1500 sprites for the
        // search at the end.
        engine::Node* node = i % 2 ? static_cast<engine::Node*>(engine::Sprite::create("none.png"))
                                   : engine::Node::create();
        // The z falls as i grows: node 0 gets 3000 and is drawn last, node 2999 gets 1 and is
        // drawn first, so row 0 has tag 2999.
        wide->addChild(node, kWidth - i, i);
    }
    m_session.handleLine("step 1");

    Json::Value dump = send("dump");
    const Json::Value* node = &dump["scene"]["children"][0];
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ((*node)["tag"].asInt(), i);
        // Each level adds its offset: the box of level i sits at (i + 1, i + 1).
        ASSERT_EQ((*node)["box"][0].asFloat(), static_cast<float>(i + 1));
        ASSERT_EQ((*node)["children"].size(), 1u);
        // Steps down one level; after the last round the pointer is at the label that ends the
        // chain.
        node = &(*node)["children"][0];
    }
    EXPECT_EQ((*node)["text"].asString(), text);

    const Json::Value& row = dump["scene"]["children"][1]["children"];
    ASSERT_EQ(row.size(), static_cast<unsigned>(kWidth));
    // Drawing order is by z, which runs against the order of adding here.
    for (int i = 0; i < kWidth; ++i) ASSERT_EQ(row[i]["tag"].asInt(), kWidth - 1 - i);
    EXPECT_EQ(send("find Sprite")["nodes"].size(), static_cast<unsigned>(kWidth / 2));
}

// A scene whose layout and motion come from the time-seeded generator, and whose touches play
// an effect and write the store: all that a session's answers can depend on.
std::vector<std::string> runScript(const std::vector<std::string>& script) {
    // Clears what an earlier run left behind. The store is closed before the writable directory
    // changes, and the directory is new for each call, so a second run cannot see the first one's
    // values.
    engine::Director::getInstance().reset();
    engine::KeyValueStore::getInstance().close();
    engine::test::TempDir data;
    engine::FileUtils::getInstance().setWritablePath(data.path());
    engine::Audio::setInstance(nullptr);
    engine::Clock::setManual(1'712'345'678.25);
    // Has to follow the manual clock setting: seeded from real time, two runs would lay out the
    // sprites differently.
    engine::random::seed(static_cast<unsigned>(engine::Clock::nowSeconds()));

    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);
    std::vector<engine::Sprite*> sprites;
    for (int i = 0; i < 20; ++i) {
        engine::Sprite* sprite = engine::Sprite::create();
        sprite->setContentSize({10, 10});
        sprite->setPosition(static_cast<float>(engine::random::next() % 640),
                            static_cast<float>(engine::random::next() % 960));
        // Remainders 0, 1 and 2 become z -1, 0 and 1, so sprites land both behind and in front of
        // the layer and the drawing order depends on the generator too.
        layer->addChild(sprite, engine::random::next() % 3 - 1, i);
        sprites.push_back(sprite);
    }
    layer->scheduleCallback(
        [sprites](float dt) {
            // Draws one number per sprite and call, so one frame more or less would shift every
            // later position.
            for (engine::Sprite* sprite : sprites) {
                sprite->setPosition(
                    sprite->getPosition() +
                    engine::Vec2(dt * static_cast<float>(engine::random::next() % 50), dt * 30));
            }
        },
        "drift", 0.0f);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [sprites](engine::Touch* touch, engine::Event*) {
        sprites[0]->setPosition(touch->getLocation());
        engine::Audio::getInstance().playEffect("Music/hit.mp3");
        // Ties the stored value to the manual clock, keeping the last five digits of its whole
        // seconds.
        engine::KeyValueStore::getInstance().setIntegerForKey(
            "touched", static_cast<int>(engine::Clock::nowSeconds() % 100000));
        return true;
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, layer);
    engine::Director::getInstance().runWithScene(scene);

    engine::HeadlessPlatform platform(engine::Size(640, 960));
    platform.install();
    ControlSession session(platform, test::readTestSave);
    std::vector<std::string> answers;
    for (const std::string& line : script) answers.push_back(session.handleLine(line).json);
    // Done while the platform and the temporary directory still exist, as both are destroyed when
    // the function returns.
    engine::Director::getInstance().reset();
    engine::KeyValueStore::getInstance().close();
    return answers;
}

TEST_F(SceneDumpTest, TwoIdenticalSessionsGiveIdenticalAnswers) {
    const std::vector<std::string> script = {"step 30",  "dump",        "tap 100 200", "step 1",
                                             "dump",     "find Sprite", "down 5 5",    "move 9 9",
                                             "step 120", "find-tag 3",  "dump"};
    // The two runs share one process, so state leaking from the first into the second would show
    // up as a difference.
    const std::vector<std::string> first = runScript(script);
    const std::vector<std::string> second = runScript(script);
    EXPECT_EQ(first, second);
    // The script did exercise what it could differ in (32 frames before the second dump).
    Json::Value dump = test::parseJson(first[4]);
    // One tap had been delivered by then, and it played one effect; the later press comes after
    // this dump.
    EXPECT_EQ(dump["effects"].size(), 1u);
    EXPECT_TRUE(dump["store"].isMember("touched"));
    // 30 frames, one inside the tap and one more step make 32.
    EXPECT_DOUBLE_EQ(dump["time"].asDouble(), 1'712'345'678.25 + 32.0 / 60.0);
    // Guards against a scene that never moves, for which identical answers would prove little.
    EXPECT_NE(first[1], first[4]);
}

}  // namespace
}  // namespace wingfire::control
