/*
 * Runs the game frame by frame with input supplied by an autopilot, a recording or a person, and
 * prepares the conditions such a run starts from. The preparing functions pin the time zone, fill
 * an empty data directory, or load a recording and copy its start into the command line. runDriven
 * calls none of them, so whatever a run needs from them has to be in place beforehand. Its loop
 * gathers one frame's inputs, delivers and records them, steps the platform, then takes
 * screenshots. Afterwards one snapshot of the game both closes a recording and is compared with a
 * replay's stored end. The writable directory, the key-value store and TZ are process-wide state
 * shared by these functions.
 */
#include "DrivenRun.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>

#include "Autopilot.h"
#include "GameSnapshot.h"
#include "ScreenshotPlan.h"
#include "data/GameData.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/Platform.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

namespace wingfire {

namespace {

namespace fs = std::filesystem;
using autopilot::InputEvent;
using autopilot::InputKind;

// The touch of the desktop's one finger, as the mouse makes it.
constexpr int kFinger = 0;
// Seconds into the battle at which the autopilot's screenshots are taken, and after the boss
// came.
constexpr double kShotBattleStart = 4.0;
constexpr double kShotWaves = 45.0;
constexpr double kShotBoss = 6.0;

// Touch kinds map to a phase and go through the dispatcher at the event's point. Of the rest, only
// Background is tested for, so every remaining kind is treated as a return to the foreground; a
// new InputKind that is not a touch needs its own branch here.
void deliver(const InputEvent& event, engine::Application& app) {
    if (std::optional<engine::TouchPhase> phase = autopilot::touchPhaseOf(event.kind)) {
        engine::Director::getInstance().getEventDispatcher().dispatchTouch(*phase, kFinger,
                                                                           event.point);
    } else if (event.kind == InputKind::Background) {
        app.applicationDidEnterBackground();
    } else {
        app.applicationWillEnterForeground();
    }
}

// Looks for the store's database and the save file; either one is enough to refuse. `error` is
// written only when the result is true. The error_code overload keeps a failing lookup from
// throwing.
bool hasProgress(std::string& error) {
    const std::string dir = engine::FileUtils::getInstance().getWritablePath();
    std::error_code code;
    for (const std::string& path :
         {engine::KeyValueStore::getInstance().databasePath(), GameData::saveFilePath()}) {
        if (fs::exists(path, code)) {
            error = "the data directory " + dir + " already holds " +
                    fs::path(path).filename().string() +
                    "; give a new --data-dir so that no saved progress is replaced";
            return true;
        }
    }
    return false;
}

std::string compactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// Converts seconds to whole frames at the current animation interval: at 1/60 s, 4.0 seconds
// become 240 frames. Rounding rather than truncating keeps a quotient such as 239.9999 from losing
// a frame, and the lower bound of 1e-6 prevents a division by zero.
std::uint64_t framesFor(double seconds) {
    const double interval = std::max(1e-6, engine::Director::getInstance().getAnimationInterval());
    return static_cast<std::uint64_t>(std::llround(seconds / interval));
}

// The autopilot's screenshots: a few moments of its battle, for someone who cannot watch.
class PilotShots {
public:
    // Keeps a reference to the host, which must outlive this object. A directory that cannot be
    // created is not reported here; it shows up later, when shoot fails to save into it.
    PilotShots(std::optional<std::string> dir, DrivenHost& host)
        : m_dir(std::move(dir)), m_host(host) {
        if (m_dir) {
            std::error_code error;
            fs::create_directories(*m_dir, error);
        }
    }

    // Call once after each frame has run, with the number of frames run so far. Each moment has
    // its own flag, so several pictures can be taken after the same frame.
    void afterFrame(std::uint64_t frame, const autopilot::Autopilot& pilot) {
        if (!m_dir || !m_host.platform.canSaveScreenshots()) return;
        const Due due = dueAfter(frame, pilot);
        shoot(m_start, due.start, "1-battle.png");
        shoot(m_waves, due.waves, "2-waves.png");
        shoot(m_boss, due.boss, "3-boss.png");
        shoot(m_result, due.result, "4-result.png");
    }

    /// Whether a shot is to be taken after frame `frame` is run.
    [[nodiscard]] bool wantsFrame(std::uint64_t frame, const autopilot::Autopilot& pilot) const {
        // Mirrors the tests in afterFrame and shoot without taking anything. The two must agree,
        // or a picture would be saved from a frame that was not drawn.
        if (!m_dir || !m_host.platform.canSaveScreenshots()) return false;
        const Due due = dueAfter(frame, pilot);
        return (due.start && !m_start) || (due.waves && !m_waves) || (due.boss && !m_boss) ||
               (due.result && !m_result);
    }

    [[nodiscard]] const std::vector<std::string>& getSaved() const { return m_saved; }

private:
    struct Due {
        bool start = false;
        bool waves = false;
        bool boss = false;
        bool result = false;
    };

