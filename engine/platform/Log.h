#pragma once

#include <functional>
#include <string>

namespace engine {

/// The platform's log, for the few lines that are no part of what a program answers (a debug
/// line of the game): standard error unless the program routes it elsewhere (the browser's
/// console, the Android log). Never standard output, which may carry a control channel's
/// answers. Main thread only.
class Log {
public:
    /// Takes each line (without its newline) from now on; an empty sink means standard error.
    static void setSink(std::function<void(const std::string& line)> sink);
    /// Writes one line (a newline is added where the log needs one).
    static void write(const std::string& line);
};

}  // namespace engine
