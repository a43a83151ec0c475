#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

/// A few threads that read and decode picture files ahead of need: the one piece of the engine
/// that runs off the main thread. A job is a full path in and decoded pixels out; the workers
/// touch no other engine state, so nothing else needs a lock, and a picture decodes to the same
/// pixels whichever thread decodes it.
class DecodeWorkers {
public:
    /// The decoded picture of a job, or nothing when the file is missing or not a readable PNG.
    using Result = std::future<std::optional<Image>>;

    /// Starts `threads` workers (at least one).
    explicit DecodeWorkers(unsigned threads);
    /// Drops the jobs not yet started and waits for the ones under way. Only in the process that
    /// started them (runHere()): a forked process must leave its copy alone.
    ~DecodeWorkers();

    DecodeWorkers(const DecodeWorkers&) = delete;
    DecodeWorkers& operator=(const DecodeWorkers&) = delete;

    /// Queues the file at `fullPath`; jobs start in the order they were queued.
    [[nodiscard]] Result decode(std::string fullPath);
    /// Drops the jobs not yet started; their results will never be ready and must not be waited
    /// for.
    void dropQueued();

    /// Whether the workers run in this process: a process forked from the one that started them
    /// has none of their threads, so nothing it queues would ever be decoded.
    [[nodiscard]] bool runHere() const;

    /// The number of workers that suits this machine: one core is the main thread's, and two
    /// workers already decode a screen's pictures well within a cross-fade. Zero where there are
    /// no threads (the browser build).
    [[nodiscard]] static unsigned defaultThreadCount();

private:
    struct Job {
        std::string fullPath;
        std::promise<std::optional<Image>> result;
    };

    void work();
    void stopAndJoin();
    /// Fork handlers. A fork waits until every worker is parked, waiting for a job with its
    /// mutex released, and holds them there until it is done. Anywhere else a worker may hold a
    /// lock of the allocator (its own or the sanitizers', which no fork handler of theirs
    /// releases), of a library or of the thread machinery while it starts or ends; the child
    /// would inherit that lock held by a thread it does not have, and wait for it for ever.
    static void holdAllForFork();
    static void releaseAllInParent();
    static void releaseAllInChild();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    // Signalled when a worker parks or a thread is joined, for a fork that waits for them all.
    std::condition_variable m_parkedAll;
    // Threads started and not yet joined, and those of them parked.
    std::size_t m_running = 0;
    std::size_t m_parked = 0;
    std::vector<std::thread> m_threads;
    long m_process;
};

}  // namespace engine