    // A moment stays due once it is reached, since the test is `>=`; the m_ flags are what limit
    // it to one picture. With a battle starting at frame 100 and 60 frames a second, the first
    // shot is due from frame 340 on. The result is due only if a battle started, so a pilot that
    // gave up earlier leaves no result picture.
    static Due dueAfter(std::uint64_t frame, const autopilot::Autopilot& pilot) {
        Due due;
        if (auto start = pilot.getBattleStartFrame()) {
            due.start = frame >= *start + framesFor(kShotBattleStart);
            due.waves = frame >= *start + framesFor(kShotWaves);
            due.result = pilot.isDone();
        }
        if (auto boss = pilot.getBossFrame()) due.boss = frame >= *boss + framesFor(kShotBoss);
        return due;
    }

    void shoot(bool& taken, bool due, const char* name) {
        if (taken || !due) return;
        // Marked before saving, so a failed save is reported once and not tried again after every
        // following frame.
        taken = true;
        const std::string file = (fs::path(*m_dir) / name).string();
        if (m_host.platform.saveScreenshot(file)) {
            m_saved.push_back(file);
        } else {
            std::fprintf(stderr, "wingfire: cannot save %s\n", file.c_str());
        }
    }

    std::optional<std::string> m_dir;
    DrivenHost& m_host;
    bool m_start = false;
    bool m_waves = false;
    bool m_boss = false;
    bool m_result = false;
    std::vector<std::string> m_saved;
};

// The JSON line goes to standard output and the readable sentence to stderr, so a program reading
// stdout gets only the JSON from here.
void printReport(const autopilot::BattleReport& report, const std::optional<std::string>& file) {
    const std::string json = autopilot::reportLine(report);
    std::cout << json << '\n' << std::flush;
    if (report.failure.empty()) {
        std::fprintf(stderr,
                     "wingfire: autopilot %s level %d with plane %d in %.1f s: %d of %d hit points "
                     "and %d lives left, %d revivals, %d coins, score %d, %d wingman calls\n",
                     report.won ? "won" : (report.timedOut ? "ran out of time on" : "lost"),
                     report.level, report.plane, report.battleSeconds, report.hp, report.maxHp,
                     report.lives, report.revivals, report.coins, report.score,
                     report.wingmanCalls);
    } else {
        std::fprintf(stderr, "wingfire: the autopilot could not play: %s\n",
                     report.failure.c_str());
    }
    if (file) {
        std::ofstream out(*file, std::ios::binary | std::ios::trunc);
        out << json << '\n';
        // A file that could not be opened also ends up here, because writing to a failed stream
        // leaves it failed.
        if (!out) std::fprintf(stderr, "wingfire: cannot write %s\n", file->c_str());
    }
}

}  // namespace

// Leaves TZ alone when it already holds a plain offset. Otherwise the zone's offset at the given
// moment, daylight saving included, is frozen for the whole run, even if the zone would change its
// offset later.
std::string pinTimeZone(double unixSeconds) {
    if (const char* zone = std::getenv("TZ");
        zone != nullptr && *zone != '\0' && autopilot::isPlainOffsetZone(zone))
        return zone;
    // A zone by name (or a zone file) becomes its offset at that moment: recordings carry
    // nothing else.
    tzset();
    std::time_t at = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&at, &local);
    const long offset = local.tm_gmtoff;
    // The sign is split off so that the divisions work on a non-negative number. An offset of
    // 19800 seconds (5:30 east) gives 5, 30 and 0, and so "WFT-05:30:00"; an offset of 0 gives
    // "WFT+00:00:00".
    const long magnitude = offset < 0 ? -offset : offset;
    // POSIX counts the offset west of Greenwich as positive.
    char zone[40];
    std::snprintf(zone, sizeof zone, "WFT%c%02ld:%02ld:%02ld", offset > 0 ? '-' : '+',
                  magnitude / 3600, magnitude / 60 % 60, magnitude % 60);
    setenv("TZ", zone, 1);
    // The C library may keep using the zone it read before, so the new TZ is loaded explicitly.
    tzset();
    return zone;
}

