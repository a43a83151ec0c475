/*
 * Sends each log line to one replaceable function, or to standard error, flushed line by line,
 * while that function is empty.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

std::function<void(const std::string&)>& sink() {
    // Built on first use, so other static initialisers can already log.
    static std::function<void(const std::string&)> s_sink;
    return s_sink;
}

}  // namespace

void Log::setSink(std::function<void(const std::string& line)> newSink) {
    sink() = std::move(newSink);
}

void Log::write(const std::string& line) {
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace engine
