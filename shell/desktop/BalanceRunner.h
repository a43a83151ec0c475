#pragma once

#include <string>

#include "CommandLine.h"

namespace wingfire {

/// The balance report: runs the autopilot's battles for every level and plane asked for, each
/// in a program of its own (this very program, headless, on a new profile with every plane and
/// level open), several at a time; prints the table and writes balance.csv, balance.md and
/// balance.png into the report's directory. `exe` is this program, `assets` the asset pack the
/// battles use ("" for their default). Returns the exit status.
int runBalance(const CommandLine& line, const std::string& exe, const std::string& assets);

}  // namespace wingfire