// The check comes before the first write, because afterwards this function's own files would count
// as progress. A second call on the same directory is therefore refused once they exist.
bool writeUnlockedProfile(std::string& error) {
    if (hasProgress(error)) return false;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey("maplevel", 14);
    store.setIntegerForKey("money", 100000);
    store.setIntegerForKey("coin", 200);
    store.setIntegerForKey("smallplane", 3);
    store.setIntegerForKey("selectplane", 1);
    store.flush();
    Json::Value planes(Json::arrayValue);
    // Writes six entries with types 1 to 6 and indexes 0 to 5. Type 1 alone gets level and pos 1,
    // in step with the "selectplane" value stored above.
    for (int type = 1; type <= 6; ++type) {
        Json::Value plane(Json::objectValue);
        plane["exlevel"] = 0;
        plane["index"] = type - 1;
        for (int i = 0; i < 6; ++i) plane["index" + std::to_string(i)] = 0;
        plane["level"] = type == 1 ? 1 : 0;
        plane["pos"] = type == 1 ? 1 : 0;
        plane["type"] = type;
        plane["xp"] = 0;
        planes.append(plane);
    }
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!files.writeStringToFile(compactJson(planes), GameData::saveFilePath())) {
        error = "cannot write the save file into " + files.getWritablePath();
        return false;
    }
    return true;
}

// Null is returned both when no replay was asked for and when reading failed; a caller tells them
// apart by `line.replayFile`. Values already in `line` for frame, seed and clock are overwritten,
// since the recording decides them.
std::optional<autopilot::Recording> loadReplay(CommandLine& line) {
    if (!line.replayFile) return std::nullopt;
    autopilot::RecordingReadResult read = autopilot::readRecordingFile(*line.replayFile);
    if (!read.recording) {
        std::fprintf(stderr, "wingfire: %s\n", read.error.c_str());
        return std::nullopt;
    }
    const autopilot::RecordingStart& start = read.recording->start;
    line.frame = start.frame;
    line.seed = start.seed;
    line.clock = start.clock;
    setenv("TZ", start.timeZone.c_str(), 1);
    tzset();
    // The explicit move is needed because a member of a local is not moved automatically on
    // return. `start` refers into this recording, so it must not be used after this point.
    return std::move(read.recording);
}

bool seedDataDir(const autopilot::RecordingStart& start, std::string& error) {
    if (hasProgress(error)) return false;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    for (const auto& [key, value] : start.store) store.setIntegerForKey(key, value);
    store.flush();
    // The save is optional: a recording without one leaves the directory with the store's values
    // only.
    if (start.save) {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        if (!files.writeStringToFile(*start.save, GameData::saveFilePath())) {
            error = "cannot write the save file into " + files.getWritablePath();
            return false;
        }
    }
    return true;
}

