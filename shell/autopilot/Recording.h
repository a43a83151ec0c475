#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameSnapshot.h"
#include "engine/core/TouchPhase.h"
#include "engine/core/Types.h"

namespace wingfire::autopilot {

/// What reached the game from outside in one moment: a finger (the one finger of the desktop,
/// as the mouse is) or the app going to the background and back.
enum class InputKind { Down, Move, Up, Cancel, Background, Foreground };

/// One input, delivered before a frame runs.
struct InputEvent {
    /// Frames run before this input is delivered: 0 is before the first frame.
    std::uint64_t frame = 0;
    /// What happened.
    InputKind kind = InputKind::Down;
    /// Where the finger is, in design units; (0, 0) for the life-cycle kinds.
    engine::Vec2 point{};

    bool operator==(const InputEvent&) const = default;
};

/// Everything a run depends on besides its inputs: with the same start and the same inputs at
/// the same frames, the game runs the same, frame for frame.
struct RecordingStart {
    /// The seed of the process-wide generator.
    unsigned seed = 0;
    /// The Unix time the engine's clock starts at; it advances by the frame time.
    double clock = 0;
    /// The time zone local time is taken in (a TZ value).
    std::string timeZone;
    /// The phone's frame in pixels.
    engine::Size frame{1080, 1920};
    /// The store's entries when the run began, sorted by key.
    std::vector<std::pair<std::string, int>> store;
    /// The save file's text when the run began; none when there was no save file.
    std::optional<std::string> save;

    bool operator==(const RecordingStart&) const = default;
};

/// A whole recording: how the run started, its inputs in order, and, when the run ended
/// normally, how it ended.
struct Recording {
    RecordingStart start;
    std::vector<InputEvent> events;
    /// The state the run ended in; none when the recording was cut off (the program died).
    std::optional<GameSnapshot> end;
};

/// The longest line a recording may hold, in bytes (the start line carries the save file).
inline constexpr std::size_t kMaxRecordingLine = 4 * 1024 * 1024;
/// The most frames a recording may span: a day of play.
inline constexpr std::uint64_t kMaxRecordingFrames = 60ull * 60 * 60 * 24;
/// The largest magnitude of a recorded coordinate, in design units.
inline constexpr double kMaxRecordedCoordinate = 100'000;

/// The outcome of reading a recording: the recording, or why the text is not one.
struct RecordingReadResult {
    std::optional<Recording> recording;
    std::string error;
};

/// Reads a recording: one JSON object per line, the start first, then one line per input, then
/// the end. Anything malformed (bad JSON, unknown kinds, frames out of order or out of range,
/// coordinates that are not finite or out of range, overlong lines) is refused with the line
/// number and the reason; a recording without its end line is accepted with `end` empty.
[[nodiscard]] RecordingReadResult readRecording(std::istream& in);
/// Reads the recording in a file.
[[nodiscard]] RecordingReadResult readRecordingFile(const std::string& path);

/// Whether `zone` is a TZ value of a plain offset from UTC: a name of 3 to 10 letters with an
/// optional offset [+-]hh[:mm[:ss]] ("WFT-05:30:00", "UTC0", "UTC"), or "" (UTC). Recordings
/// carry only these: for any other value glibc opens a zone file, and ":/etc/shadow" would make
/// it open that.
[[nodiscard]] bool isPlainOffsetZone(const std::string& zone);

/// The text of the start line of a recording (without the line break).
[[nodiscard]] std::string startLine(const RecordingStart& start);
/// The text of an input line.
[[nodiscard]] std::string eventLine(const InputEvent& event);
/// The text of the end line.
[[nodiscard]] std::string endLine(const GameSnapshot& end);

/// Writes a recording as the run goes: each line is flushed when written, so a run that dies
/// leaves a recording of everything up to its last input.
class RecordingWriter {
public:
    /// Creates (or replaces) the file and writes the start line; isOpen() tells whether that
    /// worked.
    RecordingWriter(const std::string& path, const RecordingStart& start);

    /// Whether the file could be written so far.
    [[nodiscard]] bool isOpen() const { return m_ok; }
    /// Appends one input.
    void add(const InputEvent& event);
    /// Appends the end line; nothing can be added after it.
    void finish(const GameSnapshot& end);

private:
    void writeLine(const std::string& line);

    std::ofstream m_out;
    bool m_ok = false;
    bool m_finished = false;
};

/// The name of an input kind in a recording ("down", "move", ...).
[[nodiscard]] const char* inputKindName(InputKind kind);
/// The finger's phase a kind stands for; none for the life-cycle kinds.
[[nodiscard]] std::optional<engine::TouchPhase> touchPhaseOf(InputKind kind);
/// The kind a finger's phase is recorded as.
[[nodiscard]] InputKind inputKindOf(engine::TouchPhase phase);

}  // namespace wingfire::autopilot
