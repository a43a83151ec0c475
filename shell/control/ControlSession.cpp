/*
 * Answers command lines with one line of JSON each while driving the engine by hand. A line passes
 * from the reader through the parser to handle(), which queues a touch, runs frames or builds a
 * report; the answer comes back with a flag that ends the loop in run(). Frames run only in
 * runFrames(), which also keeps the frame count that the answers carry. The director, store and
 * audio are reached through getInstance(), so a report shows whatever they hold at that moment.
 */
#include "ControlSession.h"

#include <optional>
#include <ostream>
#include <utility>

#include "EffectLogAudio.h"
#include "JsonWriter.h"
#include "LineReader.h"
#include "SceneDump.h"
#include "engine/app/Director.h"
#include "engine/app/Platform.h"
#include "engine/core/Clock.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Scene.h"

namespace wingfire::control {

namespace {

// The touch commands drive one finger, as the mouse does on the desktop.
constexpr int kFinger = 0;

// Stopped leaves the switch by its break, so the last return serves it and any value outside the
// enumerators.
const char* musicStateName(engine::MusicState state) {
    switch (state) {
        case engine::MusicState::Playing:
            return "playing";
        case engine::MusicState::Paused:
            return "paused";
        case engine::MusicState::Stopped:
            break;
    }
    return "stopped";
}

}  // namespace

ControlSession::ControlSession(engine::Platform& platform, SaveReader readSave)
    : m_platform(platform), m_readSave(std::move(readSave)) {}

std::string ControlSession::errorReply(std::string_view message) {
    JsonWriter out;
    out.beginObject().key("ok").value(false).key("error").value(message).endObject();
    return out.take();
}

std::string ControlSession::frameReply() const {
    JsonWriter out;
    out.beginObject().key("ok").value(true).key("frame").value(m_frame).endObject();
    return out.take();
}

ControlSession::Reply ControlSession::handleLine(std::string_view line) {
    ParsedCommand parsed = parseCommand(line);
    // A refused line ends here, before the platform or the engine is touched.
    if (!parsed.command) return {errorReply(parsed.error), false};
    return handle(*parsed.command);
}

ControlSession::Reply ControlSession::handle(const Command& command) {
    switch (command.kind) {
        case CommandKind::Step: {
            // The frames run in a statement of their own because a braced list is evaluated left
            // to right: with runFrames() as the second element, frameReply() would still give the
            // old frame number.
            const bool goOn = runFrames(command.frames);
            return {frameReply(), !goOn};
        }
        case CommandKind::Down:
            m_platform.touchBegan(command.point, kFinger);
            return {frameReply(), false};
        case CommandKind::Move:
            m_platform.touchMoved(command.point, kFinger);
            return {frameReply(), false};
        case CommandKind::Up:
            m_platform.touchEnded(command.point, kFinger);
            return {frameReply(), false};
        case CommandKind::Tap: {
            // The release goes out at the start of the next frame, as a real finger's would.
            m_platform.touchBegan(command.point, kFinger);
            // This frame delivers the queued press, so a tap at frame 7 answers with frame 8. The
            // release is queued only afterwards, so a dump right after a tap still shows the scene
            // without it; one more step is needed to see its effect.
            const bool goOn = runFrames(1);
            m_platform.touchEnded(command.point, kFinger);
            return {frameReply(), !goOn};
        }
        case CommandKind::Dump:
            return {dump(), false};
        case CommandKind::Find:
        case CommandKind::FindTag:
            return {find(command), false};
        case CommandKind::Screenshot:
            return screenshot(command.text);
        case CommandKind::Quit: {
            engine::KeyValueStore::getInstance().flush();
            JsonWriter out;
            out.beginObject().key("ok").value(true).endObject();
            return {out.take(), true};
        }
    }
    // Each case above returns, so only a kind outside the enumerators gets here.
    return {errorReply("unknown command"), false};
}

// Steps the platform one frame at a time, so that a quit request is noticed right after the frame
// that raised it. That frame still counts: when the third of 10 frames brings the request, m_frame
// grows by 3 and the result is false.
bool ControlSession::runFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        m_platform.step(1);
        ++m_frame;
        if (m_platform.isQuitRequested()) return false;
    }
    return true;
}

