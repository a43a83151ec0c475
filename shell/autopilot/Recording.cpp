/*
 * Writes and reads recordings of a run as text with one JSON object per line. startLine, eventLine
 * and endLine build the lines, RecordingWriter puts them in a file as the run goes, and
 * readRecording turns them back into a Recording under the same member names. The start must come
 * first, frames may not decrease, and only blank lines may follow the end. Types and ranges are
 * checked before values are used, and the first bad line makes the whole recording fail.
 */
#include "Recording.h"

#include <json/json.h>

#include <cctype>
#include <cmath>
#include <istream>
#include <memory>
#include <sstream>

namespace wingfire::autopilot {

namespace {

// This one member both marks the text as a recording and carries its version. The message in
// readStart spells out the name and the number, so a change to either must be made there too.
constexpr const char* kFormatKey = "wingfire-recording";
constexpr int kFormatVersion = 1;
// The same bounds as the program's own flags.
constexpr double kMaxClock = 253402300799;
constexpr int kMaxFrameSide = 8192;
constexpr std::size_t kMaxTimeZone = 256;

// The finger's kinds and the phases they stand for, read both ways.
constexpr std::pair<InputKind, engine::TouchPhase> kTouchKinds[] = {
    {InputKind::Down, engine::TouchPhase::Began},
    {InputKind::Move, engine::TouchPhase::Moved},
    {InputKind::Up, engine::TouchPhase::Ended},
    {InputKind::Cancel, engine::TouchPhase::Cancelled}};

// The empty indentation keeps the value on one line, which readRecording relies on because it
// splits at line breaks. Breaks inside a string, such as in a save's text, are escaped by JsonCpp.
std::string compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    // Seventeen digits bring every coordinate back bit for bit.
    builder["precision"] = 17;
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// Gives only a short reason, to which readRecording adds the line number; the parser's own message
// is dropped.
bool parseLine(const std::string& line, Json::Value& out, std::string& error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Without this a repeated name would silently replace the earlier value.
    builder["rejectDupKeys"] = true;
    // Refuses anything after the first value, such as two objects run together on one line.
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(line.data(), line.data() + line.size(), &out, &errors);
    } catch (const Json::Exception&) {
        // Nesting deeper than the reader goes: one more line that is no usable JSON.
    }
    if (!parsed) {
        error = "not JSON";
        return false;
    }
    // The callers look members up by name, which JsonCpp does not allow on an array or a number.
    if (!out.isObject()) {
        error = "not a JSON object";
        return false;
    }
    return true;
}

// Matches against inputKindName, so each name is spelled in one place. A new kind must also join
// this list, or its lines can be written but not read.
std::optional<InputKind> kindFromName(const std::string& name) {
    for (InputKind kind : {InputKind::Down, InputKind::Move, InputKind::Up, InputKind::Cancel,
                           InputKind::Background, InputKind::Foreground}) {
        if (name == inputKindName(kind)) return kind;
    }
    return std::nullopt;
}

bool isTouch(InputKind kind) { return touchPhaseOf(kind).has_value(); }

// The range is checked on the double, before it is narrowed to float, because a finite double can
// be too large for a float. The limit itself is allowed: 100000 passes and 100000.5 does not. An
// absent member is null, hence not numeric, and is refused.
bool readCoordinate(const Json::Value& value, float& out) {
    if (!value.isNumeric()) return false;
    const double number = value.asDouble();
    if (!std::isfinite(number) || std::fabs(number) > kMaxRecordedCoordinate) return false;
    out = static_cast<float>(number);
    return true;
}

// The version is checked first, so a foreign file is reported as no recording rather than as one
// with a bad seed. `value` must already be an object, which parseLine ensures.
std::optional<RecordingStart> readStart(const Json::Value& value, std::string& error) {
    const Json::Value& version = value[kFormatKey];
    if (!version.isInt() || version.asInt() != kFormatVersion) {
        error = "not a recording of this program (no \"wingfire-recording\": 1)";
        return std::nullopt;
    }
    RecordingStart start;
    const Json::Value& seed = value["seed"];
    if (!seed.isUInt()) {
        error = "the seed is not a number from 0 to 4294967295";
        return std::nullopt;
    }
    start.seed = seed.asUInt();
    const Json::Value& clock = value["clock"];
    // The numeric test has to lead, since asDouble throws on text or an array.
    if (!clock.isNumeric() || !std::isfinite(clock.asDouble()) || clock.asDouble() < 0 ||
        clock.asDouble() > kMaxClock) {
        error = "the clock is not a Unix time from 0 to " + std::to_string(kMaxClock);
        return std::nullopt;
    }
    start.clock = clock.asDouble();
    const Json::Value& zone = value["tz"];
    if (!zone.isString() || zone.asString().size() > kMaxTimeZone ||
        !isPlainOffsetZone(zone.asString())) {
        error = "the time zone is not a plain offset from UTC such as \"WFT-05:30:00\"";
        return std::nullopt;
    }
    start.timeZone = zone.asString();
    const Json::Value& frame = value["frame"];
    // The array and size tests guard the indexing after them. Both sides must be whole numbers
    // from 1 to 8192, so [0, 1920] is refused.
    if (!frame.isArray() || frame.size() != 2 || !frame[0].isInt() || !frame[1].isInt() ||
        frame[0].asInt() < 1 || frame[1].asInt() < 1 || frame[0].asInt() > kMaxFrameSide ||
        frame[1].asInt() > kMaxFrameSide) {
        error =
            "the frame is not [width, height] in pixels from 1 to " + std::to_string(kMaxFrameSide);
        return std::nullopt;
    }
    start.frame = {static_cast<float>(frame[0].asInt()), static_cast<float>(frame[1].asInt())};
    auto store = storeFromJson(value["store"]);
    if (!store) {
        error = "the store is not an object of integers";
        return std::nullopt;
    }
    start.store = std::move(*store);
    if (!saveFromJson(value["save"], start.save)) {
        error = "the save is neither text, bytes nor null";
        return std::nullopt;
    }
    return start;
}

}  // namespace

