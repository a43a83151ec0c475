#include "engine/render/DecodeWorkers.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>

#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Every live set of workers, for the fork handlers.
std::mutex s_liveMutex;
std::vector<DecodeWorkers*> s_live;

}  // namespace

DecodeWorkers::DecodeWorkers(unsigned threads) : m_process(static_cast<long>(::getpid())) {
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        ::pthread_atfork(&DecodeWorkers::holdAllForFork, &DecodeWorkers::releaseAllInParent,
                         &DecodeWorkers::releaseAllInChild);
    });
    const unsigned count = std::max(threads, 1u);
    m_threads.reserve(count);
    // Listed before the threads start, and the list held until they all exist: a fork from
    // another thread meanwhile waits until they have started and parked.
    std::lock_guard live(s_liveMutex);
    s_live.push_back(this);
    try {
        for (unsigned i = 0; i < count; ++i) {
            {
                std::lock_guard lock(m_mutex);
                ++m_running;
            }
            try {
                m_threads.emplace_back(&DecodeWorkers::work, this);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                --m_running;
                throw;
            }
        }
    } catch (...) {
        stopAndJoin();
        s_live.pop_back();
        throw;
    }
}

DecodeWorkers::~DecodeWorkers() {
    // Still listed while the threads end, so that a fork meanwhile waits until they are joined.
    stopAndJoin();
    std::lock_guard lock(s_liveMutex);
    s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
}

void DecodeWorkers::stopAndJoin() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
        std::lock_guard lock(m_mutex);
        --m_running;
        m_parkedAll.notify_all();
    }
    m_threads.clear();
}

DecodeWorkers::Result DecodeWorkers::decode(std::string fullPath) {
    Job job{std::move(fullPath), {}};
    Result result = job.result.get_future();
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return result;
}

void DecodeWorkers::dropQueued() {
    std::lock_guard lock(m_mutex);
    m_jobs.clear();
}

bool DecodeWorkers::runHere() const { return static_cast<long>(::getpid()) == m_process; }

unsigned DecodeWorkers::defaultThreadCount() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The browser build has no threads: pictures load when they are first used.
    return 0;
#else
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 2u);
#endif
}

void DecodeWorkers::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_parked;
        m_parkedAll.notify_all();
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        --m_parked;
        if (m_stopping) return;
        {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            const std::vector<unsigned char> bytes = FileUtils::readBytesAt(job.fullPath);
            job.result.set_value(decodePng(bytes.data(), bytes.size()));
        }
        lock.lock();
    }
}

void DecodeWorkers::holdAllForFork() {
    // Locked here, unlocked after the fork in the parent and in the child alike. A parked
    // worker cannot leave its wait without its set's mutex, which stays locked until then.
    s_liveMutex.lock();
    for (DecodeWorkers* workers : s_live) {
        std::unique_lock lock(workers->m_mutex);
        workers->m_parkedAll.wait(lock,
                                  [workers] { return workers->m_parked == workers->m_running; });
        static_cast<void>(lock.release());
    }
}

void DecodeWorkers::releaseAllInParent() {
    for (DecodeWorkers* workers : s_live) workers->m_mutex.unlock();
    s_liveMutex.unlock();
}

void DecodeWorkers::releaseAllInChild() {
    // The child has none of the worker threads (see runHere()). Their wait on m_wake is still
    // recorded in it, so the child must neither signal nor destroy it: either could wait for
    // those threads for ever.
    for (DecodeWorkers* workers : s_live) workers->m_mutex.unlock();
    s_liveMutex.unlock();
}

}  // namespace engine