// Returns 1 at once if the recording cannot be opened. Later problems mostly set `status` and let
// the run go on, so that the recording is still finished and the reports are still printed.
int runDriven(const CommandLine& line, engine::Application& app, DrivenHost& host,
              const std::optional<autopilot::RecordingStart>& recordStart,
              const std::optional<autopilot::Recording>& replay) {
    std::optional<autopilot::RecordingWriter> writer;
    if (line.recordFile && recordStart) {
        writer.emplace(*line.recordFile, *recordStart);
        if (!writer->isOpen()) {
            std::fprintf(stderr, "wingfire: cannot write the recording %s\n",
                         line.recordFile->c_str());
            return 1;
        }
    }
    std::optional<autopilot::Autopilot> pilot;
    if (line.autoplay) {
        autopilot::AutopilotGoal goal;
        goal.level = line.level;
        goal.plane = line.plane;
        goal.relive = line.relive;
        pilot.emplace(goal);
    }
    PilotShots shots(line.shotsDir, host);

    // A replay runs to the frame its recording ended at; one cut off runs past its last input.
    std::uint64_t replayEnd = 0;
    // Without a stored end, a last event at frame 99 gives 100, so that the frame receiving it is
    // still run. With neither an end nor events the result is 0 and the loop stops before its
    // first frame.
    if (replay) {
        replayEnd = replay->end ? replay->end->frames
                                : (replay->events.empty() ? 0 : replay->events.back().frame + 1);
    }
    std::size_t nextReplayed = 0;

    int status = 0;
    bool reported = false;
    ScreenshotPlan screenshots(line.screenshots);
    std::uint64_t frame = 0;
    // Assumes the host starts with drawing on; setDrawing is then called only when the wish
    // changes.
    bool drawing = true;
    engine::Platform::Pacer pacer;
    for (;;) {
        // All stop conditions are tested before a frame's inputs are taken, so a limit of 60 runs
        // frames 0 to 59 and leaves `frame` at 60.
        if (line.frames > 0 && frame >= static_cast<std::uint64_t>(line.frames)) break;
        if (replay && frame >= replayEnd) break;
        if (host.platform.isQuitRequested()) break;

        std::vector<InputEvent> inputs;
        std::vector<InputEvent> user;
        // Taken every frame even when a replay or the autopilot discards it, so that old input
        // does not pile up and arrive later.
        if (host.takeUserInput) user = host.takeUserInput();
        if (replay) {
            // A person's hand stays out of a replay, or it would not end the same.
            while (nextReplayed < replay->events.size() &&
                   replay->events[nextReplayed].frame <= frame) {
                inputs.push_back(replay->events[nextReplayed++]);
            }
        } else if (pilot && !pilot->isDone()) {
            // While the autopilot plays, a person's touches are dropped because both would share
            // the one finger. Background and foreground events still pass, ahead of the pilot's
            // own inputs.
            for (const InputEvent& event : user) {
                if (!autopilot::touchPhaseOf(event.kind)) inputs.push_back(event);
            }
            for (const InputEvent& event : pilot->think(frame)) inputs.push_back(event);
        } else {
            inputs = std::move(user);
        }
        for (InputEvent& event : inputs) {
            // Stamped with the frame it is delivered in, so the recording states when the game
            // really received it. The events are recorded in delivery order.
            event.frame = frame;
            deliver(event, app);
            if (writer) writer->add(event);
        }

        if (host.setDrawing) {
            // Asked after think has run: a pilot that finished during this frame's think already
            // makes the result shot due, so the frame is drawn. `frame + 1` is the number this
            // frame will have once it has run.
            bool draw = pilot && shots.wantsFrame(frame + 1, *pilot);
            if (screenshots.wantsFrame(frame + 1)) draw = true;
            if (draw != drawing) host.setDrawing(draw);
            drawing = draw;
        }
        host.platform.step();
        // From here on `frame` is the count of frames run, which matches the screenshots'
        // numbering from 1.
        ++frame;

        if (!screenshots.afterFrame(frame, host.platform)) status = 1;
        if (pilot) {
            // The pilot's last look was at the result screen, which the shots want too.
            shots.afterFrame(frame, *pilot);
            if (pilot->isDone() && !reported) {
                reported = true;
                printReport(pilot->getReport(), line.summaryFile);
                if (!pilot->getReport().failure.empty()) status = 1;
                for (const std::string& file : shots.getSaved()) {
                    std::fprintf(stderr, "wingfire: screenshot %s\n", file.c_str());
                }
                // With a person at the window the loop goes on, and since the pilot is done their
                // touches now reach the game. `reported` keeps the report from being printed again
                // each frame.
                if (!host.interactive) break;
            }
        }

        if (host.platform.isRealTime())
            pacer.wait(engine::Director::getInstance().getAnimationInterval());
    }
    if (pilot && !reported) {
        // A frame count cuts the battle short on purpose; anything else stopping it is a fault.
        const bool asked = line.frames > 0 && frame >= static_cast<std::uint64_t>(line.frames);
        std::fprintf(stderr, "wingfire: the autopilot was stopped before the battle ended (%s)\n",
                     pilot->getStage().c_str());
        if (!asked) status = 1;
    }

    // Hands the host back with drawing on, as the loop found it.
    if (host.setDrawing && !drawing) host.setDrawing(true);
    const autopilot::GameSnapshot end = autopilot::captureSnapshot(frame);
    if (writer) {
        // The end state is written first and isOpen asked afterwards, so that a failure while
        // finishing counts too.
        writer->finish(end);
        if (!writer->isOpen()) {
            std::fprintf(stderr, "wingfire: the recording %s could not be written completely\n",
                         line.recordFile->c_str());
            status = 1;
        } else {
            std::fprintf(stderr, "wingfire: recorded %llu frames to %s\n",
                         static_cast<unsigned long long>(frame), line.recordFile->c_str());
        }
    }
    if (replay) {
        // Happens when a quit request or a frame limit came first. The end states are not
        // compared, since they belong to different frames.
        if (frame < replayEnd) {
            std::fprintf(stderr, "wingfire: the replay was stopped at frame %llu of %llu\n",
                         static_cast<unsigned long long>(frame),
                         static_cast<unsigned long long>(replayEnd));
            return 1;
        }
        const std::string summary = end.inBattle ? "score " + std::to_string(end.score) + ", " +
                                                       std::to_string(end.hp) + " hit points, " +
                                                       std::to_string(end.lives) + " lives"
                                                 : "no battle running";
        if (!replay->end) {
            std::printf(
                "replay: played %llu frames (%s on %s); the recording has no end state to "
                "compare with\n",
                static_cast<unsigned long long>(frame), summary.c_str(), end.screen.c_str());
            // Having nothing to compare with is not a failure by itself; the status reflects only
            // what went wrong during the run.
            return status;
        }
        const std::vector<std::string> differences = autopilot::compareSnapshots(*replay->end, end);
        if (differences.empty()) {
            std::printf("replay: identical end state after %llu frames (%s on %s)\n",
                        static_cast<unsigned long long>(frame), summary.c_str(),
                        end.screen.c_str());
            return status;
        }
        std::printf("replay: the end state differs after %llu frames:\n",
                    static_cast<unsigned long long>(frame));
        for (const std::string& difference : differences) std::printf("  %s\n", difference.c_str());
        return 1;
    }
    if (!screenshots.reportMissed()) status = 1;
    return status;
}

}  // namespace wingfire