// One cursor moves over letters, an optional sign and up to three numeric fields, and the text
// must end exactly after the name or after a field. "WFT-05:30:00" passes as three letters, a
// sign, 5, 30 and 0, ending with the third field.
bool isPlainOffsetZone(const std::string& zone) {
    if (zone.empty()) return true;
    std::size_t i = 0;
    while (i < zone.size() && std::isalpha(static_cast<unsigned char>(zone[i])) != 0) ++i;
    // At this point `i` is the number of letters, so "UT" is too short.
    if (i < 3 || i > 10) return false;
    if (i == zone.size()) return true;
    // A sign with nothing behind it, as in "UTC+", fails below because the first field has no
    // digits.
    if (zone[i] == '+' || zone[i] == '-') ++i;
    // hh[:mm[:ss]], hours up to 24, minutes and seconds up to 59.
    for (int field = 0; field < 3; ++field) {
        std::size_t digits = 0;
        int value = 0;
        // Stops after two digits, so `value` cannot exceed 99. In "UTC123" the 3 is left where a
        // colon is due, and the text is refused.
        while (i < zone.size() && digits < 2 &&
               std::isdigit(static_cast<unsigned char>(zone[i])) != 0) {
            value = value * 10 + (zone[i++] - '0');
            ++digits;
        }
        if (digits == 0 || value > (field == 0 ? 24 : 59)) return false;
        if (i == zone.size()) return true;
        // A colon promises another field: "UTC5:" fails on the next pass for want of digits.
        if (zone[i++] != ':') return false;
    }
    // Reached only when a colon follows the third field, as in "UTC1:2:3:".
    return false;
}

// These names are part of the file format, since kindFromName matches against them. Changing one
// makes existing recordings that hold it unreadable.
const char* inputKindName(InputKind kind) {
    switch (kind) {
        case InputKind::Down:
            return "down";
        case InputKind::Move:
            return "move";
        case InputKind::Up:
            return "up";
        case InputKind::Cancel:
            return "cancel";
        case InputKind::Background:
            return "background";
        case InputKind::Foreground:
            break;
    }
    return "foreground";
}

// The table has no entry for the background and foreground kinds. isTouch takes the empty result
// to mean that the event has no point.
std::optional<engine::TouchPhase> touchPhaseOf(InputKind kind) {
    for (const auto& [touchKind, phase] : kTouchKinds) {
        if (touchKind == kind) return phase;
    }
    return std::nullopt;
}

InputKind inputKindOf(engine::TouchPhase phase) {
    for (const auto& [kind, touchPhase] : kTouchKinds) {
        if (touchPhase == phase) return kind;
    }
    return InputKind::Cancel;  // not reached: every phase has its kind
}

std::string startLine(const RecordingStart& start) {
    Json::Value out(Json::objectValue);
    out[kFormatKey] = kFormatVersion;
    out["seed"] = start.seed;
    out["clock"] = start.clock;
    out["tz"] = start.timeZone;
    Json::Value frame(Json::arrayValue);
    // Written as whole numbers because readStart accepts nothing else; a fraction of a pixel would
    // be dropped.
    frame.append(static_cast<int>(start.frame.width));
    frame.append(static_cast<int>(start.frame.height));
    out["frame"] = frame;
    out["store"] = storeToJson(start.store);
    out["save"] = saveToJson(start.save);
    return compact(out);
}

std::string eventLine(const InputEvent& event) {
    Json::Value out(Json::objectValue);
    out["f"] = Json::UInt64(event.frame);
    out["t"] = inputKindName(event.kind);
    // Life-cycle lines carry no point, and the reader then leaves it at (0, 0), so such an event
    // comes back equal if it was (0, 0) before.
    if (isTouch(event.kind)) {
        out["x"] = static_cast<double>(event.point.x);
        out["y"] = static_cast<double>(event.point.y);
    }
    return compact(out);
}

