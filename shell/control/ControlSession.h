#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"
#include "engine/core/Types.h"

namespace engine {
class Platform;
}

namespace wingfire::control {

/// The control channel: commands in, one line of JSON out per command. It steps frames on
/// demand only, so that the same commands from the same start give the same answers byte for
/// byte; queues touches on the platform for the start of the next frame; and reports the scene
/// graph, the store, the audio and the save file.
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

    /// Reads the game's save file: its bytes as they are, or none when there is no such file.
    /// The host knows which file that is; the channel knows no game.
    using SaveReader = std::function<std::optional<std::string>()>;

    /// A session that runs its frames on `platform` (which must outlive it) and shows the save
    /// that `readSave` reads in every dump; a platform that draws no pixels makes `screenshot`
    /// answer an error, and one that is asked to quit (its window closed) ends the session.
    ControlSession(engine::Platform& platform, SaveReader readSave);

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
    /// Runs up to `frames` frames; false when the host asked to end on the way.
    bool runFrames(int frames);
    [[nodiscard]] std::string frameReply() const;
    [[nodiscard]] std::string dump();
    [[nodiscard]] std::string find(const Command& command);
    Reply screenshot(const std::string& file);

    engine::Platform& m_platform;
    SaveReader m_readSave;
    std::uint64_t m_frame = 0;
};

}  // namespace wingfire::control
