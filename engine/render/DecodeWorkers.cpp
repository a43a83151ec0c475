#include "engine/render/DecodeWorkers.h"

#include <unistd.h>

#include <algorithm>

#include "engine/platform/FileUtils.h"

namespace engine {

DecodeWorkers::DecodeWorkers(unsigned threads) : m_process(static_cast<long>(::getpid())) {
    const unsigned count = std::max(threads, 1u);
    m_threads.reserve(count);
    for (unsigned i = 0; i < count; ++i) m_threads.emplace_back(&DecodeWorkers::work, this);
}

DecodeWorkers::~DecodeWorkers() {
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
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        const std::vector<unsigned char> bytes = FileUtils::readBytesAt(job.fullPath);
        job.result.set_value(decodePng(bytes.data(), bytes.size()));
    }
}

}  // namespace engine
