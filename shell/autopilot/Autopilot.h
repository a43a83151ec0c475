#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "BattleView.h"
#include "FlightPlanner.h"
#include "Recording.h"

namespace wingfire::autopilot {

/// What the pilot is asked to do: one battle of a level with a plane, reached through the
/// menus from the start menu.
struct AutopilotGoal {
    /// The level to play, 0 to 14; it must be open on the profile.
    int level = 0;
    /// The plane to fly, 1 to 6; it must be owned.
    int plane = 1;
    /// Whether a lost life is bought back on the result screen (when it can be paid).
    bool relive = true;
    /// Battle seconds after which the pilot gives up and the battle counts as lost.
    double maxBattleSeconds = 600;
    /// Seconds the menus may take before the pilot gives up on reaching the battle.
    double maxMenuSeconds = 60;
};

/// How one battle went.
struct BattleReport {
    /// Whether the pilot is done: the battle ended, or it gave up.
    bool finished = false;
    /// Whether the level was won.
    bool won = false;
    /// Why the pilot could not play the battle (a locked level, a plane not owned, menus it did
    /// not get through); empty when it played.
    std::string failure;
    /// Whether the battle was lost by running out of time rather than lives.
    bool timedOut = false;
    int level = 0;
    int plane = 1;
    /// Seconds from the battle's start to its result screen.
    double battleSeconds = 0;
    /// The plane's hit points and their full value at the end, and the lives left.
    int hp = 0;
    int maxHp = 0;
    int lives = 0;
    /// Lives bought back on the result screen.
    int revivals = 0;
    /// Money picked up in the battle (revivals paid with money added back).
    int coins = 0;
    /// The battle score.
    int score = 0;
    /// Wingman calls made.
    int wingmanCalls = 0;
    /// Frames run from the program's start to the end of the battle.
    std::uint64_t frames = 0;
};

/// The report as one line of JSON: {"autopilot": {...}}.
[[nodiscard]] std::string reportLine(const BattleReport& report);
/// A report read back from reportLine's text; none for anything else.
[[nodiscard]] std::optional<BattleReport> reportFromLine(const std::string& line);

/// A pilot that plays the game the way a person does: it looks at the screen (the scene graph,
/// read only) and answers with touches, which the caller delivers through the normal touch
/// dispatcher before the next frame. It taps its way from the start menu through the hangar
/// and the level map into the battle, flies the plane by dragging one finger, dodges enemy fire
/// and enemies, lines up under its targets, picks up items, calls the wingmen, buys back lost
/// lives on the result screen, and stops at the end of the battle.
class Autopilot {
public:
    /// A pilot with a goal, flying by the settings.
    explicit Autopilot(AutopilotGoal goal, FlightSettings flight = {});

    /// Looks at the game after `frame` frames and returns the inputs to deliver before the next
    /// frame, in order.
    std::vector<InputEvent> think(std::uint64_t frame);

    /// Whether the battle is over (or the pilot gave up).
    [[nodiscard]] bool isDone() const { return m_report.finished; }
    /// How the battle went so far.
    [[nodiscard]] const BattleReport& getReport() const { return m_report; }
    /// Where the pilot stands, for logs ("start menu", "battle", ...).
    [[nodiscard]] const std::string& getStage() const { return m_stage; }
    /// The frame the battle began at, once it has.
    [[nodiscard]] std::optional<std::uint64_t> getBattleStartFrame() const {
        return m_sawBattle ? std::optional<std::uint64_t>(m_battleStartFrame) : std::nullopt;
    }
    /// The frame the boss was first seen at, once it has been.
    [[nodiscard]] std::optional<std::uint64_t> getBossFrame() const { return m_bossFrame; }

private:
    enum class Phase { Menus, Battle, Done };

    void thinkMenus(std::uint64_t frame);
    void thinkBattle(std::uint64_t frame);
    void thinkResult(std::uint64_t frame);
    void fly(const BattleView& view, std::uint64_t frame);
    void tap(std::uint64_t frame, engine::Vec2 at, int settleFrames);
    void drag(std::uint64_t frame, engine::Vec2 from, engine::Vec2 to, int settleFrames);
    void liftFinger(std::uint64_t frame);
    void finish(std::uint64_t frame, bool won, const std::string& failure = {});
    void fail(std::uint64_t frame, const std::string& failure) { finish(frame, false, failure); }

    AutopilotGoal m_goal;
    FlightPlanner m_planner;
    BattleObserver m_observer;
    BattleReport m_report;
    Phase m_phase = Phase::Menus;
    std::string m_stage = "start";

    // Inputs planned for coming frames (a tap's release, a drag's moves), by frame.
    std::deque<InputEvent> m_planned;
    // No new decision before this frame: screens need a moment after a press.
    std::uint64_t m_waitUntil = 0;
    bool m_fingerDown = false;
    engine::Vec2 m_finger;

    std::uint64_t m_battleStartFrame = 0;
    bool m_sawBattle = false;
    int m_moneyAtStart = 0;
    int m_moneySpent = 0;
    const void* m_lastResult = nullptr;
    std::optional<std::uint64_t> m_bossFrame;
    std::optional<int> m_smallPlanes;
};

}  // namespace wingfire::autopilot