// Not a pure read: listing the effects also empties their log, so a second dump with no frame in
// between lists none of them again.
std::string ControlSession::dump() {
    engine::Director& director = engine::Director::getInstance();
    JsonWriter out;
    out.beginObject();
    out.key("ok").value(true);
    out.key("frame").value(m_frame);
    out.key("time").value(engine::Clock::now());
    out.key("elapsed").value(director.getTotalTime());
    out.key("paused").value(director.isPaused());
    const engine::Size window = director.getWinSize();
    out.key("window")
        .beginObject()
        .key("w")
        .value(window.width)
        .key("h")
        .value(window.height)
        .endObject();

    out.key("scene");
    if (engine::Scene* scene = director.getRunningScene()) {
        writeNode(out, *scene, true);
    } else {
        out.null();
    }

    out.key("store").beginObject();
    for (const auto& [key, number] : engine::KeyValueStore::getInstance().entries()) {
        out.key(key).value(number);
    }
    out.endObject();

    const engine::Audio& audio = engine::Audio::getInstance();
    // One reading of the state decides all three music members: stopped music gives a null file
    // and a false loop, while paused music keeps both.
    const engine::MusicState state = audio.getMusicState();
    out.key("music").beginObject();
    out.key("file");
    if (state == engine::MusicState::Stopped) {
        out.null();
    } else {
        out.value(audio.getMusicFile());
    }
    out.key("loop").value(state != engine::MusicState::Stopped && audio.isMusicLooping());
    out.key("state").value(musicStateName(state));
    out.endObject();

    out.key("effects").beginArray();
    for (const std::string& file : takeEffectsStarted()) out.value(file);
    out.endArray();

    out.key("save");
    // Calling an empty std::function would throw, so a session without a reader reports null, as
    // for a missing save. A save that exists but is empty comes out as "" instead.
    if (auto save = m_readSave ? m_readSave() : std::nullopt) {
        out.value(*save);
    } else {
        out.null();
    }
    out.endObject();
    return out.take();
}

// Finding nothing, or having no running scene, is a success with an empty array. Matches are
// written without their children, so a match inside another match gets an entry of its own.
std::string ControlSession::find(const Command& command) {
    JsonWriter out;
    out.beginObject();
    out.key("ok").value(true);
    out.key("frame").value(m_frame);
    out.key("nodes").beginArray();
    if (engine::Scene* scene = engine::Director::getInstance().getRunningScene()) {
        forEachInDrawingOrder(*scene, [&](engine::Node& node) {
            const bool matches = command.kind == CommandKind::Find ? className(node) == command.text
                                                                   : node.getTag() == command.tag;
            if (matches) writeNode(out, node, false);
        });
    }
    out.endArray();
    out.endObject();
    return out.take();
}

ControlSession::Reply ControlSession::screenshot(const std::string& file) {
    if (!m_platform.canSaveScreenshots()) {
        return {errorReply("nothing is drawn in headless mode: run with a window or --offscreen "
                           "to take screenshots"),
                false};
    }
    if (!m_platform.saveScreenshot(file)) {
        return {errorReply("cannot write a screenshot to " + file +
                           " (no frame drawn yet, or the file cannot be written)"),
                false};
    }
    JsonWriter out;
    out.beginObject().key("ok").value(true).key("frame").value(m_frame).key("file").value(file);
    out.endObject();
    return {out.take(), false};
}

void ControlSession::run(std::istream& in, std::ostream& out) {
    LineReader reader(in, kMaxLineBytes);
    std::string line;
    for (;;) {
        const LineReader::Status status = reader.read(line);
        if (status == LineReader::Status::End) break;
        Reply reply =
            status == LineReader::Status::TooLong
                ? Reply{errorReply("line longer than " + std::to_string(kMaxLineBytes) + " bytes"),
                        false}
                : handleLine(line);
        // The answer goes out before the quit flag is looked at, so the last command is answered
        // too; the flush keeps a client that waits for each answer from stalling.
        out << reply.json << '\n' << std::flush;
        if (reply.quit) break;
    }
    engine::KeyValueStore::getInstance().flush();
}

}  // namespace wingfire::control