std::string endLine(const GameSnapshot& end) {
    Json::Value out(Json::objectValue);
    // The "end" member is what tells this line from an input line when it is read.
    out["end"] = snapshotToJson(end);
    return compact(out);
}

// Each line is judged by what came before it: until the start is read, a line must be the start;
// after that it is an input or the end.
RecordingReadResult readRecording(std::istream& in) {
    Recording recording;
    std::string line;
    std::uint64_t number = 0;
    bool haveStart = false;
    // Holds the line counter by reference, so a message names the line being read. Blank lines are
    // counted too, which keeps the number in step with a text editor.
    auto fail = [&number](const std::string& why) {
        return RecordingReadResult{std::nullopt, "line " + std::to_string(number) + ": " + why};
    };

    for (;;) {
        line.clear();
        // Read by hand so that an endless line is refused without being held whole.
        bool any = false;
        bool tooLong = false;
        char c = 0;
        while (in.get(c)) {
            any = true;
            if (c == '\n') break;
            // Past the limit, bytes are still consumed up to the line break but no longer stored.
            // A line of exactly 4194304 bytes passes, and one byte more is refused.
            if (line.size() >= kMaxRecordingLine) {
                tooLong = true;
                continue;
            }
            line.push_back(c);
        }
        // Tells the end of the input from a blank line, which has at least its line break. A last
        // line without a break is still handled.
        if (!any) break;
        ++number;
        if (tooLong) {
            return fail("longer than " + std::to_string(kMaxRecordingLine) + " bytes");
        }
        // Accepts files whose lines end in a carriage return and a line feed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (recording.end) return fail("text after the end line");

        Json::Value value;
        std::string error;
        if (!parseLine(line, value, error)) return fail(error);

        if (!haveStart) {
            auto start = readStart(value, error);
            if (!start) return fail(error);
            recording.start = std::move(*start);
            haveStart = true;
            continue;
        }
        if (value.isMember("end")) {
            auto end = snapshotFromJson(value["end"], error);
            if (!end) return fail(error);
            const std::uint64_t last = recording.events.empty() ? 0 : recording.events.back().frame;
            // An end at the last input's frame is valid: after an input at frame 500, an end at
            // 500 passes and one at 499 does not. With no inputs the lower bound is 0.
            if (end->frames < last || end->frames > kMaxRecordingFrames) {
                return fail("the end comes before the last input or after a day of frames");
            }
            recording.end = std::move(*end);
            continue;
        }

        InputEvent event;
        const Json::Value& frame = value["f"];
        if (!frame.isUInt64() || frame.asUInt64() > kMaxRecordingFrames) {
            return fail("the frame is not a number from 0 to " +
                        std::to_string(kMaxRecordingFrames));
        }
        event.frame = frame.asUInt64();
        // Equal frames are allowed, because several inputs may arrive before the same frame; they
        // keep the order of their lines.
        if (!recording.events.empty() && event.frame < recording.events.back().frame) {
            return fail("the frame goes back in time");
        }
        const Json::Value& kindName = value["t"];
        auto kind = kindName.isString() ? kindFromName(kindName.asString()) : std::nullopt;
        if (!kind) {
            return fail("the kind is not one of down, move, up, cancel, background, foreground");
        }
        event.kind = *kind;
        // Points are required of touch kinds only; x and y on a life-cycle line are ignored.
        if (isTouch(event.kind) && (!readCoordinate(value["x"], event.point.x) ||
                                    !readCoordinate(value["y"], event.point.y))) {
            return fail("the point is not two finite numbers within " +
                        std::to_string(static_cast<long>(kMaxRecordedCoordinate)));
        }
        recording.events.push_back(event);
    }
    // Also the result for a text of blank lines alone.
    if (!haveStart) return {std::nullopt, "the recording is empty"};
    return {std::move(recording), {}};
}

RecordingReadResult readRecordingFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read " + path};
    RecordingReadResult result = readRecording(in);
    if (!result.recording) result.error = path + ": " + result.error;
    return result;
}

RecordingWriter::RecordingWriter(const std::string& path, const RecordingStart& start)
    : m_out(path, std::ios::binary | std::ios::trunc) {
    // Must be set before the start line is written, because writeLine does nothing while m_ok is
    // false.
    m_ok = static_cast<bool>(m_out);
    writeLine(startLine(start));
}

// The flush comes before the state is read, so a failure that shows only when the buffer is
// written out is noticed at once. After one failure m_ok stays false and later lines are dropped,
// so the file does not go on after a gap.
void RecordingWriter::writeLine(const std::string& line) {
    if (!m_ok) return;
    m_out << line << '\n';
    m_out.flush();
    m_ok = static_cast<bool>(m_out);
}

void RecordingWriter::add(const InputEvent& event) {
    if (m_finished) return;
    writeLine(eventLine(event));
}

// A second call does nothing, so at most one end line is written, and add ignores inputs from then
// on.
void RecordingWriter::finish(const GameSnapshot& end) {
    if (m_finished) return;
    writeLine(endLine(end));
    m_finished = true;
}

}  // namespace wingfire::autopilot
