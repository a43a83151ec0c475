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
    {
        std::lock_guard lock(s_liveMutex);
        s_live.push_back(this);
    }
    const unsigned count = std::max(threads, 1u);
    m_threads.reserve(count);
    for (unsigned i = 0; i < count; ++i) m_threads.emplace_back(&DecodeWorkers::work, this);
}

DecodeWorkers::~DecodeWorkers() {
    {
        std::lock_guard lock(s_liveMutex);
        s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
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
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || (!m_holding && !m_jobs.empty()); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_busy;
        }
        {
            const std::vector<unsigned char> bytes = FileUtils::readBytesAt(job.fullPath);
            job.result.set_value(decodePng(bytes.data(), bytes.size()));
        }
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
        }
        m_idle.notify_all();
    }
}

void DecodeWorkers::holdAllForFork() {
    // Locked here, unlocked after the fork in the parent and in the child alike.
    s_liveMutex.lock();
    for (DecodeWorkers* workers : s_live) {
        std::unique_lock lock(workers->m_mutex);
        workers->m_holding = true;
        workers->m_idle.wait(lock, [workers] { return workers->m_busy == 0; });
        static_cast<void>(lock.release());
    }
}

void DecodeWorkers::releaseAllInParent() {
    for (DecodeWorkers* workers : s_live) {
        workers->m_holding = false;
        workers->m_mutex.unlock();
        workers->m_wake.notify_all();
    }
    s_liveMutex.unlock();
}

void DecodeWorkers::releaseAllInChild() {
    // The child has none of the worker threads (see runHere()), so nobody is woken: a signal to
    // a condition whose waiters were the parent's threads could wait for them for ever.
    for (DecodeWorkers* workers : s_live) {
        workers->m_holding = false;
        workers->m_mutex.unlock();
    }
    s_liveMutex.unlock();
}

}  // namespace engine
