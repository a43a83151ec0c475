/*
 * Feeds text commands to a ControlSession and checks both the JSON it answers and what the
 * commands did to the director, the touch dispatcher, the audio and the key-value store. Single
 * lines go through handleLine, whose Reply holds the JSON and a quit flag; whole conversations go
 * through run, which reads one stream and writes answers to another. Frames run when a command
 * asks for them, so a test sets up state or queues touches, steps, and then looks. Tests that need
 * another kind of host install their own platform and build a second session on it. The engine's
 * singletons are shared state, which the fixture resets before and after a test.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "EffectLogAudio.h"
#include "engine/platform/RecordingAudio.h"
#include "engine/render/Texture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

namespace wingfire::control {
namespace {

using Session = test::ControlTest;

// A sprite of a solid texture made in memory, `width` x `height` units.
engine::Sprite* solidSprite(float width, float height) {
    // Four bytes a pixel, all 255, make an opaque white picture: 120 x 50 units need 24000 bytes.
    // The sizes are cut to whole pixels here, while the sprite frame takes them as given.
    engine::Image picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.rgba.assign(static_cast<std::size_t>(picture.width * picture.height * 4), 255);
    engine::Texture* texture = engine::Texture::createWithImage(std::move(picture), "solid");
    return engine::Sprite::createWithSpriteFrame(
        engine::SpriteFrame::create(texture, {0, 0, width, height}));
}

TEST_F(Session, StepRunsFramesAndAnswersTheCount) {
    // Comparing the raw text instead of parsed JSON also pins down the order of the keys and the
    // spacing.
    EXPECT_EQ(m_session.handleLine("step 3").json, R"({"ok":true,"frame":3})");
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), 3u);
    // Zero is a valid count that runs nothing and reports where the session stands, unlike the
    // negative count rejected in the next test.
    EXPECT_EQ(m_session.handleLine("step 0").json, R"({"ok":true,"frame":3})");
    // The answer is the running total, not the count asked for: 3 + 0 + 117 = 120.
    EXPECT_EQ(m_session.handleLine("step 117").json, R"({"ok":true,"frame":120})");
    EXPECT_EQ(m_session.getFrame(), 120u);
}

TEST_F(Session, BadCommandsAnswerAnErrorAndChangeNothing) {
    engine::Sprite* sprite = solidSprite(40, 40);
    m_scene->addChild(sprite);
    int touches = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Counts the touch and returns true in one expression, so a touch that got through would be
    // both claimed and noticed.
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++touches > 0; };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, sprite);
    // Two frames first, so that the baseline has a frame number other than zero and a command that
    // reset it would show.
    m_session.handleLine("step 2");
    const std::string before = m_session.handleLine("dump").json;

    // Unknown words, missing, extra and malformed arguments, a count beyond 32 bits, and raw
    // bytes. The entry with a NUL inside needs its length of 7 spelled out; built from a plain C
    // string it would end at the NUL and be just "step".
    const std::vector<std::string> bad = {
        "",
        "fly",
        "step -5",
        "step 5000000000",
        "down 1",
        "tap nan 1",
        "tap 1 1e6",
        "up a b",
        "dump x",
        "find",
        "find-tag",
        "quit now",
        "screenshot",
        std::string("step\0 1", 7),
        "\x01\x02\xFF",
        "move 1 2 3",
    };
    for (const std::string& line : bad) {
        // Puts the command into the failure message, since the checks below are the same for every
        // entry.
        SCOPED_TRACE(line);
        ControlSession::Reply reply = m_session.handleLine(line);
        EXPECT_FALSE(reply.quit);
        Json::Value answer = test::parseJson(reply.json);
        EXPECT_FALSE(answer["ok"].asBool());
        EXPECT_TRUE(answer["error"].isString());
        EXPECT_FALSE(answer["error"].asString().empty());
    }
    // No frame ran and no touch was queued for the next one.
    m_session.handleLine("step 1");
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(m_session.getFrame(), 3u);
    Json::Value after = send("dump");
    Json::Value expected = test::parseJson(before);
    // The earlier dump was taken at frame 2 and one frame has run since, so its number is moved to
    // 3. The two clock fields, which that frame advanced, are dropped from both sides; everything
    // else has to be equal.
    expected["frame"] = 3;
    after.removeMember("time");
    after.removeMember("elapsed");
    expected.removeMember("time");
    expected.removeMember("elapsed");
    EXPECT_EQ(after, expected);
}

TEST_F(Session, TouchesGoThroughTheDispatcherAtTheStartOfTheNextFrame) {
    engine::Layer* layer = engine::Layer::create();
    m_scene->addChild(layer);
    std::vector<std::string> seen;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Records phase, whole-unit position and the director's frame count at the moment of delivery.
    // A frame is counted after its touches go out, so a touch delivered in the very first frame
    // reads @0.
    auto note = [&](const char* phase, engine::Touch* touch) {
        seen.push_back(std::string(phase) + " " +
                       std::to_string(static_cast<int>(touch->getLocation().x)) + "," +
                       std::to_string(static_cast<int>(touch->getLocation().y)) + " @" +
                       std::to_string(engine::Director::getInstance().getTotalFrames()));
    };
    listener->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        note("began", t);
        // Returning true claims the touch, which is what lets the later moves and the release
        // reach this listener.
        return true;
    };
    listener->onTouchMoved = [&](engine::Touch* t, engine::Event*) { note("moved", t); };
    listener->onTouchEnded = [&](engine::Touch* t, engine::Event*) { note("ended", t); };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, layer);

    // Queued touches wait for a frame; the answers give the frame count, unchanged.
    EXPECT_EQ(m_session.handleLine("down 10 20").json, R"({"ok":true,"frame":0})");
    EXPECT_EQ(m_session.handleLine("move 30 40").json, R"({"ok":true,"frame":0})");
    EXPECT_TRUE(seen.empty());
    // Both queued touches go out in this one frame, in the order they were sent, hence @0 for
    // each.
    m_session.handleLine("step 1");
    EXPECT_EQ(m_session.handleLine("up 50 60").json, R"({"ok":true,"frame":1})");
    // The release goes out with the first of these two frames, while the count is still 1;
    // afterwards the count is 3.
    m_session.handleLine("step 2");
    // A tap is a press, one frame, and a release that goes out with the next frame.
    EXPECT_EQ(m_session.handleLine("tap 70 80").json, R"({"ok":true,"frame":4})");
    m_session.handleLine("step 1");
    // A touch far outside the window is still delivered, as the dispatcher would get it.
    m_session.handleLine("tap -99999 99999");
    m_session.handleLine("step 1");
    EXPECT_EQ(seen, (std::vector<std::string>{"began 10,20 @0", "moved 30,40 @0", "ended 50,60 @1",
                                              "began 70,80 @3", "ended 70,80 @4",
                                              "began -99999,99999 @5", "ended -99999,99999 @6"}));
}

TEST_F(Session, ATapOnAMenuItemsBoxFiresIt) {
    int fired = 0;
    // This item adds 1 and the other adds 100, so the value of fired tells which of them was hit
    // and how often.
    auto* item = engine::MenuItemSprite::create(solidSprite(120, 50), solidSprite(120, 50),
                                                [&](engine::Ref*) { ++fired; });
    item->setTag(7);
    item->setPosition(-100, 200);
    auto* other = engine::MenuItemSprite::create(solidSprite(120, 50), nullptr,
                                                 [&](engine::Ref*) { fired += 100; });
    // The menu's origin is the middle of the 640 x 960 stage, (320, 480), and the items' positions
    // count from there: (-100, 200) ends up at (220, 680).
    engine::Menu* menu = engine::Menu::create({item, other});
    m_scene->addChild(menu);
    m_session.handleLine("step 1");

    // Find it as a client would, and tap the centre of the box it reports.
    Json::Value found = send("find-tag 7");
    ASSERT_EQ(found["nodes"].size(), 1u);
    const Json::Value& box = found["nodes"][0]["box"];
    EXPECT_EQ(found["nodes"][0]["class"].asString(), "MenuItemSprite");
    EXPECT_TRUE(found["nodes"][0]["enabled"].asBool());
    // A box is [x, y, width, height], so its centre is the corner plus half the size: 160 + 120 /
    // 2 = 220 and 655 + 50 / 2 = 680.
    const double x = box[0].asDouble() + box[2].asDouble() / 2;
    const double y = box[1].asDouble() + box[3].asDouble() / 2;
    EXPECT_DOUBLE_EQ(x, 320 - 100);
    EXPECT_DOUBLE_EQ(y, 480 + 200);
    m_session.handleLine("tap " + std::to_string(x) + " " + std::to_string(y));
    EXPECT_EQ(fired, 0);  // the release is still queued
    m_session.handleLine("step 1");
    EXPECT_EQ(fired, 1);

    // A disabled item shows so in the dump, and the same tap does nothing.
    item->setEnabled(false);
    EXPECT_FALSE(send("find-tag 7")["nodes"][0]["enabled"].asBool());
    m_session.handleLine("tap " + std::to_string(x) + " " + std::to_string(y));
    m_session.handleLine("step 1");
    // Still 1 from the first tap: the second one was delivered in full, press and release, and
    // added nothing.
    EXPECT_EQ(fired, 1);
}

TEST_F(Session, DumpReportsTheStoreTheMusicTheEffectsAndTheSave) {
    // Fixes the clock before any frame runs, so the dumped time can be worked out: six frames of
    // 1/60 second add 0.1 to this start.
    engine::Clock::setManual(1'700'000'000);
    engine::KeyValueStore::getInstance().setIntegerForKey("gold", 250);
    // The quotes in the key check that names are escaped, not just values.
    engine::KeyValueStore::getInstance().setIntegerForKey("level \"1\"", -3);
    engine::Audio::getInstance().playBackgroundMusic("Music/bg_menu.mp3", true);
    engine::Audio::getInstance().playEffect("Music/click.mp3");
    engine::Audio::getInstance().playEffect("Music/coin.mp3");
    m_session.handleLine("step 6");

    Json::Value dump = send("dump");
    EXPECT_TRUE(dump["ok"].asBool());
    EXPECT_EQ(dump["frame"].asInt(), 6);
    EXPECT_DOUBLE_EQ(dump["time"].asDouble(), 1'700'000'000 + 6.0 / 60.0);
    EXPECT_DOUBLE_EQ(dump["elapsed"].asDouble(), engine::Director::getInstance().getTotalTime());
    EXPECT_FALSE(dump["paused"].asBool());
    EXPECT_EQ(dump["window"]["w"].asDouble(), 640);
    EXPECT_EQ(dump["window"]["h"].asDouble(), 960);
    EXPECT_EQ(dump["store"].size(), 2u);
    EXPECT_EQ(dump["store"]["gold"].asInt(), 250);
    EXPECT_EQ(dump["store"]["level \"1\""].asInt(), -3);
    EXPECT_EQ(dump["music"]["file"].asString(), "Music/bg_menu.mp3");
    EXPECT_TRUE(dump["music"]["loop"].asBool());
    EXPECT_EQ(dump["music"]["state"].asString(), "playing");
    ASSERT_EQ(dump["effects"].size(), 2u);
    EXPECT_EQ(dump["effects"][0].asString(), "Music/click.mp3");
    EXPECT_EQ(dump["effects"][1].asString(), "Music/coin.mp3");
    // No save file has been written yet, so readTestSave returns no value and the field is null,
    // not an empty string.
    EXPECT_TRUE(dump["save"].isNull());

    // Effects are those since the previous dump; a paused game and music show as such.
    const std::string save = "{\"name\":\"发现号 \\\"X\\\"\",\n\"level\":3}\n";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the next dump reads it. Binary mode keeps the line breaks as written.
    std::ofstream(m_data / "myplane.json", std::ios::binary) << save;
    engine::Audio::getInstance().pauseBackgroundMusic();
    engine::Director::getInstance().pause();
    dump = send("dump");
    EXPECT_TRUE(dump["effects"].empty());
    EXPECT_EQ(dump["music"]["state"].asString(), "paused");
    EXPECT_TRUE(dump["paused"].asBool());
    // The save comes back as one JSON string holding the file's text, final line break included,
    // and not as a nested object.
    EXPECT_EQ(dump["save"].asString(), save);

    engine::Audio::getInstance().stopBackgroundMusic();
    dump = send("dump");
    EXPECT_TRUE(dump["music"]["file"].isNull());
    EXPECT_FALSE(dump["music"]["loop"].asBool());
    EXPECT_EQ(dump["music"]["state"].asString(), "stopped");
}

TEST_F(Session, ADamagedSaveStillGivesValidJson) {
    // The length 9 keeps the six characters up to the opening quote of the value plus the bytes
    // FF, 00 and 01, and leaves out the literal's last quote. The file is thus neither complete
    // JSON nor valid UTF-8, and has a NUL in the middle.
    std::ofstream(m_data / "myplane.json", std::ios::binary)
        << std::string("{\"a\":\"\xFF\0\x01\"", 9);
    Json::Value dump = send("dump");
    // FF cannot occur in UTF-8 and becomes U+FFFD, three bytes long, so 9 bytes grow to 11. The
    // NUL and the control character survive the round trip.
    EXPECT_EQ(dump["save"].asString(), std::string("{\"a\":\"\xEF\xBF\xBD\0\x01\"", 11));
}

TEST_F(Session, EffectsAreListedThroughTheLoggingAudioToo) {
    engine::Audio::setInstance(std::make_unique<EffectLogAudio>(nullptr));
    // The cast is unchecked and holds because the statement above has just installed an
    // EffectLogAudio; the one for the inner audio likewise relies on a wrapper built from nullptr
    // holding a RecordingAudio.
    auto& log = static_cast<EffectLogAudio&>(engine::Audio::getInstance());
    engine::Audio::getInstance().playBackgroundMusic("Music/battle.mp3", false);
    engine::Audio::getInstance().playEffect("Music/boom.mp3", true, 1.5f, -1, 0.5f);
    // The calls reach the wrapped audio as they were made.
    auto& inner = static_cast<engine::RecordingAudio&>(log.getInner());
    // The music call is at index 0 and the effect at index 1; the assertion stops the test before
    // an index past the end.
    ASSERT_EQ(inner.getCalls().size(), 2u);
    EXPECT_EQ(inner.getCalls()[1],
              (engine::RecordingAudio::Call{"playEffect", "Music/boom.mp3", true, 1.5f, -1, 0.5f}));

    Json::Value dump = send("dump");
    EXPECT_EQ(dump["music"]["file"].asString(), "Music/battle.mp3");
    EXPECT_FALSE(dump["music"]["loop"].asBool());
    ASSERT_EQ(dump["effects"].size(), 1u);
    EXPECT_EQ(dump["effects"][0].asString(), "Music/boom.mp3");
    // The dump before took the effect out of the list, so a second one right after it finds
    // nothing new.
    EXPECT_TRUE(send("dump")["effects"].empty());
}

TEST_F(Session, ScreenshotsNeedAHostThatDraws) {
    Json::Value answer = send("screenshot shot.png");
    EXPECT_FALSE(answer["ok"].asBool());
    // The fixture's plain headless platform cannot draw, and the answer has to say so rather than
    // fail without a reason.
    EXPECT_NE(answer["error"].asString().find("headless"), std::string::npos);

    // A headless platform that pretends to draw, and notes what it is asked to save.
    class DrawingPlatform : public engine::HeadlessPlatform {
    public:
        DrawingPlatform() : HeadlessPlatform(engine::Size(640, 960)) {}
        [[nodiscard]] bool canSaveScreenshots() const override { return true; }
        bool saveScreenshot(const std::string& file) const override {
            asked.push_back(file);
            return succeed;
        }
        // Mutable because saveScreenshot is const in the interface and still has to record its
        // calls.
        mutable std::vector<std::string> asked;
        bool succeed = true;
    };
    DrawingPlatform drawing;
    drawing.install();
    std::vector<std::string>& asked = drawing.asked;
    bool& succeed = drawing.succeed;
    // The fixture's session stays bound to the fixture's platform, so a new one is needed to reach
    // the drawing platform.
    ControlSession session(drawing, test::readTestSave);
    session.handleLine("step 2");
    // The file name is the whole rest of the line, so a space in it does not split it into two
    // arguments.
    EXPECT_EQ(session.handleLine("screenshot out/a b.png").json,
              R"({"ok":true,"frame":2,"file":"out/a b.png"})");
    succeed = false;
    answer = test::parseJson(session.handleLine("screenshot /nowhere/x.png").json);
    EXPECT_FALSE(answer["ok"].asBool());
    // The second name is there too: the platform was asked, and its false return became the error
    // answer.
    EXPECT_EQ(asked, (std::vector<std::string>{"out/a b.png", "/nowhere/x.png"}));
}

TEST_F(Session, QuitFlushesTheStoreAndEndsTheSession) {
    engine::KeyValueStore::getInstance().setIntegerForKey("stars", 9);
    ControlSession::Reply reply = m_session.handleLine("quit");
    // Unlike the answer to a step, this one carries no frame number.
    EXPECT_EQ(reply.json, R"({"ok":true})");
    EXPECT_TRUE(reply.quit);
    // What was stored is on disk for the next start.
    engine::KeyValueStore::getInstance().close();
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("stars"), 9);
}

TEST_F(Session, RunAnswersEachLineOnceAndStopsAtQuit) {
    std::string input = "step 2\n";
    // 5000 characters are over the 4096 allowed. The line gets a single error, and its tail must
    // not be taken for further commands.
    input += std::string(5000, 'a') + "\n";     // overlong
    // The length is given because the string starts with a NUL and would otherwise be empty.
    input += std::string("\x00\xFF\xFE\n", 4);  // binary
    input += "find-tag 3\r\n";                  // a Windows line break
    input += "\n";                              // empty
    input += "quit\n";
    input += "step 10\n";  // never read
    std::istringstream in(input);
    std::ostringstream out;
    m_session.run(in, out);

    std::vector<std::string> lines;
    std::istringstream answers(out.str());
    for (std::string line; std::getline(answers, line);) lines.push_back(line);
    // Seven lines go in and six answers come out, as the line after quit gets none. The assertion
    // guards the indexing below.
    ASSERT_EQ(lines.size(), 6u) << out.str();
    EXPECT_EQ(lines[0], R"({"ok":true,"frame":2})");
    EXPECT_EQ(lines[1], R"({"ok":false,"error":"line longer than 4096 bytes"})");
    EXPECT_FALSE(test::parseJson(lines[2])["ok"].asBool());
    EXPECT_EQ(lines[3], R"({"ok":true,"frame":2,"nodes":[]})");
    EXPECT_EQ(lines[4], R"({"ok":false,"error":"empty command"})");
    EXPECT_EQ(lines[5], R"({"ok":true})");
    // Only the first step ran; had the line after quit been read, this would be 12.
    EXPECT_EQ(m_session.getFrame(), 2u);
}

TEST_F(Session, TheEndOfInputEndsTheSessionWithoutAnAnswer) {
    engine::KeyValueStore::getInstance().setIntegerForKey("coins", 12);
    std::istringstream in("step 1\nstep 1");  // the last line has no line break
    std::ostringstream out;
    m_session.run(in, out);
    // The unterminated last line is still carried out and answered, and the end of the stream adds
    // no third line.
    EXPECT_EQ(out.str(), "{\"ok\":true,\"frame\":1}\n{\"ok\":true,\"frame\":2}\n");
    engine::KeyValueStore::getInstance().close();
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("coins"), 12);
}

TEST_F(Session, AHostThatAsksToEndStopsTheStepAndTheSession) {
    // A platform whose window is closed during the third frame.
    class ClosingPlatform : public engine::HeadlessPlatform {
    public:
        ClosingPlatform() : HeadlessPlatform(engine::Size(640, 960)) {}

    protected:
        void finishStep() override {
            // The count already includes the frame being finished, so the request comes at the end
            // of the third one.
            if (engine::Director::getInstance().getTotalFrames() >= 3) requestQuit();
        }
    };
    ClosingPlatform closing;
    closing.install();
    ControlSession session(closing, test::readTestSave);
    std::istringstream in("step 10\nstep 10\n");
    std::ostringstream out;
    session.run(in, out);
    // The first step stops after 3 of its 10 frames but still answers with the count it reached;
    // the second line gets no answer at all.
    EXPECT_EQ(out.str(), "{\"ok\":true,\"frame\":3}\n");
}

}  // namespace
}  // namespace wingfire::control
