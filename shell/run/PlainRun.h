#pragma once

#include <functional>

#include "CommandLine.h"

namespace engine {
class Platform;
}

namespace wingfire {

/// The game as a person plays it on `platform` (launched), for `line.frames` frames or until it
/// is asked to quit, with the screenshots the command line asks for. Returns the program's exit
/// status: 1 when a screenshot could not be saved or its frame never came. `eachFrame`, when
/// given, runs after every frame, before its screenshots are taken.
int runPlain(const CommandLine& line, engine::Platform& platform,
             const std::function<void()>& eachFrame = {});

}  // namespace wingfire
