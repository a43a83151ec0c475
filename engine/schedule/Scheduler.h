#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Ref;

/// Runs per-frame updates and timers on the main thread, once per frame while the game is not
/// paused.
///
/// Firing rule of a timer (interval i, repeat count n, first delay d):
/// - Time is counted from the frame after the one in which the timer was scheduled: each
///   tick adds the frame time to the timer's clock; a paused target's clock stands still.
/// - With a delay d > 0 the first call comes in the tick where the clock reaches d; after that,
///   and from the start when d = 0, a call comes each time the clock reaches another i.
/// - When a frame is longer than i, the timer catches up: it is called once for every whole
///   interval the frame covered, in that tick, with i as its argument. So the number of calls
///   always follows the time that has passed, not the number of frames.
/// - An interval of 0 means once per tick, with the frame time as the argument.
/// - n repeats mean n + 1 calls; `kRepeatForever` never ends. The timer is removed after its
///   last call.
/// - Clocks run in double precision and "reaches" allows kTimeAllowance (1e-6 s) of rounding
///   (hasReached), so sixty frames of 1/60 s are exactly one second.
/// Order within a tick: the system update (the action manager), then the per-frame updates in
/// the order they were scheduled, then the timers in the order they were scheduled. Anything
/// scheduled during a tick starts counting in the next one; anything cancelled during a tick is
/// not called again, even later in the same tick. The target of a call is retained for the
/// call, so a callback that removes its own node from the scene finishes safely.
class Scheduler {
public:
    /// Repeat count of a timer that never ends.
    static constexpr unsigned kRepeatForever = UINT_MAX;
    /// A timer or update callback; its argument is the time it stands for, in seconds.
    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Schedules `callback` for `target` under `key`. If the key is already scheduled for the
    /// target, only its interval changes. `paused` is the target's state if it has none yet.
    void schedule(Callback callback, Ref* target, const std::string& key, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f, bool paused = false);
    /// Cancels one timer of a target; does nothing if it is not scheduled.
    void unschedule(const std::string& key, Ref* target);
    /// Whether the target has a timer under the key.
    [[nodiscard]] bool isScheduled(const std::string& key, const Ref* target) const;

    /// Calls `callback` every tick with the frame time. One per target; scheduling again
    /// replaces the callback.
    void scheduleUpdate(Callback callback, Ref* target, bool paused = false);
    /// Stops the per-frame update of a target.
    void unscheduleUpdate(Ref* target);
    /// Whether the target has a per-frame update.
    [[nodiscard]] bool isUpdateScheduled(const Ref* target) const;

    /// Cancels every timer and the update of a target.
    void unscheduleAllForTarget(Ref* target);
    /// Cancels everything of every target (not the system update).
    void unscheduleAll();

    /// Stops the clocks of every timer and update of the target until resumed.
    void pauseTarget(Ref* target);
    /// Restarts the clocks of a paused target.
    void resumeTarget(Ref* target);
    /// Whether the target is paused (false for a target with nothing scheduled).
    [[nodiscard]] bool isTargetPaused(const Ref* target) const;

    /// The update that runs first in every tick (the director puts the action manager here).
    void setSystemUpdate(Callback callback);

    /// Advances everything by one frame of `dt` seconds.
    void update(float dt);

    /// Number of live timers (for benchmarks and tests).
    [[nodiscard]] std::size_t getTimerCount() const;

private:
    struct Entry;
    struct TargetRecord;

    TargetRecord& recordFor(Ref* target, bool paused);
    void setTargetPaused(Ref* target, bool paused);
    void removeEntry(Entry* entry);
    void compact();
    void fireTimer(Entry& entry, double dt);

    std::vector<std::unique_ptr<Entry>> m_timers;
    std::vector<std::unique_ptr<Entry>> m_updates;
    std::unordered_map<const Ref*, TargetRecord> m_targets;
    Callback m_systemUpdate;
    Entry* m_runningUpdate = nullptr;
    std::uint64_t m_tickIndex = 0;
    std::size_t m_liveTimers = 0;
    bool m_ticking = false;
    bool m_needsCompact = false;
};

}  // namespace engine
