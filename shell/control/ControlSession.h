#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"
#include "engine/core/Types.h"

namespace wingfire::control {

/// What the program that hosts a session provides: the frames, and the drawing where there is
/// one. The functions are called on the main thread, between commands only.
struct ControlHooks {
    /// Runs one frame of the director's interval (required). The touches the commands queued
    /// have been dispatched just before.
    std::function<void()> runFrame{};
    /// Writes a PNG of the last drawn frame, returning whether it did; left empty where nothing
    /// is drawn (headless), which makes `screenshot` answer an error.
    std::function<bool(const std::string& file)> saveScreenshot{};
    /// Whether the host wants to end (its window was closed); asked after every frame. Empty
    /// for a host that never does.
    std::function<bool()> isQuitRequested{};
};

/// The control channel: commands in, one line of JSON out per command. It steps frames on
/// demand only, so that the same commands from the same start give the same answers byte for
/// byte; queues touches for the start of the next frame and sends them through the engine's
/// touch dispatcher; and reports the scene graph, the store, the audio and the save file.
///
/// Every answer is an object with "ok"; an error answer carries "error" and has changed
/// nothing. Bad input of any kind (unknown commands, malformed or out-of-range numbers, binary
/// bytes, overlong lines) only ever gets an error answer.
class ControlSession {
public:
    /// An answer to one command line.
    struct Reply {
        /// One line of JSON, without the line break.
        std::string json;
        /// Whether the session is over after this answer.
        bool quit = false;
    };

    /// A session over the host's hooks; `hooks.runFrame` must be set.
    explicit ControlSession(ControlHooks hooks);

    /// Answers one command line (without its line break).
    Reply handleLine(std::string_view line);
    /// Carries out one parsed command.
    Reply handle(const Command& command);

    /// Reads commands from `in` and writes each answer to `out` as a line of its own, flushed at
    /// once, until `quit`, the host asking to end, or the end of the input. The store is
    /// flushed before the session returns (before the answer to `quit`).
    void run(std::istream& in, std::ostream& out);

    /// Frames run since the session started.
    [[nodiscard]] std::uint64_t getFrame() const { return m_frame; }

    /// The answer `{"ok":false,"error":...}`.
    [[nodiscard]] static std::string errorReply(std::string_view message);

private:
    enum class TouchPhase { Began, Moved, Ended };
    struct PendingTouch {
        TouchPhase phase;
        engine::Vec2 location;
    };

    /// Runs up to `frames` frames; false when the host asked to end on the way.
    bool runFrames(int frames);
    void queueTouch(TouchPhase phase, engine::Vec2 location);
    [[nodiscard]] std::string frameReply() const;
    [[nodiscard]] std::string dump();
    [[nodiscard]] std::string find(const Command& command);
    Reply screenshot(const std::string& file);

    ControlHooks m_hooks;
    std::vector<PendingTouch> m_pending;
    std::uint64_t m_frame = 0;
};

}  // namespace wingfire::control
