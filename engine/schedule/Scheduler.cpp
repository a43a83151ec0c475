#include "engine/schedule/Scheduler.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Clock.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

namespace engine {

namespace {
// How many entries ahead of the one running an update's memory is asked for.
constexpr std::size_t kFetchAhead = 4;
}  // namespace

struct Scheduler::TargetRecord {
    bool paused = false;
    std::vector<Entry*> timers;
    Entry* update = nullptr;
};

// The fields every tick reads come first, so a timer that is not due costs one cache line.
struct Scheduler::Entry {
    std::uint64_t addedInTick = 0;
    double elapsed = 0;
    double interval = 0;
    double delay = 0;
    unsigned repeat = kRepeatForever;
    unsigned timesExecuted = 0;
    bool dead = false;
    bool paused = false;  // a copy of the target's state, kept by pauseTarget and resumeTarget
    bool useDelay = false;
    // A callback given while this update runs, put in place once it has returned.
    bool hasNextCallback = false;
    Ref* target = nullptr;
    Callback callback;
    Callback nextCallback;
    TargetRecord* record = nullptr;
    std::string key;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::TargetRecord& Scheduler::recordFor(Ref* target, bool paused) {
    auto [it, inserted] = m_targets.try_emplace(target);
    if (inserted) it->second.paused = paused;
    return it->second;
}

void Scheduler::schedule(Callback callback, Ref* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused) {
    TargetRecord& record = recordFor(target, paused);
    for (Entry* existing : record.timers) {
        if (existing->key == key) {
            existing->interval = interval;
            return;
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->callback = std::move(callback);
    entry->target = target;
    entry->record = &record;
    entry->key = key;
    entry->interval = std::max(0.0f, interval);
    entry->repeat = repeat;
    entry->delay = delay;
    entry->useDelay = delay > 0;
    entry->addedInTick = m_tickIndex;
    entry->paused = record.paused;
    record.timers.push_back(entry.get());
    m_timers.push_back(std::move(entry));
    ++m_liveTimers;
}

void Scheduler::removeEntry(Entry* entry) {
    if (entry->dead) return;
    entry->dead = true;
    m_needsCompact = true;
    TargetRecord* record = entry->record;
    if (record->update == entry) {
        record->update = nullptr;
    } else {
        std::erase(record->timers, entry);
        --m_liveTimers;
    }
    if (!record->update && record->timers.empty()) {
        m_targets.erase(entry->target);
    }
    // Drop the callback now: it may own captured objects that should go with the timer.
    if (!m_ticking) entry->callback = nullptr;
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    for (Entry* entry : it->second.timers) {
        if (entry->key == key) {
            removeEntry(entry);
            return;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return false;
    return std::any_of(it->second.timers.begin(), it->second.timers.end(),
                       [&](const Entry* e) { return e->key == key; });
}

void Scheduler::scheduleUpdate(Callback callback, Ref* target, bool paused) {
    TargetRecord& record = recordFor(target, paused);
    if (record.update) {
        // The running callback stays whole until it returns.
        if (record.update == m_runningUpdate) {
            record.update->nextCallback = std::move(callback);
            record.update->hasNextCallback = true;
        } else {
            record.update->callback = std::move(callback);
        }
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->callback = std::move(callback);
    entry->target = target;
    entry->record = &record;
    entry->addedInTick = m_tickIndex;
    entry->paused = record.paused;
    record.update = entry.get();
    m_updates.push_back(std::move(entry));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end() && it->second.update) removeEntry(it->second.update);
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.update != nullptr;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    // removeEntry erases the record once it is empty, so work on copies.
    // A node with only its per-frame update (most of them) needs no copy.
    if (it->second.timers.empty()) {
        if (it->second.update) removeEntry(it->second.update);
        return;
    }
    std::vector<Entry*> entries = it->second.timers;
    if (it->second.update) entries.push_back(it->second.update);
    for (Entry* entry : entries) removeEntry(entry);
}

void Scheduler::unscheduleAll() {
    std::vector<Ref*> targets;
    targets.reserve(m_targets.size());
    for (auto& [target, record] : m_targets) targets.push_back(const_cast<Ref*>(target));
    for (Ref* target : targets) unscheduleAllForTarget(target);
}

void Scheduler::setTargetPaused(Ref* target, bool paused) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    TargetRecord& record = it->second;
    record.paused = paused;
    for (Entry* entry : record.timers) entry->paused = paused;
    if (record.update) record.update->paused = paused;
}

void Scheduler::pauseTarget(Ref* target) { setTargetPaused(target, true); }

void Scheduler::resumeTarget(Ref* target) { setTargetPaused(target, false); }

bool Scheduler::isTargetPaused(const Ref* target) const {
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second.paused;
}

void Scheduler::setSystemUpdate(Callback callback) { m_systemUpdate = std::move(callback); }

std::size_t Scheduler::getTimerCount() const { return m_liveTimers; }

namespace {
// Keeps the target alive while its callback runs.
void callRetained(const Scheduler::Callback& callback, Ref* target, float argument) {
    const RefPtr<Ref> held = target;
    callback(argument);
}
}  // namespace

void Scheduler::fireTimer(Entry& entry, double dt) {
    entry.elapsed += dt;
    auto finished = [&entry] {
        return entry.repeat != kRepeatForever && entry.timesExecuted > entry.repeat;
    };
    // No copy of the callback is needed: a timer cancelled during the tick keeps its callback
    // until the tick ends, and re-scheduling never replaces it.
    const Callback& callback = entry.callback;
    bool firedDelay = false;
    if (entry.useDelay) {
        if (!hasReached(entry.elapsed, entry.delay)) return;
        entry.useDelay = false;
        entry.elapsed -= entry.delay;
        ++entry.timesExecuted;
        callRetained(callback, entry.target, static_cast<float>(entry.delay));
        if (entry.dead) return;
        if (finished()) {
            removeEntry(&entry);
            return;
        }
        firedDelay = true;
    }
    if (entry.interval <= 0) {
        if (firedDelay) return;
        entry.elapsed = 0;
        ++entry.timesExecuted;
        callRetained(callback, entry.target, static_cast<float>(dt));
        if (!entry.dead && finished()) removeEntry(&entry);
        return;
    }
    while (hasReached(entry.elapsed, entry.interval)) {
        entry.elapsed -= entry.interval;
        ++entry.timesExecuted;
        callRetained(callback, entry.target, static_cast<float>(entry.interval));
        if (entry.dead) return;
        if (finished()) {
            removeEntry(&entry);
            return;
        }
        if (entry.paused) return;
    }
}

void Scheduler::update(float dt) {
    ++m_tickIndex;
    m_ticking = true;
    if (m_systemUpdate) m_systemUpdate(dt);

    // Indices, not iterators: callbacks may schedule more entries (they wait for the next tick).
    for (std::size_t i = 0, n = m_updates.size(); i < n; ++i) {
        // Thousands of entries and their targets lie all over the heap: ask for the ones a few
        // steps ahead while this one runs.
        if (i + kFetchAhead * 2 < n) engine::prefetch(m_updates[i + kFetchAhead * 2].get());
        if (i + kFetchAhead < n) engine::prefetch(m_updates[i + kFetchAhead]->target);
        Entry* entry = m_updates[i].get();
        if (entry->dead || entry->addedInTick == m_tickIndex || entry->paused) continue;
        // Not copied (a copy a node a frame adds up): an update that schedules itself again
        // has its new callback put in place after it returns.
        m_runningUpdate = entry;
        callRetained(entry->callback, entry->target, dt);
        m_runningUpdate = nullptr;
        if (entry->hasNextCallback) {
            entry->callback = std::move(entry->nextCallback);
            entry->nextCallback = nullptr;
            entry->hasNextCallback = false;
        }
    }
    for (std::size_t i = 0, n = m_timers.size(); i < n; ++i) {
        Entry* entry = m_timers[i].get();
        if (entry->dead || entry->addedInTick == m_tickIndex || entry->paused) continue;
        fireTimer(*entry, dt);
    }
    m_ticking = false;
    if (m_needsCompact) compact();
}

void Scheduler::compact() {
    auto isDead = [](const std::unique_ptr<Entry>& e) { return e->dead; };
    std::erase_if(m_timers, isDead);
    std::erase_if(m_updates, isDead);
    m_needsCompact = false;
}

}  // namespace engine
